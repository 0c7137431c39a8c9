// What the page last drew, and how long the user's input took to show. Every part of the screen
// reads the state the device sent from here; none keeps its own copy.

export const view = {
  state: null,     // the last state drawn
  server: null,    // which backboardd sent it (a respring starts another)
  version: 0,
  layout: null,    // {version, dock, pages}: the home screen's layout, sent only when it changed
  connected: false,
  keys: {},        // what each part of the screen was last drawn from
};

// Whether a part of the screen must be redrawn: its data differs from what it was last drawn from.
export function changed(part, data) {
  const key = JSON.stringify(data);
  if (view.keys[part] === key) return false;
  view.keys[part] = key;
  return true;
}

export function homeFront() {
  return view.state && view.state.ready && view.state.foreground !== 'settings';
}

// Timings of the last interactions, for the benchmark and for anyone curious:
// [{what: "menu"|"move", ms}], measured from the input to the frame that shows its result.
window.__screen = { timings: [], drawn: 0 };

// When the input that a timing measures began: "menu" at a long-press, "move" at an alert's
// button; 0 once its frame has been recorded, so that a later redraw is not counted again.
const started = { menu: 0, move: 0 };

export function markStarted(what) {
  started[what] = performance.now();
}

// Calls fn once the frame with the result of the input being timed has been drawn, or after ms
// if none comes (nor any input is being timed).
const waiting = { menu: [], move: [] };
export function whenDrawn(what, fn, ms) {
  let timer = 0;
  const once = () => {
    if (!timer) return;
    clearTimeout(timer);
    timer = 0;
    waiting[what].splice(waiting[what].indexOf(once), 1);
    fn();
  };
  timer = setTimeout(once, started[what] ? ms : 0);
  waiting[what].push(once);
}

// Records how long the input took to show, once the frame with its result has been drawn.
export function markDrawn(what) {
  const since = started[what];
  if (!since) return;
  started[what] = 0;
  requestAnimationFrame(() => setTimeout(() => {
    for (const fn of [...waiting[what]]) fn();
    window.__screen.timings.push({ what, ms: performance.now() - since });
    if (window.__screen.timings.length > 1000) window.__screen.timings.shift();
  }, 0));
}
