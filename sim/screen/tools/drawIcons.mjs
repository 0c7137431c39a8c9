// Draws the stock apps' home-screen icons for the device's screen, one SVG per bundle
// identifier, into sim/screen/web/icons/. Run again after changing a drawing:
//   node sim/screen/tools/drawIcons.mjs
// The drawings are this project's own: simple shapes on a 60×60 grid; the page rounds the corners.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const out = join(dirname(fileURLToPath(import.meta.url)), '..', 'web', 'icons');

const bg = (a, b = a) => ({ a, b });
const text = (x, y, size, fill, body, weight = 600) =>
  `<text x="${x}" y="${y}" font-family="Helvetica, Arial, sans-serif" font-size="${size}" font-weight="${weight}" fill="${fill}" text-anchor="middle">${body}</text>`;

// Petals of the flower, turned around the centre.
const petals = ['#f5a623', '#f8d347', '#9bd05a', '#4cc3a6', '#4a90e2', '#8e6bd8', '#e05a9b', '#f0624d']
  .map((c, i) => `<ellipse cx="30" cy="18" rx="6.5" ry="11" fill="${c}" opacity="0.85" transform="rotate(${i * 45} 30 30)"/>`)
  .join('');

const calcKeys = [0, 1, 2, 3].flatMap((r) => [0, 1, 2, 3].map((c) =>
  `<circle cx="${12 + c * 12}" cy="${14 + r * 11}" r="4.3" fill="${c === 3 ? '#ff9f0a' : r === 0 ? '#a5a5a5' : '#505050'}"/>`)).join('');

const waveBars = [6, 14, 22, 30, 18, 26, 10, 20, 8].map((h, i) =>
  `<rect x="${9 + i * 5}" y="${30 - h / 2}" width="3" height="${h}" rx="1.5" fill="#ff3b30"/>`).join('');

const gearTeeth = Array.from({ length: 12 }, (_, i) =>
  `<rect x="27" y="8" width="6" height="9" rx="1.5" fill="#4a4a4f" transform="rotate(${i * 30} 30 30)"/>`).join('');

