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
  const start = async () => { if (!tracing) { await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline,blink,cc,viz,blink.user_timing', transferMode: 'ReportEvents' }); tracing = true; } };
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
  await cdp.send('Tracing.end');
  await done;
  // The renderer's main thread.
  const names = events.filter((e) => e.ph === 'M' && e.name === 'thread_name');
  const main = names.filter((e) => e.args.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`);
  const compositor = names.filter((e) => /Compositor$|VizCompositorThread|CompositorTileWorker/.test(e.args.name)).map((e) => [`${e.pid}:${e.tid}`, e.args.name]);
  const marks = events.filter((e) => e.cat.includes('blink.user_timing') && /-(start|end)$/.test(e.name)).sort((a, b) => a.ts - b.ts);
  const ranges = [];
  for (let i = 0; i < marks.length; i++) if (marks[i].name.endsWith('-start') && marks[i + 1]?.name.endsWith('-end')) ranges.push([marks[i].ts, marks[i + 1].ts + 2000, marks[i].name.split('-')[0]]);
  const inRange = (e) => ranges.find(([a, z]) => e.ts >= a && e.ts <= z);
  const tally = {};
  const threadOf = (e) => `${e.pid}:${e.tid}`;
  for (const e of events) {
    if (e.ph !== 'X' || !e.dur) continue;
    const r = inRange(e);
    if (!r) continue;
    const t = main.includes(threadOf(e)) ? 'main' : (compositor.find(([k]) => k === threadOf(e))?.[1] || null);
    if (!t) continue;
    const key = `${r[2]} ${t} ${e.name}`;
    tally[key] = (tally[key] || 0) + e.dur / 1000 / rounds;
  }
  const rows = Object.entries(tally).filter(([, v]) => v > 0.15).sort((a, b) => b[1] - a[1]);
  if (process.env.FULL) for (const [k, v] of rows.slice(0, 60)) console.log(v.toFixed(2).padStart(8), k);
  const pick = ['ThreadControllerImpl::RunTask', 'UpdateLayoutTree', 'Layout', 'Paint', 'LayoutView::HitTest', 'FunctionCall', 'Layerize', 'PrePaint', 'Commit'];
  for (const w of ['menu', 'move']) {
    const line = pick.map((n) => `${n.replace('ThreadControllerImpl::', '')}=${(tally[`${w} main ${n}`] || 0).toFixed(2)}`).join(' ');
    if (Object.keys(tally).some((k) => k.startsWith(w))) console.log(w, line);
  }
  console.log('ranges', ranges.length, 'wall', ranges.map(([a, z, w]) => w + ':' + ((z - a - 2000) / 1000).toFixed(1)).join(' '));
} finally { if (b) await b.close(); device.dispose(); }
