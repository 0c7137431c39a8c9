// Drives the device's screen in a real browser: a temporary device booted with the build's
// simdevice, Debian's Chromium under Playwright, and the page's own controls pressed as a person
// would. Shared by the browser tests (tests/screen/run.mjs) and the benchmark (bench/screen/).
import { execFileSync } from 'node:child_process';
import { accessSync, constants, copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

export const LONG_PRESS_MS = 500;

// The Chromium to drive: $CHROMIUM, else the first chromium (or chromium-browser) on PATH, as a
// full path; none when there is none.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir || '.', name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch { /* not here */ }
    }
  }
  return null;
}

// Playwright from the project's pinned node_modules; a clear error when `npm ci` has not run.
export async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch (e) {
    throw new Error('playwright-core is not installed: run `npm ci` at the repository root (scripts/install-deps.sh does)');
  }
}

// A device of its own in a temporary directory, booted with its screen on a free port.
export class TempDevice {
  // createArgs: more of `simdevice create`'s options (["--appearance", "dark"], ["--locale", "de_DE"]).
  constructor(simdevice, { systemVersion, createArgs = [] } = {}) {
    this.simdevice = simdevice;
    this.root = join(mkdtempSync(join(tmpdir(), 'screen-device-')), 'device');
    this.booted = false;
    this.run('create', ...(systemVersion ? ['--system-version', systemVersion] : []), ...createArgs);
  }

