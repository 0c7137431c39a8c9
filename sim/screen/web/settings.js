// The Settings app's pane, drawn when it is in front: its navigation bar, its header image and
// its rows. A change of value, a tap and the list's scroll offset go back to the device.
import { $, el, phone, deviceImageUrl } from './dom.js';
import { changed } from './state.js';
import { send } from './device.js';
import { currentModel, restingOffset } from './looks.js';
import { symbolElement } from './symbols.js';

const NS = 'http://www.w3.org/2000/svg';
const PREFS_BUNDLE = '/Library/PreferenceBundles/CorbellePrefs.bundle';

let scrollSend = { busy: false, latest: null };
// Taps that open or close a pane, counted: a list's scroll reported after one was sent (the browser
// scrolls a row into view before clicking it) is the old pane's, and must not move the new one.
let navigations = 0;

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
    typeof pane.iconAlpha === 'number', rows.map((r) => r && [r.label, r.cell, r.key, r.icon, r.placeholder, r.footerText, r.action, r.value != null && typeof r.value !== 'object'])];
}

// The Settings app's own rows above the entries of its root list: drawn as the app draws them,
// not working (this device has none of their panes). Groups of [label, icon colour, symbol].
const OWN_GROUPS = [
  [['Airplane Mode', '#ff9500', 'location'], ['Wi-Fi', '#007aff', 'wifi'], ['Bluetooth', '#007aff', 'bluetooth']],
  [['Notifications', '#ff3b30', 'note'], ['Sounds & Haptics', '#ff2d55', 'play'], ['Do Not Disturb', '#5856d6', 'clock'],
    ['Screen Time', '#5856d6', 'clock']],
  [['General', '#8e8e93', 'grid'], ['Control Center', '#8e8e93', 'grid'], ['Display & Brightness', '#007aff', 'sun'],
    ['Accessibility', '#007aff', 'person'], ['Wallpaper', '#34aadc', 'photo'], ['Battery', '#34c759', 'battery'],
    ['Privacy', '#007aff', 'heart']],
];

const isRootList = (pane) => pane && typeof pane === 'object' && pane.depth === 0 && !pane.pane;

// On a pad the app is a split view: its root list at the left, the pane it opened at the right.
// The root list stays drawn from the last state that showed it while a pane is open.
let lastRootList = null;
let selectedEntry = null; // the title of the entry's pane opened from it
const split = () => currentModel().idiom === 'pad';

export function drawSettings(pane) {
  const root = $('settings');
  if (isRootList(pane)) lastRootList = pane;
  root.classList.toggle('split', split());
  if (changed('settingsShape', [split(), paneShape(pane)]) || !root.firstChild) {
    root.replaceChildren();
    if (split()) {
      const list = el('div', 'split-list');
      const detail = el('div', 'split-detail');
      root.append(list, detail);
      if (!isRootList(pane) && pane && pane.depth === 1) selectedEntry = pane.title;
      buildPane(list, isRootList(pane) ? pane : lastRootList, { live: isRootList(pane), depthBelow: pane && pane.depth, selected: selectedEntry });
      if (isRootList(pane)) buildPlaceholder(detail);
      else buildPane(detail, pane, { live: true, detail: true });
    } else {
      buildPane(root, pane, { live: true });
    }
  }
  const live = split() ? (isRootList(pane) ? root.querySelector('.split-list') : root.querySelector('.split-detail')) : root;
  patchSettings(live, pane);
}

// The pad's right side while the root list is shown: the first of the app's own panes, empty.
function buildPlaceholder(box) {
  const bar = el('div', 'navbar');
  bar.append(el('span'), el('div', 'title-view'), el('span'));
  bar.querySelector('.title-view').append(el('span', 'title-label', 'General'));
  const table = el('div', 'table');
  table.append(el('div', 'group-title', ''));
  ['About', 'Software Update'].forEach((label, i, all) => {
    const c = el('div', 'cell link own' + (i === 0 ? ' first' : '') + (i === all.length - 1 ? ' last' : ''));
    c.append(el('span', 'entry', label));
    table.append(c);
  });
  box.append(bar, table);
}

