// Browser tests of the device's screen: a person's road through the page, on a temporary device,
// in headless Chromium. Screenshots of every step go to $SCREEN_ARTIFACTS (CTest sets it to the
// build's test-artifacts/screen).
//
//   SIMDEVICE=build/default/bin/simdevice node tests/screen/run.mjs [name filter]
//
// OTHER_PACKAGES and LANTERN_PANE (CTest sets both) give other makers' settings to install on a
// device (sim/preferences/testdata/other-packages and the Lantern pane's executable); without them the test
// of those is skipped.
//
// Without Chromium the tests are skipped (exit 77) unless CI is set; in CI they must run.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';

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

// Waits until the page draws the device in the appearance (the home screen, and the Settings
// pane when it is in front).
async function drawnIn(page, appearance) {
  await page.waitForFunction((dark) => {
    const phone = document.querySelector('#phone');
    const settings = document.querySelector('#settings');
    const paneOk = !phone.classList.contains('settings-front') || settings.classList.contains(dark ? 'ui-dark' : 'ui-light');
    return phone.classList.contains('ui-dark') === dark && paneOk;
  }, appearance === 'dark');
}

// Each test gets a fresh device and browser, shut down whatever happens. Options: systemVersion
// and createArgs for the device, beforeBoot(device) once it is made, browser for launchBrowser,
// beforeOpen(page) before the page loads.
async function withScreen(name, fn, options = {}) {
  const device = new TempDevice(simdevice, options);
  let browser;
  try {
    if (options.beforeBoot) options.beforeBoot(device);
    device.boot();
    browser = await launchBrowser(chromium, options.browser);
    const screen = new Screen(browser.page);
    if (options.beforeOpen) await options.beforeOpen(browser.page);
    await screen.open(device.url);
    const createArgs = options.createArgs || [];
    const appearance = createArgs.includes('dark') ? 'dark' : 'light';
    // Each step is kept in both appearances: as the device is, then switched over and back.
    const shot = async (step) => {
      if (!artifacts) return;
      const other = appearance === 'dark' ? 'light' : 'dark';
      await drawnIn(browser.page, appearance);
      await screen.screenshot(artifacts, `${name}-${step}-${appearance}`);
      device.run('appearance', other);
      await drawnIn(browser.page, other);
      await screen.screenshot(artifacts, `${name}-${step}-${other}`);
      device.run('appearance', appearance);
      await drawnIn(browser.page, appearance);
    };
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
}, { systemVersion, createArgs: systemVersion.startsWith('13.') ? ['--model', 'iphone-8'] : [] }));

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

