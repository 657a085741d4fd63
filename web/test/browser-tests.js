// The browser build in Debian's headless Chromium, as a phone shows it: a landscape phone's
// viewport (iPhone SE, 667 x 375 CSS px, very close to the design's shape), touch events and
// a device pixel ratio of 3, through the DevTools protocol (puppeteer-core). The game's trace
// comes out on the console (?trace=1), one JSON object a line.
//
//   node browser-tests.js BUILD_WEB RANK_SERVER RES_DIR [SHOTS_DIR]
//
// Serves BUILD_WEB on a free loopback port, starts the rank server on another one, runs every
// case and prints "N passed, N failed"; exits non-zero when any failed.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');

const [webArg, rankServerBinary, resDir, shotsDir] = process.argv.slice(2);
if (!webArg || !rankServerBinary || !resDir) {
  console.error('usage: node browser-tests.js BUILD_WEB RANK_SERVER RES_DIR [SHOTS_DIR]');
  process.exit(2);
}
const buildDir = path.resolve(webArg);

const viewport = { width: 667, height: 375, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                   isLandscape: true };
const userAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                  'Chrome/120.0 Mobile Safari/537.36';
const designWidth = 1136;
// Every wait is bounded: a case that does not see what it waits for fails, never hangs.
const waitLimitMs = 30000;

// Design px (origin bottom-left, y up) to CSS px of the page: the fixed-width rule.
function toPage(x, y) {
  const scale = viewport.width / designWidth;
  return { x: x * scale, y: viewport.height - y * scale };
}

// ---- the page's server and the rank server ----------------------------------------------

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

function servePage() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(buildDir, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(buildDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The rank server on a free port with a fresh store; resolves with its origin once listening.
function startRankServer(dataDir, allowedOrigin) {
  const args = ['--host', '127.0.0.1', '--port', '0', '--data', dataDir, '--workers', '2',
                '--access-log', 'none'];
  if (allowedOrigin) args.push('--allow-origin', allowedOrigin);
  const child = spawn(rankServerBinary, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the rank server did not start')), 10000);
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /listening on [^:\s]+:(\d+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]) });
      }
    });
    child.on('exit', (code) => reject(new Error('the rank server ended (' + code + ')')));
  });
}

// Three players with scores on the rank server, posted as the game posts them (no Origin:
// not a page), so that the rank screen has a list to show.
const seeded = [['Ada', 30], ['Bo', 20], ['Cy', 10]];
async function seedScores(port) {
  const crypto = require('node:crypto');
  for (const [name, score] of seeded) {
    const imei = 'seed-' + name;
    const sign = crypto.createHash('md5').update(imei + '|' + score).digest('hex');
    const body = new URLSearchParams({ userNumbers: '10', appTag: '', imei, action: 'setAllData',
                                       name, word: 'hi', scores: String(score), sign }).toString();
    await new Promise((resolve, reject) => {
      const req = http.request({ host: '127.0.0.1', port, method: 'POST', path: rankPath,
                                 headers: { 'Content-Type': 'application/x-www-form-urlencoded' } },
      (res) => {
        res.resume();
        res.on('end', () => (res.statusCode === 200 ? resolve() : reject(new Error('seed: ' + res.statusCode))));
      });
      req.on('error', reject);
      req.end(body);
    });
  }
}
const rankPath = '/rankManager/phone/GetRankAction2.action';

// ---- one page ------------------------------------------------------------------------------

class GamePage {
  constructor(page) {
    this.page = page;
    this.trace = [];
    this.errors = [];
    this.lines = [];
    this.waiters = [];
    page.on('console', (m) => {
      const text = m.text();
      if (m.type() === 'error') this.errors.push(text);
      if (text.startsWith('{"t"')) {
        this.trace.push(JSON.parse(text));
      } else {
        this.lines.push(text);
      }
      this.waiters = this.waiters.filter((w) => !w());
    });
    page.on('pageerror', (e) => this.errors.push(String(e)));
  }

  // Resolves with the first trace event (from `from` on) that `pred` accepts.
  event(pred, what, from = 0) {
    return new Promise((resolve, reject) => {
      const check = () => {
        for (let i = from; i < this.trace.length; ++i) {
          if (pred(this.trace[i])) {
            clearTimeout(timer);
            resolve(this.trace[i]);
            return true;
          }
        }
        return false;
      };
      const timer = setTimeout(() => reject(new Error('never seen: ' + what)), waitLimitMs);
      if (!check()) this.waiters.push(check);
    });
  }

  scene(name) {
    return this.event((e) => e.ev === 'scene' && e.name === name, 'scene ' + name);
  }

  async tap(x, y) {
    const p = toPage(x, y);
    await this.page.touchscreen.tap(p.x, p.y);
  }

  async shot(name) {
    const bytes = await this.page.screenshot({ type: 'png' });
    if (shotsDir) fs.writeFileSync(path.join(shotsDir, name + '.png'), bytes);
    return PNG.sync.read(Buffer.from(bytes));
  }
}

