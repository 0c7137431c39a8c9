// How fast the device's screen answers a person, measured in the page itself (headless
// Chromium, a temporary device):
//   menu: from the moment a held press becomes a long-press (500 ms) to the frame that shows the
//         icon's context menu;
//   move: from the press of a folder sheet's button to the frame that shows the icon in its new
//         place (into "Utilities", and back onto the page with "➖ Remove from folder").
// Both include the page's request, the screen server, the home screen process and drawing.
// With LARGE_LAYOUT (the build's large-layout), the menu and the move are measured again on home
// screens of 100 and of 10,000 folders.
//
//   SIMDEVICE=build/default/bin/simdevice [LARGE_LAYOUT=build/default/bin/large-layout] node bench/screen/ScreenLatency.mjs [rounds]
import { execFileSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { findChromium, launchBrowser, Screen, TempDevice } from '../../tests/screen/ScreenDriver.mjs';

const simdevice = process.env.SIMDEVICE;
const rounds = Number(process.argv[2] || 20);
const warmup = 3;
const target = 50; // ms

if (!simdevice) {
  console.error('screen benchmark: set SIMDEVICE to the build\'s simdevice');
  process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
  console.log('screen benchmark: skipped: no chromium on PATH (nor $CHROMIUM)');
  process.exit(0);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];

const report = {};
const summarize = (what, xs) => {
  report[what] = { n: xs.length, median_ms: +median(xs).toFixed(2), p90_ms: +quantile(xs, 0.9).toFixed(2), max_ms: +Math.max(...xs).toFixed(2) };
  return report[what];
};
const lastTiming = async (screen, what, before) => {
  await screen.page.waitForFunction(([w, n]) => window.__screen.timings.filter((t) => t.what === w).length > n, [what, before]);
  return (await screen.timings()).filter((t) => t.what === what).at(-1).ms;
};
// Until the icons have slid into their new places (and the sheet has gone): a tap aimed at an
// icon that is still moving can land on its neighbour.
const settled = (page) => page.waitForFunction(() => document.getAnimations().length === 0, null, { polling: 'raf' });
const count = async (screen, what) => (await screen.timings()).filter((t) => t.what === what).length;

// With the folder sheet up: the icon moved into the folder by its button, then, from inside the
// opened folder, back onto the page; the folder is closed again. The two moves' timings.
const intoFolderAndBack = async (screen, page, folder) => {
  let m = await count(screen, 'move');
  await screen.press(folder);
  const into = await lastTiming(screen, 'move', m);
  await screen.noAlerts();
  await settled(page);
  await screen.tap(folder);
  await page.locator('#folder-layer .icon[data-target="com.apple.Maps"]').waitFor();
  await screen.longPress('com.apple.Maps');
  await screen.tapMenu('Corbelle');
  await screen.topAlert();
  m = await count(screen, 'move');
  await screen.press('\u2796 Remove from folder');
  const back = await lastTiming(screen, 'move', m);
  await screen.noAlerts();
  await screen.tapBackground('#folder-layer');
  await page.locator('#folder-layer').waitFor({ state: 'hidden' });
  return [into, back];
};

const device = new TempDevice(simdevice);
let browser;
try {
  device.boot();
  browser = await launchBrowser(chromium);
  const screen = new Screen(browser.page);
  const page = browser.page;
  await screen.open(device.url);

  const samples = { menu: [], move: [] };

  for (let i = 0; i < warmup + rounds; i++) {
    const keep = i >= warmup;
    // The menu, closed again by a tap beside it (at the top left, away from Maps and its menu).
    let n = await count(screen, 'menu');
    await screen.longPress('com.apple.Maps');
    const menu = await lastTiming(screen, 'menu', n);
    await page.locator('#menu-layer').click({ position: { x: 20, y: 120 } });
    await page.locator('#menu-layer').waitFor({ state: 'hidden' });

    // Into the folder and back onto the page.
    n = await count(screen, 'menu');
    await screen.longPress('com.apple.Maps');
    const menu2 = await lastTiming(screen, 'menu', n);
    await screen.tapMenu('Corbelle');
    await screen.topAlert();
    const [into, back] = await intoFolderAndBack(screen, page, 'Utilities');
    await page.locator('#pages .icon[data-target="com.apple.Maps"]').waitFor();

    if (keep) {
      samples.menu.push(menu, menu2);
      samples.move.push(into, back);
    }
  }

  for (const [what, xs] of Object.entries(samples)) summarize(what, xs);
  console.log(`screen: long-press recognised -> menu drawn: median ${report.menu.median_ms} ms, p90 ${report.menu.p90_ms} ms (n=${report.menu.n}; target under ${target} ms)`);
  console.log(`screen: folder button pressed -> moved icon drawn: median ${report.move.median_ms} ms, p90 ${report.move.p90_ms} ms (n=${report.move.n}; target under ${target} ms)`);
} finally {
  if (browser) await browser.close();
  device.dispose();
}

// The menu and the move on home screens of many folders.
for (const folders of process.env.LARGE_LAYOUT ? [100, 10000] : []) {
  const large = new TempDevice(simdevice);
  let b;
  try {
    const layout = join(tmpdir(), `screen-latency-layout-${process.pid}.plist`);
    execFileSync(process.env.LARGE_LAYOUT, [String(folders), layout]);
    large.installLayout(layout);
    rmSync(layout);
    large.boot();
    b = await launchBrowser(chromium);
    const screen = new Screen(b.page);
    await screen.open(large.url);
    // Driven by coordinates and the page's own timings, so that the driver's element look-ups
    // over 10,000 icons do not weigh on the page while it is measured.
    const box = await screen.icon('com.apple.Maps').boundingBox();
    const menuOpen = (open) => b.page.waitForFunction((o) => document.getElementById('menu-layer').classList.contains('hidden') !== o, open, { polling: 'raf' });
    const xs = [];
    for (let i = 0; i < warmup + rounds; i++) {
      const n = await count(screen, 'menu');
      await b.page.mouse.move(box.x + box.width / 2, box.y + 28);
      await b.page.mouse.down();
      await b.page.waitForFunction((c) => window.__screen.timings.filter((t) => t.what === 'menu').length > c, n, { polling: 'raf' });
      await b.page.mouse.up();
      const ms = (await screen.timings()).filter((t) => t.what === 'menu').at(-1).ms;
      await menuOpen(true);
      await b.page.mouse.click(195, 820);
      await menuOpen(false);
      if (i >= warmup) xs.push(ms);
    }
    const menuStats = summarize(`menu${folders}`, xs);
    console.log(`screen: long-press recognised -> menu drawn, ${folders} folders: median ${menuStats.median_ms} ms, p90 ${menuStats.p90_ms} ms (n=${menuStats.n}; target under ${target} ms)`);

    // The move on the same home screen: into "Folder 1" and back onto the page.
    const moves = [];
    for (let i = 0; i < warmup + Math.ceil(rounds / 2); i++) {
      await screen.longPress('com.apple.Maps');
      await screen.tapMenu('Corbelle');
      await screen.topAlert();
      const [into, back] = await intoFolderAndBack(screen, b.page, 'Folder 1');
      if (i >= warmup) moves.push(into, back);
    }
    const moveStats = summarize(`move${folders}`, moves);
    console.log(`screen: folder button pressed -> moved icon drawn, ${folders} folders: median ${moveStats.median_ms} ms, p90 ${moveStats.p90_ms} ms (n=${moveStats.n}; target under ${target} ms)`);
  } finally {
    if (b) await b.close();
    large.dispose();
  }
}
console.log(JSON.stringify({ benchmark: 'ScreenLatency', chromium, ...report }));
