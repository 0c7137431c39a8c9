// How the device looks as a whole: its model (screen size, status bar, notch or Home button),
// its appearance (light or dark) and the status bar's clock, all from what the device describes.
// Parts of the screen that need the screen's size in points ask here.
import { $, phone } from './dom.js';

// A device that does not describe its model is the notched phone the screen was first drawn for.
const FALLBACK_MODEL = { identifier: 'iphone-12', idiom: 'phone', points: [390, 844], statusBarHeight: 47, navigationBarHeight: 44, homeButton: false };

let model = FALLBACK_MODEL;
let described = false; // whether the device describes its model
let clock = null;     // the state's statusBar
let clockTimer = 0;

export function screenSize() { return { w: model.points[0], h: model.points[1] }; }
export function currentModel() { return model; }
// Where the Settings app's table rests below the bars.
// (A device that does not describe its model rests it at -64.)
export function restingOffset() { return described ? -(model.statusBarHeight + model.navigationBarHeight) : -64; }

function validModel(m) {
  return m && Array.isArray(m.points) && m.points.length === 2 && m.points.every((n) => Number.isFinite(n) && n > 100 && n < 4000)
    && Number.isFinite(m.statusBarHeight) && Number.isFinite(m.navigationBarHeight);
}

// Applies the model; true when it changed (then the screen's layout must be drawn again).
export function applyModel(describedModel) {
  described = validModel(describedModel);
  const next = described ? describedModel : FALLBACK_MODEL;
  const same = JSON.stringify(next) === JSON.stringify(model) && phone.dataset.model;
  model = next;
  if (same) return false;
  const [w, h] = model.points;
  phone.style.setProperty('--w', w + 'px');
  phone.style.setProperty('--h', h + 'px');
  phone.style.setProperty('--sb', model.statusBarHeight + 'px');
  phone.style.setProperty('--nav', model.navigationBarHeight + 'px');
  phone.dataset.model = model.identifier || 'unknown';
  phone.classList.toggle('pad', model.idiom === 'pad');
  phone.classList.toggle('home-button', !!model.homeButton);
  phone.classList.toggle('notch', !model.homeButton && model.idiom !== 'pad');
  $('bezel').classList.toggle('home-button', !!model.homeButton);
  drawClock();
  fit();
  return true;
}

// The screen's appearance ("dark" or "light"), for the home screen and what is drawn over it.
export function applyAppearance(appearance) {
  phone.classList.toggle('ui-dark', appearance === 'dark');
}

// Scales the device down to fit the window, never up.
export function fit() {
  const { w, h } = screenSize();
  const bezel = $('bezel');
  const extra = model.homeButton ? 200 : 44; // the frame around the screen, and the Home button's chin
  const s = Math.min(1, (window.innerHeight - 70) / (h + extra), (window.innerWidth - 8) / (w + 28));
  const k = Math.max(s, 0.3);
  bezel.style.transform = k < 1 ? `scale(${k})` : '';
  bezel.style.marginBottom = k < 1 ? `${-(h + extra) * (1 - k)}px` : '';
}

// The clock: the override's text, or the device's time now in its locale's form without the
// day period (the status bar shows "9:41", not "9:41 AM").
export function applyClock(statusBar) {
  clock = statusBar && typeof statusBar === 'object' ? statusBar : null;
  drawClock();
  drawIndicators(clock || {});
  clearInterval(clockTimer);
  if (!clock || !clock.timeOverride) clockTimer = setInterval(drawClock, 1000);
}

const formats = new Map();
function formatFor(locale) {
  const tag = String(locale || 'en_US').split('@')[0].replace(/_/g, '-');
  if (!formats.has(tag)) {
    let f;
    try { f = new Intl.DateTimeFormat(tag, { hour: 'numeric', minute: '2-digit', timeZone: 'UTC' }); }
    catch { f = new Intl.DateTimeFormat('en-US', { hour: 'numeric', minute: '2-digit', timeZone: 'UTC' }); }
    formats.set(tag, f);
  }
  return formats.get(tag);
}

export function clockText(statusBar, now = Date.now()) {
  if (statusBar && typeof statusBar.timeOverride === 'string' && statusBar.timeOverride) return statusBar.timeOverride;
  const offset = statusBar && Number.isFinite(statusBar.utcOffsetMinutes) ? statusBar.utcOffsetMinutes : 0;
  const parts = formatFor(statusBar && statusBar.locale).formatToParts(new Date(now + offset * 60000));
  return parts.filter((p) => p.type !== 'dayPeriod').map((p) => p.value).join('').trim();
}

// The pad's status bar shows the date beside the time ("Mon Jun 3"), in the locale's words.
const dateFormats = new Map();
export function dateText(statusBar, now = Date.now()) {
  const tag = String((statusBar && statusBar.locale) || 'en_US').split('@')[0].replace(/_/g, '-');
  if (!dateFormats.has(tag)) {
    const options = { weekday: 'short', month: 'short', day: 'numeric', timeZone: 'UTC' };
    let f;
    try { f = new Intl.DateTimeFormat(tag, options); } catch { f = new Intl.DateTimeFormat('en-US', options); }
    dateFormats.set(tag, f);
  }
  const offset = statusBar && Number.isFinite(statusBar.utcOffsetMinutes) ? statusBar.utcOffsetMinutes : 0;
  return dateFormats.get(tag).format(new Date(now + offset * 60000)).replace(/,/g, '');
}

function drawClock() {
  const text = clock ? clockText(clock) : '';
  const c = $('clock');
  if (c.textContent !== text) c.textContent = text;
  const date = clock && model.idiom === 'pad' ? dateText(clock) : '';
  const d = $('date');
  if (d.textContent !== date) d.textContent = date;
}

// The bars and the battery: the device's overrides (simdevice status-bar), else full bars and a
// full battery. A bar that is not lit is drawn faint; the battery's fill follows its level, green
// while charging or charged, red at 20 % or less otherwise.
const whole = (v, max) => (Number.isInteger(v) && v >= 0 && v <= max ? v : null);
function drawIndicators(statusBar) {
  const bar = $('statusbar');
  // Each glyph counts its own bars: a model draws its signal at the left or the right.
  const light = (glyph, part, count, max) => {
    const lit = whole(count, max);
    bar.querySelectorAll(glyph).forEach((g) =>
      g.querySelectorAll(part).forEach((p, i) => p.classList.toggle('sb-off', lit !== null && i >= lit)));
  };
  light('.sb-signal', 'rect', statusBar.cellularBars, 4);
  light('.sb-wifi', 'path', statusBar.wifiBars, 3);
  const level = whole(statusBar.batteryLevel, 100);
  const fill = bar.querySelector('.sb-battery .level');
  if (fill) fill.setAttribute('width', String(+(19.6 * (level === null ? 100 : level) / 100).toFixed(2)));
  const state = ['charging', 'charged', 'discharging'].includes(statusBar.batteryState) ? statusBar.batteryState : null;
  const battery = bar.querySelector('.sb-battery');
  if (!battery) return;
  battery.classList.toggle('sb-charging', state === 'charging' || state === 'charged');
  battery.classList.toggle('sb-low', state !== 'charging' && state !== 'charged' && level !== null && level <= 20);
  battery.dataset.level = level === null ? '' : String(level);
  battery.dataset.state = state || '';
}
