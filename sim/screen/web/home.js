// The home screen: its pages, the dock, the page dots and an open folder, drawn from the state's
// "home" and "display". An icon's element carries what input needs to name it to the device
// (data-target, data-kind).
import { $, el, phone } from './dom.js';
import { screenSize } from './looks.js';

const MOVE_MS = 260; // how long an icon takes to move into its new place

export function targetOf(icon) {
  if (icon.kind === 'app') return icon.bundleId;
  if (icon.kind === 'folder') return icon.displayName;
  if (icon.kind === 'widget') return 'widget:' + icon.identifier;
  return '';
}

// The apps this page has no image for (its own icons are a few stock apps): asked once, so that a
// page of other apps drawn again asks the server nothing.
const noArt = new Set();

function artImage(bundleId, onMissing) {
  const img = el('img');
  img.alt = '';
  img.draggable = false;
  img.src = '/icons/' + encodeURIComponent(bundleId) + '.svg';
  img.addEventListener('error', () => {
    noArt.add(bundleId);
    img.remove();
    onMissing();
  }, { once: true });
  return img;
}

function appArt(bundleId, name) {
  const art = el('div', 'art');
  const letter = () => art.append(el('div', 'letter', (name || '?').trim().charAt(0).toUpperCase() || '?'));
  if (noArt.has(bundleId)) letter();
  else art.append(artImage(bundleId, letter));
  return art;
}

function miniIcon(icon) {
  const mini = el('div', 'mini');
  if (icon && icon.kind === 'app' && !noArt.has(icon.bundleId)) mini.append(artImage(icon.bundleId, () => {}));
  return mini;
}

export function iconElement(icon) {
  const box = el('div', 'icon ' + icon.kind);
  box.dataset.target = targetOf(icon);
  // Reached with Tab; Enter opens it, the context-menu key (or Shift+F10) opens its menu.
  box.tabIndex = icon.kind === 'widget' ? -1 : 0;
  box.setAttribute('role', 'button');
  box.setAttribute('aria-label', icon.displayName || targetOf(icon));
  box.dataset.kind = icon.kind;
  if (icon.bundleId) box.dataset.bundleId = icon.bundleId;
  if (icon.kind === 'app') {
    box.append(appArt(icon.bundleId, icon.displayName));
  } else if (icon.kind === 'folder') {
    const art = el('div', 'art');
    const first = (icon.pages && icon.pages[0]) || [];
    for (const inner of first.slice(0, 9)) art.append(miniIcon(inner));
    box.append(art);
  } else if (icon.kind === 'widget') {
    box.classList.add('span-' + (['small', 'medium', 'large'].includes(icon.gridSize) ? icon.gridSize : 'small'));
    const art = el('div', 'widget-art');
    art.append(el('div', 'city', 'Cupertino'), el('div', 'temp', '21°'), el('div', 'cond', icon.displayName || 'Widget'));
    box.append(art);
  }
  box.append(el('div', 'label', icon.displayName || ''));
  return box;
}

// The pages stand side by side; only the one shown and its neighbours get their icons (see
// fillPages), so that a home screen of hundreds of pages costs the page what three do. A new
// layout redraws only the pages and the dock it changed: the layout the device patches keeps the
// very lists of the pages it did not change, so a page is known to be the same by its list alone.
const drawnFrom = new WeakMap(); // a page's or the dock's element -> the list its icons were drawn from

export function drawHome(home) {
  const before = $('home').classList.contains('hidden') ? new Map() : placesNow();
  if (arriving && performance.now() < arriving.until && before.has(arriving.target)) before.set(arriving.target, arriving.at);
  arriving = null;
  const pages = $('pages');
  const lists = home.pages || [];
  while (pages.children.length > lists.length) pages.lastChild.remove();
  while (pages.children.length < lists.length) pages.append(el('div', 'page'));
  for (let i = 0; i < lists.length; i++) {
    const page = pages.children[i];
    if (drawnFrom.get(page) === lists[i]) continue;
    // Drawn again when it is next shown or beside the page shown (fillPages).
    if (page.dataset.filled) {
      delete page.dataset.filled;
      page.replaceChildren();
      page.classList.remove('shown');
    }
    drawnFrom.set(page, lists[i]);
  }
  if (reachable !== null && reachable >= lists.length) reachable = null;
  const dock = $('dock');
  if (drawnFrom.get(dock) !== home.dock) {
    drawnFrom.set(dock, home.dock);
    dock.replaceChildren();
    for (const icon of home.dock || []) if (icon && typeof icon === 'object') dock.append(iconElement(icon));
  }
  // Measured in the frame that draws the new layout (its pages filled by drawDisplay by then),
  // so no layout is forced here.
  if (before.size) requestAnimationFrame(() => animateIntoPlace(before));
}

let shownPage = 0;
let reachable = null; // the page whose icons Tab reaches (null: none)

// An icon let go by a drag comes into its new place from where it was let go ({left, top} in the
// window), in the next layout drawn.
let arriving = null;
export function arriveFrom(target, at) { arriving = { target, at, until: performance.now() + 3000 }; }

// Where each icon stands now, by target, so a redraw can move the icons from there.
function placesNow() {
  const places = new Map();
  for (const e of shownIcons()) places.set(e.dataset.target, e.getBoundingClientRect());
  return places;
}

// The icons of the page shown and of the dock: only those can be seen to move.
function shownIcons() {
  const page = $('pages').children[shownPage];
  return [...(page ? page.querySelectorAll('.icon') : []), ...$('dock').querySelectorAll('.icon')];
}

