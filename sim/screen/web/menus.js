// What is drawn over the home screen: an icon's context menu and the alerts and action sheets
// the device presents. A menu row or an alert button sends its title; what it does is the
// device's business.
import { $, phone, el, deviceImageUrl } from './dom.js';
import { view, markDrawn, markStarted, whenDrawn } from './state.js';
import { send } from './device.js';
import { targetOf, iconElement } from './home.js';
import { screenSize, currentModel } from './looks.js';
import { symbolElement, symbolNameFor } from './symbols.js';
import { ButtonList } from './ButtonList.js';

const TYPE_DEBOUNCE_MS = 120;
const MENU_GAP = 10; // between the lifted icon's image and its menu
const LIFT = 1.08;   // how much larger the lifted icon is drawn (#menu-layer .lifted .art)

// The icon whose menu was drawn last, by target: focus goes back to it when the menu is closed
// from the keyboard.
let menuSource = null;
export function lastMenuSource() { return menuSource; }

// A row's image is drawn in the platform's glyph box whatever its own size (scaled to fit, its
// proportions kept); a row without one shows the symbol of its action.
function rowGlyph(row, item) {
  const glyph = el('span', 'glyph');
  const image = row.image;
  if (!image || typeof image.file !== 'string' || !image.file) {
    glyph.append(symbolElement(symbolNameFor(row, item)));
    return glyph;
  }
  if (image.renderingMode === 2) {
    // A template image: only its shape counts, drawn in the tint colour.
    const t = el('span', 'template');
    const url = `url("${deviceImageUrl(image.file)}")`;
    t.style.maskImage = url;
    t.style.webkitMaskImage = url;
    glyph.append(t);
  } else {
    const img = el('img');
    img.alt = '';
    img.src = deviceImageUrl(image.file);
    glyph.append(img);
  }
  return glyph;
}

