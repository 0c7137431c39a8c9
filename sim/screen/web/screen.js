// The device's screen in a browser. The device describes what it shows (GET /api/state and the
// stream at /api/stream); this page draws it and sends the user's input back as events
// (POST /api/events), one at a time and in order. Nothing here decides what the device does:
// every change is drawn from a state the device sent.

const LONG_PRESS_MS = 500;
const MOVE_SLOP = 10;      // a press that moves further is a swipe, not a tap or long-press
const SWIPE_MIN = 40;
const TYPE_DEBOUNCE_MS = 120;
const SETTINGS_REST_OFFSET = -64; // the pane's content offset with the list at rest under the bar
const PREFS_BUNDLE = '/Library/PreferenceBundles/CorbellePrefs.bundle';

const $ = (id) => document.getElementById(id);
const phone = $('phone');

const view = {
  state: null,     // the last state drawn
  server: null,    // which backboardd sent it (a respring starts another)
  version: 0,
  connected: false,
  keys: {},        // what each part of the screen was last drawn from
};

// Timings of the last interactions, for the benchmark and for anyone curious:
// [{what: "menu"|"move", ms}], measured from the input to the frame that shows its result.
window.__screen = { timings: [], drawn: 0 };

// ---------------------------------------------------------------- talking to the device

let queue = Promise.resolve();

// Sends one event after the ones before it have been answered; resolves with the reply body.
function send(event) {
  const next = queue.then(() => post(event));
  queue = next.catch(() => {});
  return next;
}

async function post(event) {
  let body;
  try {
    const res = await fetch('/api/events', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(event),
    });
    body = await res.json();
  } catch (e) {
    body = { ok: false, error: 'the device did not answer' };
  }
  if (body.state) apply(body.state);
  if (!body.ok) toast(body.error || 'the device refused');
  return body;
}

function connect() {
  const stream = new EventSource('/api/stream');
  stream.addEventListener('open', () => setConnected(true));
  stream.addEventListener('state', (e) => {
    setConnected(true);
    try { apply(JSON.parse(e.data)); } catch (err) { /* a torn message: the next one will do */ }
  });
  stream.addEventListener('error', () => setConnected(false)); // EventSource reconnects by itself
}

function setConnected(on) {
  if (view.connected === on) return;
  view.connected = on;
  $('connection').textContent = on ? 'connected' : 'waiting for the device…';
  updateDark();
}

function updateDark() {
  const dark = !view.connected || !view.state || !view.state.ready;
  phone.classList.toggle('dark', dark);
}

// A state from the device: drawn when it is newer than the one shown, or from a new server.
function apply(state) {
  if (!state || typeof state !== 'object') return;
  if (state.server === view.server && state.version <= view.version) return;
  view.server = state.server;
  view.version = state.version;
  view.state = state;
  draw(state);
}

// ---------------------------------------------------------------- drawing

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined && text !== null) e.textContent = text;
  return e;
}

function changed(part, data) {
  const key = JSON.stringify(data);
  if (view.keys[part] === key) return false;
  view.keys[part] = key;
  return true;
}

function draw(state) {
  updateDark();
  const settingsFront = state.foreground === 'settings';
  phone.classList.toggle('settings-front', settingsFront);
  const home = state.home || { pages: [], dock: [], menu: null };
  const homeChanged = changed('home', [home.pages, home.dock]);
  if (homeChanged) drawHome(home);
  if (changed('display', [home.pages, state.display])) drawDisplay(home, state.display || {});
  $('settings').classList.toggle('hidden', !settingsFront);
  $('home').classList.toggle('hidden', settingsFront);
  if (settingsFront && changed('settings', state.settings)) drawSettings(state.settings);
  if (!settingsFront) view.keys.settings = view.keys.settingsShape = undefined;
  if (changed('menu', [home.menu, state.display])) drawMenu(home.menu);
  if (changed('alerts', (state.alerts || []).map(alertShape))) drawAlerts(state.alerts || []);
  else syncAlertFields(state.alerts || []);
  if (homeChanged && pressStarted) markDrawn('move');
  window.__screen.drawn++;
}

function targetOf(icon) {
  if (icon.kind === 'app') return icon.bundleId;
  if (icon.kind === 'folder') return icon.displayName;
  if (icon.kind === 'widget') return 'widget:' + icon.identifier;
  return '';
}