test('Remove App asks first; Move to App Library takes the icon off the page', () => withScreen('remove-app', async ({ device, screen, page, shot }) => {
  await screen.longPress('com.apple.camera');
  await screen.tapMenu('Remove App');
  const asked = await screen.topAlert();
  assert.equal(asked.kind, 'alert');
  assert.equal(asked.title, 'Remove \u201cCamera\u201d?');
  assert.equal(asked.message, 'Removing from Home Screen will keep the app in your App Library.');
  assert.deepEqual(asked.buttons, ['Delete App', 'Move to App Library', 'Cancel']);
  assert.equal(await page.locator('#pages .icon[data-target="com.apple.camera"]').count(), 1, 'nothing removed before an answer');
  await shot('1-alert');
  await screen.press('Move to App Library');
  await screen.noAlerts();
  await page.waitForFunction(() => !document.querySelector('#pages .icon[data-target="com.apple.camera"]'));
  assert.equal(device.json('screen').pages.flat().some((i) => i.bundleId === 'com.apple.camera'), false);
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

test('touch: a held finger opens the menu and lifting it leaves the menu open', () => withScreen('touch', async ({ device, screen, page, shot }) => {
  await screen.touchLongPress('com.apple.Maps');
  // The click a browser sends after the lift comes within a few frames; give it time to land.
  await page.waitForTimeout(600);
  assert.deepEqual(await screen.menuRows(), ['Directions Home', 'Mark My Location', 'Search Nearby', 'Corbelle', 'Edit Home Screen', 'Remove App']);
  assert.notEqual(device.json('screen').menu, null, 'the device still shows the menu');
  await shot('1-menu');
  // A tap of its own on a row still chooses it.
  await page.locator('#menu-layer .row[data-title="Corbelle"]').tap();
  assert.equal((await screen.topAlert()).kind, 'sheet');
  // On the phone a tap beside a sheet with Cancel cancels it.
  await page.touchscreen.tap(200, 150);
  await screen.noAlerts();
  assert.equal(device.json('screen').alerts.length, 0);
}, { browser: { hasTouch: true } }));

test('a dismissed sheet slides down above a screen that already answers, then goes', () => withScreen('sheet-exit', async ({ page, screen, shot }) => {
  await screen.longPress('com.apple.Maps');
  await screen.tapMenu('Corbelle');
  await screen.topAlert();
  // The sheet rises into place: measure where it stands once it has risen.
  await page.locator('#alert-layer .top').evaluate((e) => Promise.all(e.getAnimations({ subtree: true }).map((a) => a.finished)));
  const was = await page.locator('#alert-layer .top').boundingBox();
  // Under the sheet: the first icon it covers (an app opens with its splash, a folder opens).
  const under = await page.locator('#pages .icon, #dock .icon').evaluateAll((icons, s) => icons.map((e) => {
    const r = e.getBoundingClientRect();
    return { kind: e.dataset.kind, x: r.x + r.width / 2, y: r.y + 28 };
  }).find((c) => c.kind !== 'widget' && c.x > s.x && c.x < s.x + s.width && c.y > s.y && c.y < s.y + s.height), was);
  assert.ok(under, 'an icon lies under the sheet');
  await page.locator('#alert-layer .top .alert-button[data-title="Cancel"]').click();
  await screen.noAlerts();
  await page.locator('#alert-layer .sheet.leaving').waitFor();
  const leaving = await page.evaluate(() => {
    const e = document.querySelector('#alert-layer .sheet.leaving');
    const r = e && e.getBoundingClientRect();
    return e && { running: e.getAnimations().some((a) => a.playState === 'running'), inert: e.inert,
      hit: document.elementFromPoint(r.x + r.width / 2, r.y + 40)?.closest('#alert-layer') != null };
  });
  assert.deepEqual(leaving, { running: true, inert: true, hit: false }, 'the sheet is leaving, taking no input');
  await page.mouse.click(under.x, under.y); // reaches the icon while the sheet slides out
  await page.locator(under.kind === 'folder' ? '#folder-layer:not(.hidden)' : '#splash:not(.hidden)').waitFor();
  await page.locator('#alert-layer').waitFor({ state: 'hidden' }); // gone once the sheet has left
  assert.equal(await page.locator('#alert-layer > *').count(), 0);
  await shot('1-after');
}));

// A home-screen layout (an XML property list) with Maps and Settings, then `folders` folders of
// two apps each ("Folder 0"...), 24 icons a page, Phone in the dock.
function folderLayout(folders) {
  const str = (s) => `<string>${s}</string>`;
  const icons = [str('com.apple.Maps'), str('com.apple.Preferences')];
  for (let f = 0; f < folders; f++) {
    icons.push(`<dict><key>listType</key>${str('folder')}<key>displayName</key>${str(`Folder ${f}`)}`
      + `<key>iconLists</key><array><array>${str(`com.example.app${2 * f}`)}${str(`com.example.app${2 * f + 1}`)}</array></array></dict>`);
  }
  const pages = [];
  for (let i = 0; i < icons.length; i += 24) pages.push(`<array>${icons.slice(i, i + 24).join('')}</array>`);
  return '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
    + `<key>iconLists</key><array>${pages.join('')}</array><key>buttonBar</key><array>${str('com.apple.mobilephone')}</array></dict></plist>\n`;
}

test('a sheet of 150 folders keeps only the rows in view in the page; scrolling, Tab and a press reach the others', () => withScreen('long-sheet', async ({ device, screen, page, shot }) => {
  await screen.longPress('com.apple.Maps');
  await screen.tapMenu('Corbelle');
  const sheet = await screen.topAlert();
  assert.equal(sheet.buttons.length, 152, 'New folder, 150 folders and Cancel');
  assert.deepEqual([sheet.buttons[0], sheet.buttons.at(-1)], ['➕ New folder', 'Cancel']);
  const rows = page.locator('#alert-layer .top .buttons .alert-button');
  const inPage = async () => rows.evaluateAll((bs) => bs.map((b) => b.dataset.title));
  assert.ok((await inPage()).length < 50, `only the rows about the view are in the page: ${(await inPage()).length}`);
  await shot('1-sheet');

  // Tab goes round the whole list: into it at its first row, out of it after its last, and
  // backwards from Cancel onto the last row, which was not in the page.
  const focused = () => page.evaluate(() => document.activeElement?.dataset?.title ?? null);
  await page.locator('#alert-layer .top .alert-button[data-title="Cancel"]').focus();
  await page.keyboard.press('Tab');
  assert.equal(await focused(), '➕ New folder');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'Cancel');
  const last = sheet.buttons.at(-2);
  assert.ok(!(await inPage()).includes(last));
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), last, 'Shift+Tab from Cancel reaches the last row');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), sheet.buttons.at(-3));

  // The wheel scrolls the rows below into the page as they come into view: the row under the
  // pointer is one of them, and the rows scrolled past have left.
  const list = page.locator('#alert-layer .top .buttons');
  await page.locator('#alert-layer .top').evaluate((e) => Promise.all(e.getAnimations({ subtree: true }).map((a) => a.finished)));
  await list.evaluate((e) => { e.scrollTop = 0; });
  const box = await list.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const title = sheet.buttons[80];
  const before = await inPage();
  assert.ok(!before.includes(title));
  for (let i = 0; i < 60 && !(await inPage()).includes(title); i++) await page.mouse.wheel(0, 300);
  const hit = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest('.alert-button')?.dataset.title, [box.x + box.width / 2, box.y + box.height / 2]);
  const now = await inPage();
  assert.ok(now.includes(title) && now.includes(hit) && now.length < 50 && !now.includes(before[0]),
    `rows ${now[0]}…${now.at(-1)} in the page, ${hit} under the pointer`);
  await shot('2-scrolled');

  // A row far down, pressed as any other, moves Maps into its folder.
  const far = sheet.buttons.at(-5);
  await screen.press(far);
  await screen.noAlerts();
  await page.locator('#pages .icon[data-target="com.apple.Maps"]').waitFor({ state: 'detached' });
  assert.equal(placeOf(device.json('screen'), 'com.apple.Maps'), far);
}, { beforeBoot: (device) => {
  const file = join(device.root, '..', 'layout.plist');
  writeFileSync(file, folderLayout(150));
  device.installLayout(file);
} }));

test('the Title row is drawn as transparent as the device reports it', () => withScreen('title-alpha', async ({ device, screen, page, shot }) => {
  await screen.tap('com.apple.Preferences');
  await page.locator('#settings .cell[data-label="Corbelle"]').click();
  const field = page.locator('#settings .cell[data-key="corbelleLocalizedTitle"] input');
  const drawnAlpha = () => field.evaluate((i) => Number(getComputedStyle(i).opacity));
  const reported = () => device.json('settings', 'show').rows.find((r) => r.key === 'corbelleLocalizedTitle').textFieldAlpha;
  await field.waitFor();
  assert.equal(await drawnAlpha(), reported());
  await page.locator('#settings .cell[data-key="enabled"] input').click();
  await page.locator('#settings .cell.disabled[data-key="corbelleLocalizedTitle"]').waitFor();
  const off = reported();
  assert.ok(off < 1, `the device greys the field (textFieldAlpha ${off})`);
  await page.waitForFunction((a) => Number(getComputedStyle(document.querySelector('#settings .cell[data-key="corbelleLocalizedTitle"] input')).opacity) === a, off);
  await shot('1-off');
}));

