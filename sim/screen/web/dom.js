// Small helpers over the page's own elements, shared by every part of the screen.

export const $ = (id) => document.getElementById(id);
export const phone = $('phone');

export function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined && text !== null) e.textContent = text;
  return e;
}

// Images inside the device's bundles are served by the screen server from under the device root.
// An <img> sends no header, so its address carries the read key the device handed this page.
export const secrets = { readKey: '' };
export function deviceImageUrl(file) {
  return '/device-image?path=' + encodeURIComponent(file) + '&key=' + encodeURIComponent(secrets.readKey);
}

let toastTimer = 0;
export function toast(text) {
  const t = $('toast');
  t.textContent = text;
  t.classList.remove('hidden');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => t.classList.add('hidden'), 3500);
}