export function drawMenu(menu) {
  const layer = $('menu-layer');
  layer.replaceChildren();
  layer.classList.toggle('hidden', !menu);
  if (!menu) return;
  const target = menu.icon ? targetOf(menu.icon) : '';
  // Looked for where it can be seen only: the open folder, the page shown, the dock (a home
  // screen may have hundreds of pages).
  const pages = $('pages').children;
  const shown = pages[Math.max(0, Math.min((view.state.display || {}).page || 0, pages.length - 1))];
  const selector = `.icon[data-target="${CSS.escape(target)}"]`;
  const source = [$('folder-layer'), shown, $('dock')].filter(Boolean).flatMap((scope) => [...scope.querySelectorAll(selector)])
    .find((e) => e.offsetParent !== null && isOnScreen(e));
  const phoneBox = phone.getBoundingClientRect();
  const { w: screenW, h: screenH } = screenSize();
  const scale = phoneBox.width / screenW || 1;
  let anchor = { x: 70, y: 300, w: 76, h: 80 };
  if (source) {
    const r = source.getBoundingClientRect();
    anchor = { x: (r.left - phoneBox.left) / scale, y: (r.top - phoneBox.top) / scale, w: r.width / scale, h: r.height / scale };
    const lifted = iconElement(menu.icon);
    lifted.classList.add('lifted');
    lifted.style.left = anchor.x + 'px';
    lifted.style.top = anchor.y + 'px';
    layer.append(lifted);
  }
  const box = el('div', 'menu');
  box.setAttribute('role', 'menu');
  const rows = Array.isArray(menu.rows) ? menu.rows : [];
  const itemCount = Array.isArray(menu.items) ? menu.items.length : rows.length;
  rows.forEach((row, i) => {
    const b = el('button', 'row');
    b.type = 'button';
    b.setAttribute('role', 'menuitem');
    b.dataset.title = row.title || '';
    if (i === itemCount && i > 0) b.classList.add('gap'); // the host's own actions stand apart
    if (row.title === 'Remove App' || row.title === 'Delete App') b.classList.add('destructive');
    const texts = el('span', 'texts');
    texts.append(el('span', 'title', row.title || ''));
    if (row.subtitle) texts.append(el('span', 'subtitle', row.subtitle));
    b.append(texts, rowGlyph(row, Array.isArray(menu.items) ? menu.items[i] : null));
    b.addEventListener('click', (e) => {
      e.stopPropagation();
      b.classList.add('active');
      send({ kind: 'tap-menu', title: row.title || '' });
    });
    box.append(b);
  });
  layer.append(box);
  const height = box.offsetHeight || rows.length * 44;
  const width = box.offsetWidth || 250;
  // The menu's side lines up with the icon image's side: its left with an icon in the left half of
  // the screen, its right with one in the right half.
  const art = source ? source.querySelector('.art, .widget-art') : null;
  const artBox = art ? art.getBoundingClientRect() : null;
  const flat = artBox ? { x: (artBox.left - phoneBox.left) / scale, y: (artBox.top - phoneBox.top) / scale, w: artBox.width / scale, h: artBox.height / scale }
    : { x: anchor.x + 8, y: anchor.y, w: anchor.w - 16, h: anchor.w - 16 };
  // The icon is lifted above the screen while its menu is open, a little larger (see screen.css).
  const image = { x: flat.x - flat.w * (LIFT - 1) / 2, y: flat.y - flat.h * (LIFT - 1) / 2, w: flat.w * LIFT, h: flat.h * LIFT };
  const leftHalf = image.x + image.w / 2 <= screenW / 2;
  const left = Math.min(Math.max(leftHalf ? image.x : image.x + image.w - width, 8), screenW - width - 8);
  let top = image.y + image.h + MENU_GAP;
  const below = top + height <= screenH - 30;
  if (!below) top = Math.max(image.y - height - MENU_GAP, 50);
  box.classList.toggle('above', !below);
  box.style.left = left + 'px';
  box.style.top = top + 'px';
  box.style.transformOrigin = `${image.x + image.w / 2 - left}px ${below ? 0 : height}px`;
  menuSource = menu.icon ? targetOf(menu.icon) : null;
  if (menuByKeyboard) box.querySelector('.row')?.focus({ preventScroll: true });
  menuByKeyboard = false;
  markDrawn('menu');
}

// A menu asked for from the keyboard takes the focus on its first row when it opens.
let menuByKeyboard = false;
export function expectMenuFromKeyboard() { menuByKeyboard = true; }

function isOnScreen(e) {
  const r = e.getBoundingClientRect();
  const p = phone.getBoundingClientRect();
  return r.right > p.left && r.left < p.right && r.bottom > p.top && r.top < p.bottom;
}

// What an alert is, without what has been typed into it (typing must not redraw the alert).
export function alertShape(a) {
  return [a.title, a.message, a.style, a.buttons, (a.textFields || []).map((f) => [f.placeholder, f.keyboardType, f.autocapitalizationType]), a.anchor ?? null];
}

let typing = { timer: 0, text: null };

function flushTyping() {
  if (!typing.timer) return;
  clearTimeout(typing.timer);
  typing.timer = 0;
  send({ kind: 'type', text: typing.text });
}