// Other makers' settings: the switch entry in the app's list, a selection list, a plain row's
// action, and rows of cells the framework lacks drawn as plain rows.
const otherPackages = process.env.OTHER_PACKAGES, lanternPane = process.env.LANTERN_PANE;
const installOtherPackages = (device) => {
  cpSync(otherPackages, device.root, { recursive: true });
  copyFileSync(lanternPane, join(device.root, 'Library/PreferenceBundles/LanternPrefs.bundle/LanternPrefs'));
};
test('other makers\' settings: a switch in the list, a selection list, a plain row\'s action', () => {
  if (!otherPackages || !lanternPane) {
    console.log('# SKIP other makers\' settings: OTHER_PACKAGES and LANTERN_PANE are not set');
    return;
  }
  return withScreen('other-packages', async ({ device, screen, page, shot }) => {
    const cell = (label) => page.locator(`#settings .cell[data-label="${label}"]`);
    const valueIs = (label, text) => page.waitForFunction(([l, t]) =>
      document.querySelector(`#settings .cell[data-label="${l}"] .value`)?.textContent === t, [label, text]);
    await screen.tap('com.apple.Preferences');
    const quiet = cell('Quiet hours').locator('input');
    await quiet.waitFor();
    assert.ok(await quiet.isChecked(), 'the entry\'s default');
    const iconLoaded = await cell('Quiet hours').locator('img.entry-icon').evaluate((img) => img.decode().then(() => img.naturalWidth, () => 0));
    assert.equal(iconLoaded, 29, 'the icon beside the entry\'s plist is served');
    await shot('1-list');
    await quiet.click();
    await page.waitForFunction(() => !document.querySelector('#settings .cell[data-label="Quiet hours"] input').checked);
    assert.equal(device.json('defaults', 'read', 'com.example.lantern', 'quietHours'), false);

    await cell('Lantern').click();
    await valueIs('Brightness', 'Mid');
    await shot('2-pane');
    await cell('Brightness').click();
    await page.locator('#settings .cell.choice.checked[data-label="Medium"]').waitFor();
    assert.equal(await page.locator('#settings .cell.choice').count(), 3);
    assert.equal(await page.locator('#settings .title-label').textContent(), 'Brightness');
    await shot('3-list');
    await cell('Bright').click();
    await valueIs('Brightness', 'Hi');
    assert.equal(device.json('defaults', 'read', 'com.example.lantern', 'brightness'), 2);

    await cell('Ring the bell').click();
    await valueIs('Rings', '1');
    for (const label of ['Made by Lantern', 'Fancy']) assert.equal(await cell(label).textContent(), label, 'a plain row with its label');
    await shot('4-rang');
  }, { beforeBoot: installOtherPackages });
});

// The status bar shows the device's time in its locale's form; the page's own clock is fixed at
// 21:05 UTC so the expected text follows from the device's offset.
const fixedNow = Date.UTC(2024, 5, 3, 21, 5, 0);
for (const { locale, hours } of [{ locale: 'en_US', hours: 12 }, { locale: 'de_DE', hours: 24 }]) test(`the clock: the device's time, ${hours}-hour in ${locale}, or the override throughout`, () => withScreen(`clock-${locale}`, async ({ device, page, shot }) => {
  const { utcOffsetMinutes } = device.json('screen').statusBar;
  const minutes = (((21 * 60 + 5 + utcOffsetMinutes) % 1440) + 1440) % 1440;
  const h = Math.floor(minutes / 60);
  const m = String(minutes % 60).padStart(2, '0');
  const expected = hours === 12 ? `${h % 12 || 12}:${m}` : `${String(h).padStart(2, '0')}:${m}`;
  await page.waitForFunction((t) => document.querySelector('#clock').textContent === t, expected);
  await shot('1-time');

  device.run('status-bar', '--time', '9:41');
  await page.waitForFunction(() => document.querySelector('#clock').textContent === '9:41');
  await page.clock.fastForward('10:00'); // ten minutes on: the override holds
  assert.equal(await page.locator('#clock').textContent(), '9:41');
  device.run('respring');
  await page.locator('#phone:not(.dark) #pages .icon').first().waitFor({ timeout: 60000 });
  assert.equal(await page.locator('#clock').textContent(), '9:41', 'kept through a respring');
  // The bars and the battery follow their overrides too, and all go with --clear.
  // The glyphs shown (a model draws its signal and Wi-Fi at one side only).
  const faint = (sel) => page.locator(`#statusbar ${sel}.sb-off:visible`).count();
  device.run('status-bar', '--cellular-bars', '1', '--wifi-bars', '2', '--battery-level', '15');
  await page.locator('#statusbar .sb-battery.sb-low[data-level="15"]').waitFor();
  assert.equal(await faint('.sb-signal rect'), 3, 'one of four cellular bars lit');
  assert.equal(await faint('.sb-wifi path'), 1, 'two of three Wi-Fi bars lit');
  assert.equal(Number(await page.locator('#statusbar .sb-battery .level').getAttribute('width')), 2.94, 'the fill at 15 %');
  device.run('status-bar', '--battery-state', 'charging');
  await page.locator('#statusbar .sb-battery.sb-charging:not(.sb-low)').waitFor();
  assert.equal(await page.locator('#clock').textContent(), '9:41', 'the other overrides stay');
  await shot('2-indicators');
  device.run('status-bar', '--clear');
  await page.waitForFunction(() => document.querySelector('#clock').textContent !== '9:41');
  assert.equal(await faint('*'), 0, 'every bar lit again');
  assert.equal(await page.locator('#statusbar .sb-battery.sb-charging, #statusbar .sb-battery.sb-low').count(), 0);
}, { createArgs: ['--locale', locale], beforeOpen: (page) => page.clock.install({ time: fixedNow }).then(() => page.clock.pauseAt(fixedNow)) }));

