// Pictures of the device's screen for docs/: each view in light and dark, drawn at 0.4 pixels a
// point to keep the files small (the pad's popover: the top of its screen only). Boots temporary devices with the build's simdevice
// and drives the page in headless Chromium as the browser tests do.
//
//   SIMDEVICE=build/default/bin/simdevice node scripts/screen-docs.mjs [docs]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { findChromium, loadPlaywright, Screen, TempDevice } from '../tests/screen/ScreenDriver.mjs';

const out = process.argv[2] || 'docs';
const simdevice = process.env.SIMDEVICE;
if (!simdevice) {
  console.error('set SIMDEVICE to the build\'s simdevice');
  process.exit(2);
}

const settled = (page) => page.evaluate(() => Promise.all(document.getAnimations()
  .filter((a) => a.effect && a.effect.getComputedTiming().endTime !== Infinity).map((a) => a.finished.catch(() => {}))));

async function artCentre(screen, target) {
  await settled(screen.page);
  const b = await screen.icon(target).locator('.art').boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// Each view: the device's model, the steps that bring the screen to it, and how much of the
// screen's height the picture shows.
const views = [
  ['keyboard', 'iphone-12', async ({ screen, page }) => {
    await screen.longPress('com.apple.camera');
    await screen.tapMenu('Corbelle');
    await screen.press('➕ New folder');
    await page.locator('#keyboard:not(.hidden)').waitFor();
    for (const k of ['T', 'r', 'i', 'p']) await page.locator(`#keyboard .key[data-key="${k}"]`).click();
  }],
  ['jiggle', 'iphone-12', async ({ screen, page }) => {
    await screen.longPress('com.apple.Maps');
    await screen.tapMenu('Edit Home Screen');
    await page.locator('#done-button').waitFor();
    const from = await artCentre(screen, 'com.apple.camera');
    const to = await artCentre(screen, 'com.apple.mobileslideshow');
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x + 4, to.y + 4, { steps: 6 });
  }],
  ['menu-above', 'iphone-12', async ({ screen }) => { await screen.longPress('com.apple.mobilesafari'); }],
  ['iphone8-sheet', 'iphone-8', async ({ screen }) => {
    await screen.longPress('com.apple.Maps');
    await screen.tapMenu('Corbelle');
    await screen.topAlert();
  }],
  ['ipad-popover', 'ipad', async ({ screen }) => {
    await screen.longPress('com.apple.Maps');
    await screen.tapMenu('Corbelle');
    await screen.topAlert();
  }, 0.55],
  ['ipad-settings', 'ipad', async ({ screen, page }) => {
    await screen.tap('com.apple.Preferences');
    await page.locator('#settings .split-list .cell[data-label="Corbelle"]').click();
    await page.locator('#settings .split-detail .cell[data-key="enabled"]').waitFor();
  }],
  ['settings-list', 'iphone-12', async ({ screen, page }) => {
    await screen.tap('com.apple.Preferences');
    await page.locator('#settings .cell[data-label="Corbelle"]').waitFor();
  }],
];

const { chromium } = await loadPlaywright();
const executablePath = findChromium();
for (const [name, model, steps, share = 1] of views) {
  for (const appearance of ['light', 'dark']) {
    const device = new TempDevice(simdevice, { createArgs: ['--model', model, '--appearance', appearance] });
    const profile = mkdtempSync(join(tmpdir(), 'screen-docs-'));
    let context;
    try {
      device.boot();
      device.run('status-bar', '--time', '9:41');
      context = await chromium.launchPersistentContext(profile, {
        executablePath, headless: true, deviceScaleFactor: 0.4, viewport: { width: 1000, height: 1500 },
        args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
      });
      const page = context.pages()[0] || await context.newPage();
      const screen = new Screen(page);
      await screen.open(device.url);
      await steps({ screen, page });
      await page.waitForTimeout(300);
      await settled(page);
      const box = await page.locator('#phone').boundingBox();
      await page.screenshot({ path: join(out, `screen-${name}-${appearance}.png`), clip: { ...box, height: box.height * share } });
      console.log(`${name} ${appearance}`);
    } finally {
      if (context) await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
      device.dispose();
    }
  }
}