export function drawAlerts(alerts) {
  const layer = $('alert-layer');
  clearTimeout(typing.timer);
  typing = { timer: 0, text: null };
  const shapes = alerts.map((a) => JSON.stringify(alertShape(a)));
  const staying = new Set(shapes);
  const leaving = [];
  for (const old of [...layer.children]) {
    if (old.classList.contains('leaving')) continue;
    if (staying.has(old.dataset.shape) || !old.matches('.sheet, .alert')) old.remove();
    else {
      old.classList.remove('top');
      leaving.push(old);
    }
  }
  const none = alerts.length === 0;
  // What was dismissed takes no input at once; the frame that shows the new state still draws it
  // where it was, and the one after lets it go (see letGo).
  layer.classList.toggle('passive', none);
  if (!none) layer.classList.remove('idle');
  // An answer that moves an icon lets what it dismissed go once the frame with the icon's new
  // place has been drawn, so that nothing under the sheet moves in that frame; any other, a frame
  // after the frame that shows the new state.
  const moves = awaitsMove;
  awaitsMove = false;
  if (leaving.length && moves) whenDrawn('move', () => letGoAll(layer, leaving), ANSWER_MS);
  else if (leaving.length) requestAnimationFrame(() => requestAnimationFrame(() => letGoAll(layer, leaving)));
  layer.classList.toggle('hidden', none && !layer.firstChild);
  // Only the top-most alert takes input; the ones under it are drawn, dimmed.
  alerts.forEach((alert, i) => {
    const e = alertElement(alert, i === alerts.length - 1);
    e.dataset.shape = shapes[i];
    layer.append(e);
    if (e.classList.contains('popover')) placePopover(e, alert.anchor);
  });
  const field = layer.querySelector('.top input');
  if (field) field.focus({ preventScroll: true }); // the phone's frame must not scroll
}

function letGoAll(layer, leaving) {
  for (const e of leaving) if (e.isConnected) letGo(e);
  if (!layer.classList.contains('passive') || layer.classList.contains('idle')) return;
  // The last alert went: the dimming lifts with it, and the layer dims nothing more.
  const dim = el('div', 'leaving dim-out');
  layer.prepend(dim);
  layer.classList.add('idle');
  goesAway(dim, LEAVE_MS.alert);
}

const LEAVE_MS = { sheet: 240, alert: 180 };
const ANSWER_MS = 150; // how long a dismissed sheet waits, still, for the move its button asked for

// Whether the button pressed last may move an icon (any but a Cancel).
let awaitsMove = false;

// What the device no longer shows leaves as the platform lets it go: a sheet slides down, an alert
// or a popover fades. It stays where it is drawn, marked as leaving (it takes no input and no
// focus) while the new state is drawn and answers input, and goes when its animation ends. Only
// its transform or opacity is animated, so the frames it leaves in ask nothing of the page.
function letGo(e) {
  const slides = e.classList.contains('sheet') && !e.classList.contains('popover');
  e.classList.add('leaving', slides ? 'slide-out' : 'fade-out');
  e.inert = true;
  goesAway(e, slides ? LEAVE_MS.sheet : LEAVE_MS.alert);
}

// Removes a leaving element when its animation ends, or a little after it should have (an
// animation that never ran, in a hidden tab say, sends no end); the layer hides once it is empty.
function goesAway(e, ms) {
  const done = () => {
    clearTimeout(timer);
    const layer = e.parentNode;
    e.remove();
    if (layer && !layer.firstChild && layer.classList.contains('passive')) layer.classList.add('hidden');
  };
  const timer = setTimeout(done, ms + 150);
  e.addEventListener('animationend', (ev) => { if (ev.target === e) done(); });
}

function alertButton(button, top) {
  const b = el('button', 'alert-button ' + (button.style || 'default'), button.title || '');
  b.type = 'button';
  b.dataset.title = button.title || '';
  b.disabled = !top;
  b.addEventListener('click', (e) => {
    e.stopPropagation();
    flushTyping();
    markStarted('move');
    awaitsMove = button.style !== 'cancel';
    send({ kind: 'press', title: button.title || '' });
  });
  return b;
}

// A sheet of this many buttons or more keeps only those in view in the page (see ButtonList): a
// sheet of 10,000 folders would have the page style and lay out each of them again whenever the
// sheet or anything above it changes, as when it is dismissed. A short one is cheaper left whole.
const LONG_LIST = 64;
const SHEET_ROW = 57; // a sheet button's height (.alert-button in screen.css)