test('appearance: a dark device draws dark, and a switch to light shows without reloading', () => withScreen('appearance', async ({ device, screen, page, shot }) => {
  const bg = (sel) => page.locator(sel).first().evaluate((e) => getComputedStyle(e).backgroundColor);
  const dark = (rgb) => { const [r, g, b] = rgb.match(/[\d.]+/g).map(Number); return (r + g + b) / 3 < 90; };
  assert.equal(device.json('screen').appearance, 'dark');
  assert.ok(await page.locator('#phone.ui-dark').count(), 'the home screen is dark');
  await screen.longPress('com.apple.Maps');
  assert.ok(dark(await bg('#menu-layer .menu')), 'a dark menu');
  await screen.tapMenu('Corbelle');
  await screen.topAlert();
  assert.ok(dark(await bg('#alert-layer .top .group')), 'a dark sheet');
  assert.equal(await bg('#alert-layer .top .cancel-group'), 'rgb(44, 44, 46)', 'an opaque Cancel, the dock not showing through');
  await screen.press('Cancel');
  await screen.noAlerts();

  await screen.tap('com.apple.Preferences');
  await page.locator('#settings .cell[data-label="Corbelle"]').click();
  await page.locator('#settings.ui-dark .cell[data-key="enabled"]').waitFor();
  assert.equal(device.json('settings', 'show').appearance, 'dark', 'the pane\'s trait collection is dark');
  assert.ok(dark(await bg('#settings .cell[data-key="enabled"]')), 'dark rows');
  // A sub-pane's title keeps the platform's label colour, so it follows the appearance: light text
  // on the dark bar, black on the light one, also when the appearance turns after it was made.
  const subPane = async () => {
    await page.locator('#settings .cell[data-label="More options"]').click();
    await page.waitForFunction(() => document.querySelector('#settings .navbar .back-title')?.textContent === 'Corbelle');
    return device.json('settings', 'show').titleLabelColor;
  };
  const labelColor = () => page.locator('#settings .title-label').evaluate((e) => getComputedStyle(e).color);
  assert.equal(await subPane(), null);
  assert.ok(!dark(await labelColor()), 'light text on the dark bar');
  await page.locator('#settings .navbar .back').click();
  await page.locator('#settings .cell[data-key="enabled"]').waitFor();

  device.run('appearance', 'light');
  await page.locator('#settings.ui-light').waitFor();
  assert.ok(!dark(await bg('#settings .cell[data-key="enabled"]')), 'light rows');
  assert.equal(await subPane(), null);
  await page.waitForFunction(() => getComputedStyle(document.querySelector('#settings .title-label')).color === 'rgb(0, 0, 0)');
  device.run('appearance', 'dark');
  await page.waitForFunction(() => getComputedStyle(document.querySelector('#settings .title-label')).color !== 'rgb(0, 0, 0)');
  assert.ok(!dark(await labelColor()), 'made in the light, the title turns light on the dark bar');
  device.run('appearance', 'light');
  await page.locator('#settings.ui-light').waitFor();
  await screen.home();
  await page.locator('#phone:not(.ui-dark):not(.settings-front) #pages .icon').first().waitFor();
}, { createArgs: ['--appearance', 'dark'] }));

test('keyboard and mouse: Tab, the context-menu key, Enter, Escape and the right button', () => withScreen('keyboard', async ({ device, screen, page, shot }) => {
  const focused = () => page.evaluate(() => {
    const a = document.activeElement;
    return a ? (a.dataset.target || a.dataset.title || a.id || a.tagName) : null;
  });
  // Tab reaches the icons; the focus ring is the screen's own, not the browser's outline.
  for (let i = 0; i < 40 && !(await page.evaluate(() => document.activeElement?.dataset?.target === 'com.apple.Maps')); i++) await page.keyboard.press('Tab');
  assert.equal(await focused(), 'com.apple.Maps');
  const ring = await page.evaluate(() => {
    const icon = document.activeElement;
    return { outline: getComputedStyle(icon).outlineStyle, shadow: getComputedStyle(icon.querySelector('.art')).boxShadow };
  });
  assert.equal(ring.outline, 'none');
  assert.match(ring.shadow, /255, 214, 10/, 'a ring in the focus colour');
  await shot('1-focus');

  await page.keyboard.press('ContextMenu');
  await page.locator('#menu-layer .menu .row').first().waitFor();
  assert.equal(await focused(), 'Directions Home', 'the menu takes the focus');
  for (const next of ['Mark My Location', 'Search Nearby', 'Corbelle']) {
    await page.keyboard.press('Tab');
    assert.equal(await focused(), next, 'Tab stays in the menu');
  }
  await shot('2-menu');
  await page.keyboard.press('Escape');
  await page.locator('#menu-layer').waitFor({ state: 'hidden' });
  assert.equal(device.json('screen').menu, null, 'Escape closed the menu on the device');

  // The right button opens the menu; Enter on a focused row chooses it.
  await screen.icon('com.apple.camera').click({ button: 'right' });
  await page.locator('#menu-layer .row[data-title="Corbelle"]').focus();
  await page.keyboard.press('Enter');
  assert.equal((await screen.topAlert()).kind, 'sheet');
  await page.keyboard.press('Escape');
  await screen.noAlerts();
  assert.equal(placeOf(device.json('screen'), 'com.apple.camera'), 'page', 'Escape cancelled the sheet');

  // A prompt: Escape cancels it, Enter confirms it.
  const prompt = async () => {
    await screen.icon('com.apple.camera').click({ button: 'right' });
    await screen.tapMenu('Corbelle');
    await screen.press('➕ New folder');
    await screen.topAlert();
  };
  await prompt();
  await page.keyboard.press('Escape');
  await screen.noAlerts();
  await prompt();
  await page.keyboard.type('Shots');
  await shot('3-prompt');
  await page.keyboard.press('Enter');
  await page.locator('#pages .icon.folder[data-target="Shots"]').waitFor();
  assert.equal(placeOf(device.json('screen'), 'com.apple.camera'), 'Shots');
}));

const luminance = (rgb) => { const [r, g, b] = rgb.match(/[\d.]+/g).map(Number); return (r + g + b) / 3; };

