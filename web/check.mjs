// The browser check: opens the served page in headless Chromium (software
// WebGL through SwiftShader), waits for the game's "game is ready" line on the
// console, takes a screenshot of the main scene, walks the player a few steps
// with real touch events on the on-screen joystick, measures the frame time,
// checks the saves reach IndexedDB when the page hides, loads sounds by URL
// (clip-check page), walks again in the keyboard-and-mouse scheme, and captures
// the loading view's progress half-way. Talks to the browser over its DevTools
// protocol (Node's WebSocket), so nothing beyond Debian's chromium and node is
// needed.
//
//   node --experimental-websocket web/check.mjs URL OUTDIR
//
// Writes OUTDIR/ready.png, walked.png, desktop-*.png, loading.png, figures.json;
// exits non-zero with the reason when a step fails.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, outDir] = process.argv.slice(2);
if (!url || !outDir) {
  console.error('usage: node --experimental-websocket web/check.mjs URL OUTDIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
const WIDTH = 960, HEIGHT = 540;  // a phone held sideways, in CSS pixels
const READY_TIMEOUT_MS = 240000;

const profile = mkdtempSync(join(tmpdir(), 'lo-web-check-'));
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${WIDTH},${HEIGHT}`,
  '--no-first-run', '--no-default-browser-check', 'about:blank'];
if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
const browser = spawn(process.env.CHROMIUM || 'chromium', args, { stdio: ['ignore', 'ignore', 'pipe'] });

let finished = false;
function finish(code, message) {
  if (finished) return;
  finished = true;
  if (message) (code ? console.error : console.log)(message);
  try { browser.kill('SIGTERM'); } catch (e) { /* already gone */ }
  setTimeout(() => { rmSync(profile, { recursive: true, force: true }); process.exit(code); }, 500);
}
browser.on('exit', (c) => { if (!finished) finish(1, `web-check: chromium ended early (${c})`); });

const endpoint = await new Promise((resolve, reject) => {
  let text = '';
  const t = setTimeout(() => reject(new Error('chromium gave no DevTools address')), 30000);
  browser.stderr.on('data', (d) => {
    text += d;
    const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
    if (m) { clearTimeout(t); resolve(m[1]); }
  });
}).catch((e) => finish(1, 'web-check: ' + e.message));
if (finished) await new Promise(() => {});

const ws = new WebSocket(endpoint);
await new Promise((r) => ws.addEventListener('open', r, { once: true }));
let nextId = 1;
const pending = new Map();
const listeners = [];
ws.addEventListener('message', (ev) => {
  const msg = JSON.parse(ev.data);
  if (msg.id && pending.has(msg.id)) {
    const { resolve, reject } = pending.get(msg.id);
    pending.delete(msg.id);
    msg.error ? reject(new Error(msg.error.message)) : resolve(msg.result);
  } else if (msg.method) {
    for (const l of listeners) l(msg);
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  ws.send(JSON.stringify({ id, method, params, sessionId }));
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
const page = (method, params) => send(method, params, sessionId);

const consoleLines = [];
let readyAt = 0, firstLogAt = 0;
listeners.push((msg) => {
  if (msg.sessionId !== sessionId) return;
  if (msg.method === 'Runtime.consoleAPICalled') {
    const text = msg.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
    consoleLines.push(text);
    if (!firstLogAt) firstLogAt = performance.now();
    if (!readyAt && text.includes('game is ready')) readyAt = performance.now();
  } else if (msg.method === 'Runtime.exceptionThrown') {
    consoleLines.push('exception: ' + (msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text));
  }
});
await page('Runtime.enable');
await page('Page.enable');
await page('Emulation.setDeviceMetricsOverride', { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: true });
await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

const started = performance.now();
await page('Page.navigate', { url });
while (!readyAt && performance.now() - started < READY_TIMEOUT_MS) {
  if (consoleLines.some((l) => l.startsWith('exception:') || l.includes('The game stopped'))) break;
  await sleep(100);
}
writeFileSync(join(outDir, 'console.txt'), consoleLines.join('\n') + '\n');
if (!readyAt) finish(1, 'web-check: the game never said it is ready; console:\n' + consoleLines.slice(-20).join('\n'));
if (finished) await new Promise(() => {});

async function screenshot(name) {
  const { data } = await page('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(outDir, name), Buffer.from(data, 'base64'));
  return Buffer.from(data, 'base64');
}
async function evaluate(expression) {
  const r = await page('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
  return r.result.value;
}

const msToReady = Math.round(readyAt - started);
// Let the main scene settle (its fades), then look at it.
await sleep(2000);
const before = await screenshot('ready.png');

// Frame time: the intervals between animation frames over three seconds.
const frames = await evaluate(`new Promise((resolve) => {
  const t = []; const start = performance.now();
  function f(now) { t.push(now); if (now - start < 3000) requestAnimationFrame(f); else resolve(t); }
  requestAnimationFrame(f);
})`);
const gaps = frames.slice(1).map((v, i) => v - frames[i]).sort((a, b) => a - b);
const median = gaps[Math.floor(gaps.length / 2)] || 0;

// The joystick sits 270 reference pixels (of 1080) from the bottom-left corner;
// the canvas scales by width and height alike here (16:9).
const s = HEIGHT / 1080;
const jx = 270 * s, jy = HEIGHT - 270 * s;
const touch = (type, points) => page('Input.dispatchTouchEvent', { type, touchPoints: points });
await touch('touchStart', [{ x: jx, y: jy, id: 1 }]);
for (let i = 1; i <= 10; ++i) {
  await touch('touchMove', [{ x: jx, y: jy - 12 * s * i, id: 1 }]);  // push the stick forward
  await sleep(30);
}
// A second finger looks around while the first keeps walking.
await touch('touchMove', [{ x: jx, y: jy - 120 * s, id: 1 }, { x: WIDTH * 0.7, y: HEIGHT * 0.5, id: 2 }]);
await sleep(1200);
await touch('touchEnd', []);
await sleep(500);
const after = await screenshot('walked.png');

// Turning the phone or zooming: the canvas follows the page's size at the
// device pixel ratio.
await page('Emulation.setDeviceMetricsOverride', { width: 800, height: 400, deviceScaleFactor: 2, mobile: true });
await sleep(1500);
const resized = await evaluate(`(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()`);
await page('Emulation.setDeviceMetricsOverride', { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: true });
await sleep(500);

// Hiding the page (the phone's home button) must write the saves through to
// IndexedDB at once: a hidden page may never run again. Headless pages never
// hide by themselves, so the page is told it is hidden the way the browser would.
const readStored = () => evaluate(`new Promise((resolve) => {
  const open = indexedDB.open('/data');
  open.onerror = () => resolve('');
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) return resolve('');
    const req = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/preferences.json');
    req.onsuccess = () => resolve(req.result && req.result.contents
      ? new TextDecoder().decode(req.result.contents) : '');
    req.onerror = () => resolve('');
  };
})`);
const storedBefore = await readStored();
await evaluate(`(() => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
  document.dispatchEvent(new Event('visibilitychange'));
})()`);
await sleep(1000);
const stored = await readStored();
await evaluate(`(() => {
  delete document.hidden; delete document.visibilityState;
  document.dispatchEvent(new Event('visibilitychange'));
})()`);

// Sounds by URL: the clip check page runs the engine's clip request in the
// browser (fetch, the browser's decoder for MP3, the same scheme rules).
const clipLines = [];
listeners.push((msg) => {
  if (msg.sessionId === sessionId && msg.method === 'Runtime.consoleAPICalled') {
    const text = msg.params.args.map((a) => a.value ?? '').join(' ');
    if (text.startsWith('clip-check:')) clipLines.push(text);
  }
});
await page('Page.navigate', { url: new URL('clip-check/clip-check.html', url).href });
for (let t = 0; t < 300 && !clipLines.includes('clip-check: done'); ++t) await sleep(100);
writeFileSync(join(outDir, 'clip-check.txt'), clipLines.join('\n') + '\n');
const clipExpect = [
  [/^clip-check: mp3-over-http ok channels=1 rate=\d+ seconds=(0\.9\d|1\.0\d)/, 'an MP3 over http decodes'],
  [/^clip-check: ogg-over-http ok channels=1 /, 'an Ogg Vorbis over http decodes'],
  [/^clip-check: mp3-sniffed ok /, 'an MP3 of unknown type is recognised'],
  [/^clip-check: mp3-packed-file ok /, 'a file:// of the packed data loads'],
  [/^clip-check: missing error: .*HTTP 404/, 'a missing file fails with its status'],
  [/^clip-check: not-audio error: /, 'a page that is not a sound fails'],
  [/^clip-check: other-scheme error: only file:\/\/, http:\/\/ and https:\/\//, 'other schemes are refused'],
];
const soundStarted = consoleLines.some((l) => l.includes('[Platform] sound started'));
const clipFailures = clipExpect.filter(([re]) => !clipLines.some((l) => re.test(l))).map(([, what]) => what);

// The keyboard-and-mouse scheme: a click on the canvas (which also asks for
// pointer lock), W held to walk, the mouse to look.
const desktopUrl = new URL(url);
desktopUrl.searchParams.set('controls', 'desktop');
readyAt = 0;
const desktopStart = performance.now();
await page('Page.navigate', { url: desktopUrl.href });
while (!readyAt && performance.now() - desktopStart < READY_TIMEOUT_MS) await sleep(100);
if (!readyAt) finish(1, 'web-check: the desktop scheme never became ready');
if (finished) await new Promise(() => {});
await sleep(2000);
const deskBefore = await screenshot('desktop-ready.png');
const mouse = (type, x, y) => page('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
const key = (type) => page('Input.dispatchKeyEvent', { type, code: 'KeyW', key: 'w', windowsVirtualKeyCode: 87 });
await mouse('mousePressed', WIDTH / 2, HEIGHT / 2);
await mouse('mouseReleased', WIDTH / 2, HEIGHT / 2);
await key('keyDown');
await sleep(1500);
await key('keyUp');
await page('Input.dispatchMouseEvent', { type: 'mouseMoved', x: WIDTH / 2 + 120, y: HEIGHT / 2 });
await sleep(500);
const deskAfter = await screenshot('desktop-walked.png');
let deskDiffering = 0;
for (let i = 0; i < Math.min(deskBefore.length, deskAfter.length); ++i) if (deskBefore[i] !== deskAfter[i]) ++deskDiffering;

// The loading view: the bar follows the packed data as it arrives. From a
// local server that takes no time at all, so one more load runs at a phone's
// download speed and the view is captured half-way.
await page('Network.enable');
await page('Network.setCacheDisabled', { cacheDisabled: true });
await page('Network.emulateNetworkConditions',
  { offline: false, latency: 40, downloadThroughput: 3e6, uploadThroughput: 1e6 });
await page('Page.navigate', { url });
let loadingView = null;
const loadStart = performance.now();
while (!loadingView && performance.now() - loadStart < 60000) {
  const view = await evaluate(`(() => {
    const bar = document.getElementById('bar'), fill = document.getElementById('fill');
    const shown = getComputedStyle(document.getElementById('loading')).display !== 'none';
    return [shown, document.getElementById('status').textContent,
            fill.getBoundingClientRect().width / bar.getBoundingClientRect().width];
  })()`).catch(() => null);  // the page may still be on its way in
  const pct = view && view[0] && /(\d+)%/.exec(view[1]);
  if (pct && +pct[1] >= 25 && +pct[1] <= 75 && view[2] > 0.1) {
    await screenshot('loading.png');
    loadingView = { status: view[1], barFilled: Number(view[2].toFixed(3)) };
  } else {
    await sleep(40);
  }
}
await page('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

let differing = 0;
const n = Math.min(before.length, after.length);
for (let i = 0; i < n; ++i) if (before[i] !== after[i]) ++differing;
const figures = {
  msToReady,
  msToFirstLog: Math.round(firstLogAt - started),
  frameMsMedian: Number(median.toFixed(2)),
  frameMsP90: Number((gaps[Math.floor(gaps.length * 0.9)] || 0).toFixed(2)),
  framesMeasured: gaps.length,
  screenshotBytesDiffering: differing,
  storedOnHide: stored.length > 200 ? stored.slice(0, 200) + '…' : stored,
  clipCheck: clipLines,
  canvasAt800x400Ratio2: resized,
  loadingView,
};
writeFileSync(join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
writeFileSync(join(outDir, 'console.txt'), consoleLines.join('\n') + '\n');
const errors = consoleLines.filter((l) => l.startsWith('exception:') || l.includes('[error]'));
if (errors.length) finish(1, 'web-check: errors on the console:\n' + errors.join('\n'));
else if (differing === 0) finish(1, 'web-check: the picture did not change while walking');
else if (resized[0] !== 1600 || resized[1] !== 800) finish(1, `web-check: the canvas did not follow the page (${resized} for 800x400 at ratio 2)`);
else if (!loadingView) finish(1, 'web-check: the loading view never showed its progress half-way (loading.png)');
else if (deskDiffering === 0) finish(1, 'web-check: the picture did not change while walking with W');
// The browser keeps sound off until a gesture; the first touch must start it.
else if (!soundStarted) finish(1, 'web-check: the sound did not start with the first touch');
else if (clipFailures.length) finish(1, 'web-check: sounds by URL: not as expected: ' + clipFailures.join('; ') + '\n' + clipLines.join('\n'));
// The night clock is saved when the page hides; it must be in what IndexedDB holds.
else if (storedBefore !== '') finish(1, 'web-check: the saves were in IndexedDB before the page hid (the check proves nothing)');
else if (!/TimeRemaining/.test(stored)) finish(1, 'web-check: hiding the page stored no night clock in IndexedDB: ' + stored);
else finish(0, 'web-check: ok ' + JSON.stringify(figures));
