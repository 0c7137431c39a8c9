// Hostile clients of the device's screen, each against a temporary device on loopback and each
// bounded in time and in connections: a person's requests and `simdevice` must keep answering,
// and the server must neither hold on to what the clients send nor let them change the device.
//
//   SIMDEVICE=build/default/bin/simdevice node tests/screen/hostile.mjs [name filter]
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { performance } from 'node:perf_hooks';

import { TempDevice } from './ScreenDriver.mjs';

const simdevice = process.env.SIMDEVICE;
const filter = process.argv[2] || '';
if (!simdevice) {
  console.error('hostile screen tests: set SIMDEVICE to the build\'s simdevice');
  process.exit(2);
}

const HOSTILE = 1000;            // connections per attack
const PERSON_DEADLINE_MS = 1500; // what a person waits at most for an answer under attack
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The device's screen as a person reaches it: the printed address, its token (sent in the
// header the page sends it in), its Host.
class Target {
  constructor(device) {
    this.device = device;
    const url = new URL(device.url);
    this.port = Number(url.port);
    this.host = `127.0.0.1:${this.port}`;
    this.origin = `http://${this.host}`;
    this.entry = url.pathname + url.search;
    this.token = url.searchParams.get('token') || '';
  }

  // The first visit: the address with its token serves the page, which keeps the token.
  async visit() {
    return this.request({ path: this.entry, auth: false });
  }