test('the on-screen keyboard: drawn under a focused field, typed on by taps and the computer, in both appearances', () => withScreen('onscreen-keyboard', async ({ device, screen, page, shot }) => {
  await screen.longPress('com.apple.camera');
  await screen.tapMenu('Corbelle');
  await screen.press('➕ New folder');
  await screen.topAlert();
  const keyboard = page.locator('#keyboard:not(.hidden)');
  await keyboard.waitFor();
  await keyboard.evaluate((e) => Promise.all(e.getAnimations().map((a) => a.finished))); // it rises into place
  const layout = await page.evaluate(() => {
    const kb = document.querySelector('#keyboard').getBoundingClientRect();
    const phone = document.querySelector('#phone').getBoundingClientRect();
    const alert = document.querySelector('#alert-layer .top').getBoundingClientRect();
    return { keys: [...document.querySelectorAll('#keyboard .key')].map((k) => k.dataset.key).join(' '),
      atBottom: Math.abs(kb.bottom - phone.bottom) < 1, alertAbove: alert.bottom <= kb.top };
  });
  assert.match(layout.keys, /^Q W E R T Y U I O P A S D F G H J K L  Z X C V B N M  123 space return$/, 'letters, shift, delete, space, return; a name starts capitalised');
  assert.ok(layout.atBottom && layout.alertAbove, `the keyboard stands at the bottom, the prompt above it: ${JSON.stringify(layout)}`);
  const field = page.locator('#alert-layer .top input');
  for (const k of ['T', 'r', 'i', 'p', 'space', 'X', '123', '2']) await page.locator(`#keyboard .key[data-key="${k}"]`).click();
  assert.equal(await field.inputValue(), 'Trip X2', 'taps type, and each word starts capitalised');
  assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'INPUT', 'the field keeps the focus');
  await page.locator('#keyboard .key.delete').click();
  await page.keyboard.type('7a');
  assert.equal(await field.inputValue(), 'Trip X7a', 'delete, and the computer\'s keyboard types too');
  await shot('1-letters');
  assert.ok(luminance(await keyboard.evaluate((e) => getComputedStyle(e).backgroundColor)) > 150, 'a light keyboard');
  device.run('appearance', 'dark');
  await page.locator('#phone.ui-dark').waitFor();
  assert.ok(luminance(await keyboard.evaluate((e) => getComputedStyle(e).backgroundColor)) < 80, 'a dark keyboard');
  device.run('appearance', 'light');
  await page.locator('#keyboard .key[data-key="return"]').click();
  await page.locator('#pages .icon.folder[data-target="Trip X7a"]').waitFor();
  await page.locator('#keyboard').waitFor({ state: 'hidden' });
  assert.equal(placeOf(device.json('screen'), 'com.apple.camera'), 'Trip X7a', 'return confirmed the prompt');

  // A field of the number pad's keyboard type: the pad, digits only.
  const pad = await page.evaluate(async () => {
    const f = document.createElement('input');
    f.type = 'text';
    f.inputMode = 'numeric';
    document.querySelector('#alert-layer').after(f);
    f.focus();
    await new Promise(requestAnimationFrame);
    const keys = [...document.querySelectorAll('#keyboard .key')].map((k) => k.dataset.key).filter(Boolean).join(' ');
    document.querySelector('#keyboard .key[data-key="4"]').click();
    document.querySelector('#keyboard .key[data-key="2"]').click();
    const value = f.value;
    f.remove();
    return { keys, value, pad: document.querySelector('#keyboard').classList.contains('pad') };
  });
  assert.deepEqual(pad, { keys: '1 2 3 4 5 6 7 8 9 0', value: '42', pad: true });

  // The pane's Title row: the keyboard, and no ring around the row.
  await screen.tap('com.apple.Preferences');
  await page.locator('#settings .cell[data-label="Corbelle"]').click();
  const title = page.locator('#settings .cell[data-key="corbelleLocalizedTitle"] input');
  await title.click();
  await keyboard.waitFor();
  await title.selectText(); // the keys type over the selection
  assert.equal(await page.locator('#settings .cell[data-key="corbelleLocalizedTitle"]').evaluate((c) => getComputedStyle(c).boxShadow), 'none', 'no focus ring on the row');
  for (const k of ['N', 'o', 'w']) await page.locator(`#keyboard .key[data-key="${k}"]`).click();
  await shot('2-title-row');
  await page.locator('#keyboard .key[data-key="return"]').click();
  await page.waitForFunction(() => document.querySelector('#keyboard').classList.contains('hidden'));
  const titleNow = () => device.json('settings', 'show').rows.find((r) => r.key === 'corbelleLocalizedTitle').value;
  for (let i = 0; i < 50 && titleNow() !== 'Now'; i++) await page.waitForTimeout(100);
  assert.equal(titleNow(), 'Now', 'the typed title reached the pane');
}));

