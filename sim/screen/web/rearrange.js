// Jiggle mode, the phone's own way of rearranging: the icons jiggle, "Done" ends it, and an icon
// dragged with the pointer is let go in a cell of a page, in the dock, or onto another icon (an
// app makes a folder of the two, a folder takes it in). Held at the screen's edge, the drag turns
// to the next page. Where it lands is the home screen's to decide: the drop goes to the device as
// one move-icon event, and the icons stand where the layout it sends back puts them.
import { $, el, phone } from './dom.js';
import { view } from './state.js';
import { send } from './device.js';
import { screenSize } from './looks.js';
import { arriveFrom } from './home.js';

const EDGE = 16;          // points from the screen's side at which a held drag turns the page
const EDGE_HOLD_MS = 550; // how long it is held there first
const ONTO = 0.32;         // within this share of an icon's image from its middle, a drop is onto it
const ROOM_DWELL_MS = 180; // how long a drag rests over a cell before the icons make room

let drag = null; // {icon, ghost, dx, dy, over, edgeTimer, edgeSide}

export function editing() { return !!(view.state && view.state.home && view.state.home.editing); }

// Draws what jiggle mode adds to the home screen: the class that makes the icons jiggle, and
// "Done".
export function drawEditing(on) {
  phone.classList.toggle('editing', on);
  let done = $('done-button');
  if (on && !done) {
    done = el('button', '', 'Done');
    done.id = 'done-button';
    done.type = 'button';
    done.addEventListener('click', (e) => {
      e.stopPropagation();
      send({ kind: 'edit-home-screen', editing: false });
    });
    $('home').append(done);
  } else if (!on && done) {
    done.remove();
  }
  if (!on && drag) cancelIconDrag();
}

// The screen's points of a pointer event.
function pointOf(e) {
  const box = phone.getBoundingClientRect();
  const k = box.width / phone.offsetWidth || 1;
  return { x: (e.clientX - box.left) / k, y: (e.clientY - box.top) / k, k, box };
}

function rectOf(e, at) {
  const r = e.getBoundingClientRect();
  return { x: (r.left - at.box.left) / at.k, y: (r.top - at.box.top) / at.k, w: r.width / at.k, h: r.height / at.k };
}

export function startIconDrag(icon, e) {
  if (drag) cancelIconDrag();
  const at = pointOf(e);
  const r = rectOf(icon, at);
  const ghost = icon.cloneNode(true);
  ghost.classList.add('drag-ghost');
  ghost.classList.remove('pressed', 'drop-target');
  ghost.removeAttribute('tabindex');
  Object.assign(ghost.style, { left: r.x + 'px', top: r.y + 'px', width: r.w + 'px' });
  phone.append(ghost);
  icon.classList.add('drag-source');
  drag = { icon, target: icon.dataset.target, ghost, dx: at.x - r.x, dy: at.y - r.y, over: null, edgeTimer: 0, edgeSide: 0, last: at };
}

export function dragIconTo(e) {
  if (!drag) return;
  const at = pointOf(e);
  drag.last = at;
  drag.ghost.style.left = at.x - drag.dx + 'px';
  drag.ghost.style.top = at.y - drag.dy + 'px';
  const place = dropPlace(at);
  // The others make room once the drag rests over a cell for a moment, as on the phone (an icon
  // passing over them on its way does not scatter them); over an icon they stay as they are.
  clearTimeout(drag.roomTimer);
  if (!place.onto) drag.roomTimer = setTimeout(() => { if (drag) makeRoom(place); }, ROOM_DWELL_MS);
  const over = place.onto ? iconNamed(place.onto) : null;
  if (over !== drag.over) {
    if (drag.over) drag.over.classList.remove('drop-target');
    if (over) over.classList.add('drop-target');
    drag.over = over;
  }
  // Held at a side, the pages turn (the page shown is the display's, so the device turns it).
  const w = screenSize().w;
  const side = at.x < EDGE ? -1 : at.x > w - EDGE ? 1 : 0;
  if (side !== drag.edgeSide) {
    clearTimeout(drag.edgeTimer);
    drag.edgeSide = side;
    drag.edgeTimer = side ? setTimeout(function turn() {
      if (!drag || drag.edgeSide !== side) return;
      send({ kind: 'swipe', direction: side > 0 ? 'left' : 'right' });
      drag.edgeTimer = setTimeout(turn, EDGE_HOLD_MS * 1.6);
    }, EDGE_HOLD_MS) : 0;
  }
}

