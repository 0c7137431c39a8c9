// The context menu's row symbols, drawn for this project on a 24-point grid as strokes (so they
// take the row's colour). A row shows the symbol the platform's app gives its shortcut: chosen
// here from the item's type, or for the home screen's own rows from their action.
const NS = 'http://www.w3.org/2000/svg';

const paths = {
  search: 'M10.5 4.5a6 6 0 1 1 0 12 6 6 0 0 1 0-12zM15 15l5 5',
  plus: 'M12 5v14M5 12h14',
  location: 'M12 3 19.5 20 12 16 4.5 20z',
  pin: 'M12 21s-6-6.2-6-11a6 6 0 0 1 12 0c0 4.8-6 11-6 11zM12 8.2a1.8 1.8 0 1 1 0 3.6 1.8 1.8 0 0 1 0-3.6z',
  camera: 'M4 8h3.5L9 6h6l1.5 2H20v10H4zM12 10a3 3 0 1 1 0 6 3 3 0 0 1 0-6z',
  video: 'M3.5 7.5h11v9h-11zM14.5 11 20.5 7.5v9l-6-3.5z',
  clock: 'M12 4a8 8 0 1 1 0 16 8 8 0 0 1 0-16zM12 7.5V12l3 2',
  note: 'M6 4h9l3 3v13H6zM9 10h6M9 13.5h6M9 17h4',
  checklist: 'M4.5 7l1.5 1.5L9 5.5M4.5 13l1.5 1.5L9 11.5M4.5 19l1.5 1.5L9 17.5M12 7h8M12 13h8M12 19h8',
  calendar: 'M4.5 6h15v14h-15zM4.5 10h15M8.5 3.5v4M15.5 3.5v4',
  photo: 'M4 5.5h16v13H4zM4 15.5l4.5-4.5 4 4 2.5-2.5 5 5M15.5 8.6a1.4 1.4 0 1 1 0 2.8 1.4 1.4 0 0 1 0-2.8z',
  heart: 'M12 19.5S4 14.6 4 9.2A4 4 0 0 1 12 7.5a4 4 0 0 1 8 1.7c0 5.4-8 10.3-8 10.3z',
  star: 'M12 4.2l2.4 4.9 5.4.8-3.9 3.8.9 5.4-4.8-2.6-4.8 2.6.9-5.4-3.9-3.8 5.4-.8z',
  person: 'M12 4.5a3.5 3.5 0 1 1 0 7 3.5 3.5 0 0 1 0-7zM5 20c.6-3.8 3.4-6 7-6s6.4 2.2 7 6',
  device: 'M8 3.5h8v17H8zM11 17.5h2',
  play: 'M8 5.5v13l10.5-6.5z',
  download: 'M12 4v11M7.5 11 12 15.5 16.5 11M5 19.5h14',
  gift: 'M4.5 9.5h15v3.5h-15zM6 13v7h12v-7M12 9.5V20M12 9.5C10 5 7 6 8 8.2c.7 1.2 4 1.3 4 1.3zM12 9.5c2-4.5 5-3.5 4-1.3-.7 1.2-4 1.3-4 1.3z',
  wifi: 'M3.5 9.5a12 12 0 0 1 17 0M6.5 12.5a7.8 7.8 0 0 1 11 0M9.5 15.5a3.5 3.5 0 0 1 5 0M12 18.5v.01',
  battery: 'M3.5 8h15v8h-15zM20.5 10.5v3M6 10.5v3M9 10.5v3',
  bluetooth: 'M7 7.5l10 9-5 4.5v-18l5 4.5-10 9',
  sun: 'M12 8a4 4 0 1 1 0 8 4 4 0 0 1 0-8zM12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4',
  grid: 'M5 5h5v5H5zM14 5h5v5h-5zM5 14h5v5H5zM14 14h5v5h-5z',
  minus: 'M12 4a8 8 0 1 1 0 16 8 8 0 0 1 0-16zM8 12h8',
  trash: 'M5 7h14M9.5 7V4.5h5V7M7 7l1 13h8l1-13M10.5 10.5v6M13.5 10.5v6',
  folder: 'M3.5 6.5h6l2 2h9v10h-17z',
  circle: 'M12 5a7 7 0 1 1 0 14 7 7 0 0 1 0-14zM12 11.2a.8.8 0 1 1 0 1.6.8.8 0 0 1 0-1.6z',
};

// Words in an item's type (or a row's title), the first match wins.
const byWord = [
  [/search|find/, 'search'], [/selfie|photo\b|take-photo|shortcuts\.photo/, 'camera'], [/video|record/, 'video'],
  [/directions|navigate/, 'location'], [/location|mark/, 'pin'], [/alarm|timer|stopwatch/, 'clock'],
  [/checklist|today/, 'checklist'], [/note/, 'note'], [/event|calendar/, 'calendar'], [/recent|slideshow/, 'photo'],
  [/favorite/, 'heart'], [/summary|health/, 'heart'], [/people|sharing|contact/, 'person'], [/devices/, 'device'],
  [/listen|play|music/, 'play'], [/update/, 'download'], [/redeem|gift/, 'gift'], [/wifi|wi-fi/, 'wifi'],
  [/battery/, 'battery'], [/bluetooth/, 'bluetooth'], [/weather|current/, 'sun'], [/reminder|new|add|create/, 'plus'],
];

export function symbolNameFor(row, item) {
  const title = (row && row.title) || '';
  if (title === 'Edit Home Screen') return 'grid';
  if (title === 'Remove App') return 'minus';
  if (title === 'Delete App') return 'trash';
  const words = `${(item && item.type) || ''} ${title}`.toLowerCase();
  for (const [re, name] of byWord) if (re.test(words)) return name;
  return 'circle';
}

// A symbol as a mask over the row's colour: each is made into an image once and then reused, so
// drawing a menu draws cached images rather than new vector paths.
const masks = new Map();
function maskOf(name) {
  if (!masks.has(name)) {
    const svg = `<svg xmlns="${NS}" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round"><path d="${paths[name] || paths.circle}"/></svg>`;
    masks.set(name, `url("data:image/svg+xml,${encodeURIComponent(svg)}")`);
  }
  return masks.get(name);
}

export function symbolElement(name) {
  const span = document.createElement('span');
  span.className = 'symbol';
  span.dataset.symbol = name;
  const mask = maskOf(name);
  span.style.maskImage = mask;
  span.style.webkitMaskImage = mask;
  return span;
}