// The centre of an icon's image, in the window, once the icons have moved into their places.
async function artCentre(screen, target) {
  await screen.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await screen.page.evaluate(() => Promise.all(document.getAnimations()
    .filter((a) => a.effect && a.effect.getComputedTiming().endTime !== Infinity).map((a) => a.finished.catch(() => {}))));
  const b = await screen.icon(target).locator('.art').boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

async function dragTo(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
}

test('rearranging: jiggle mode from the menu or a long hold, drags within a page, onto apps and folders, to the next page; Done ends it', () => withScreen('rearrange', async ({ device, screen, page, shot }) => {
  const layoutNow = () => { const s = device.json('screen'); return s.pages.map((p) => p.map((i) => i.bundleId || i.displayName)); };
  await screen.longPress('com.apple.Maps');
  await screen.tapMenu('Edit Home Screen');
  await page.locator('#phone.editing #done-button').waitFor();
  assert.equal(device.json('screen').editing, true, 'the home screen is in jiggle mode');
  await shot('1-jiggle');

  // Within the page: Stocks before Maps. Held there, the icons after it make room.
  const maps = await artCentre(screen, 'com.apple.Maps');
  const stocks = await artCentre(screen, 'com.apple.stocks');
  await page.mouse.move(stocks.x, stocks.y);
  await page.mouse.down();
  await page.mouse.move(maps.x - 34, maps.y, { steps: 8 });
  await page.waitForFunction(() => {
    const m = document.querySelector('#pages .icon[data-target="com.apple.Maps"]');
    return m.style.translate !== '' && m.style.translate !== '0px 0px';
  });
  await page.mouse.up();
  await page.waitForFunction(() => {
    const icons = [...document.querySelectorAll('#pages .page.shown > .icon')].map((i) => i.dataset.target);
    return icons.indexOf('com.apple.stocks') === icons.indexOf('com.apple.Maps') - 1;
  });
  const first = layoutNow()[0];
  assert.equal(first.indexOf('com.apple.stocks'), first.indexOf('com.apple.Maps') - 1, 'the device moved Stocks before Maps');

  // Onto an app: a folder of the two; onto a folder: into it.
  await dragTo(page, await artCentre(screen, 'com.apple.camera'), await artCentre(screen, 'com.apple.mobileslideshow'));
  await page.locator('#pages .icon.folder[data-target="Folder"]').waitFor();
  await dragTo(page, await artCentre(screen, 'com.apple.podcasts'), await artCentre(screen, 'Utilities'));
  await page.locator('#pages .icon.folder[data-target="Utilities"] .mini img[src*="com.apple.podcasts"]').waitFor();
  let s = device.json('screen');
  assert.deepEqual(appsOf(s, 'Folder'), ['com.apple.mobileslideshow', 'com.apple.camera']);
  assert.ok(appsOf(s, 'Utilities').includes('com.apple.podcasts'));
  await shot('2-folders');

  // Held at the right edge the drag turns to the next page, where the icon is let go.
  const health = await artCentre(screen, 'com.apple.Health');
  const phone = await page.locator('#phone').boundingBox();
  await page.mouse.move(health.x, health.y);
  await page.mouse.down();
  await page.mouse.move(phone.x + phone.width - 4, health.y, { steps: 8 });
  await page.waitForFunction(() => document.querySelectorAll('#dots .dot')[1]?.classList.contains('current'));
  await page.mouse.move(phone.x + 22, phone.y + 95, { steps: 8 }); // before the first icon
  await page.mouse.up();
  await page.locator('#pages .page.shown > .icon[data-target="com.apple.Health"]').waitFor();
  assert.equal(layoutNow()[1][0], 'com.apple.Health', 'Health stands first on the second page');

  // Done ends jiggle mode; the layout was saved, as a new home screen shows.
  const saved = layoutNow();
  await page.locator('#done-button').click();
  await page.locator('#done-button').waitFor({ state: 'detached' });
  assert.equal(device.json('screen').editing, false);
  device.run('respring');
  await page.locator('#phone:not(.dark) #pages .icon').first().waitFor({ timeout: 60000 });
  assert.deepEqual(layoutNow(), saved, 'the layout was saved');

  // A long hold on the wallpaper starts jiggle mode too; the Home button ends it.
  await page.mouse.move(phone.x + 200, phone.y + 640);
  await page.mouse.down();
  await page.locator('#phone.editing').waitFor();
  await page.mouse.up();
  assert.equal(await screen.menuRows().then((r) => r.length), 0, 'no menu');
  await screen.home();
  await page.locator('#phone:not(.editing)').waitFor();
  await page.waitForTimeout(100);
  // An icon held past its menu lifts out of it into jiggle mode.
  const notes = await artCentre(screen, 'com.apple.mobilenotes');
  await page.mouse.move(notes.x, notes.y);
  await page.mouse.down();
  await page.locator('#menu-layer .menu .row').first().waitFor();
  await page.mouse.move(notes.x + 60, notes.y + 90, { steps: 6 });
  await page.locator('#phone.editing').waitFor();
  await page.locator('#menu-layer').waitFor({ state: 'hidden' });
  await page.mouse.up();
  await screen.home();
  await page.locator('#phone:not(.editing)').waitFor();
}));

test('a menu above its icon lists its rows from the icon outward, its side on the icon\'s side, glyphs in the label colour', () => withScreen('menu-above', async ({ screen, page, shot }) => {
  const geometry = () => page.evaluate(() => {
    const rows = [...document.querySelectorAll('#menu-layer .menu .row')];
    const menu = document.querySelector('#menu-layer .menu').getBoundingClientRect();
    const art = document.querySelector('#menu-layer .lifted .art').getBoundingClientRect();
    const glyphs = rows.map((r) => {
      const g = r.querySelector('.symbol, .template');
      return g ? [getComputedStyle(r).color, getComputedStyle(g).backgroundColor] : null;
    }).filter(Boolean);
    return { tops: rows.map((r) => r.getBoundingClientRect().top), heights: rows.map((r) => r.getBoundingClientRect().height),
      menu: { left: menu.left, right: menu.right, top: menu.top, bottom: menu.bottom }, art: { left: art.left, right: art.right, top: art.top, bottom: art.bottom }, glyphs };
  });
  const rising = (xs) => xs.every((x, i) => i === 0 || x > xs[i - 1]);
  for (const [target, above, side] of [['com.apple.mobilesafari', true, 'left'], ['com.apple.mobilemail', true, 'right'], ['com.apple.Maps', false, 'right'], ['com.apple.mobilenotes', false, 'left']]) {
    await screen.longPress(target);
    await page.locator('#menu-layer .menu').evaluate((m) => Promise.all(m.getAnimations().map((a) => a.finished)));
    const g = await geometry();
    if (above) {
      assert.ok(g.menu.bottom <= g.art.top, `${target}: the menu stands above its icon`);
      assert.ok(rising([...g.tops].reverse()), `${target}: the first row is nearest the icon`);
    } else {
      assert.ok(g.menu.top >= g.art.bottom, `${target}: the menu stands below its icon`);
      assert.ok(rising(g.tops), `${target}: the first row is nearest the icon`);
    }
    assert.ok(Math.abs(g.menu[side] - g.art[side]) <= 1, `${target}: the menu's ${side} edge ${g.menu[side]} lines up with the icon's ${g.art[side]}`);
    assert.ok(g.heights.every((h) => h >= 43.5 && h <= 64), `${target}: rows as tall as the phone's: ${g.heights}`);
    for (const [label, glyph] of g.glyphs) assert.equal(glyph, label, `${target}: a glyph in its row's colour`);
    if (target === 'com.apple.mobilesafari') await shot('1-dock');
    await screen.tapBackground('#menu-layer');
    await page.locator('#menu-layer').waitFor({ state: 'hidden' });
  }
}));

test('focus: Tab reaches only the page shown and the dock; Escape on a menu gives the focus back to its icon', () => withScreen('focus', async ({ screen, page }) => {
  const tabRound = async () => {
    const seen = new Set();
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press('Tab');
      const t = await page.evaluate(() => document.activeElement?.dataset?.target || document.activeElement?.id || null);
      if (t) seen.add(t);
    }
    return seen;
  };
  let seen = await tabRound();
  assert.ok(seen.has('com.apple.Maps') && seen.has('com.apple.mobilephone'), 'the first page and the dock');
  assert.ok(!seen.has('Productivity') && !seen.has('com.apple.facetime'), 'nothing of the second page');
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => document.querySelectorAll('#dots .dot')[1]?.classList.contains('current'));
  await page.locator('#home-button').focus();
  seen = await tabRound();
  assert.ok(seen.has('Productivity'), 'the second page once shown');
  assert.ok(!seen.has('com.apple.Maps'), 'nothing of the first page');
  for (let i = 0; i < 40 && !(await page.evaluate(() => document.activeElement?.dataset?.target === 'Productivity')); i++) await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+F10');
  await page.locator('#menu-layer .menu .row').first().waitFor();
  const box = await page.locator('#menu-layer .lifted').boundingBox();
  const phone = await page.locator('#phone').boundingBox();
  assert.ok(box.x >= phone.x && box.x + box.width <= phone.x + phone.width, 'the menu opens over its icon on the page shown');
  await page.keyboard.press('Escape');
  await page.locator('#menu-layer').waitFor({ state: 'hidden' });
  await page.waitForFunction(() => document.activeElement?.dataset?.target === 'Productivity');
}));

