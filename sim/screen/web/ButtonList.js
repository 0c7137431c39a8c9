// A sheet's list of buttons that can be very long (one for each folder of a home screen of 10,000
// folders). Only the rows in view and a margin on either side are in the page, between two
// spacers that stand for the rows above and below them; scrolling brings the others in and takes
// those it leaves out. Every row has the same height, so which rows are in view follows from the
// scroll offset alone: the page is never measured to find them.
const lists = new WeakMap(); // a list's element -> its ButtonList

export class ButtonList {
  // items: what each row is drawn from; makeRow(item, index) draws one (a new element each time).
  // rowHeight: every row's height in CSS pixels; viewHeight: the most the list can show at once.
  constructor(items, makeRow, { rowHeight, viewHeight, margin = 8, className = 'buttons' }) {
    this.items = items;
    this.makeRow = makeRow;
    this.rowHeight = rowHeight;
    this.margin = margin;
    this.size = Math.min(items.length, Math.ceil(viewHeight / rowHeight) + 2 * margin);
    this.first = 0;
    this.end = 0; // the rows [first, end) are in the page
    this.element = document.createElement('div');
    this.element.className = className + ' long';
    this.above = spacer();
    this.below = spacer();
    this.element.append(this.above, this.below);
    this.element.addEventListener('scroll', () => this.show(this.firstInView()), { passive: true });
    lists.set(this.element, this);
    this.show(0);
  }

  // The list whose element this is, or whose row it is; null for anything else.
  static of(element) { return (element && lists.get(element)) || null; }
  static holding(element) {
    return element instanceof Element && element.parentElement ? ButtonList.of(element.parentElement) : null;
  }

  titles() { return this.items.map((item) => item.title || ''); }

  firstInView() { return Math.floor(this.element.scrollTop / this.rowHeight) - this.margin; }

  // Puts the rows from about `first` in the page, keeping those already there.
  show(first) {
    const n = this.items.length;
    first = Math.max(0, Math.min(first, n - this.size));
    const end = first + this.size;
    if (first === this.first && end === this.end) return;
    const kept = new Map();
    for (const row of this.rows()) {
      const i = Number(row.dataset.index);
      if (i >= first && i < end) kept.set(i, row);
      else row.remove();
    }
    // What is kept is one run of rows: the new ones go before it or after it.
    const before = [], after = [];
    const lastKept = kept.size ? Math.max(...kept.keys()) : -1;
    for (let i = first; i < end; i++) {
      if (kept.has(i)) continue;
      const row = this.makeRow(this.items[i], i);
      row.dataset.index = String(i);
      row.style.height = this.rowHeight + 'px';
      if (i === 0) row.classList.add('first');
      (kept.size && i > lastKept ? after : before).push(row);
    }
    this.above.after(...before);
    this.below.before(...after);
    this.first = first;
    this.end = end;
    this.above.style.height = first * this.rowHeight + 'px';
    this.below.style.height = (n - end) * this.rowHeight + 'px';
  }

  rows() { return [...this.element.children].filter((e) => e !== this.above && e !== this.below); }

  rowAt(index) { return this.rows().find((r) => Number(r.dataset.index) === index) || null; }

  // Scrolls the row into view (no further than needed) and puts it in the page; false when the
  // list has no such row.
  reveal(index) {
    if (!(index >= 0 && index < this.items.length)) return false;
    const e = this.element;
    const top = index * this.rowHeight;
    if (top < e.scrollTop) e.scrollTop = top;
    else if (top + this.rowHeight > e.scrollTop + e.clientHeight) e.scrollTop = top + this.rowHeight - e.clientHeight;
    this.show(this.firstInView());
    return true;
  }

  focusRow(index) {
    if (!this.reveal(index)) return false;
    this.rowAt(index)?.focus({ preventScroll: true });
    return true;
  }

  // Tab from a row to the next (or, backwards, the one before), also one not in the page yet;
  // false at the list's end, where the focus leaves it.
  moveFocus(row, step) { return this.focusRow(Number(row.dataset.index) + step); }
}

function spacer() {
  const s = document.createElement('div');
  s.className = 'spacer';
  return s;
}
