// The device's screen as a PNG, for `simdevice screenshot` (see Screenshot.h):
//   node sim/simdevice/Screenshot.mjs URL FILE WIDTH HEIGHT SCALE CHROMIUM
// Opens the page in headless Chromium at the model's scale, waits until the home screen is drawn
// with its images and fonts, and writes the phone's screen (WIDTH×HEIGHT points, so
// WIDTH·SCALE × HEIGHT·SCALE pixels). Errors end with one line on standard error.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, file, width, height, scale, executablePath] = process.argv.slice(2);
const fail = (message) => {
  process.stderr.write(`${String(message).split('\n')[0]}\n`);
  process.exit(1);
};
if (!executablePath) fail('usage: node Screenshot.mjs URL FILE WIDTH HEIGHT SCALE CHROMIUM');

let playwright;
try {
  playwright = await import('playwright-core');
} catch {
  fail('playwright-core is not installed: run `npm ci` at the repository root (scripts/install-deps.sh does)');
}

const profile = mkdtempSync(join(tmpdir(), 'simdevice-screenshot-'));
let context;
try {
  context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    // Chromium's sandbox cannot start as root; anyone else keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    // Room for the device's frame around the screen (the page scales the device down to fit a
    // smaller window: see fit() in looks.js), the Home button's chin included.
    viewport: { width: Number(width) + 40, height: Number(height) + 280 },
    deviceScaleFactor: Number(scale),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const page = context.pages()[0] || await context.newPage();
  page.setDefaultTimeout(20000);
  const response = await page.goto(url);
  if (!response || !response.ok()) throw new Error(`the screen at ${url} answered ${response ? response.status() : 'nothing'}`);
  // Drawn: the page has a state (the phone is lit) and the home screen's icons are there.
  await page.locator('#phone:not(.dark)').waitFor();
  await page.locator('#pages .icon').first().waitFor({ state: 'attached' });
  await page.evaluate(async () => {
    await document.fonts.ready;
    await Promise.all([...document.images].map((img) => (img.complete ? null : new Promise((done) => {
      img.addEventListener('load', done, { once: true });
      img.addEventListener('error', done, { once: true });
    }))));
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  });
  const phone = page.locator('#phone');
  const box = await phone.boundingBox();
  if (!box || Math.round(box.width) !== Number(width) || Math.round(box.height) !== Number(height))
    throw new Error(`the page draws the screen at ${box ? `${box.width}×${box.height}` : 'no size'} points, not the model's ${width}×${height}`);
  // The phone's own rectangle, whatever fraction of a pixel the page centres it at.
  await page.screenshot({ path: file, animations: 'disabled',
    clip: { x: box.x, y: box.y, width: Number(width), height: Number(height) } });
} catch (e) {
  process.stderr.write(`${String(e.message).split('\n')[0]}\n`);
  process.exitCode = 1;
} finally {
  if (context) await context.close().catch(() => {});
  rmSync(profile, { recursive: true, force: true });
}