// Device models come with `simdevice create --model`; a simdevice without it cannot make them.
const models = [
  { id: 'iphone-8', points: [375, 667], notch: false, homeButton: true },
  { id: 'iphone-12', points: [390, 844], notch: true, homeButton: false },
  { id: 'ipad', points: [810, 1080], notch: false, homeButton: true },
];
const knowsModels = execFileSync(simdevice, ['help', 'create'], { encoding: 'utf8' }).includes('--model');
for (const model of models) test(`model ${model.id}: drawn at its size, with its bars${model.id === 'ipad' ? ' and the sheet as a popover' : ''}`, () => {
  if (!knowsModels) {
    console.log(`# SKIP model ${model.id}: this simdevice has no create --model`);
    return;
  }
  return withScreen(`model-${model.id}`, async ({ device, screen, page, shot }) => {
    assert.equal(device.json('screen').model.identifier, model.id);
    const drawn = await page.evaluate(() => {
      const phone = document.querySelector('#phone');
      const visible = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
      const shown = (sel) => { const e = document.querySelector(sel); return !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden'; };
      const left = (sel) => document.querySelector(sel).getBoundingClientRect().left - phone.getBoundingClientRect().left;
      return { size: [phone.offsetWidth, phone.offsetHeight], notch: visible('notch'), homeButton: visible('hardware-home'), indicator: visible('home-indicator'),
        dockWidth: document.querySelector('#dock').offsetWidth, carrierAtLeft: shown('.status-left .carrier') && left('.status-left') < 20,
        dateAtLeft: shown('#date') && document.querySelector('#date').textContent.length > 0 && left('#clock') < 40 };
    });
    const phone = { 'iphone-8': { dock: model.points[0], carrier: true, date: false }, 'iphone-12': { carrier: false, date: false }, ipad: { carrier: false, date: true } }[model.id];
    assert.deepEqual({ ...drawn, dockWidth: undefined }, { size: model.points, notch: model.notch, homeButton: model.homeButton, indicator: !model.homeButton,
      dockWidth: undefined, carrierAtLeft: phone.carrier, dateAtLeft: phone.date });
    if (phone.dock) assert.equal(drawn.dockWidth, phone.dock, 'a full-width dock bar');
    else assert.ok(drawn.dockWidth < model.points[0], 'a floating dock');
    await shot('1-home');
    await screen.longPress('com.apple.Maps');
    await screen.tapMenu('Corbelle');
    await screen.topAlert();
    const popover = await page.locator('#alert-layer .top.popover').count();
    assert.equal(popover, model.id === 'ipad' ? 1 : 0, 'a popover on the pad only');
    assert.equal(await page.locator('#alert-layer .top .alert-button.cancel').isVisible(), model.id !== 'ipad',
      'a popover shows no Cancel button: a tap outside it cancels');
    await shot('2-sheet');
    if (model.id === 'ipad') await screen.tapBackground('#alert-layer');
    else await screen.press('Cancel');
    await screen.noAlerts();
    if (model.id !== 'ipad') return;
    // Settings is a split view: the list at the left, the entry's pane beside it.
    await screen.tap('com.apple.Preferences');
    await page.locator('#settings.split .split-list .cell[data-label="Corbelle"]').click();
    await page.locator('#settings .split-detail .cell[data-key="enabled"]').waitFor();
    const split = await page.evaluate(() => {
      const list = document.querySelector('#settings .split-list').getBoundingClientRect();
      const detail = document.querySelector('#settings .split-detail').getBoundingClientRect();
      const img = document.querySelector('#settings .split-detail .header-view img');
      return { beside: list.right <= detail.left + 1, chosen: !!document.querySelector('#settings .split-list .cell.selected[data-label="Corbelle"]'),
        imageInside: img.getBoundingClientRect().right <= detail.right + 1, fit: getComputedStyle(img).objectFit };
    });
    assert.deepEqual(split, { beside: true, chosen: true, imageInside: true, fit: 'contain' });
    await shot('5-settings');
    await page.locator('#hardware-home').click();
    await page.locator('#phone:not(.settings-front)').waitFor();
    // The popover points at the icon its menu came from: below an icon on the page, above one in
    // the dock (no room below), with its arrow's tip on the icon's edge.
    for (const [target, side, step] of [['com.apple.Maps', 'below', '3-popover-page'], ['com.apple.mobilesafari', 'above', '4-popover-dock']]) {
      await screen.longPress(target);
      await screen.tapMenu('Corbelle');
      await screen.topAlert();
      const anchor = device.json('screen').alerts[0].anchor;
      assert.ok(Array.isArray(anchor) && anchor.length === 4, `the device tells where the popover points: ${JSON.stringify(anchor)}`);
      const icon = await screen.icon(target).boundingBox();
      const arrow = page.locator('#alert-layer .top .arrow');
      assert.equal(await arrow.getAttribute('data-side'), side, target);
      const a = await arrow.boundingBox();
      const tip = { x: a.x + a.width / 2, y: a.y + a.height / 2 }; // the arrow's box is centred on its tip
      const edge = side === 'below' ? icon.y + icon.height : icon.y;
      assert.ok(tip.x > icon.x && tip.x < icon.x + icon.width, `${target}: the tip ${tip.x} lies over the icon (${icon.x}…${icon.x + icon.width})`);
      assert.ok(Math.abs(tip.y - edge) <= 2, `${target}: the tip ${tip.y} touches the icon's edge ${edge}`);
      const sheet = await page.locator('#alert-layer .top').boundingBox();
      const phone = await page.locator('#phone').boundingBox();
      assert.ok(sheet.x >= phone.x && sheet.y >= phone.y && sheet.x + sheet.width <= phone.x + phone.width && sheet.y + sheet.height <= phone.y + phone.height, 'the popover stays on screen');
      await shot(step);
      await screen.tapBackground('#alert-layer');
      await screen.noAlerts();
    }
  }, { createArgs: ['--model', model.id], browser: { viewport: { width: model.points[0] + 60, height: model.points[1] + 260 } } });
});

// A server on another port of this host, as another local user could run: it records every
// request the browser sends it, and its page tries to read the screen, drive it, and lock it out
// with cookies of the screen's names.
function otherPortServer(screenPort) {
  const seen = [];
  const page = `<!doctype html><title>another port</title><script>
    const screen = 'http://127.0.0.1:${screenPort}';
    for (const path of ['/', '/api', '/api/events', '/api/stream', '/api/state'])
      for (const name of ['screen-${screenPort}', 'screen-token', 'X-Screen-Token'])
        document.cookie = name + '=locked-out; path=' + path;
    const body = '{"kind":"long-press","target":"com.apple.Maps"}';
    window.tries = Promise.allSettled([
      fetch(screen + '/api/events', { method: 'POST', mode: 'no-cors', credentials: 'include', headers: { 'Content-Type': 'text/plain' }, body }),
      fetch(screen + '/api/events', { method: 'POST', credentials: 'include', headers: { 'Content-Type': 'application/json' }, body }),
      fetch(screen + '/api/state', { credentials: 'include' }).then((r) => r.text()),
      fetch(screen + '/?token=guess', { credentials: 'include' }).then((r) => r.text()),
    ]).then((all) => all.map((r) => r.status === 'fulfilled' ? String(r.value).slice(0, 200) : 'refused'));
  </script>`;
  const server = http.createServer((req, res) => {
    seen.push({ url: req.url, headers: req.headers });
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(page);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, seen, port: server.address().port })));
}

