// The user's input: presses, long-presses and swipes on the home screen (mouse, pen or touch),
// the home gesture, the Home button, the keyboard and the mouse's right button. Each becomes one
// event for the device; what a tap on an icon means is decided there, not here.
import { $, phone } from './dom.js';
import { homeFront, markStarted, view } from './state.js';
import { send } from './device.js';
import { dragPages } from './home.js';
import { editing, startIconDrag, dragIconTo, dropIcon, cancelIconDrag } from './rearrange.js';
import { screenSize } from './looks.js';
import { cancelTopAlert, confirmTopAlert, expectMenuFromKeyboard, lastMenuSource, topAlertElement } from './menus.js';
import { ButtonList } from './ButtonList.js';

const LONG_PRESS_MS = 500;
const MOVE_SLOP = 10;      // a press that moves further is a swipe, not a tap or long-press
const SWIPE_MIN = 40;
const LIFT_CLICK_MS = 700; // the click a browser sends after a held press is let go
const HOLD_TO_EDIT_MS = 1000; // a press held this long past its menu starts jiggle mode

let press = null;       // the pointer press in progress
let lift = null;         // where a held press was let go, and until when its click is swallowed

// The screen's points per CSS pixel of the window (the device is scaled to fit it).
function pointScale() {
  return phone.getBoundingClientRect().width / screenSize().w || 1;
}

function onPointerDown(e) {
  if (!homeFront() || e.button > 0) return;
  if (e.target.closest('#menu-layer, #alert-layer, #settings, #home-indicator, #folder-layer .folder-title')) return;
  if (e.target.closest('#done-button')) return;
  const icon = e.target.closest('.icon');
  press = { x: e.clientX, y: e.clientY, icon, long: false, moved: false, dragging: false, iconDrag: false, timer: 0, id: e.pointerId };
  const folderOpen = !!view.state?.display?.openFolder;
  if (editing()) {
    // In jiggle mode an icon of the pages or the dock follows the pointer as soon as it moves.
    press.draggable = !!icon && !!icon.closest('#pages, #dock') && !folderOpen;
    return;
  }
  if (icon) {
    icon.classList.add('pressed');
    press.timer = setTimeout(() => onLongPress(press), LONG_PRESS_MS);
  } else if (!folderOpen && e.target.closest('#home')) {
    // A long hold on the wallpaper starts jiggle mode.
    press.timer = setTimeout(() => {
      if (press !== null && !press.moved) {
        press.long = true;
        send({ kind: 'edit-home-screen', editing: true });
      }
    }, LONG_PRESS_MS);
  }
}

// Jiggle mode from a held icon: its menu goes and the icon is lifted to be dragged.
function holdIntoEditing(p, e) {
  clearTimeout(p.timer);
  p.long = false;
  p.moved = true;
  p.iconDrag = true;
  send({ kind: 'edit-home-screen', editing: true });
  startIconDrag(p.icon, e || { clientX: p.x, clientY: p.y });
}

function onPointerMove(e) {
  if (!press || e.pointerId !== press.id) return;
  const dx = e.clientX - press.x;
  const dy = e.clientY - press.y;
  if (press.iconDrag) {
    dragIconTo(e);
    return;
  }
  // Dragging an icon whose menu is open lifts it out of the menu, into jiggle mode.
  if (press.long) {
    if (press.icon && press.icon.closest('#pages, #dock') && Math.hypot(dx, dy) > MOVE_SLOP * 2) holdIntoEditing(press, e);
    return;
  }
  if (press.draggable && Math.hypot(dx, dy) > MOVE_SLOP) {
    press.moved = true;
    press.iconDrag = true;
    startIconDrag(press.icon, e);
    return;
  }
  if (Math.hypot(dx, dy) > MOVE_SLOP && !press.moved) {
    press.moved = true;
    clearTimeout(press.timer);
    if (press.icon) press.icon.classList.remove('pressed');
    // The pages follow a sideways drag on the home screen (not inside an open folder).
    press.dragging = Math.abs(dx) > Math.abs(dy) && !view.state?.display?.openFolder;
  }
  if (press.dragging) dragPages(dx / pointScale());
}

