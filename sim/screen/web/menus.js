// What is drawn over the home screen: an icon's context menu and the alerts and action sheets
// the device presents. A menu row or an alert button sends its title; what it does is the
// device's business.
import { $, phone, el, deviceImageUrl } from './dom.js';
import { view, markDrawn, markStarted } from './state.js';
import { send } from './device.js';
import { targetOf, iconElement } from './home.js';
import { screenSize, currentModel } from './looks.js';
import { symbolElement, symbolNameFor } from './symbols.js';

const TYPE_DEBOUNCE_MS = 120;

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
  const left = Math.min(Math.max(anchor.x - 8, 12), screenW - width - 12);
  let top = anchor.y + anchor.h + 6;
  const below = top + height <= screenH - 30;
  if (!below) top = Math.max(anchor.y - height - 10, 50);
  box.style.left = left + 'px';
  box.style.top = top + 'px';
  box.style.transformOrigin = `${anchor.x + anchor.w / 2 - left}px ${below ? 0 : height}px`;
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
  return [a.title, a.message, a.style, a.buttons, (a.textFields || []).map((f) => [f.placeholder, f.keyboardType, f.autocapitalizationType])];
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
  layer.replaceChildren();
  layer.classList.toggle('hidden', alerts.length === 0);
  // Only the top-most alert takes input; the ones under it are drawn, dimmed.
  alerts.forEach((alert, i) => layer.append(alertElement(alert, i === alerts.length - 1)));
  const field = layer.querySelector('.top input');
  if (field) field.focus({ preventScroll: true }); // the phone's frame must not scroll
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
    send({ kind: 'press', title: button.title || '' });
  });
  return b;
}

function alertElement(alert, top) {
  const buttons = Array.isArray(alert.buttons) ? alert.buttons : [];
  const header = el('div', 'header');
  if (alert.title != null) header.append(el('div', 'title', alert.title));
  if (alert.message != null) header.append(el('div', 'message', alert.message));
  const hasHeader = alert.title != null || alert.message != null;

  if (alert.style === 'actionSheet') {
    const sheet = el('div', 'sheet' + (top ? ' top' : ''));
    if (currentModel().idiom === 'pad') popover(sheet, alert);
    sheet.setAttribute('role', 'dialog');
    const group = el('div', 'group');
    if (hasHeader) group.append(header);
    const list = el('div', 'buttons');
    // "Cancel" stands apart, below the others, as the platform draws a sheet.
    const cancels = buttons.filter((b) => b.style === 'cancel');
    for (const b of buttons) if (b.style !== 'cancel') list.append(alertButton(b, top));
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

// On a pad a sheet is a popover: it points at the anchor the device gives (`anchor`, a rect in
// screen points), or stands in the middle of the screen when it gives none.
function popover(sheet, alert) {
  sheet.classList.add('popover');
  const { w, h } = screenSize();
  const a = Array.isArray(alert.anchor) && alert.anchor.length === 4 && alert.anchor.every(Number.isFinite) ? alert.anchor : null;
  const width = 300;
  if (!a) {
    Object.assign(sheet.style, { left: (w - width) / 2 + 'px', top: '50%', transform: 'translateY(-50%)' });
    return;
  }
  const [x, y, aw, ah] = a;
  const left = Math.min(Math.max(x + aw / 2 - width / 2, 12), w - width - 12);
  const below = y + ah + 12 < h * 0.6;
  sheet.style.left = left + 'px';
  if (below) sheet.style.top = y + ah + 12 + 'px';
  else sheet.style.bottom = h - y + 12 + 'px';
  const arrow = el('div', 'arrow ' + (below ? 'up' : 'down'));
  arrow.style.left = Math.min(Math.max(x + aw / 2 - left - 9, 16), width - 34) + 'px';
  sheet.append(arrow);
}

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