async function openGame(browser, origin, query) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent });
  const game = new GamePage(page);
  await page.goto(origin + '/?trace=1&fullscreen=0&' + query, { waitUntil: 'load' });
  return game;
}

function pixel(png, designX, designY) {
  const p = toPage(designX, designY);
  const x = Math.round(p.x * viewport.deviceScaleFactor);
  const y = Math.round(p.y * viewport.deviceScaleFactor);
  const i = (y * png.width + x) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}

const brightness = (c) => c[0] + c[1] + c[2];
const near = (a, b, tolerance) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the cases -----------------------------------------------------------------------------

// Seed 7: the start button pressed at 1.58 s, three taps that jump, and none after: the runner
// meets the first spike and the result panel comes.
const deathScript = '1.580 tap 852 360\n3.364 tap 600 300\n4.604 tap 600 300\n5.444 tap 600 300\n';

const cases = [
  ['the title loads, a tap starts a run and a tap makes the runner jump', async (ctx) => {
    const game = await openGame(ctx.browser, ctx.origin, 'seed=7');
    await game.scene('MainScene');
    await sleep(800);
    await game.shot('title');
    await game.tap(852, 360);
    await game.scene('GameScene');
    const firstTick = await game.event((e) => e.ev === 'tick', 'a tick of the run');
    assert.equal(firstTick.hero.state, 'run');
    const from = game.trace.length;
    await game.tap(600, 300);
    const jump = await game.event((e) => e.ev === 'tick' && e.hero.state !== 'run', 'a jump', from);
    assert.ok(jump.hero.y > 190, 'the runner left the ground: ' + JSON.stringify(jump.hero));
    await sleep(300);
    await game.shot('run');
    assert.deepEqual(game.errors, []);
    await game.page.close();
  }],

  ['a scripted death shows the result panel over a dimmed run', async (ctx) => {
    const game = await openGame(ctx.browser, ctx.origin, 'seed=7&script=' + encodeURIComponent(deathScript));
    await game.event((e) => e.ev === 'died', 'the death');
    const before = await game.shot('death');
    await game.event((e) => e.ev === 'panel' && e.name === 'OverLayer' && e.op === 'add', 'the panel');
    await sleep(1500);  // the panel slides in
    const after = await game.shot('result');
    // Outside the panel the run is dimmed; on it, the panel's own picture shows.
    for (const [x, y] of [[40, 40], [1096, 40], [40, 600]]) {
      assert.ok(brightness(pixel(after, x, y)) < 0.8 * brightness(pixel(before, x, y)),
                'dimmed at ' + x + ',' + y);
    }
    const panel = PNG.sync.read(fs.readFileSync(path.join(resDir, 'pauseui', 'overback.png')));
    let probes = 0;
    let matched = 0;
    // The panel's side margins: nothing of its layout covers them.
    for (const fx of [0.07, 0.93]) {
      for (const fy of [0.35, 0.5, 0.65]) {
        const ix = Math.floor(fx * panel.width);
        const iy = Math.floor(fy * panel.height);
        const i = (iy * panel.width + ix) * 4;
        if (panel.data[i + 3] !== 255) continue;
        ++probes;
        const want = [panel.data[i], panel.data[i + 1], panel.data[i + 2]];
        const got = pixel(after, 568 - panel.width / 2 + ix, 320 + panel.height / 2 - iy);
        if (near(got, want, 40)) ++matched;
      }
    }
    assert.equal(probes, 6, 'the panel picture is opaque at every probe point');
    assert.equal(matched, probes, matched + ' of ' + probes + ' probes show the panel');
    assert.deepEqual(game.errors, []);
    await game.page.close();
  }],

  ['the best score survives a reload', async (ctx) => {
    const game = await openGame(ctx.browser, ctx.origin, 'seed=7&autoplay=1');
    await game.event((e) => e.ev === 'tick' && e.score >= 2, 'a score of 2');
    await game.tap(70, 580);  // the pause button: the pause panel keeps a new best score
    const written = await game.event((e) => e.ev === 'pref' && e.key === 'highScore', 'the best score written');
    assert.ok(written.value >= 2);
    await sleep(500);  // the copy to the browser's storage is asynchronous
    await game.page.reload({ waitUntil: 'load' });
    game.trace = [];
    await game.scene('MainScene');
    const stored = await game.page.evaluate(() => {
      const find = (dir) => {
        for (const name of FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const p = dir + '/' + name;
          if (FS.isDir(FS.stat(p).mode)) {
            const found = find(p);
            if (found) return found;
          } else if (name === 'prefs.dat') {
            return FS.readFile(p, { encoding: 'utf8' });
          }
        }
        return null;
      };
      return find('/libsdl');
    });
    assert.ok(stored, 'a preference file in the browser storage');
    assert.match(stored, new RegExp('^i highScore ' + written.value + '$', 'm'));
    assert.deepEqual(game.errors, []);
    await game.page.close();
  }],

  ['the launcher opens the rank screen and shows the rank server\'s list', async (ctx) => {
    const query = 'start=launcher&language=cn&rank-host=127.0.0.1&rank-port=' + ctx.rankPort;
    const game = await openGame(ctx.browser, ctx.origin, query);
    await game.scene('TestMainScene');
    await sleep(500);
    await game.tap(568, 580);  // the launcher's rank row
    await sleep(1000);
    await game.tap(568, 328);  // the name field
    await sleep(200);
    await game.page.keyboard.type('Li');
    await game.page.keyboard.press('Enter');
    await sleep(200);
    await game.tap(568, 266);  // confirm
    const done = await game.event((e) => e.ev === 'net' && e.op === 'done', 'a rank answer');
    assert.equal(done.status, 200);
    await sleep(1500);
    await game.shot('rank');
    assert.ok(game.lines.some((l) => l.includes('当前用户排名为')), 'the list was read: ' +
              game.lines.filter((l) => l.includes('braskLog')).join(' | '));
    // The list's answer carries the seeded players.
    const answers = game.trace.filter((e) => e.ev === 'net' && e.op === 'done');
    assert.ok(answers.some((e) => e.bytes >= seeded.length * 20), JSON.stringify(answers));
    assert.deepEqual(game.errors, []);
    await game.page.close();
  }],

  // The browser's fetch behind the engine's HTTP client fails as the desktop's libcurl does:
  // 7 when nothing answers, 28 when the answer does not come within the time limit, 23 for
  // an answer over the size cap. None of them ends the game.
  ['a rank request to no server, a silent one or one answering too much fails with its code', async (ctx) => {
    for (const [port, timeout, code] of [[ctx.closedPort, 15, 7], [ctx.silentPort, 1, 28],
                                         [ctx.hugePort, 15, 23]]) {
      const query = 'start=launcher&language=cn&rank-host=127.0.0.1&rank-port=' + port +
                    '&rank-timeout=' + timeout;
      const game = await openGame(ctx.browser, ctx.origin, query);
      await game.scene('TestMainScene');
      await sleep(500);
      await game.tap(568, 580);
      await sleep(1000);
      await game.tap(568, 328);
      await sleep(200);
      await game.page.keyboard.type('Li');
      await game.page.keyboard.press('Enter');
      await sleep(200);
      await game.tap(568, 266);
      const failed = await game.event((e) => e.ev === 'net' && e.op === 'failed', 'a failed request');
      assert.equal(failed.code, code, 'port ' + port);
      // The browser itself reports the refused connection; nothing else may be an error (a
      // failure that ended the game would be a page error).
      assert.deepEqual(game.errors.filter((e) => !/ERR_CONNECTION_REFUSED|ERR_EMPTY_RESPONSE|Failed to load resource/.test(e)), []);
      await game.page.close();
    }
  }],
];