function onPointerUp(e) {
  const p = press;
  if (!p || e.pointerId !== p.id) return;
  press = null;
  clearTimeout(p.timer);
  if (p.icon) p.icon.classList.remove('pressed');
  if (p.iconDrag) {
    dropIcon(e);
    lift = { x: e.clientX, y: e.clientY, until: performance.now() + LIFT_CLICK_MS };
    return;
  }
  if (p.long) {
    // The menu is open; letting go chooses nothing, and the click the browser sends after the
    // lift (on a touch screen it lands on the menu's layer) must not close it.
    lift = { x: e.clientX, y: e.clientY, until: performance.now() + LIFT_CLICK_MS };
    return;
  }
  const dx = e.clientX - p.x;
  const dy = e.clientY - p.y;
  if (p.moved) {
    const swipe = Math.abs(dx) > SWIPE_MIN && Math.abs(dx) > Math.abs(dy);
    if (p.dragging) dragPages(null); // back to rest, or to the next page once the device says so
    if (swipe) send({ kind: 'swipe', direction: dx < 0 ? 'left' : 'right' });
    return;
  }
  if (p.icon) activate(p.icon);
  else send({ kind: 'tap' });
}

function activate(icon) {
  const { kind, target } = icon.dataset;
  if (kind === 'widget') return;
  if (kind === 'app' && target !== 'com.apple.Preferences' && !editing()) splash(icon);
  send({ kind: 'tap', target });
}

function onLongPress(p) {
  if (press !== p) return;
  p.long = true;
  p.icon.classList.remove('pressed');
  openMenu(p.icon);
  // Held on, still, past the menu: jiggle mode.
  if (p.icon.closest('#pages, #dock')) p.timer = setTimeout(() => { if (press === p && p.long) holdIntoEditing(p, null); }, HOLD_TO_EDIT_MS);
}

function openMenu(icon) {
  markStarted('menu');
  send({ kind: 'long-press', target: icon.dataset.target });
}

let splashTimer = 0;
function splash(icon) {
  const s = $('splash');
  s.textContent = icon.querySelector('.label') ? icon.querySelector('.label').textContent : '';
  s.classList.remove('hidden');
  s.style.animation = 'none';
  void s.offsetWidth; // restarts the animation when an app is tapped while its splash still shows
  s.style.animation = '';
  clearTimeout(splashTimer);
  splashTimer = setTimeout(() => s.classList.add('hidden'), 900);
}

function goHome() { send({ kind: 'home' }); }

const menuOpen = () => !$('menu-layer').classList.contains('hidden');

// Escape cancels what is open, top-most first: a prompt or sheet (with its Cancel), the menu.
function onEscape() {
  if (topAlertElement()) return cancelTopAlert();
  if (menuOpen()) {
    // The focus goes back to the icon the menu came from, once the menu has closed.
    const target = lastMenuSource();
    send({ kind: 'tap' }).then(() => focusIcon(target));
    return true;
  }
  if (editing() && homeFront()) {
    send({ kind: 'edit-home-screen', editing: false });
    return true;
  }
  return false;
}

// Focuses the icon a target names where it can be seen: the open folder, the page shown, the dock.
function focusIcon(target) {
  if (!target) return;
  const selector = `.icon[data-target="${CSS.escape(target)}"]`;
  const icon = $('folder-layer').querySelector(selector) || $('pages').querySelector(`.page.shown ${selector}`) || $('dock').querySelector(selector);
  if (icon) icon.focus({ preventScroll: true });
}

// While a menu or an alert is open, Tab and Shift+Tab go round its own buttons and fields only.
function keepTabOnTop(e) {
  const top = topAlertElement() || (menuOpen() ? $('menu-layer') : null);
  if (!top) return false;
  // In a long list, the next row may not be in the page yet (see ButtonList).
  const active = document.activeElement;
  const from = ButtonList.holding(active);
  if (from && !active.disabled && from.moveFocus(active, e.shiftKey ? -1 : 1)) return true;
  const stops = [...top.querySelectorAll('button:not(:disabled), input:not(:disabled)')];
  if (!stops.length) return false;
  const at = stops.indexOf(active);
  const next = at < 0 ? (e.shiftKey ? stops.length - 1 : 0) : (at + (e.shiftKey ? -1 : 1) + stops.length) % stops.length;
  // Coming into a long list, the focus lands on its first row, or going backwards on its last.
  const into = ButtonList.holding(stops[next]);
  if (into && into !== from) into.focusRow(e.shiftKey ? into.items.length - 1 : 0);
  else stops[next].focus({ preventScroll: true });
  return true;
}

