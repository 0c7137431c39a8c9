// Browser tests of the device's screen: a person's road through the page, on a temporary device,
// in headless Chromium. Screenshots of every step go to $SCREEN_ARTIFACTS (CTest sets it to the
// build's test-artifacts/screen).
//
//   SIMDEVICE=build/default/bin/simdevice node tests/screen/run.mjs [name filter]
//
// Without Chromium the tests are skipped (exit 77) unless CI is set; in CI they must run.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';

import { findChromium, launchBrowser, placeOf, Screen, TempDevice } from './ScreenDriver.mjs';

const simdevice = process.env.SIMDEVICE;
const artifacts = process.env.SCREEN_ARTIFACTS || '';
const filter = process.argv[2] || '';

if (!simdevice) {
  console.error('screen tests: set SIMDEVICE to the build\'s simdevice');
  process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
  if (process.env.CI) {
    console.error('screen tests: no chromium on PATH (nor $CHROMIUM), and CI must run them: scripts/install-deps.sh installs it');
    process.exit(1);
  }
  console.log('screen tests: SKIPPED: no chromium on PATH (nor $CHROMIUM); scripts/install-deps.sh installs it');
  process.exit(77);
}
if (artifacts) mkdirSync(artifacts, { recursive: true });

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

// Each test gets a fresh device and browser, shut down whatever happens.
async function withScreen(name, fn, options = {}) {
  const device = new TempDevice(simdevice, options);
  let browser;
  try {
    device.boot();
    browser = await launchBrowser(chromium);
    const screen = new Screen(browser.page);
    await screen.open(device.url);
    const shot = (step) => screen.screenshot(artifacts, `${name}-${step}`);
    await fn({ device, screen, page: browser.page, shot });
    assert.deepEqual(browser.errors, [], 'the page raised no errors');
  } finally {
    if (browser) await browser.close();
    device.dispose();
  }
}

const appsOf = (screen, folder) => screen.pages.flat().find((i) => i.kind === 'folder' && i.displayName === folder)
  ?.pages.flat().map((i) => i.bundleId);

// Both sides of 14.0, where the home screen's operations differ.
for (const systemVersion of ['14.4.1', '13.7']) test(`long-press Maps, choose Corbelle, pick a folder: Maps is inside it (${systemVersion})`, () => withScreen(`move-${systemVersion}`, async ({ device, screen, page, shot }) => {
  await shot('1-home');
  const rows = await screen.longPress('com.apple.Maps');
  // The home screen's own last row is named as each release names it.
  const removeRow = systemVersion.startsWith('13.') ? 'Delete App' : 'Remove App';
  assert.deepEqual(rows, ['Directions Home', 'Mark My Location', 'Search Nearby', 'Corbelle', 'Edit Home Screen', removeRow]);
  await shot('2-menu');

  await screen.tapMenu('Corbelle');
  const sheet = await screen.topAlert();
  assert.equal(sheet.kind, 'sheet');
  assert.equal(sheet.title, 'Add Maps to folder...');
  assert.deepEqual(sheet.buttons, ['➕ New folder', 'Entertainment', 'Productivity', 'Utilities', 'Cancel'],
    'the special entry, the folders in order, then Cancel');
  assert.equal(sheet.cancel, 'Cancel', '"Cancel" stands apart');
  await shot('3-sheet');

  await screen.press('Utilities');
  await screen.noAlerts();
  // The folder's mini-grid shows Maps, and opening the folder shows its icon.
  await page.locator('#pages .icon.folder[data-target="Utilities"] .mini img[src*="com.apple.Maps"]').waitFor();
  assert.equal(await page.locator('#pages .icon[data-target="com.apple.Maps"]').count(), 0, 'Maps left the page');
  await shot('4-moved');
  await screen.tap('Utilities');
  await page.locator('#folder-layer .icon[data-target="com.apple.Maps"]').waitFor();
  await shot('5-folder-open');
  assert.equal(placeOf(device.json('screen'), 'com.apple.Maps'), 'Utilities');
}, { systemVersion }));

test('a new folder with a typed name', () => withScreen('new-folder', async ({ device, screen, page, shot }) => {
  await screen.longPress('com.apple.mobileslideshow');
  await screen.tapMenu('Corbelle');
  await screen.press('➕ New folder');
  const prompt = await screen.topAlert();
  assert.equal(prompt.kind, 'alert');
  assert.equal(prompt.fields.length, 1);
  assert.equal(prompt.fields[0].placeholder, 'Folder name…');
  assert.deepEqual(prompt.buttons, ['Cancel', 'OK'], 'an alert with two buttons puts Cancel on the left');
  await screen.type('Holiday «2024»');
  await shot('1-prompt');
  await screen.press('OK');
  await screen.noAlerts();
  await page.locator('#pages .icon.folder[data-target="Holiday «2024»"]').waitFor();
  await shot('2-folder');
  assert.deepEqual(appsOf(device.json('screen'), 'Holiday «2024»'), ['com.apple.mobileslideshow']);
}));

test('remove from folder: the app goes back on the pages and the folder stays', () => withScreen('remove', async ({ device, screen, page, shot }) => {
  await screen.tap('Utilities');
  await page.locator('#folder-layer .icon[data-target="com.apple.calculator"]').waitFor();
  await screen.longPress('com.apple.calculator');
  await screen.tapMenu('Corbelle');
  const sheet = await screen.topAlert();
  assert.equal(sheet.buttons[0], '➖ Remove from folder');
  await shot('1-sheet');
  await screen.press('➖ Remove from folder');
  await screen.noAlerts();
  await screen.tapBackground('#folder-layer'); // closes the folder
  await page.locator('#pages .icon[data-target="com.apple.calculator"]').waitFor();
  await shot('2-removed');
  const s = device.json('screen');
  assert.equal(placeOf(s, 'com.apple.calculator'), 'page');
  assert.deepEqual(appsOf(s, 'Utilities'), ['com.apple.compass', 'com.apple.VoiceMemos']);
}));

