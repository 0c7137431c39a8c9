// The context menu's row symbols, drawn for this project on a 24-point grid as strokes, one file
// each in symbols/ (the name is the file's). A row shows the symbol the platform's app gives its
// shortcut: chosen here from the item's type, or for the home screen's own rows from their action.
const names = ['search', 'plus', 'location', 'pin', 'camera', 'video', 'clock', 'note', 'checklist', 'calendar', 'photo',
  'heart', 'star', 'person', 'device', 'play', 'download', 'gift', 'wifi', 'battery', 'bluetooth', 'sun', 'grid', 'minus',
  'trash', 'folder', 'share', 'circle'];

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
  // The home screen's own rows, as each release words them (12.x: "Share…"; 13.0–13.1: "Rearrange Apps").
  if (title === 'Edit Home Screen' || title === 'Rearrange Apps') return 'grid';
  if (title === 'Share\u2026') return 'share';
  if (title === 'Remove App') return 'minus';
  if (title === 'Delete App') return 'trash';
  const words = `${(item && item.type) || ''} ${title}`.toLowerCase();
  for (const [re, name] of byWord) if (re.test(words)) return name;
  return 'circle';
}

// A symbol is a mask over the row's colour (so it takes the row's colour), given by one style rule
// per symbol made when the page starts. The image is a file of the page's own: the browser keeps
// it decoded and shares it between rows and menus, where an image made in the page (a data URL)
// would be parsed again for every menu drawn.
const sheet = new CSSStyleSheet();
sheet.replaceSync(names.map((name) => {
  const url = `url("symbols/${name}.svg")`;
  return `.symbol.sym-${name} { mask-image: ${url}; -webkit-mask-image: ${url}; }`;
}).join('\n'));
document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];

export function symbolElement(name) {
  const known = names.includes(name) ? name : 'circle';
  const span = document.createElement('span');
  span.className = `symbol sym-${known}`;
  span.dataset.symbol = known;
  return span;
}