// Builds a pane's bar and list into box. live: the pane the app shows (its scroll goes back to
// the app); detail: the right side of a split view, whose first pane has no back button;
// depthBelow: how deep the pane beside a root list drawn from an earlier state is.
function buildPane(box, pane, { live = true, detail = false, depthBelow = 0, selected = null } = {}) {
  const root = box;
  if (!pane || typeof pane !== 'object') {
    root.append(el('div', 'navbar'));
    return;
  }
  const bar = el('div', 'navbar');
  const back = el('button', 'back');
  back.type = 'button';
  back.disabled = pane.canGoBack === false || (detail && pane.depth <= 1);
  if (!back.disabled) {
    back.append(chevron(), el('span', 'back-title', pane.backTitle || 'Settings'));
    back.setAttribute('aria-label', pane.backTitle || 'Settings');
  }
  back.addEventListener('click', () => {
    navigations++;
    send({ kind: 'settings-back' });
  });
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
  // The root list has the large title, which gives way to the bar's small one when scrolled.
  const large = isRootList(pane);
  root.classList.toggle('large-list', large);
  if (large) {
    table.append(el('h1', 'large-title', pane.title || 'Settings'));
    table.append(searchField(), ownRows());
  }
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
    if (large && index === 0 && row.cell !== 'PSGroupCell') table.append(el('div', 'group-title', '')); // the entries stand apart
    if (row.cell === 'PSGroupCell') {
      flush();
      table.append(el('div', 'group-title', row.label || ''));
      footer = row.footerText || null;
      return;
    }
    const c = settingsCell(row, live ? null : depthBelow);
    c.dataset.index = index;
    // The entry whose pane stands beside the list is shown chosen.
    if (!live && selected && row.label === selected) c.classList.add('selected');
    group.push(c);
    table.append(c);
  });
  flush();
  // Room to scroll on, as a list on the platform scrolls (and bounces) however short it is.
  table.append(el('div', 'scroll-room'));
  root.append(bar, table);
  const builtAt = navigations;
  table.addEventListener('scroll', () => {
    if (large) root.classList.toggle('scrolled', table.scrollTop > 36);
    // The app's rows start below the search field and its own rows, which it does not know of.
    const own = large ? table.querySelector('.own-rows') : null;
    const before = own ? own.offsetTop + own.offsetHeight - table.querySelector('.large-title').offsetTop : 0;
    if (live && navigations === builtAt) sendScroll(table.scrollTop - before + restingOffset());
  }, { passive: true });
}

// The root list's search field, drawn as the app draws it below the large title.
function searchField() {
  const box = el('div', 'search-field');
  box.setAttribute('aria-hidden', 'true');
  box.append(symbolElement('search'), el('span', 'placeholder', 'Search'));
  return box;
}

function ownRows() {
  const box = el('div', 'own-rows');
  for (const group of OWN_GROUPS) {
    box.append(el('div', 'group-title', ''));
    group.forEach(([label, colour, symbol], i) => {
      const c = el('div', 'cell link own' + (i === 0 ? ' first' : '') + (i === group.length - 1 ? ' last' : ''));
      c.dataset.own = label;
      const entry = el('span', 'entry');
      const icon = el('span', 'own-icon');
      icon.style.background = colour;
      icon.append(symbolElement(symbol));
      entry.append(icon, document.createTextNode(label));
      c.append(entry);
      box.append(c);
    });
  }
  return box;
}

// The back button's chevron, drawn.
function chevron() {
  const svg = document.createElementNS(NS, 'svg');
  svg.setAttribute('viewBox', '0 0 12 21');
  svg.setAttribute('class', 'chevron');
  const path = document.createElementNS(NS, 'path');
  path.setAttribute('d', 'M10.5 1.5 1.8 10.5l8.7 9');
  svg.append(path);
  return svg;
}

