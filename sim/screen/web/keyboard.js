// The phone's on-screen keyboard, drawn under a focused text field (a prompt's field, a pane's
// text row): letters with shift, digits and signs, space and return; the number pad for a field
// whose keyboard type the device reports as the number pad (drawn as inputMode "numeric"). A key
// types into the field as the computer's keyboard does, so the field's own handlers send the text
// to the device; return is the field's Enter. The keys never take the focus from the field.
import { $, el, phone } from './dom.js';
import { currentModel } from './looks.js';

const LETTERS = ['qwertyuiop', 'asdfghjkl', 'zxcvbnm'];
const SIGNS = ['1234567890', '-/:;()$&@"', '.,?!\''];
const PAD = [['1', ''], ['2', 'ABC'], ['3', 'DEF'], ['4', 'GHI'], ['5', 'JKL'], ['6', 'MNO'], ['7', 'PQRS'], ['8', 'TUV'],
  ['9', 'WXYZ'], null, ['0', ''], 'delete'];

// The keyboard's height in points: its keys, and below them on a phone without a Home button the
// row of the globe and dictation keys over the home indicator.
function heightFor(model) {
  if (model.idiom === 'pad') return 264;
  return model.homeButton ? 216 : 291;
}

let field = null;     // the field typed into while the keyboard is up
let layer = 'letters'; // "letters" or "signs"
let shift = false;
let typedSinceFocus = false;

const isTextField = (e) => e instanceof HTMLInputElement && e.type === 'text' && phone.contains(e) && !e.disabled;
const numeric = (f) => f.inputMode === 'numeric';

// The platform capitalises the first letter of a field, and with "words" each word's.
function autoShift(f) {
  const v = f.value.slice(0, f.selectionStart ?? f.value.length);
  if (f.autocapitalize === 'none' || f.autocapitalize === 'off') return false;
  return v.length === 0 || (f.autocapitalize === 'words' && /\s$/.test(v));
}

function key(label, cls, action) {
  const b = el('button', 'key' + (cls ? ' ' + cls : ''));
  b.type = 'button';
  b.tabIndex = -1;
  b.dataset.key = typeof label === 'string' ? label : '';
  if (typeof label === 'string') b.append(el('span', 'cap', label));
  else b.append(label);
  // The field keeps the focus (and its caret) while a key is pressed.
  b.addEventListener('pointerdown', (e) => e.preventDefault());
  b.addEventListener('click', (e) => {
    e.stopPropagation();
    if (field && field.isConnected) action();
  });
  return b;
}

function glyph(cls) { return el('span', 'kglyph ' + cls); }

function type(text) {
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  field.setRangeText(text, start, end, 'end');
  changedByKeys();
}

function backspace() {
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  if (start === end && start === 0) return;
  // A character is a code point, not half of a surrogate pair.
  const from = start === end ? start - (/[\udc00-\udfff]/.test(field.value[start - 1] || '') && start > 1 ? 2 : 1) : start;
  field.setRangeText('', from, end, 'end');
  changedByKeys();
}

function changedByKeys() {
  typedSinceFocus = true;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  if (!numeric(field)) {
    shift = layer === 'letters' && autoShift(field);
    draw();
  }
}

function pressReturn() {
  const f = field;
  commit(f);
  f.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true }));
}

// A field that only hears "change" (a pane's row) is told of what the keys typed once it is done.
function commit(f) {
  if (!typedSinceFocus) return;
  typedSinceFocus = false;
  f.dispatchEvent(new Event('change', { bubbles: true }));
}

function letterRow(chars, inner) {
  const row = el('div', 'krow' + (inner ? ' inner' : ''));
  for (const c of chars) {
    const shown = layer === 'letters' && shift ? c.toUpperCase() : c;
    row.append(key(shown, '', () => type(shown)));
  }
  return row;
}

function draw() {
  const board = $('keyboard');
  board.replaceChildren();
  board.classList.toggle('pad', numeric(field));
  if (numeric(field)) {
    const grid = el('div', 'kpad');
    for (const k of PAD) {
      if (k === null) grid.append(el('div', 'key blank'));
      else if (k === 'delete') grid.append(key(glyph('delete'), 'special delete', backspace));
      else {
        const b = key(k[0], 'digit', () => type(k[0]));
        b.append(el('span', 'letters', k[1]));
        grid.append(b);
      }
    }
    board.append(grid);
    return;
  }
  const rows = layer === 'letters' ? LETTERS : SIGNS;
  board.append(letterRow(rows[0]), letterRow(rows[1], layer === 'letters'));
  const third = letterRow(rows[2]);
  const shiftKey = key(glyph('shift'), 'special shift' + (shift ? ' on' : ''), () => {
    shift = !shift;
    draw();
  });
  if (layer === 'signs') shiftKey.classList.add('hidden-key');
  third.prepend(shiftKey);
  third.append(key(glyph('delete'), 'special delete', backspace));
  const bottom = el('div', 'krow bottom');
  bottom.append(
    key(layer === 'letters' ? '123' : 'ABC', 'special mode', () => {
      layer = layer === 'letters' ? 'signs' : 'letters';
      shift = layer === 'letters' && autoShift(field);
      draw();
    }),
    key('space', 'space', () => type(' ')),
    key('return', 'special return', pressReturn));
  board.append(third, bottom);
}

function show(f) {
  if (field !== f) typedSinceFocus = false;
  field = f;
  layer = 'letters';
  shift = autoShift(f);
  const h = heightFor(currentModel());
  phone.style.setProperty('--kb', h + 'px');
  phone.classList.add('keyboard-up');
  $('keyboard').classList.remove('hidden');
  draw();
  // A pane's row stays in sight above the keyboard.
  const table = f.closest('#settings .table');
  if (table) {
    const r = f.getBoundingClientRect();
    const p = phone.getBoundingClientRect();
    const scale = p.width / phone.offsetWidth || 1;
    const below = (r.bottom - p.top) / scale - (phone.offsetHeight - h - 8);
    if (below > 0) table.scrollTop += below;
  }
}

function hide() {
  if (field) commit(field);
  field = null;
  phone.classList.remove('keyboard-up');
  $('keyboard').classList.add('hidden');
}

// The keyboard follows the focus; called once at start. sync() after each drawn state hides it
// when its field is gone with the alert or pane that held it.
export function listenForFields() {
  document.addEventListener('focusin', (e) => { if (isTextField(e.target)) show(e.target); });
  document.addEventListener('focusout', (e) => {
    if (e.target !== field) return;
    setTimeout(() => { if (field && document.activeElement !== field) hide(); }, 0);
  });
  $('keyboard').addEventListener('pointerdown', (e) => e.preventDefault());
}

export function syncKeyboard() {
  if (field && (!field.isConnected || field.disabled || document.activeElement !== field)) hide();
}

export function keyboardField() { return field; }