function alertElement(alert, top) {
  const buttons = Array.isArray(alert.buttons) ? alert.buttons : [];
  const header = el('div', 'header');
  if (alert.title != null) header.append(el('div', 'title', alert.title));
  if (alert.message != null) header.append(el('div', 'message', alert.message));
  const hasHeader = alert.title != null || alert.message != null;

  if (alert.style === 'actionSheet') {
    const sheet = el('div', 'sheet' + (top ? ' top' : ''));
    if (currentModel().idiom === 'pad') popover(sheet);
    sheet.setAttribute('role', 'dialog');
    const group = el('div', 'group');
    if (hasHeader) group.append(header);
    // "Cancel" stands apart, below the others, as the platform draws a sheet.
    const cancels = buttons.filter((b) => b.style === 'cancel');
    const others = buttons.filter((b) => b.style !== 'cancel');
    let list;
    if (others.length >= LONG_LIST) {
      list = new ButtonList(others, (b) => alertButton(b, top), { rowHeight: SHEET_ROW, viewHeight: screenSize().h }).element;
    } else {
      list = el('div', 'buttons');
      for (const b of others) list.append(alertButton(b, top));
    }
    group.append(list);
    sheet.append(group);
    if (cancels.length) {
      const cg = el('div', 'cancel-group');
      cg.append(alertButton(cancels[0], top));
      sheet.append(cg);
    }
    return sheet;
  }

  const box = el('div', 'alert' + (top ? ' top' : ''));
  box.setAttribute('role', 'alertdialog');
  if (hasHeader) box.append(header);
  const fields = Array.isArray(alert.textFields) ? alert.textFields : [];
  if (fields.length) {
    const f = el('div', 'fields');
    fields.forEach((field, i) => {
      const input = el('input');
      input.type = 'text';
      input.placeholder = field.placeholder || '';
      input.value = field.text || '';
      input.disabled = !top || i > 0; // the device types into the first field
      if (field.keyboardType === 4) input.inputMode = 'numeric';
      if (field.autocapitalizationType === 1) input.autocapitalize = 'words';
      input.addEventListener('input', () => {
        clearTimeout(typing.timer);
        typing.text = input.value;
        typing.timer = setTimeout(flushTyping, TYPE_DEBOUNCE_MS);
      });
      input.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter') return;
        const preferred = buttons.find((b) => b.style !== 'cancel');
        if (!preferred) return;
        flushTyping();
        markStarted('move');
        awaitsMove = true;
        send({ kind: 'press', title: preferred.title });
      });
      f.append(input);
    });
    box.append(f);
  }
  const row = el('div', 'alert-buttons' + (buttons.length === 2 ? ' pair' : ''));
  // In an alert the platform puts "Cancel" first in a pair and last in a column.
  const ordered = buttons.length === 2
    ? [...buttons.filter((b) => b.style === 'cancel'), ...buttons.filter((b) => b.style !== 'cancel')]
    : [...buttons.filter((b) => b.style !== 'cancel'), ...buttons.filter((b) => b.style === 'cancel')];
  for (const b of ordered) row.append(alertButton(b, top));
  box.append(row);
  return box;
}

// On a pad a sheet is a popover (placed once it is drawn, by placePopover).
function popover(sheet) {
  sheet.classList.add('popover');
}

const ARROW = 12;   // how far the popover's arrow reaches out of it
const MARGIN = 10;  // the room a popover keeps from the screen's edges
const CORNER = 14;  // the arrow stays clear of the popover's rounded corners

function validAnchor(a) {
  if (!Array.isArray(a) || a.length !== 4 || !a.every(Number.isFinite) || a[2] < 0 || a[3] < 0) return null;
  const { w, h } = screenSize();
  const [x, y, aw, ah] = a;
  // An anchor off the screen is no anchor: the popover then stands in the middle.
  if (x > w || y > h || x + aw < 0 || y + ah < 0) return null;
  return { x, y, w: aw, h: ah };
}

