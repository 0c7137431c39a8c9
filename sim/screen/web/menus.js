// What is drawn over the home screen: an icon's context menu and the alerts and action sheets
// the device presents. A menu row or an alert button sends its title; what it does is the
// device's business.
import { $, phone, el, deviceImageUrl } from './dom.js';
import { view, markDrawn, markStarted } from './state.js';
import { send } from './device.js';
import { targetOf, iconElement } from './home.js';

const TYPE_DEBOUNCE_MS = 120;

function rowGlyph(image) {
  const glyph = el('span', 'glyph');
  if (!image || typeof image.file !== 'string' || !image.file) return glyph;
  const [w, h] = Array.isArray(image.size) ? image.size : [22, 22];
  const box = { w: Math.min(Math.max(+w || 22, 8), 30), h: Math.min(Math.max(+h || 22, 8), 30) };
  glyph.style.width = box.w + 'px';
  glyph.style.height = box.h + 'px';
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
  const scale = phoneBox.width / 390 || 1;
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
    b.append(texts, rowGlyph(row.image));
    b.addEventListener('click', (e) => {
      e.stopPropagation();
      b.classList.add('active');
      send({ kind: 'tap-menu', title: row.title || '' });
    });
    box.append(b);
  });
  layer.append(box);
  const height = box.offsetHeight || rows.length * 44;
  const left = Math.min(Math.max(anchor.x - 8, 12), 390 - 250 - 12);
  let top = anchor.y + anchor.h + 6;
  if (top + height > 844 - 30) top = Math.max(anchor.y - height - 10, 50);
  box.style.left = left + 'px';
  box.style.top = top + 'px';
  markDrawn('menu');
}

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
  box.style.top = (fields.length ? 230 : 300) + 'px';
  return box;
}

// Text the device holds for the top alert's field, taken in unless the user is typing there.
export function syncAlertFields(alerts) {
  const top = alerts[alerts.length - 1];
  const input = document.querySelector('#alert-layer .top input');
  if (!top || !input || !top.textFields || !top.textFields[0]) return;
  if (document.activeElement === input || typing.timer) return;
  if (input.value !== top.textFields[0].text) input.value = top.textFields[0].text || '';
}
