// The user's input: presses, long-presses and swipes on the home screen, the home gesture, the
// Home button and the keyboard. Each becomes one event for the device; what a tap on an icon
// means is decided there, not here.
import { $, phone } from './dom.js';
import { homeFront, markStarted } from './state.js';
import { send } from './device.js';

const LONG_PRESS_MS = 500;
const MOVE_SLOP = 10;      // a press that moves further is a swipe, not a tap or long-press
const SWIPE_MIN = 40;

let press = null;       // the pointer press in progress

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
  markStarted('menu');
  send({ kind: 'long-press', target: p.icon.dataset.target });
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

// Listens for the user's input; called once, when the page starts.
export function listenForInput() {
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
}