// The popover stands beside the anchor the device gives (the rectangle it points at, in screen
// points) with its arrow at it: below it or above it where it fits, else to its right or left,
// else on the side with most room, shortened to fit; always on screen. Without an anchor it
// stands in the middle of the screen.
function placePopover(sheet, anchor) {
  const { w, h } = screenSize();
  const a = validAnchor(anchor);
  const width = sheet.offsetWidth;
  let height = sheet.offsetHeight;
  if (!a) {
    Object.assign(sheet.style, { left: (w - width) / 2 + 'px', top: Math.max((h - height) / 2, MARGIN) + 'px' });
    return;
  }
  const top = currentModel().statusBarHeight + MARGIN - ARROW; // the arrow may reach over the bar's margin
  const room = {
    below: h - MARGIN - (a.y + a.h) - ARROW,
    above: a.y - ARROW - Math.max(top, MARGIN),
    right: w - MARGIN - (a.x + a.w) - ARROW,
    left: a.x - ARROW - MARGIN,
  };
  let side = ['below', 'above'].find((s) => room[s] >= height)
    || ['right', 'left'].find((s) => room[s] >= width && h - 2 * MARGIN >= height);
  if (!side) {
    side = room.below >= room.above ? 'below' : 'above';
    height = Math.max(room[side], 120);
    sheet.style.maxHeight = height + 'px';
  }
  const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), Math.max(lo, hi));
  const cx = a.x + a.w / 2, cy = a.y + a.h / 2;
  let left, topY;
  if (side === 'below' || side === 'above') {
    left = clamp(cx - width / 2, MARGIN, w - width - MARGIN);
    topY = side === 'below' ? a.y + a.h + ARROW : a.y - ARROW - height;
  } else {
    topY = clamp(cy - height / 2, MARGIN, h - height - MARGIN);
    left = side === 'right' ? a.x + a.w + ARROW : a.x - ARROW - width;
  }
  sheet.style.left = left + 'px';
  sheet.style.top = topY + 'px';
  const arrow = el('div', 'arrow ' + { below: 'up', above: 'down', right: 'left', left: 'right' }[side]);
  arrow.dataset.side = side;
  // The arrow's tip is at the middle of its box; it stays off the corners.
  if (side === 'below' || side === 'above') arrow.style.left = clamp(cx - left, CORNER + ARROW, width - CORNER - ARROW) - ARROW + 'px';
  else arrow.style.top = clamp(cy - topY, CORNER + ARROW, height - CORNER - ARROW) - ARROW + 'px';
  sheet.append(arrow);
}

// What a script driving the page (the browser tests, the benchmark) reads of the top alert: the
// titles of all its buttons in order, the rows of a long list out of view too, and a way to bring
// one of those into view, as a person scrolls to it.
window.__screen.alertButtons = () => {
  const titles = [];
  for (const e of topAlertElement()?.querySelectorAll('.buttons, .alert-button') || []) {
    const list = ButtonList.of(e);
    if (list) titles.push(...list.titles());
    else if (e.classList.contains('alert-button') && !ButtonList.holding(e)) titles.push(e.dataset.title);
  }
  return titles;
};
window.__screen.revealButton = (title) => {
  for (const e of topAlertElement()?.querySelectorAll('.buttons') || []) {
    const list = ButtonList.of(e);
    if (list && list.reveal(list.titles().indexOf(title))) return true;
  }
  return false;
};

// The top alert as input knows it: its element and its buttons.
export function topAlertElement() { return document.querySelector('#alert-layer .top'); }

// Cancels the top alert the way its own Cancel button does; false when it has none.
export function cancelTopAlert() {
  const b = document.querySelector('#alert-layer .top .alert-button.cancel');
  if (!b) return false;
  b.click();
  return true;
}

// Confirms the top prompt with its preferred button (the first that is not Cancel).
export function confirmTopAlert() {
  const b = document.querySelector('#alert-layer .top .alert-button:not(.cancel)');
  if (!b) return false;
  b.click();
  return true;
}

// Text the device holds for the top alert's field, taken in unless the user is typing there.
export function syncAlertFields(alerts) {
  const top = alerts[alerts.length - 1];
  const input = document.querySelector('#alert-layer .top input');
  if (!top || !input || !top.textFields || !top.textFields[0]) return;
  if (document.activeElement === input || typing.timer) return;
  if (input.value !== top.textFields[0].text) input.value = top.textFields[0].text || '';
}
