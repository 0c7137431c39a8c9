// Traces the page's main thread over menus and moves; totals of the timeline's events by name.
import { findChromium, launchBrowser, Screen, TempDevice } from '/work/wt/s13-looks/tests/screen/ScreenDriver.mjs';
const rounds = Number(process.argv[2] || 5);
const which = process.argv[3] || 'both'; // menu | move | both
const device = new TempDevice(process.env.SIMDEVICE);
let b;
try {
  device.boot();
  b = await launchBrowser(findChromium());
  const s = new Screen(b.page);
  const page = b.page;
  await s.open(device.url);
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  const done = new Promise((r) => cdp.on('Tracing.tracingComplete', r));
  const count = async (w) => page.evaluate((w) => window.__screen.timings.filter((t) => t.what === w).length, w);
  const waitT = (w, n) => page.waitForFunction(([w, n]) => window.__screen.timings.filter((t) => t.what === w).length > n, [w, n]);
  const windows = [];
  const mark = (label) => page.evaluate((l) => performance.mark(l), label);
  let tracing = false;
  const start = async () => { if (!tracing) { await cdp.send('Profiler.enable'); await cdp.send('Profiler.setSamplingInterval', { interval: 100 }); await cdp.send('Profiler.start'); tracing = true; } };
  for (let i = 0; i < rounds + 2; i++) {
    if (i === 2) await start();
    const box = await s.icon('com.apple.Maps').boundingBox();
    let n = await count('menu');
    await page.mouse.move(box.x + box.width / 2, box.y + 28);
    await page.mouse.down();
    await page.waitForTimeout(470);
    if (which !== 'move') await mark('menu-start');
    await waitT('menu', n);
    if (which !== 'move') await mark('menu-end');
    await page.mouse.up();
    await s.tapMenu('Corbelle');
    await s.topAlert();
    await page.waitForTimeout(400);
    n = await count('move');
    if (which !== 'menu') await mark('move-start');
    await page.locator('#alert-layer .top .alert-button[data-title="Utilities"]').click();
    await waitT('move', n);
    if (which !== 'menu') await mark('move-end');
    await s.noAlerts();
    await page.waitForTimeout(400);
    await s.tap('Utilities');
    await page.locator('#folder-layer .icon[data-target="com.apple.Maps"]').waitFor();
    await s.longPress('com.apple.Maps');
    await s.tapMenu('Corbelle');
    await s.topAlert();
    await s.press('➖ Remove from folder');
    await s.noAlerts();
    await s.tapBackground('#folder-layer');
    await page.locator('#folder-layer').waitFor({ state: 'hidden' });
    await page.locator('#pages .icon[data-target="com.apple.Maps"]').waitFor();
    await page.waitForTimeout(400);
  }
  const { profile } = await cdp.send('Profiler.stop');
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const dt = profile.timeDeltas;
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const label = (n) => `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.replace(/^.*\//, '')}:${n.callFrame.lineNumber + 1}`;
  profile.samples.forEach((id, i) => {
    const n = byId.get(id);
    let key = label(n);
    if (!n.callFrame.url) { const p = byId.get(parent.get(id)); if (p) key += ' <- ' + label(p) + (byId.get(parent.get(p.id)) ? ' <- ' + label(byId.get(parent.get(p.id))) : ''); }
    self.set(key, (self.get(key) || 0) + (dt[i] || 0) / 1000 / rounds);
  });
  for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 35)) console.log(v.toFixed(2).padStart(8), k);
} finally { if (b) await b.close(); device.dispose(); }