const icons = {
  'com.apple.Maps': [bg('#e8f0d8', '#cfe3b4'),
    '<path d="M-2 44 C18 40 22 22 62 18" stroke="#fff" stroke-width="9" fill="none"/>' +
    '<path d="M36 62 L28 -2" stroke="#f6d365" stroke-width="6"/>' +
    '<path d="M8 50 C20 44 30 36 44 24" stroke="#2f7df6" stroke-width="3.5" fill="none" stroke-linecap="round"/>' +
    '<path d="M44 10 a8 8 0 0 1 8 8 c0 6-8 14-8 14 s-8-8-8-14 a8 8 0 0 1 8-8z" fill="#ff3b30"/><circle cx="44" cy="18" r="3" fill="#fff"/>'],
  'com.apple.mobileslideshow': [bg('#ffffff'), petals],
  'com.apple.camera': [bg('#d9d9de', '#a8a8b0'),
    '<rect x="8" y="18" width="44" height="30" rx="6" fill="#2c2c2e"/><rect x="22" y="13" width="16" height="8" rx="2" fill="#2c2c2e"/>' +
    '<circle cx="30" cy="33" r="10" fill="#8e8e93"/><circle cx="30" cy="33" r="6.5" fill="#1c1c1e"/><circle cx="45" cy="24" r="2" fill="#ffcc00"/>'],
  'com.apple.mobiletimer': [bg('#1c1c1e', '#000000'),
    '<circle cx="30" cy="30" r="23" fill="#fff"/><path d="M30 30 L30 13" stroke="#1c1c1e" stroke-width="3" stroke-linecap="round"/>' +
    '<path d="M30 30 L42 36" stroke="#1c1c1e" stroke-width="3" stroke-linecap="round"/><path d="M30 30 L20 46" stroke="#ff9500" stroke-width="1.5"/><circle cx="30" cy="30" r="2.5" fill="#ff9500"/>'],
  'com.apple.mobilenotes': [bg('#ffffff', '#f4f4f4'),
    '<rect x="0" y="0" width="60" height="15" fill="#ffd54a"/>' +
    [24, 32, 40, 48].map((y) => `<path d="M8 ${y} H52" stroke="#c7c7cc" stroke-width="1.5"/>`).join('')],
  'com.apple.mobilecal': [bg('#ffffff'), text(30, 17, 10, '#ff3b30', 'FRIDAY') + text(30, 47, 30, '#1c1c1e', '18', 300)],
  'com.apple.weather': [bg('#4aa3ff', '#1e6fe0'),
    '<circle cx="24" cy="24" r="10" fill="#ffd60a"/><path d="M16 44 a8 8 0 0 1 3-15 a11 11 0 0 1 21 0 a7.5 7.5 0 0 1 2 15z" fill="#fff"/>'],
  'com.apple.reminders': [bg('#ffffff'),
    [['#007aff', 16], ['#ff3b30', 30], ['#ff9500', 44]].map(([c, y]) =>
      `<circle cx="14" cy="${y}" r="4.5" fill="none" stroke="${c}" stroke-width="2.5"/><path d="M24 ${y} H50" stroke="#d1d1d6" stroke-width="2"/>`).join('')],
  'com.apple.AppStore': [bg('#1ec8ff', '#0a6cf2'),
    '<g stroke="#fff" stroke-width="4.5" stroke-linecap="round"><path d="M24 14 L38 40"/><path d="M36 14 L22 40"/><path d="M14 36 H46"/></g>'],
  'com.apple.Preferences': [bg('#c7c7cc', '#8e8e93'),
    gearTeeth + '<circle cx="30" cy="30" r="16" fill="#4a4a4f"/><circle cx="30" cy="30" r="11" fill="#d1d1d6"/><circle cx="30" cy="30" r="5" fill="#4a4a4f"/>'],
  'com.apple.Music': [bg('#ff5f6d', '#fc3c44'),
    '<path d="M24 40 V16 L44 12 V36" stroke="#fff" stroke-width="3.5" fill="none" stroke-linejoin="round"/>' +
    '<ellipse cx="20" cy="41" rx="5.5" ry="4.5" fill="#fff"/><ellipse cx="40" cy="37" rx="5.5" ry="4.5" fill="#fff"/>'],
  'com.apple.podcasts': [bg('#d56bff', '#8a2be2'),
    '<g fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round"><path d="M17 40 a16 16 0 1 1 26 0"/><path d="M23 35 a9 9 0 1 1 14 0"/></g>' +
    '<circle cx="30" cy="28" r="4" fill="#fff"/><path d="M28 36 h4 l-1 13 h-2z" fill="#fff"/>'],
  'com.apple.stocks': [bg('#1c1c1e', '#000000'),
    '<path d="M8 42 L18 34 L26 38 L36 22 L44 28 L52 14" stroke="#34c759" stroke-width="3" fill="none" stroke-linejoin="round"/>' +
    '<path d="M8 50 H52" stroke="#3a3a3c" stroke-width="1"/>'],
  'com.apple.Health': [bg('#ffffff'),
    '<path d="M30 48 C10 34 12 18 22 17 C27 16 30 21 30 21 C30 21 33 16 38 17 C48 18 50 34 30 48z" fill="#ff2d55"/>'],
  'com.apple.findmy': [bg('#5ad16b', '#22a447'),
    '<circle cx="30" cy="30" r="20" fill="none" stroke="#fff" stroke-opacity="0.5" stroke-width="2"/>' +
    '<circle cx="30" cy="30" r="12" fill="none" stroke="#fff" stroke-opacity="0.75" stroke-width="2"/><circle cx="30" cy="30" r="5" fill="#fff"/>'],
  'com.apple.calculator': [bg('#2c2c2e', '#1c1c1e'), calcKeys],
  'com.apple.compass': [bg('#1c1c1e', '#000000'),
    '<circle cx="30" cy="30" r="20" fill="none" stroke="#fff" stroke-width="2" stroke-dasharray="1.5 2.7"/>' +
    '<path d="M30 12 L35 30 L25 30z" fill="#ff3b30"/><path d="M30 48 L35 30 L25 30z" fill="#fff"/>'],
  'com.apple.VoiceMemos': [bg('#2c2c2e', '#000000'), waveBars],
  'com.apple.mobilesafari': [bg('#ffffff', '#e9eef5'),
    '<circle cx="30" cy="30" r="22" fill="#1e8cff"/><circle cx="30" cy="30" r="19" fill="none" stroke="#fff" stroke-width="1" stroke-dasharray="1 2.6"/>' +
    '<path d="M40 20 L33 33 L27 27z" fill="#ff3b30"/><path d="M20 40 L27 27 L33 33z" fill="#fff"/>'],
  'com.apple.mobilephone': [bg('#65e07a', '#2fbf4a'),
    '<path d="M20 14 c3 0 6 8 6 10 s-4 3-4 5 c2 5 6 9 11 11 c2 0 3-4 5-4 s10 3 10 6 c0 4-4 7-8 7 C27 49 11 33 11 21 c0-4 5-7 9-7z" fill="#fff"/>'],
  'com.apple.MobileSMS': [bg('#65e07a', '#2fbf4a'),
    '<ellipse cx="30" cy="28" rx="20" ry="15" fill="#fff"/><path d="M16 36 C15 42 12 45 10 46 C17 46 21 43 23 41z" fill="#fff"/>'],
  'com.apple.mobilemail': [bg('#3ab0ff', '#1475f0'),
    '<rect x="10" y="17" width="40" height="27" rx="3" fill="#fff"/><path d="M11 19 L30 33 L49 19" stroke="#1475f0" stroke-width="2" fill="none"/>'],
  'com.apple.DocumentsApp': [bg('#ffffff'),
    '<path d="M9 18 h15 l4 4 h23 v24 a3 3 0 0 1-3 3 H12 a3 3 0 0 1-3-3z" fill="#1e8cff"/><rect x="9" y="25" width="42" height="24" rx="3" fill="#5ab0ff"/>'],
  'com.apple.MobileAddressBook': [bg('#d8d2c8', '#b8b0a2'),
    '<circle cx="30" cy="23" r="9" fill="#8e8478"/><path d="M13 48 c2-10 9-14 17-14 s15 4 17 14z" fill="#8e8478"/>' +
    '<rect x="52" y="14" width="4" height="8" fill="#ff9500"/><rect x="52" y="26" width="4" height="8" fill="#34c759"/>'],
  'com.apple.tv': [bg('#2c2c2e', '#000000'),
    '<rect x="10" y="15" width="40" height="25" rx="3" fill="none" stroke="#fff" stroke-width="3"/><path d="M22 46 H38" stroke="#fff" stroke-width="3" stroke-linecap="round"/>'],
  'com.apple.iBooks': [bg('#ffb340', '#ff7a00'),
    '<path d="M30 19 C24 15 16 15 10 17 V45 C16 43 24 43 30 47z" fill="#fff"/><path d="M30 19 C36 15 44 15 50 17 V45 C44 43 36 43 30 47z" fill="#fff" opacity="0.85"/>'],
  'com.apple.MobileStore': [bg('#f55fd2', '#b03cf2'),
    '<path d="M30 11 L35 24 L49 24 L38 33 L42 47 L30 39 L18 47 L22 33 L11 24 L25 24z" fill="#fff"/>'],
  'com.apple.facetime': [bg('#65e07a', '#2fbf4a'),
    '<rect x="9" y="20" width="28" height="21" rx="5" fill="#fff"/><path d="M39 27 L51 20 V41 L39 34z" fill="#fff"/>'],
  'com.apple.Home': [bg('#ffffff'),
    '<path d="M30 12 L52 30 H46 V48 H14 V30 H8z" fill="#ff9500"/><rect x="25" y="35" width="10" height="13" rx="1.5" fill="#fff"/>'],
  'com.apple.Passbook': [bg('#1c1c1e', '#000000'),
    '<rect x="9" y="14" width="42" height="12" rx="3" fill="#34aadc"/><rect x="9" y="21" width="42" height="12" rx="3" fill="#ffcc00"/>' +
    '<rect x="9" y="28" width="42" height="12" rx="3" fill="#4cd964"/><rect x="9" y="35" width="42" height="13" rx="3" fill="#ff3b30"/>'],
  'com.apple.tips': [bg('#ffe066', '#ffc300'),
    '<path d="M30 11 a13 13 0 0 1 8 23 v5 h-16 v-5 a13 13 0 0 1 8-23z" fill="#fff"/><rect x="23" y="41" width="14" height="3.5" rx="1.5" fill="#fff"/><rect x="25" y="46" width="10" height="3" rx="1.5" fill="#fff"/>'],
  'com.apple.Bridge': [bg('#2c2c2e', '#000000'),
    '<rect x="22" y="6" width="16" height="12" rx="3" fill="#636366"/><rect x="22" y="42" width="16" height="12" rx="3" fill="#636366"/>' +
    '<rect x="17" y="15" width="26" height="30" rx="8" fill="#d1d1d6"/><rect x="20" y="18" width="20" height="24" rx="6" fill="#000"/><circle cx="30" cy="30" r="4" fill="#34c759"/>'],
};

mkdirSync(out, { recursive: true });
for (const [bundleId, [{ a, b }, glyph]] of Object.entries(icons)) {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60" width="60" height="60">` +
    `<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${a}"/><stop offset="1" stop-color="${b}"/></linearGradient></defs>` +
    `<rect width="60" height="60" fill="url(#g)"/>${glyph}</svg>\n`;
  writeFileSync(join(out, `${bundleId}.svg`), svg);
}
console.log(`drew ${Object.keys(icons).length} icons into ${out}`);