// A moved icon slides from its old place to its new one; one that was not there (a new folder)
// grows into place. The frame that first shows the new layout draws the icons where they were (a
// transform each, measured with that frame's own layout); the next frame starts them moving, so
// the layout shows as soon as it can and the animations' layers are made after it.
function animateIntoPlace(before) {
  const box = phone.getBoundingClientRect();
  const k = box.width / phone.offsetWidth || 1; // the device may be drawn scaled down
  const moves = [];
  for (const e of shownIcons()) {
    const now = e.getBoundingClientRect();
    if (!now.width) continue;
    const was = before.get(e.dataset.target);
    if (!was) {
      e.style.opacity = '0';
      moves.push([e, null]);
    } else if (Math.abs(was.left - now.left) > 1 || Math.abs(was.top - now.top) > 1) {
      const from = `translate(${(was.left - now.left) / k}px, ${(was.top - now.top) / k}px)`;
      e.style.transform = from;
      moves.push([e, from]);
    }
  }
  if (!moves.length) return;
  requestAnimationFrame(() => {
    for (const [e, from] of moves) {
      e.style.transform = '';
      e.style.opacity = '';
      e.animate(from ? [{ transform: from }, { transform: 'none' }]
        : [{ transform: 'scale(.4)', opacity: 0 }, { transform: 'none', opacity: 1 }], { duration: MOVE_MS, easing: 'cubic-bezier(.2,.8,.2,1)' });
    }
  });
}

// The pages following a finger or pointer dragged dx points from the page shown (null: at
// rest). Past the first and last page they give way less and less, like a rubber band.
export function dragPages(dx) {
  const pages = $('pages');
  const count = pages.children.length;
  const w = screenSize().w;
  if (dx === null) {
    pages.classList.remove('dragging');
    pages.style.transform = `translateX(${-w * shownPage}px)`;
    return;
  }
  const beyond = (shownPage === 0 && dx > 0) || (shownPage >= count - 1 && dx < 0);
  const give = beyond ? Math.sign(dx) * w * 0.5 * (1 - 1 / (Math.abs(dx) / w * 0.55 + 1)) : dx;
  pages.classList.add('dragging');
  pages.style.transform = `translateX(${-w * shownPage + give}px)`;
}

function findFolder(home, name) {
  for (const list of [...(home.pages || []), home.dock || []])
    for (const icon of list) if (icon && icon.kind === 'folder' && icon.displayName === name) return icon;
  return null;
}

function fillPages(home, around) {
  const pages = $('pages').children;
  for (let i = Math.max(0, around - 1); i <= Math.min(pages.length - 1, around + 1); i++) {
    if (pages[i].dataset.filled) continue;
    pages[i].dataset.filled = 'yes';
    for (const icon of home.pages[i] || []) {
      if (!icon || typeof icon !== 'object') continue;
      const e = iconElement(icon);
      e.tabIndex = -1; // reached once its page is shown (drawDisplay)
      pages[i].append(e);
    }
  }
}

export function drawDisplay(home, display) {
  const count = (home.pages || []).length;
  const page = Math.min(display.page || 0, Math.max(count - 1, 0));
  fillPages(home, page);
  shownPage = page;
  // Tab reaches the icons of the page shown and of the dock only, and none under an open folder:
  // a page's icons are made unreachable (fillPages), the shown page's reachable until another is.
  const folderOpen = !!display.openFolder;
  const pageEls = $('pages').children;
  const reach = (p, on) => {
    if (!p) return;
    p.classList.toggle('shown', on);
    for (const icon of p.querySelectorAll(':scope > .icon:not(.widget)')) icon.tabIndex = on ? 0 : -1;
  };
  if (reachable !== null && reachable !== page) reach(pageEls[reachable], false);
  reach(pageEls[page], !folderOpen);
  reachable = page;
  for (const icon of $('dock').querySelectorAll('.icon')) icon.tabIndex = folderOpen ? -1 : 0;
  $('pages').classList.remove('dragging');
  $('pages').style.transform = `translateX(${-screenSize().w * page}px)`;
  const dots = $('dots');
  if (dots.children.length !== count) {
    dots.replaceChildren();
    for (let i = 0; i < count; i++) dots.append(el('div', 'dot'));
  }
  for (const dot of dots.querySelectorAll('.current')) dot.classList.remove('current');
  dots.children[page]?.classList.add('current');

  const layer = $('folder-layer');
  const folder = display.openFolder ? findFolder(home, display.openFolder) : null;
  layer.classList.toggle('hidden', !folder);
  layer.replaceChildren();
  if (!folder) return;
  layer.append(el('div', 'folder-title', folder.displayName));
  const panel = el('div', 'folder-panel');
  const strip = el('div', 'folder-pages');
  const fpages = folder.pages && folder.pages.length ? folder.pages : [[]];
  for (const fp of fpages) {
    const p = el('div', 'folder-page');
    for (const icon of fp) if (icon && typeof icon === 'object') p.append(iconElement(icon));
    strip.append(p);
  }
  const fpage = Math.min(display.folderPage || 0, fpages.length - 1);
  strip.style.transform = `translateX(${-100 * fpage}%)`;
  panel.append(strip);
  layer.append(panel);
  const fdots = el('div', 'folder-dots');
  if (fpages.length > 1) for (let i = 0; i < fpages.length; i++) fdots.append(el('div', 'dot' + (i === fpage ? ' current' : '')));
  layer.append(fdots);
}
