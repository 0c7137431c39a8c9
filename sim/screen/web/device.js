// Talking to the device. The device describes what it shows (GET /api/state and the stream at
// /api/stream); the page sends the user's input back as events (POST /api/events), one at a time
// and in order. A state, from the stream or in an event's reply, is drawn only when it is newer
// than the one shown.
//
// The screen's token comes in the page's address once; the page keeps it in sessionStorage,
// which only this origin (scheme, host and port) reads, takes it out of the address bar and
// sends it in a header with every request. No cookie holds it: cookies reach every port of the
// host, and another port's page could set one. Images and the stream (an <img> and an
// EventSource send no header) carry the read key in their address instead: a secret of the
// server that shows the screen and drives nothing, handed to this page with the state.
import { $, phone, toast, secrets } from './dom.js';
import { view } from './state.js';

const tokenKey = 'screen-token';
const token = (() => {
  const url = new URL(location.href);
  const given = url.searchParams.get('token');
  if (given !== null) {
    sessionStorage.setItem(tokenKey, given);
    url.searchParams.delete('token');
    history.replaceState(history.state, '', url.pathname + url.search + url.hash);
  }
  return sessionStorage.getItem(tokenKey) || '';
})();

function withToken(headers = {}) { return { ...headers, 'X-Screen-Token': token }; }

function keepReadKey(res) {
  const key = res.headers.get('X-Screen-Read-Key');
  if (key) secrets.readKey = key;
}

let drawState = () => {};
let queue = Promise.resolve();

// Sends one event after the ones before it have been answered; resolves with the reply body.
export function send(event) {
  const next = queue.then(() => post(event));
  queue = next.catch(() => {});
  return next;
}

async function post(event) {
  let body;
  try {
    const res = await fetch('/api/events', {
      method: 'POST',
      headers: withToken({ 'Content-Type': 'application/json' }),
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

// Opens the stream; draw(state) is called with every state that is newer than the one shown.
// The stream reconnects by itself while the device is away; a server that came back refuses the
// old read key, and then the state (asked with the token) brings the new one. The stream opens
// only once the state was answered: a refused state (no token, or a wrong one) is asked again a
// while later, since a stream with no read key is refused at once, and the page would go on
// asking both as fast as the server answers.
const STATE_RETRY_MS = 1000;
export function connect(draw) {
  drawState = draw;
  let stream = null;
  const start = () => fetchWholeState().then((answered) => (answered ? open() : setTimeout(start, STATE_RETRY_MS)));
  const open = () => {
    stream = new EventSource('/api/stream?key=' + encodeURIComponent(secrets.readKey));
    stream.addEventListener('open', () => setConnected(true));
    stream.addEventListener('state', (e) => {
      setConnected(true);
      try { apply(JSON.parse(e.data)); } catch (err) { /* a torn message: the next one will do */ }
    });
    stream.addEventListener('error', () => {
      setConnected(false);
      if (stream.readyState === EventSource.CLOSED) start();
    });
  };
  start();
}

function setConnected(on) {
  if (view.connected === on) return;
  view.connected = on;
  $('connection').textContent = on ? 'connected' : 'waiting for the device…';
  updateDark();
}

// The screen stays dark while there is no device to show, or while its home screen is starting.
export function updateDark() {
  const dark = !view.connected || !view.state || !view.state.ready;
  phone.classList.toggle('dark', dark);
}

// A state from the device: drawn when it is newer than the one shown, or from a new server.
// The layout (the home screen's pages and dock) comes whole on connecting; after that a state
// brings only the pages (and dock) that changed since a layout version (layoutChanges.from), which
// the page patches into the layout it holds when it holds that version. A state that names a
// layout the page cannot have so makes it fetch the whole state.
function apply(state) {
  if (!state || typeof state !== 'object') return;
  const home = state.home;
  const bringsLayout = !!(home && Array.isArray(home.pages));
  const newServer = state.server !== view.server;
  if (!newServer && state.version < view.version) return;
  if (!newServer && state.version === view.version && !(bringsLayout && needsLayout(home))) return;
  if (newServer) view.layout = null;
  if (bringsLayout) view.layout = { version: home.layoutVersion, dock: home.dock || [], pages: home.pages };
  else if (home && home.layoutChanges && view.layout && view.layout.version === home.layoutChanges.from) patchLayout(home);
  view.server = state.server;
  view.version = state.version;
  view.state = state;
  if (home && needsLayout(home)) fetchWholeState();
  drawState(state);
}

// The pages and dock that changed put in place of those held; the others are kept as they are.
function patchLayout(home) {
  const changes = home.layoutChanges;
  const count = Number.isInteger(changes.pageCount) ? changes.pageCount : view.layout.pages.length;
  const pages = view.layout.pages.slice(0, count);
  while (pages.length < count) pages.push([]);
  for (const entry of Array.isArray(changes.pages) ? changes.pages : []) {
    if (Array.isArray(entry) && Number.isInteger(entry[0]) && entry[0] < count && Array.isArray(entry[1])) pages[entry[0]] = entry[1];
  }
  const dock = Array.isArray(changes.dock) ? changes.dock : view.layout.dock;
  view.layout = { version: home.layoutVersion, dock, pages };
}

function needsLayout(home) { return !view.layout || view.layout.version !== home.layoutVersion; }

// Resolves once the whole state was asked (drawn when it came): true when it came.
let fetching = null;
function fetchWholeState() {
  if (fetching) return fetching;
  fetching = fetch('/api/state', { cache: 'no-store', headers: withToken() })
    .then((res) => {
      if (res.status === 403) $('connection').textContent = 'open the address `simdevice status` prints (it carries the token)';
      keepReadKey(res);
      return res.ok ? res.json() : null;
    })
    .then((state) => { fetching = null; if (state) apply(state); return !!state; })
    .catch(() => { fetching = null; return false; });
  return fetching;
}