test('cancel at the sheet changes nothing; a terminal\'s change shows without reloading', () => withScreen('cancel', async ({ device, screen, page }) => {
  await screen.longPress('com.apple.Maps');
  await screen.tapMenu('Corbelle');
  await screen.press('Cancel');
  await screen.noAlerts();
  assert.equal(placeOf(device.json('screen'), 'com.apple.Maps'), 'page');

  device.run('long-press', 'com.apple.camera');
  await page.locator('#menu-layer .row[data-title="Take Selfie"]').waitFor();
  device.run('tap-menu', 'Corbelle');
  await page.locator('#alert-layer .top .alert-button[data-title="Utilities"]').waitFor();
  device.run('press', 'Productivity');
  await page.locator('#pages .icon.folder[data-target="Productivity"] .mini img[src*="com.apple.camera"]').waitFor();
}));

test('the pane\'s title and switch change the menu', () => withScreen('settings', async ({ screen, page, shot }) => {
  await screen.tap('com.apple.Preferences');
  await page.locator('#settings .cell[data-label="Corbelle"]').click();
  await page.locator('#settings .cell[data-key="enabled"]').waitFor();
  await shot('1-pane');
  assert.equal(await page.locator('#settings .title-label').textContent(), 'Corbelle');
  assert.equal(await page.locator('#settings .header-view img').count(), 1, 'the header image is drawn');

  const title = page.locator('#settings .cell[data-key="corbelleLocalizedTitle"] input');
  assert.equal(await title.getAttribute('placeholder'), 'Corbelle');
  await title.fill('Stash');
  await title.press('Enter');
  await page.locator('#settings .cell[data-key="showItemAfterOtherOnes"] input').click();
  await page.waitForFunction(() => {
    const row = document.querySelector('#settings .cell[data-key="showItemAfterOtherOnes"] input');
    return row && !row.checked;
  });
  await shot('2-changed');

  // Scrolled down, the title gives way to the icon.
  await page.locator('#settings .table').evaluate((t) => { t.scrollTop = 200; });
  await page.waitForFunction(() => Number(getComputedStyle(document.querySelector('#settings .title-label')).opacity) < 0.5);
  await shot('3-scrolled');

  await screen.home();
  await screen.homeReady();
  const rows = await screen.longPress('com.apple.Maps');
  assert.equal(rows[0], 'Stash', 'the renamed entry now comes first');
  assert.ok(!rows.includes('Corbelle'));
  await shot('4-menu');
}));

test('master switch off greys the pane; Respring blacks out and brings a home screen without the entry', () => withScreen('respring', async ({ device, screen, page, shot }) => {
  await screen.tap('com.apple.Preferences');
  await page.locator('#settings .cell[data-label="Corbelle"]').click();
  const master = page.locator('#settings .cell[data-key="enabled"] input');
  await master.waitFor();
  assert.equal(await page.locator('#settings .bar-button:not(.hidden)').count(), 0, 'no Respring before the switch changes');
  await master.click();
  await page.locator('#settings .cell.disabled[data-key="showItemAfterOtherOnes"]').waitFor();
  assert.equal(await page.locator('#settings .cell.disabled[data-key="enabled"]').count(), 0, 'the master switch stays usable');
  const respring = page.locator('#settings .bar-button:not(.hidden)');
  assert.equal(await respring.textContent(), 'Respring');
  await shot('1-off');

  const before = device.json('status').processes.find((p) => p.name === 'SpringBoard').pid;
  await respring.click();
  await page.locator('#phone.dark').waitFor();
  await shot('2-blackout');
  await page.locator('#phone:not(.dark) #pages .icon').first().waitFor({ timeout: 60000 });
  await shot('3-back');
  const after = device.json('status').processes.find((p) => p.name === 'SpringBoard').pid;
  assert.notEqual(after, before, 'a new home screen');
  const rows = await screen.longPress('com.apple.Maps');
  assert.deepEqual(rows, ['Directions Home', 'Mark My Location', 'Search Nearby', 'Edit Home Screen', 'Remove App']);
  await shot('4-menu');
}));

test('swiping between pages and the dots follow', () => withScreen('pages', async ({ screen, page }) => {
  const current = () => page.locator('#dots .dot').evaluateAll((d) => d.findIndex((x) => x.classList.contains('current')));
  assert.equal(await current(), 0);
  await page.mouse.move(330, 500);
  await page.mouse.down();
  await page.mouse.move(200, 505, { steps: 5 });
  await page.mouse.move(90, 505, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelectorAll('#dots .dot')[1]?.classList.contains('current'));
  await page.locator('#pages .icon[data-target="Productivity"]').waitFor();
  // The pages slide into place: wait (with a deadline) until the second page's icon stands on screen.
  const onScreen = await page.waitForFunction(() => {
    const icon = document.querySelector('#pages .icon[data-target="Productivity"]');
    const box = icon && icon.getBoundingClientRect();
    return !!box && box.x > 0 && box.x < 430;
  }, null, { timeout: 5000 }).then(() => true, () => false);
  assert.ok(onScreen, 'the second page is on screen');
}));

let passed = 0, failed = 0;
for (const t of tests) {
  if (filter && !t.name.includes(filter)) continue;
  const started = Date.now();
  try {
    await t.fn({});
    passed++;
    console.log(`ok - ${t.name} (${Date.now() - started} ms)`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${t.name}\n  ${String(e && e.stack || e).split('\n').join('\n  ')}`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