function appArt(bundleId, name) {
  const art = el('div', 'art');
  const img = el('img');
  img.alt = '';
  img.draggable = false;
  img.src = '/icons/' + encodeURIComponent(bundleId) + '.svg';
  img.addEventListener('error', () => {
    img.remove();
    art.append(el('div', 'letter', (name || '?').trim().charAt(0).toUpperCase() || '?'));
  }, { once: true });
  art.append(img);
  return art;
}

function miniIcon(icon) {
  const mini = el('div', 'mini');
  if (icon && icon.kind === 'app') {
    const img = el('img');
    img.alt = '';
    img.src = '/icons/' + encodeURIComponent(icon.bundleId) + '.svg';
    img.addEventListener('error', () => img.remove(), { once: true });
    mini.append(img);
  }
  return mini;
}

function iconElement(icon) {
  const box = el('div', 'icon ' + icon.kind);
  box.dataset.target = targetOf(icon);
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

function drawHome(home) {
  const pages = $('pages');
  pages.replaceChildren();
  for (const page of home.pages || []) {
    const p = el('div', 'page');
    for (const icon of page) if (icon && typeof icon === 'object') p.append(iconElement(icon));
    pages.append(p);
  }
  const dock = $('dock');
  dock.replaceChildren();
  for (const icon of home.dock || []) if (icon && typeof icon === 'object') dock.append(iconElement(icon));
}

function findFolder(home, name) {
  for (const list of [...(home.pages || []), home.dock || []])
    for (const icon of list) if (icon && icon.kind === 'folder' && icon.displayName === name) return icon;
  return null;
}

function drawDisplay(home, display) {
  const count = (home.pages || []).length;
  const page = Math.min(display.page || 0, Math.max(count - 1, 0));
  $('pages').style.transform = `translateX(${-390 * page}px)`;
  const dots = $('dots');
  dots.replaceChildren();
  for (let i = 0; i < count; i++) dots.append(el('div', 'dot' + (i === page ? ' current' : '')));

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
  strip.style.transform = `translateX(${-320 * fpage}px)`;
  panel.append(strip);
  layer.append(panel);
  const fdots = el('div', 'folder-dots');
  if (fpages.length > 1) for (let i = 0; i < fpages.length; i++) fdots.append(el('div', 'dot' + (i === fpage ? ' current' : '')));
  layer.append(fdots);
}

function deviceImageUrl(file) {
  return '/device-image?path=' + encodeURIComponent(file);
}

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

function drawMenu(menu) {
  const layer = $('menu-layer');
  layer.replaceChildren();
  layer.classList.toggle('hidden', !menu);
  if (!menu) return;
  const target = menu.icon ? targetOf(menu.icon) : '';
  const source = [...document.querySelectorAll('#folder-layer .icon, #pages .icon, #dock .icon')]
    .find((e) => e.dataset.target === target && e.offsetParent !== null && isOnScreen(e));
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
    if (row.title === 'Remove App') b.classList.add('destructive');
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
function alertShape(a) {
  return [a.title, a.message, a.style, a.buttons, (a.textFields || []).map((f) => [f.placeholder, f.keyboardType, f.autocapitalizationType])];
}

let typing = { timer: 0, text: null };

function flushTyping() {
  if (!typing.timer) return;
  clearTimeout(typing.timer);
  typing.timer = 0;
  send({ kind: 'type', text: typing.text });
}

function drawAlerts(alerts) {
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
    pressStarted = performance.now();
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
        pressStarted = performance.now();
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
function syncAlertFields(alerts) {
  const top = alerts[alerts.length - 1];
  const input = document.querySelector('#alert-layer .top input');
  if (!top || !input || !top.textFields || !top.textFields[0]) return;
  if (document.activeElement === input || typing.timer) return;
  if (input.value !== top.textFields[0].text) input.value = top.textFields[0].text || '';
}

// ---------------------------------------------------------------- the Settings app

let scrollSend = { busy: false, latest: null };

function sendScroll(y) {
  scrollSend.latest = y;
  if (scrollSend.busy) return;
  scrollSend.busy = true;
  const y0 = scrollSend.latest;
  scrollSend.latest = null;
  send({ kind: 'settings-scroll', y: y0 }).finally(() => {
    scrollSend.busy = false;
    if (scrollSend.latest !== null) sendScroll(scrollSend.latest);
  });
}

// What a pane is made of; a state that keeps it only changes values, alphas and frames, which
// are patched in place so that a list being scrolled or a field being edited is left alone.
function paneShape(pane) {
  if (!pane || typeof pane !== 'object') return null;
  const rows = Array.isArray(pane.rows) ? pane.rows : [];
  return [pane.pane, pane.depth, pane.title, pane.canGoBack, pane.backTitle, Array.isArray(pane.headerImageFrame),
    typeof pane.iconAlpha === 'number', rows.map((r) => r && [r.label, r.cell, r.key, r.icon, r.placeholder, r.footerText])];
}

function drawSettings(pane) {
  if (changed('settingsShape', paneShape(pane)) || !$('settings').firstChild) buildSettings(pane);
  patchSettings(pane);
}

function buildSettings(pane) {
  const root = $('settings');
  root.replaceChildren();
  if (!pane || typeof pane !== 'object') {
    root.append(el('div', 'navbar'));
    return;
  }
  const bar = el('div', 'navbar');
  const back = el('button', 'back', pane.canGoBack === false ? '' : '‹ ' + (pane.backTitle || 'Settings'));
  back.type = 'button';
  back.disabled = pane.canGoBack === false;
  back.addEventListener('click', () => send({ kind: 'settings-back' }));
  const titleView = el('div', 'title-view');
  titleView.append(el('span', 'title-label'));
  if (typeof pane.iconAlpha === 'number') {
    const icon = el('img', 'title-icon');
    icon.alt = '';
    icon.src = deviceImageUrl(pane.iconImage || PREFS_BUNDLE + '/icon@2x.png');
    titleView.append(icon);
  }
  const right = el('button', 'bar-button hidden');
  right.type = 'button';
  right.addEventListener('click', () => send({ kind: 'settings-tap', title: right.textContent }));
  bar.append(back, titleView, right);

  const table = el('div', 'table');
  if (Array.isArray(pane.headerImageFrame)) {
    const header = el('div', 'header-view');
    const img = el('img');
    img.alt = '';
    img.src = deviceImageUrl(pane.headerImage || PREFS_BUNDLE + '/header.png');
    header.append(img);
    table.append(header);
  }
  // Every row is drawn; those the app has scrolled out of its view say so (data-visible), and
  // take input again once the list is scrolled back to them.
  const rows = Array.isArray(pane.rows) ? pane.rows : [];
  let group = [];
  let footer = null; // a group's footer stands under its rows
  const flush = () => {
    group.forEach((c, i) => { c.classList.toggle('first', i === 0); c.classList.toggle('last', i === group.length - 1); });
    group = [];
    if (footer) table.append(el('div', 'group-footer', footer));
    footer = null;
  };
  rows.forEach((row, index) => {
    if (!row || typeof row !== 'object') return;
    if (row.cell === 'PSGroupCell') {
      flush();
      table.append(el('div', 'group-title', row.label || ''));
      footer = row.footerText || null;
      return;
    }
    const c = settingsCell(row);
    c.dataset.index = index;
    group.push(c);
    table.append(c);
  });
  flush();
  // Room to scroll on, as a list on the platform scrolls (and bounces) however short it is.
  table.append(el('div', 'scroll-room'));
  root.append(bar, table);
  table.addEventListener('scroll', () => sendScroll(table.scrollTop + SETTINGS_REST_OFFSET), { passive: true });
}

function patchSettings(pane) {
  if (!pane || typeof pane !== 'object') return;
  const root = $('settings');
  // The pane's own tint (its appearance settings) colours its switches and bar buttons.
  if (typeof pane.tintColor === 'string' && /^#[0-9a-f]{6}$/.test(pane.tintColor)) root.style.setProperty('--tint', pane.tintColor);
  else root.style.removeProperty('--tint');
  const label = pane.titleLabel || {};
  const t = root.querySelector('.title-label');
  if (t) {
    t.textContent = (pane.titleLabel ? label.text : pane.title) || '';
    t.style.opacity = typeof label.alpha === 'number' ? label.alpha : 1;
  }
  const icon = root.querySelector('.title-icon');
  if (icon) icon.style.opacity = pane.iconAlpha;
  const right = root.querySelector('.bar-button');
  if (right) {
    right.textContent = pane.rightBarButton || '';
    right.classList.toggle('hidden', !pane.rightBarButton);
  }
  const img = root.querySelector('.header-view img');
  if (img && Array.isArray(pane.headerImageFrame)) {
    const [x, y, w, h] = pane.headerImageFrame.map(Number);
    Object.assign(img.style, { left: x + 'px', top: y + 'px', width: Math.max(w, 0) + 'px', height: Math.max(h, 0) + 'px' });
  }
  const rows = Array.isArray(pane.rows) ? pane.rows : [];
  for (const c of root.querySelectorAll('.cell')) {
    const row = rows[Number(c.dataset.index)];
    if (!row) continue;
    const enabled = row.enabled !== false;
    c.classList.toggle('disabled', !enabled);
    c.dataset.visible = row.visible === false ? 'false' : 'true';
    const input = c.querySelector('input');
    if (!input) continue;
    input.disabled = !enabled || row.controlEnabled === false;
    if (document.activeElement === input) continue; // the user is editing it
    if (input.type === 'checkbox') input.checked = row.value === true || row.value === 'true' || row.value === 1;
    else input.value = row.value == null ? '' : String(row.value);
  }
}

function settingsCell(row) {
  const c = el('div', 'cell');
  c.dataset.key = row.key || '';
  c.dataset.label = row.label || '';
  c.dataset.cell = row.cell || '';
  const label = el('span', 'entry');
  if (row.icon) {
    const img = el('img', 'entry-icon');
    img.alt = '';
    img.src = deviceImageUrl(row.icon);
    label.append(img);
  }
  label.append(document.createTextNode(row.label || ''));
  const usable = () => !c.classList.contains('disabled');
  switch (row.cell) {
    case 'PSSwitchCell': {
      const sw = el('label', 'switch');
      const input = el('input');
      input.type = 'checkbox';
      input.setAttribute('role', 'switch');
      input.setAttribute('aria-label', row.label || row.key || '');
      input.addEventListener('change', () => send({ kind: 'settings-set', key: row.key, value: input.checked }));
      sw.append(input, el('span', 'knob'));
      c.append(label, sw);
      break;
    }
    case 'PSEditTextCell': {
      const input = el('input');
      input.type = 'text';
      input.placeholder = row.placeholder || '';
      input.setAttribute('aria-label', row.label || row.key || '');
      input.addEventListener('change', () => send({ kind: 'settings-set', key: row.key, value: input.value }));
      input.addEventListener('keydown', (e) => { if (e.key === 'Enter') input.blur(); });
      c.append(label, input);
      break;
    }
    case 'PSButtonCell':
      c.classList.add('button');
      c.append(label);
      c.addEventListener('click', () => { if (usable()) send({ kind: 'settings-tap', title: row.label }); });
      break;
    case 'PSLinkCell':
    case 'PSLinkListCell':
      c.classList.add('link');
      c.append(label);
      c.addEventListener('click', () => { if (usable()) send({ kind: 'settings-tap', title: row.label }); });
      break;
    default:
      c.append(label);
      if (row.value != null && typeof row.value !== 'object') c.append(el('span', 'value', String(row.value)));
  }
  return c;
}

// ---------------------------------------------------------------- input on the home screen

let press = null;       // the pointer press in progress
let pressStarted = 0;   // when the last alert button was pressed, for the move timing

function homeFront() {
  return view.state && view.state.ready && view.state.foreground !== 'settings';
}

function onPointerDown(e) {
  if (!homeFront() || e.button > 0) return;
  if (e.target.closest('#menu-layer, #alert-layer, #settings, #home-indicator')) return;
  const icon = e.target.closest('.icon');
  press = { x: e.clientX, y: e.clientY, icon, long: false, moved: false, timer: 0 };
  if (icon) {
    icon.classList.add('pressed');
    press.timer = setTimeout(() => onLongPress(press), LONG_PRESS_MS);
  }
}

function onPointerMove(e) {
  if (!press || press.long) return;
  if (Math.hypot(e.clientX - press.x, e.clientY - press.y) > MOVE_SLOP && !press.moved) {
    press.moved = true;
    clearTimeout(press.timer);
    if (press.icon) press.icon.classList.remove('pressed');
  }
}

function onPointerUp(e) {
  const p = press;
  press = null;
  if (!p) return;
  clearTimeout(p.timer);
  if (p.icon) p.icon.classList.remove('pressed');
  if (p.long) return; // the menu is open; letting go chooses nothing
  const dx = e.clientX - p.x;
  const dy = e.clientY - p.y;
  if (p.moved) {
    if (Math.abs(dx) > SWIPE_MIN && Math.abs(dx) > Math.abs(dy)) send({ kind: 'swipe', direction: dx < 0 ? 'left' : 'right' });
    return;
  }
  if (p.icon) {
    const { kind, target } = p.icon.dataset;
    if (kind === 'widget') return;
    if (kind === 'app' && target !== 'com.apple.Preferences') splash(p.icon);
    send({ kind: 'tap', target });
  } else {
    send({ kind: 'tap' });
  }
}

function onLongPress(p) {
  if (press !== p) return;
  p.long = true;
  p.icon.classList.remove('pressed');
  menuStarted = performance.now();
  send({ kind: 'long-press', target: p.icon.dataset.target });
}

let menuStarted = 0;

// Records how long the input took to show, once the frame with its result has been drawn.
function markDrawn(what) {
  const started = what === 'menu' ? menuStarted : pressStarted;
  if (!started) return;
  if (what === 'menu') menuStarted = 0; else pressStarted = 0;
  requestAnimationFrame(() => setTimeout(() => {
    window.__screen.timings.push({ what, ms: performance.now() - started });
    if (window.__screen.timings.length > 1000) window.__screen.timings.shift();
  }, 0));
}

function splash(icon) {
  const s = $('splash');
  s.textContent = icon.querySelector('.label') ? icon.querySelector('.label').textContent : '';
  s.classList.remove('hidden');
  s.style.animation = 'none';
  void s.offsetWidth;
  s.style.animation = '';
  clearTimeout(splash.timer);
  splash.timer = setTimeout(() => s.classList.add('hidden'), 900);
}

let toastTimer = 0;
function toast(text) {
  const t = $('toast');
  t.textContent = text;
  t.classList.remove('hidden');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => t.classList.add('hidden'), 3500);
}

// ---------------------------------------------------------------- wiring

function goHome() { send({ kind: 'home' }); }

phone.addEventListener('pointerdown', onPointerDown);
window.addEventListener('pointermove', onPointerMove);
window.addEventListener('pointerup', onPointerUp);
window.addEventListener('pointercancel', () => { if (press) { clearTimeout(press.timer); press = null; } });
phone.addEventListener('contextmenu', (e) => e.preventDefault());
$('menu-layer').addEventListener('click', (e) => { if (!e.target.closest('.row')) send({ kind: 'tap' }); });
$('dots').addEventListener('click', (e) => {
  const dots = [...$('dots').children];
  const i = dots.indexOf(e.target);
  const current = dots.findIndex((d) => d.classList.contains('current'));
  if (i < 0 || current < 0 || i === current) return;
  for (let n = 0; n < Math.abs(i - current); n++) send({ kind: 'swipe', direction: i > current ? 'left' : 'right' });
});
$('home-indicator').addEventListener('click', goHome);
// The home gesture: a swipe up from the bottom edge, in any app.
let edge = null;
phone.addEventListener('pointerdown', (e) => {
  const box = phone.getBoundingClientRect();
  edge = (e.clientY - box.top) / (box.height / 844) > 844 - 36 ? { y: e.clientY } : null;
}, true);
window.addEventListener('pointerup', (e) => {
  if (edge && edge.y - e.clientY > 60) goHome();
  edge = null;
});
$('home-button').addEventListener('click', goHome);
window.addEventListener('keydown', (e) => {
  if (e.target instanceof HTMLInputElement) return;
  if (e.key === 'h' || e.key === 'Home') goHome();
  if (homeFront() && e.key === 'ArrowRight') send({ kind: 'swipe', direction: 'left' });
  if (homeFront() && e.key === 'ArrowLeft') send({ kind: 'swipe', direction: 'right' });
});

function fit() {
  const s = Math.min(1, (window.innerHeight - 90) / 844, (window.innerWidth - 30) / 390);
  phone.style.transform = s < 1 ? `scale(${Math.max(s, 0.3)})` : '';
  phone.style.marginBottom = s < 1 ? `${-844 * (1 - Math.max(s, 0.3))}px` : '';
}
window.addEventListener('resize', fit);
fit();

setInterval(() => {
  const d = new Date();
  $('clock').textContent = `${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}`;
}, 10000);

connect();