export function dropIcon(e) {
  if (!drag) return;
  const at = e ? pointOf(e) : drag.last;
  const { slot, ...place } = dropPlace(at);
  const { target, ghost } = drag;
  // The icon comes into its new place from where it was let go.
  arriveFrom(target, { left: ghost.getBoundingClientRect().left, top: ghost.getBoundingClientRect().top });
  end();
  send({ kind: 'move-icon', target, ...place });
}

export function cancelIconDrag() { end(); }

// The icons of the list the drag is over make room for it at its cell: each slides (by its
// `translate`, which the jiggle's rotation leaves alone) into the place of the one before or after
// it. Widgets stay where they are, and the icons flow round them.
function makeRoom(place) {
  const scope = place.dock ? $('dock') : shownPage();
  if (!scope || (drag.room && drag.room.scope !== scope)) clearRoom();
  if (!scope) return;
  if (!drag.room) {
    // Where each icon stands in the layout (offsets, which neither its slide nor its jiggle move).
    const icons = [...scope.querySelectorAll(':scope > .icon:not(.widget)')];
    drag.room = { scope, icons, places: icons.map((i) => ({ x: i.offsetLeft, y: i.offsetTop, w: i.offsetWidth, h: i.offsetHeight })), slot: null };
  }
  const room = drag.room;
  if (room.slot === place.slot) return;
  room.slot = place.slot;
  room.icons.filter((i) => i !== drag.icon).forEach((icon, j) => {
    const to = room.places[j < place.slot ? j : j + 1];
    const from = room.places[room.icons.indexOf(icon)];
    icon.style.translate = to ? `${to.x - from.x}px ${to.y - from.y}px` : '';
  });
}

function clearRoom() {
  if (!drag || !drag.room) return;
  for (const icon of drag.room.icons) icon.style.translate = '';
  drag.room = null;
}

function end() {
  if (!drag) return;
  clearRoom();
  clearTimeout(drag.roomTimer);
  clearTimeout(drag.edgeTimer);
  drag.ghost.remove();
  drag.icon.classList.remove('drag-source');
  if (drag.over) drag.over.classList.remove('drop-target');
  drag = null;
}

function iconNamed(target) {
  return [...shownPage().querySelectorAll('.icon'), ...$('dock').querySelectorAll('.icon')].find((i) => i.dataset.target === target) || null;
}

function shownPage() {
  const pages = $('pages').children;
  const i = Math.min(view.state?.display?.page || 0, Math.max(pages.length - 1, 0));
  return pages[i] || $('pages');
}

// Where the dragged icon would go if let go at the point: onto an icon whose image's middle is
// near, else the cell among the icons of the dock or the page shown that the point falls before.
function dropPlace(at) {
  const dockBox = rectOf($('dock'), at);
  const inDock = at.y >= dockBox.y - 6 && at.x >= dockBox.x && at.x <= dockBox.x + dockBox.w;
  const scope = inDock ? $('dock') : shownPage();
  const others = [...scope.querySelectorAll(':scope > .icon')].filter((i) => i.dataset.target !== drag.target);
  for (const icon of others) {
    if (icon.dataset.kind === 'widget') continue;
    const art = icon.querySelector('.art');
    if (!art) continue;
    const r = rectOf(art, at);
    if (Math.abs(at.x - (r.x + r.w / 2)) < r.w * ONTO && Math.abs(at.y - (r.y + r.h / 2)) < r.h * ONTO) {
      // Only an app goes into a folder or makes one.
      if (drag.icon.dataset.kind === 'app') return { onto: icon.dataset.target };
    }
  }
  // (Measured where the icons stand in the layout, not where they slid to make room.)
  let index = 0, slot = 0;
  const origin = others.length && others[0].offsetParent ? rectOf(others[0].offsetParent, at) : { x: 0, y: 0 };
  for (const icon of others) {
    const r = { x: origin.x + icon.offsetLeft, y: origin.y + icon.offsetTop, w: icon.offsetWidth, h: icon.offsetHeight };
    const { x, y } = r;
    const rowH = inDock ? Infinity : Math.min(r.h, 90);
    const cy = y + Math.min(r.h, 90) / 2;
    const before = cy < at.y - rowH / 2 || (Math.abs(cy - at.y) <= rowH / 2 && x + r.w / 2 < at.x);
    if (before) index++;
    if (before && icon.dataset.kind !== 'widget') slot++;
  }
  if (inDock) return { dock: true, index, slot };
  return { page: view.state?.display?.page || 0, index, slot };
}
