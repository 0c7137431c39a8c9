import { findChromium, launchBrowser, Screen, TempDevice } from './ScreenDriver.mjs';
const device = new TempDevice(process.env.SIMDEVICE);
let b;
try {
  device.boot();
  b = await launchBrowser(findChromium());
  const s = new Screen(b.page);
  await s.open(device.url);
  for (let i = 0; i < 3; i++) {
    await b.page.evaluate(() => performance.clearResourceTimings());
    await s.longPress('com.apple.Maps');
    await b.page.waitForTimeout(300);
    console.log(i, JSON.stringify(await b.page.evaluate(() => performance.getEntriesByType('resource').map((e) => [e.name.replace(/^.*\//, ''), e.transferSize, Math.round(e.duration)]))));
    await b.page.locator('#menu-layer').click({ position: { x: 20, y: 120 } });
    await b.page.locator('#menu-layer').waitFor({ state: 'hidden' });
  }
  const r = await b.page.evaluate(async () => { const x = await fetch('/symbols/grid.svg'); return [...x.headers.entries()]; });
  console.log(JSON.stringify(r));
} finally { if (b) await b.close(); device.dispose(); }
