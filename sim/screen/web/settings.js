// The Settings app's pane, drawn when it is in front: its navigation bar, its header image and
// its rows. A change of value, a tap and the list's scroll offset go back to the device.
import { $, el, phone, deviceImageUrl } from './dom.js';
import { changed } from './state.js';
import { send } from './device.js';
import { restingOffset } from './looks.js';

const NS = 'http://www.w3.org/2000/svg';
const PREFS_BUNDLE = '/Library/PreferenceBundles/CorbellePrefs.bundle';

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
    typeof pane.iconAlpha === 'number', rows.map((r) => r && [r.label, r.cell, r.key, r.icon, r.placeholder, r.footerText, r.action, r.value != null && typeof r.value !== 'object'])];
}

export function drawSettings(pane) {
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
  const back = el('button', 'back');
  back.type = 'button';
  back.disabled = pane.canGoBack === false;
  if (!back.disabled) {
    back.append(chevron(), el('span', 'back-title', pane.backTitle || 'Settings'));
    back.setAttribute('aria-label', pane.backTitle || 'Settings');
  }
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
  // The root list has the large title, which gives way to the bar's small one when scrolled.
  const large = pane.depth === 0 && !pane.pane;
  root.classList.toggle('large-title', large);
  if (large) table.append(el('h1', 'large-title', pane.title || 'Settings'));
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
  table.addEventListener('scroll', () => {
    if (large) root.classList.toggle('scrolled', table.scrollTop > 36);
    sendScroll(table.scrollTop + restingOffset());
  }, { passive: true });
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

function patchSettings(pane) {
  if (!pane || typeof pane !== 'object') return;
  const root = $('settings');
  // The pane is drawn in the appearance its trait collection reports.
  root.classList.toggle('ui-dark', pane.appearance === 'dark');
  root.classList.toggle('ui-light', pane.appearance === 'light');
  phone.classList.toggle('settings-ui-dark', pane.appearance === 'dark'); // the status bar above it
  // The pane's own tint (its appearance settings) colours its switches and bar buttons.
  if (typeof pane.tintColor === 'string' && /^#[0-9a-f]{6}$/.test(pane.tintColor)) root.style.setProperty('--tint', pane.tintColor);
  else root.style.removeProperty('--tint');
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
      // A selection list's row shows the title of the value chosen.
      if (row.cell === 'PSLinkListCell') c.append(el('span', 'value', row.detailText || ''));
      c.addEventListener('click', () => { if (usable()) send({ kind: 'settings-tap', title: row.label }); });
      break;
    case 'PSListItemCell':
      // One choice of a selection list; the chosen one carries the check mark.
      c.classList.add('choice');
      c.append(label);
      c.addEventListener('click', () => { if (usable()) send({ kind: 'settings-tap', title: row.label }); });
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