  run(...args) {
    return execFileSync(this.simdevice, ['--device', this.root, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
  }

  json(...args) { return JSON.parse(this.run(...args)); }

  // A home-screen layout file to boot with, in place of the device's own.
  installLayout(file) {
    copyFileSync(file, join(this.root, 'var/mobile/Library/SpringBoard/IconState.plist'));
  }

  // The pids of the device's running processes by name, from their pid files.
  pids() {
    const out = {};
    for (const name of ['launchd', 'backboardd', 'SpringBoard', 'Preferences']) {
      try { out[name] = Number(readFileSync(join(this.root, 'var/run', `${name}.pid`), 'utf8').trim()); } catch { /* not running */ }
    }
    return out;
  }

  // Boots with the screen on a free port; the address printed, with its token.
  boot() {
    const out = this.run('boot', '--port', '0');
    this.booted = true;
    const { screen } = JSON.parse(out);
    if (!screen) throw new Error(`simdevice boot printed no screen address:\n${out}`);
    this.url = screen;
    return this.url;
  }

  // Shuts the device down and removes it; safe to call more than once, also after a failure.
  dispose() {
    if (this.booted) {
      try { this.run('shutdown'); } catch (e) { console.error(`could not shut down ${this.root}: ${e.message}`); }
      this.booted = false;
    }
    rmSync(join(this.root, '..'), { recursive: true, force: true });
  }
}

// Chromium as the project runs it: headless, no GPU, no background traffic, a new empty profile.
// hasTouch: the page is shown on a touch screen (touch events, no hover).
export async function launchBrowser(executablePath, { hasTouch = false, viewport = { width: 430, height: 960 } } = {}) {
  const { chromium } = await loadPlaywright();
  const profile = mkdtempSync(join(tmpdir(), 'screen-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport,
    hasTouch,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const page = context.pages()[0] || await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return {
    context, page, errors,
    async close() {
      await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

const q = (s) => JSON.stringify(s);

// The page's controls, by what they show.
export class Screen {
  constructor(page) { this.page = page; }

  async open(url) {
    await this.page.goto(url);
    await this.homeReady();
  }

  async homeReady() {
    await this.page.locator('#phone:not(.dark) #pages .icon').first().waitFor();
  }

  icon(target) {
    return this.page.locator(`#folder-layer .icon[data-target=${q(target)}], #pages .icon[data-target=${q(target)}], #dock .icon[data-target=${q(target)}]`).first();
  }

  // Holds a press on the icon until its menu is drawn, then lets go; the menu's row titles.
  async longPress(target) {
    const box = await this.icon(target).boundingBox();
    if (!box) throw new Error(`no icon ${target} on screen`);
    await this.page.mouse.move(box.x + box.width / 2, box.y + 28);
    await this.page.mouse.down();
    await this.page.locator('#menu-layer .menu .row').first().waitFor();
    await this.page.mouse.up();
    return this.page.locator('#menu-layer .menu .row').evaluateAll((rows) => rows.map((r) => r.dataset.title));
  }

  async tap(target) {
    const box = await this.icon(target).boundingBox();
    if (!box) throw new Error(`no icon ${target} on screen`);
    await this.page.mouse.click(box.x + box.width / 2, box.y + 28);
  }

  // A tap on an empty spot of a part of the screen (the top of the home screen or a layer).
  async tapBackground(selector = '#home') {
    await this.page.locator(selector).click({ position: { x: 195, y: 100 } });
  }

  async tapMenu(title) {
    await this.page.locator(`#menu-layer .row[data-title=${q(title)}]`).click();
  }

  // The top alert as drawn: {kind: "sheet"|"alert", title, message, buttons (in order), cancel
  // (the button set apart, or null), fields [{placeholder, value}]}.
  async topAlert() {
    const top = this.page.locator('#alert-layer .top');
    await top.waitFor();
    return top.evaluate((a) => ({
      kind: a.classList.contains('sheet') ? 'sheet' : 'alert',
      title: a.querySelector('.header .title')?.textContent ?? null,
      message: a.querySelector('.header .message')?.textContent ?? null,
      buttons: window.__screen.alertButtons(), // a long list's rows out of view too
      cancel: a.querySelector('.cancel-group .alert-button')?.dataset.title ?? null,
      fields: [...a.querySelectorAll('input')].map((i) => ({ placeholder: i.placeholder, value: i.value })),
    }));
  }

  // Presses a button of the top-most alert and waits until that alert is dismissed on the page
  // (the platform dismisses it; it may still be seen leaving, taking no input), so what comes
  // next is read from the new state, never the old one.
  async press(title) {
    const pressed = await this.page.locator('#alert-layer .top').elementHandle();
    const button = this.page.locator(`#alert-layer .top .alert-button[data-title=${q(title)}]`);
    // A long list has only the rows in view in the page: the others are scrolled to first.
    if (!(await button.count())) await this.page.evaluate((t) => window.__screen.revealButton(t), title);
    await button.click();
    await this.page.waitForFunction((el) => !el.isConnected || el.classList.contains('leaving'), pressed, { timeout: 15000 });
    await pressed.dispose();
  }

  async type(text) {
    await this.page.locator('#alert-layer .top input').first().fill(text);
  }

  // No alert is shown (what was dismissed may still be seen leaving, taking no input).
  async noAlerts() {
    await this.page.waitForFunction(() => {
      const layer = document.getElementById('alert-layer');
      return layer.classList.contains('hidden') || layer.classList.contains('passive');
    });
  }

  async home() { await this.page.locator('#home-indicator').click(); }

  // Whether the context menu is drawn, with its row titles.
  async menuRows() {
    return this.page.locator('#menu-layer:not(.hidden) .menu .row').evaluateAll((rows) => rows.map((r) => r.dataset.title));
  }

  // A touch held on the icon through the browser's own touch input (CDP's raw touch events, as a
  // finger would send them), let go once the menu is drawn.
  async touchLongPress(target) {
    const box = await this.icon(target).boundingBox();
    if (!box) throw new Error(`no icon ${target} on screen`);
    const cdp = await this.page.context().newCDPSession(this.page);
    const point = { x: box.x + box.width / 2, y: box.y + 28, id: 1, radiusX: 4, radiusY: 4, force: 1 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await this.page.locator('#menu-layer .menu .row').first().waitFor();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  async screenshot(dir, name) {
    if (!dir) return;
    // Taken once the page's animations (a sheet rising, a menu popping up) have ended; those that
    // never end (icons jiggling) are taken as they are.
    await this.page.evaluate(() => Promise.all(document.getAnimations()
      .filter((a) => a.effect && a.effect.getComputedTiming().endTime !== Infinity)
      .map((a) => a.finished.catch(() => {}))));
    await this.page.screenshot({ path: join(dir, `${name}.png`) });
  }

  timings() { return this.page.evaluate(() => window.__screen.timings.slice()); }
}

// Where an app stands on a device's screen description: "page" or a folder's name.
export function placeOf(screen, bundleId) {
  for (const page of screen.pages) {
    for (const icon of page) {
      if (icon.kind === 'app' && icon.bundleId === bundleId) return 'page';
      if (icon.kind === 'folder' && icon.pages.some((p) => p.some((i) => i.bundleId === bundleId))) return icon.displayName;
    }
  }
  if (screen.dock.some((i) => i.bundleId === bundleId)) return 'dock';
  return null;
}