// An answer larger than the client takes (8 MiB), sent with the page's CORS header so that
// only its size is wrong.
function hugeServer(origin) {
  const s = http.createServer((req, res) => {
    req.resume();
    res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': origin });
    const chunk = Buffer.alloc(1 << 20, 32);
    for (let i = 0; i < 9; ++i) res.write(chunk);
    res.end();
  });
  return new Promise((r) => s.listen(0, '127.0.0.1', () => r(s)));
}

// A port with nothing listening, and a server that takes requests and never answers.
async function closedPort() {
  const s = http.createServer();
  await new Promise((r) => s.listen(0, '127.0.0.1', r));
  const port = s.address().port;
  await new Promise((r) => s.close(r));
  return port;
}
function silentServer() {
  const sockets = new Set();
  const s = http.createServer(() => {});
  s.on('connection', (c) => { sockets.add(c); c.on('close', () => sockets.delete(c)); });
  s.stopAll = () => { for (const c of sockets) c.destroy(); s.close(); };
  return new Promise((r) => s.listen(0, '127.0.0.1', () => r(s)));
}

// ---- the run -------------------------------------------------------------------------------

(async () => {
  if (shotsDir) fs.mkdirSync(shotsDir, { recursive: true });
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'plimzo-web-rank-'));
  const pageServer = await servePage();
  const origin = 'http://127.0.0.1:' + pageServer.address().port;
  const rank = await startRankServer(dataDir, origin);
  await seedScores(rank.port);
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const silent = await silentServer();
  const huge = await hugeServer(origin);
  const ctx = { browser, origin, rankPort: rank.port, closedPort: await closedPort(),
                silentPort: silent.address().port, hugePort: huge.address().port };
  let passed = 0;
  let failed = 0;
  for (const [name, run] of cases) {
    try {
      await run(ctx);
      ++passed;
      console.log('ok: ' + name);
    } catch (e) {
      ++failed;
      console.log('FAILED: ' + name + '\n  ' + (e && e.stack ? e.stack : e));
    }
  }
  await browser.close();
  rank.child.kill();
  silent.stopAll();
  huge.close();
  pageServer.close();
  fs.rmSync(dataDir, { recursive: true, force: true });
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log('browser tests could not run: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