test('a page on another port of this host can neither read, drive nor lock out the screen', () => withScreen('other-port', async ({ device, screen, page }) => {
  const token = new URL(device.url).searchParams.get('token');
  assert.equal(new URL(page.url()).searchParams.has('token'), false, 'the token left the address bar');
  const other = await otherPortServer(Number(new URL(device.url).port));
  try {
    const stranger = await page.context().newPage();
    await stranger.goto(`http://127.0.0.1:${other.port}/`);
    const tries = await stranger.evaluate(() => window.tries);
    for (const t of tries) assert.ok(!t.includes('"home"'), `the other port's page read the screen: ${t}`);
    await stranger.goto(`http://127.0.0.1:${other.port}/again`); // with whatever the browser now sends there
    await stranger.close();
    for (const r of other.seen)
      for (const [name, value] of Object.entries(r.headers))
        assert.ok(!String(value).includes(token), `the browser sent the screen's token to another port (${name} of ${r.url})`);
    assert.equal(device.json('screen').menu, null, 'nothing the other page sent reached the device');
    // The screen still answers, after a reload too (its token is kept for this tab only).
    await page.reload();
    await screen.homeReady();
    const rows = await screen.longPress('com.apple.Maps');
    assert.ok(rows.includes('Corbelle'), `the screen works: ${rows}`);
  } finally {
    other.server.close();
  }
}));

test('a tab opened without the token says how to open the screen and does not hammer the server', () => withScreen('no-token', async ({ device, page }) => {
  // A new tab keeps no token (sessionStorage is the tab's own).
  const bare = await page.context().newPage();
  const asked = [];
  bare.on('request', (r) => { if (new URL(r.url()).pathname.startsWith('/api/')) asked.push(new URL(r.url()).pathname); });
  try {
    await bare.goto(new URL('/', device.url).href);
    await bare.locator('#connection', { hasText: 'simdevice status' }).waitFor();
    await bare.waitForTimeout(2000);
    // Refused every time, it asks again about once a second; without a pause it asked hundreds of times.
    assert.ok(asked.length <= 8, `the tab without the token sent ${asked.length} requests in about 2 s: ${asked.slice(0, 12)}`);
    assert.match(await bare.locator('#connection').textContent(), /simdevice status/, 'the hint stays up');
  } finally {
    await bare.close();
  }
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