  // One request on a new connection; resolves {status, headers, body, ms}.
  request({ method = 'GET', path = '/api/state', headers = {}, body, auth = true, timeout = 10000 } = {}) {
    return new Promise((resolve, reject) => {
      const started = performance.now();
      const req = http.request({
        host: '127.0.0.1', port: this.port, method, path, agent: false,
        headers: { Host: this.host, ...(auth && this.token ? { 'X-Screen-Token': this.token } : {}), ...headers },
      }, (res) => {
        const parts = [];
        res.on('data', (d) => parts.push(d));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts).toString(), ms: performance.now() - started }));
        res.on('error', reject);
      });
      req.setTimeout(timeout, () => req.destroy(new Error(`${method} ${path}: no answer in ${timeout} ms`)));
      req.on('error', reject);
      req.end(body);
    });
  }

  backboarddPid() {
    return this.device.json('status').processes.find((p) => p.name === 'backboardd').pid;
  }

  rssKiB() {
    const status = readFileSync(`/proc/${this.backboarddPid()}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
  }
}

// Opens n connections (each given to `onOpen`), at most `parallel` connecting at once.
async function connections(target, n, onOpen, parallel = 200) {
  const sockets = [];
  let next = 0;
  const one = () => new Promise((resolve) => {
    const s = net.connect({ host: '127.0.0.1', port: target.port });
    s.on('error', () => {});
    s.setNoDelay(true);
    s.closedAt = null;
    s.on('close', () => { s.closedAt = performance.now(); });
    s.once('connect', () => { onOpen(s); resolve(); });
    s.once('close', resolve);
    sockets.push(s);
  });
  const workers = Array.from({ length: parallel }, async () => { while (next++ < n) await one(); });
  await Promise.all(workers);
  return sockets;
}

// What a person does meanwhile: reads the screen and asks simdevice for the device's status.
async function personStaysServed(target, label) {
  const r = await target.request({ timeout: 10000 });
  assert.equal(r.status, 200, `${label}: the person's read answered ${r.status}: ${r.body.slice(0, 200)}`);
  assert.ok(r.ms < PERSON_DEADLINE_MS, `${label}: the person's read took ${r.ms.toFixed(0)} ms`);
  const started = performance.now();
  target.device.run('status');
  const ms = performance.now() - started;
  assert.ok(ms < 5000, `${label}: simdevice status took ${ms.toFixed(0)} ms`);
}

const closeAll = (sockets) => sockets.forEach((s) => s.destroy());

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('slow headers: a thousand connections that trickle their headers are dropped, and a person is served meanwhile', async (t) => {
  const sockets = await connections(t, HOSTILE, (s) => s.write(`GET /api/state HTTP/1.1\r\nHost: ${t.host}\r\n`));
  const opened = performance.now();
  const trickle = setInterval(() => sockets.forEach((s) => { if (!s.destroyed) s.write('X-A: b\r\n'); }), 500);
  try {
    await personStaysServed(t, 'under slow headers');
    await sleep(1000);
    await personStaysServed(t, 'a second later');
    const deadline = opened + 12000;
    while (performance.now() < deadline && sockets.some((s) => s.closedAt === null)) await sleep(100);
    const open = sockets.filter((s) => s.closedAt === null).length;
    assert.equal(open, 0, `${open} of ${HOSTILE} trickling connections were still open after 12 s`);
  } finally {
    clearInterval(trickle);
    closeAll(sockets);
  }
});

test('idle connections: a thousand connections that send nothing are dropped, and a person is served meanwhile', async (t) => {
  const sockets = await connections(t, HOSTILE, () => {});
  const opened = performance.now();
  try {
    await personStaysServed(t, 'beside idle connections');
    const deadline = opened + 12000;
    while (performance.now() < deadline && sockets.some((s) => s.closedAt === null)) await sleep(100);
    const open = sockets.filter((s) => s.closedAt === null).length;
    assert.equal(open, 0, `${open} of ${HOSTILE} idle connections were still open after 12 s`);
  } finally {
    closeAll(sockets);
  }
});

test('open streams: a thousand streams hold no request threads', async (t) => {
  const request = `GET /api/stream HTTP/1.1\r\nHost: ${t.host}\r\n${t.token ? `X-Screen-Token: ${t.token}\r\n` : ''}\r\n`;
  const sockets = await connections(t, HOSTILE, (s) => { s.write(request); s.resume(); });
  try {
    await sleep(300);
    await personStaysServed(t, 'beside open streams');
    const event = await t.request({ method: 'POST', path: '/api/events', body: '{"kind":"home"}',
      headers: { Origin: t.origin, 'Content-Type': 'application/json' } });
    assert.equal(event.status, 200, `an event beside open streams: ${event.status} ${event.body.slice(0, 200)}`);
    assert.ok(event.ms < PERSON_DEADLINE_MS, `an event beside open streams took ${event.ms.toFixed(0)} ms`);
  } finally {
    closeAll(sockets);
  }
});

// Sends `chunk` over one connection until `total` bytes went or the server answered or closed;
// resolves {sent (until the answer came), answer}. The server must answer long before.
function flood(t, head, chunk, total) {
  return new Promise((resolve) => {
    const s = net.connect({ host: '127.0.0.1', port: t.port });
    // What had been sent when the answer came: the server reads no further than its limit, then
    // drops what still arrives for a moment before it closes.
    let sent = 0, answer = '', done = false, sentAtAnswer = null;
    const finish = () => { if (!done) { done = true; s.destroy(); resolve({ sent: sentAtAnswer ?? sent, answer }); } };
    s.on('error', finish);
    s.on('close', finish);
    s.on('data', (d) => {
      if (sentAtAnswer === null) sentAtAnswer = sent;
      answer += d.toString();
      if (answer.includes('\r\n\r\n')) setTimeout(finish, 50);
    });
    // A turn of the event loop between bursts, so that the answer is seen as soon as it comes
    // even while the socket takes everything.
    const pump = () => {
      for (let burst = 0; !done && sent < total && burst < 16; burst++) {
        sent += chunk.length;
        if (!s.write(chunk)) return s.once('drain', pump);
      }
      if (sent >= total) setTimeout(finish, 2000);
      else if (!done) setImmediate(pump);
    };
    s.once('connect', () => { s.write(head); pump(); });
    setTimeout(finish, 20000);
  });
}

test('endless headers are refused after a few KiB, and backboardd keeps none of them', async (t) => {
  const before = t.rssKiB();
  const line = Buffer.from(`X-Pad: ${'a'.repeat(8000)}\r\n`);
  const { sent, answer } = await flood(t, `GET /api/state HTTP/1.1\r\nHost: ${t.host}\r\n`, line, 128 << 20);
  assert.match(answer, /^HTTP\/1\.1 431 /, `the server answers 431; it answered ${JSON.stringify(answer.slice(0, 80))} after ${sent} bytes`);
  assert.ok(sent < (16 << 20), `the server read ${sent} bytes of headers before refusing`);
  const grown = t.rssKiB() - before;
  assert.ok(grown < 16 * 1024, `backboardd grew by ${grown} KiB`);
  await personStaysServed(t, 'after endless headers');
});

test('a chunked body over the limit is refused while it arrives, and backboardd keeps none of it', async (t) => {
  const before = t.rssKiB();
  const head = `POST /api/events HTTP/1.1\r\nHost: ${t.host}\r\nOrigin: ${t.origin}\r\nContent-Type: application/json\r\n` +
    `${t.token ? `X-Screen-Token: ${t.token}\r\n` : ''}Transfer-Encoding: chunked\r\n\r\n`;
  const payload = 'x'.repeat(64 << 10);
  const chunk = Buffer.from(`${payload.length.toString(16)}\r\n${payload}\r\n`);
  const { sent, answer } = await flood(t, head, chunk, 512 << 20);
  assert.match(answer, /^HTTP\/1\.1 413 /, `the server answers 413; it answered ${JSON.stringify(answer.slice(0, 80))} after ${sent} bytes`);
  assert.ok(sent < (16 << 20), `the server read ${sent} bytes of body before refusing`);
  const grown = t.rssKiB() - before;
  assert.ok(grown < 16 * 1024, `backboardd grew by ${grown} KiB`);
});

test('without the token nothing is served and nothing changes', async (t) => {
  const anonymous = [
    { path: '/api/state' },
    { path: '/api/stream' },
    { path: '/api/state?token=' + t.token },
    { path: '/api/state', headers: { Cookie: `screen-${t.port}=${t.token}` } },
    { path: '/device-image?path=%2FLibrary%2FPreferenceBundles%2FCorbellePrefs.bundle%2Fheader.png' },
    { method: 'POST', path: '/api/events', body: '{"kind":"long-press","target":"com.apple.Maps"}',
      headers: { Origin: t.origin, 'Content-Type': 'application/json' } },
    { path: '/api/state', headers: { Cookie: 'screen=guess' } },
  ];
  for (const r of anonymous) {
    const answer = await t.request({ ...r, auth: false });
    assert.equal(answer.status, 403, `${r.method || 'GET'} ${r.path} without the token's header answered ${answer.status}`);
  }
  assert.equal(t.device.json('screen').menu, null, 'no menu opened');
  const state = await t.request({ path: '/api/state' });
  assert.equal(state.status, 200, 'with the token the state is served');
});

test('a request with two Host headers is refused', async (t) => {
  const answer = await new Promise((resolve) => {
    const s = net.connect({ host: '127.0.0.1', port: t.port }, () =>
      s.write(`GET /api/state HTTP/1.1\r\nHost: ${t.host}\r\nHost: evil.example\r\n${t.token ? `X-Screen-Token: ${t.token}\r\n` : ''}Connection: close\r\n\r\n`));
    let got = '';
    s.on('data', (d) => { got += d; });
    s.on('close', () => resolve(got));
    s.on('error', () => resolve(got));
    setTimeout(() => s.destroy(), 5000);
  });
  assert.match(answer, /^HTTP\/1\.1 400 /, `answered ${JSON.stringify(answer.slice(0, 80))}`);
});

// One device for every attack (each leaves it as it found it), shut down whatever happens.
const device = new TempDevice(simdevice);
let passed = 0, failed = 0;
try {
  device.boot();
  const target = new Target(device);
  const visit = await target.visit();
  assert.ok(visit.status === 303 || visit.status === 200, `the printed address answered ${visit.status}`);
  for (const t of tests) {
    if (filter && !t.name.includes(filter)) continue;
    const started = Date.now();
    try {
      await t.fn(target);
      passed++;
      console.log(`ok - ${t.name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed++;
      console.log(`not ok - ${t.name}\n  ${String(e && e.stack || e).split('\n').join('\n  ')}`);
    }
    await sleep(200);
  }
} finally {
  device.dispose();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
