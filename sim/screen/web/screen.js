// The device's screen in a browser: this page draws what the device describes and sends the
// user's input back. Nothing here decides what the device does: every change is drawn from a
// state the device sent. This module puts the parts together; each part of the screen draws
// only when the data it is drawn from has changed.
import { $, phone } from './dom.js';
import { view, changed, markDrawn } from './state.js';
import { connect, updateDark } from './device.js';
import { drawHome, drawDisplay } from './home.js';
import { drawMenu, drawAlerts, alertShape, syncAlertFields } from './menus.js';
import { drawSettings } from './settings.js';
import { listenForInput } from './input.js';

function draw(state) {
  updateDark();
  const settingsFront = state.foreground === 'settings';
  phone.classList.toggle('settings-front', settingsFront);
  // The layout is kept apart (view.layout) and named by its version: comparing a large home
  // screen's pages on every state would cost more than drawing the state.
  const layout = state.home && view.layout ? view.layout : { version: null, pages: [], dock: [] };
  const home = { ...(state.home || { menu: null }), pages: layout.pages, dock: layout.dock };
  const layoutKey = `${view.server}:${layout.version}`;
  const homeChanged = changed('home', layoutKey);
  if (homeChanged) drawHome(home);
  if (changed('display', [layoutKey, state.display])) drawDisplay(home, state.display || {});
  $('settings').classList.toggle('hidden', !settingsFront);
  $('home').classList.toggle('hidden', settingsFront);
  if (settingsFront && changed('settings', state.settings)) drawSettings(state.settings);
  if (!settingsFront) view.keys.settings = view.keys.settingsShape = undefined;
  if (changed('menu', [home.menu, state.display])) drawMenu(home.menu);
  if (changed('alerts', (state.alerts || []).map(alertShape))) drawAlerts(state.alerts || []);
  else syncAlertFields(state.alerts || []);
  if (homeChanged) markDrawn('move');
  window.__screen.drawn++;
}

function fit() {
  const s = Math.min(1, (window.innerHeight - 90) / 844, (window.innerWidth - 30) / 390);
  phone.style.transform = s < 1 ? `scale(${Math.max(s, 0.3)})` : '';
  phone.style.marginBottom = s < 1 ? `${-844 * (1 - Math.max(s, 0.3))}px` : '';
}

listenForInput();
window.addEventListener('resize', fit);
fit();

setInterval(() => {
  const d = new Date();
  $('clock').textContent = `${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}`;
}, 10000);

connect(draw);