function onKeyDown(e) {
  if (e.defaultPrevented) return;
  if (e.key === 'Tab' && keepTabOnTop(e)) {
    e.preventDefault();
    return;
  }
  const inField = e.target instanceof HTMLInputElement;
  if (e.key === 'Escape') {
    if (onEscape()) e.preventDefault();
    return;
  }
  if (e.key === 'Enter' && topAlertElement() && !(e.target instanceof HTMLButtonElement) && !inField) {
    // Enter confirms a prompt (its field's own handler does so while typing).
    if (topAlertElement().classList.contains('alert') && confirmTopAlert()) e.preventDefault();
    return;
  }
  if (inField) return;
  const icon = e.target instanceof Element ? e.target.closest('.icon') : null;
  if (icon && homeFront()) {
    if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) {
      e.preventDefault();
      if (editing()) return;
      expectMenuFromKeyboard();
      openMenu(icon);
      return;
    }
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      activate(icon);
      return;
    }
  }
  if (e.target instanceof Element && e.target.closest('#menu-layer, #alert-layer')) return;
  if (e.key === 'h' || e.key === 'Home') goHome();
  if (homeFront() && !menuOpen() && e.key === 'ArrowRight') send({ kind: 'swipe', direction: 'left' });
  if (homeFront() && !menuOpen() && e.key === 'ArrowLeft') send({ kind: 'swipe', direction: 'right' });
}

// Listens for the user's input; called once, when the page starts.
export function listenForInput() {
  phone.addEventListener('pointerdown', onPointerDown);
  window.addEventListener('pointermove', onPointerMove);
  window.addEventListener('pointerup', onPointerUp);
  window.addEventListener('pointercancel', () => {
    if (!press) return;
    clearTimeout(press.timer);
    if (press.iconDrag) cancelIconDrag();
    if (press.dragging) dragPages(null);
    press = null;
  });
  window.addEventListener('click', (e) => {
    const l = lift;
    if (!l || performance.now() > l.until) return;
    lift = null;
    if (Math.hypot(e.clientX - l.x, e.clientY - l.y) > MOVE_SLOP * 2) return; // a tap of its own
    e.stopPropagation();
    e.preventDefault();
  }, true);
  // The right button opens an icon's menu, as a long-press does; a touch screen's own long-press
  // gesture has already done so.
  phone.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    if (e.pointerType === 'touch' || press || (lift && performance.now() < lift.until)) return;
    const icon = e.target.closest('#pages .icon, #dock .icon, #folder-layer .icon');
    // In jiggle mode icons have no menu.
    if (icon && homeFront() && !menuOpen() && !topAlertElement() && !editing() && icon.dataset.kind !== 'widget') openMenu(icon);
  });
  $('menu-layer').addEventListener('click', (e) => { if (!e.target.closest('.row')) send({ kind: 'tap' }); });
  // A tap beside a sheet that has a Cancel button cancels it, as on the phone.
  $('alert-layer').addEventListener('click', (e) => {
    if (e.target.closest('.sheet, .alert')) return;
    if (topAlertElement()?.classList.contains('sheet')) cancelTopAlert();
  });
  $('dots').addEventListener('click', (e) => {
    const dots = [...$('dots').children];
    const i = dots.indexOf(e.target);
    const current = dots.findIndex((d) => d.classList.contains('current'));
    if (i < 0 || current < 0 || i === current) return;
    for (let n = 0; n < Math.abs(i - current); n++) send({ kind: 'swipe', direction: i > current ? 'left' : 'right' });
  });
  $('home-indicator').addEventListener('click', goHome);
  $('hardware-home').addEventListener('click', goHome);
  // The home gesture: a swipe up from the bottom edge, in any app.
  let edge = null;
  phone.addEventListener('pointerdown', (e) => {
    const box = phone.getBoundingClientRect();
    const h = screenSize().h;
    edge = (e.clientY - box.top) / (box.height / h) > h - 36 ? { y: e.clientY } : null;
  }, true);
  window.addEventListener('pointerup', (e) => {
    if (edge && edge.y - e.clientY > 60) goHome();
    edge = null;
  });
  $('home-button').addEventListener('click', goHome);
  window.addEventListener('keydown', onKeyDown);
}
