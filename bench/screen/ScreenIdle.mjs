// What the device's processes do while nothing happens, counted from /proc over 10 s each:
// wake-ups (context switches of all their threads) per second and CPU time. Two scenes:
//   no browser:  the default home screen, nobody looking;
//   browser:     a home screen of 10,000 folders open in headless Chromium, and the Settings
//                app running (opened, then sent behind the home screen), so that every device
//                process is up and the page holds its live stream.
//
//   SIMDEVICE=build/default/bin/simdevice LARGE_LAYOUT=build/default/bin/large-layout node bench/screen/ScreenIdle.mjs [seconds]
import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';

import { findChromium, launchBrowser, Screen, TempDevice } from '../../tests/screen/ScreenDriver.mjs';

const simdevice = process.env.SIMDEVICE;
const largeLayout = process.env.LARGE_LAYOUT;
const seconds = Number(process.argv[2] || 10);
const folders = 10000;
if (!simdevice || !largeLayout) {
  console.error('screen idle benchmark: set SIMDEVICE and LARGE_LAYOUT to the build\'s simdevice and large-layout');
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ticksPerSecond = 100; // USER_HZ on Linux

// Context switches of every thread, and CPU ticks, of a process now.
function sample(pid) {
  let switches = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const status = readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
      for (const m of status.matchAll(/^(?:non)?voluntary_ctxt_switches:\s+(\d+)$/gm)) switches += Number(m[1]);
    } catch { /* a thread that ended meanwhile */ }
  }
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { switches, ticks: Number(fields[11]) + Number(fields[12]) };
}

async function measure(scene, device) {
  const pids = device.pids();
  const before = Object.fromEntries(Object.entries(pids).map(([n, p]) => [n, sample(p)]));
  await sleep(seconds * 1000);
  const rows = [];
  for (const [name, pid] of Object.entries(pids)) {
    const after = sample(pid);
    const wakeups = (after.switches - before[name].switches) / seconds;
    const cpu = (after.ticks - before[name].ticks) / ticksPerSecond / seconds;
    rows.push({ scene, process: name, wakeups_per_s: +wakeups.toFixed(2), cpu_cores: +cpu.toFixed(4) });
    console.log(`screen idle (${scene}): ${name}: ${wakeups.toFixed(2)} wake-ups/s, ${(cpu * 100).toFixed(2)} % of a core over ${seconds} s (target 0)`);
  }
  return rows;
}

const results = [];
{
  const device = new TempDevice(simdevice);
  try {
    device.boot();
    await sleep(1000); // boot's own work settles
    results.push(...await measure('no browser', device));
  } finally {
    device.dispose();
  }
}
const chromium = findChromium();
if (!chromium) {
  console.log('screen idle (browser): skipped: no chromium on PATH (nor $CHROMIUM)');
} else {
  const device = new TempDevice(simdevice);
  let browser;
  try {
    const layout = join(tmpdir(), `screen-idle-layout-${process.pid}.plist`);
    execFileSync(largeLayout, [String(folders), layout]);
    device.installLayout(layout);
    rmSync(layout);
    device.boot();
    browser = await launchBrowser(chromium);
    const screen = new Screen(browser.page);
    await screen.open(device.url);
    device.run('settings', 'open');
    await browser.page.locator('#settings .cell').first().waitFor();
    await screen.home();
    await screen.homeReady();
    await sleep(6000); // the page's own loading settles, and its idle connections are closed (5 s)
    results.push(...await measure(`browser, ${folders} folders`, device));
  } finally {
    if (browser) await browser.close();
    device.dispose();
  }
}
console.log(JSON.stringify({ benchmark: 'ScreenIdle', seconds, results }));
