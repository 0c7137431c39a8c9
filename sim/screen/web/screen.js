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
import { listenForFields, syncKeyboard } from './keyboard.js';
import { drawEditing } from './rearrange.js';
import { applyAppearance, applyClock, applyModel, fit } from './looks.js';

function draw(state) {
  updateDark();
  const settingsFront = state.foreground === 'settings';
  phone.classList.toggle('settings-front', settingsFront);
  // The layout is kept apart (view.layout) and named by its version: comparing a large home
  // screen's pages on every state would cost more than drawing the state.
  const layout = state.home && view.layout ? view.layout : { version: null, pages: [], dock: [] };
  const home = { ...(state.home || { menu: null }), pages: layout.pages, dock: layout.dock };
  // A device of another size lays everything out again.
  if (applyModel(home.model)) view.keys = {};
  applyAppearance(home.appearance);
  if (changed('statusBar', home.statusBar || null)) applyClock(home.statusBar);
  const layoutKey = `${view.server}:${layout.version}`;
  const homeChanged = changed('home', layoutKey);
  if (homeChanged) drawHome(home);
  if (changed('display', [layoutKey, state.display])) drawDisplay(home, state.display || {});
  drawEditing(!!home.editing && !settingsFront);
  $('settings').classList.toggle('hidden', !settingsFront);
  $('home').classList.toggle('hidden', settingsFront);
  if (settingsFront && changed('settings', state.settings)) drawSettings(state.settings);
  if (!settingsFront) view.keys.settings = view.keys.settingsShape = undefined;
  if (changed('menu', [home.menu, state.display])) drawMenu(home.menu);
  if (changed('alerts', (state.alerts || []).map(alertShape))) drawAlerts(state.alerts || []);
  else syncAlertFields(state.alerts || []);
  keepFocusOnTop(!!home.menu, (state.alerts || []).length > 0);
  syncKeyboard();
  if (homeChanged) markDrawn('move');
  window.__screen.drawn++;
}

// What lies under an open menu or alert takes no input (the layer above it catches the pointer),
// no focus (input.js keeps Tab inside the top layer) and is hidden from assistive technology. It
// is not made inert: that would restyle the whole home screen at every menu and alert.
function keepFocusOnTop(menu, alerts) {
  const hide = (id, on) => {
    if ($(id).hasAttribute('aria-hidden') === on) return;
    if (on) $(id).setAttribute('aria-hidden', 'true');
    else $(id).removeAttribute('aria-hidden');
  };
  for (const id of ['home', 'folder-layer', 'settings']) hide(id, menu || alerts);
  hide('menu-layer', alerts);
}

listenForInput();
listenForFields();
window.addEventListener('resize', fit);
applyModel(null);
connect(draw);
