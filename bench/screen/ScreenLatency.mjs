// How fast the device's screen answers a person, measured in the page itself (headless
// Chromium, a temporary device):
//   menu: from the moment a held press becomes a long-press (500 ms) to the frame that shows the
//         icon's context menu;
//   move: from the press of a folder sheet's button to the frame that shows the icon in its new
//         place (into "Utilities", and back onto the page with "➖ Remove from folder").
// Both include the page's request, the screen server, the home screen process and drawing.
//
//   SIMDEVICE=build/default/bin/simdevice node bench/screen/ScreenLatency.mjs [rounds]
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

const device = new TempDevice(simdevice);
let browser;
try {
  device.boot();
  browser = await launchBrowser(chromium);
  const screen = new Screen(browser.page);
  const page = browser.page;
  await screen.open(device.url);

  const samples = { menu: [], move: [] };
  const lastTiming = async (what, before) => {
    await page.waitForFunction(([w, n]) => window.__screen.timings.filter((t) => t.what === w).length > n, [what, before]);
    return (await screen.timings()).filter((t) => t.what === what).at(-1).ms;
  };
  const count = async (what) => (await screen.timings()).filter((t) => t.what === what).length;

  for (let i = 0; i < warmup + rounds; i++) {
    const keep = i >= warmup;
    // The menu, closed again by a tap beside it.
    let n = await count('menu');
    await screen.longPress('com.apple.Maps');
    const menu = await lastTiming('menu', n);
    await page.locator('#menu-layer').click({ position: { x: 195, y: 820 } });
    await page.locator('#menu-layer').waitFor({ state: 'hidden' });

    // Into the folder…
    n = await count('menu');
    await screen.longPress('com.apple.Maps');
    const menu2 = await lastTiming('menu', n);
    await screen.tapMenu('Corbelle');
    await screen.topAlert();
    let m = await count('move');
    await screen.press('Utilities');
    const into = await lastTiming('move', m);
    await screen.noAlerts();

    // …and back onto the page.
    await screen.tap('Utilities');
    await page.locator('#folder-layer .icon[data-target="com.apple.Maps"]').waitFor();
    await screen.longPress('com.apple.Maps');
    await screen.tapMenu('Corbelle');
    await screen.topAlert();
    m = await count('move');
    await screen.press('➖ Remove from folder');
    const back = await lastTiming('move', m);
    await screen.noAlerts();
    await screen.tapBackground('#folder-layer');
    await page.locator('#folder-layer').waitFor({ state: 'hidden' });
    await page.locator('#pages .icon[data-target="com.apple.Maps"]').waitFor();

    if (keep) {
      samples.menu.push(menu, menu2);
      samples.move.push(into, back);
    }
  }

  const report = {};
  for (const [what, xs] of Object.entries(samples)) {
    report[what] = { n: xs.length, median_ms: +median(xs).toFixed(2), p90_ms: +quantile(xs, 0.9).toFixed(2), max_ms: +Math.max(...xs).toFixed(2) };
  }
  console.log(`screen: long-press recognised -> menu drawn: median ${report.menu.median_ms} ms, p90 ${report.menu.p90_ms} ms (n=${report.menu.n}; target under ${target} ms)`);
  console.log(`screen: folder button pressed -> moved icon drawn: median ${report.move.median_ms} ms, p90 ${report.move.p90_ms} ms (n=${report.move.n}; target under ${target} ms)`);
  console.log(JSON.stringify({ benchmark: 'ScreenLatency', chromium, ...report }));
} finally {
  if (browser) await browser.close();
  device.dispose();
}