function patchSettings(root, pane) {
  if (!pane || typeof pane !== 'object' || !root) return;
  // The pane is drawn in the appearance its trait collection reports.
  for (const e of new Set([$('settings'), root])) {
    e.classList.toggle('ui-dark', pane.appearance === 'dark');
    e.classList.toggle('ui-light', pane.appearance === 'light');
  }
  phone.classList.toggle('settings-ui-dark', pane.appearance === 'dark'); // the status bar above it
  // The pane's own tint (its appearance settings) colours its switches and bar buttons.
  const tinted = $('settings');
  if (typeof pane.tintColor === 'string' && /^#[0-9a-f]{6}$/.test(pane.tintColor)) tinted.style.setProperty('--tint', pane.tintColor);
  else tinted.style.removeProperty('--tint');
  const label = pane.titleLabel || {};
  const t = root.querySelector('.title-label');
  if (t) {
    t.textContent = (pane.titleLabel ? label.text : pane.title) || '';
    t.style.opacity = typeof label.alpha === 'number' ? label.alpha : 1;
    // The label's own colour when it has one; otherwise the platform's label colour.
    const c = pane.titleLabelColor;
    const own = c && typeof c === 'object' && /^#[0-9a-f]{6}$/.test(c.rgb) ? c : null;
    t.style.color = own ? own.rgb : '';
    if (own && typeof own.alpha === 'number' && own.alpha < 1) t.style.color = `color-mix(in srgb, ${own.rgb} ${own.alpha * 100}%, transparent)`;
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
    let [x, y, w, h] = pane.headerImageFrame.map(Number);
    // Beside a pad's list the pane is narrower than the screen the app framed it for: the image
    // keeps its proportions, made smaller to fit.
    const room = img.parentElement.clientWidth - 2 * Math.max(x, 0);
    if (room > 0 && w > room) {
      h *= room / w;
      w = room;
    }
    Object.assign(img.style, { left: x + 'px', top: y + 'px', width: Math.max(w, 0) + 'px', height: Math.max(h, 0) + 'px' });
  }
  const rows = Array.isArray(pane.rows) ? pane.rows : [];
  for (const c of root.querySelectorAll('.cell')) {
    const row = rows[Number(c.dataset.index)];
    if (!row) continue;
    const enabled = row.enabled !== false;
    c.classList.toggle('disabled', !enabled);
    c.dataset.visible = row.visible === false ? 'false' : 'true';
    c.classList.toggle('checked', row.checked === true);
    const value = c.querySelector('.value');
    if (value) value.textContent = row.cell === 'PSLinkListCell' ? (row.detailText || '') : (row.value == null ? '' : String(row.value));
    const input = c.querySelector('input');
    if (!input) continue;
    input.disabled = !enabled || row.controlEnabled === false;
    // A text field is drawn as transparent as the device made it (greyed with its row).
    if (input.type === 'text') input.style.opacity = typeof row.textFieldAlpha === 'number' ? String(row.textFieldAlpha) : '';
    if (document.activeElement === input) continue; // the user is editing it
    if (input.type === 'checkbox') input.checked = row.value === true || row.value === 'true' || row.value === 1;
    else input.value = row.value == null ? '' : String(row.value);
  }
}

// A row of a pane; depthBelow (not null) for a row of a root list drawn beside a deeper pane:
// tapped, it first goes back to the root list.
function settingsCell(row, depthBelow = null) {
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
      // A selection list's row shows the title of the value chosen.
      if (row.cell === 'PSLinkListCell') c.append(el('span', 'value', row.detailText || ''));
      c.addEventListener('click', () => {
        if (!usable()) return;
        navigations++;
        for (let i = 0; i < (depthBelow || 0); i++) send({ kind: 'settings-back' });
        send({ kind: 'settings-tap', title: row.label });
      });
      break;
    case 'PSListItemCell':
      // One choice of a selection list; the chosen one carries the check mark, and the tap goes back.
      c.classList.add('choice');
      c.append(label);
      c.addEventListener('click', () => {
        if (!usable()) return;
        navigations++;
        send({ kind: 'settings-tap', title: row.label });
      });
      break;
    default:
      // A plain row (a cell kind the page does not draw otherwise too): its label, its value, and
      // a tap when it has an action of its pane's.
      c.append(label);
      if (row.value != null && typeof row.value !== 'object') c.append(el('span', 'value', String(row.value)));
      if (row.action) {
        c.classList.add('tappable');
        c.addEventListener('click', () => { if (usable()) send({ kind: 'settings-tap', title: row.label }); });
      }
  }
  return c;
}
