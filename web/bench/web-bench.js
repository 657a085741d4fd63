// The browser build's figures in headless Chromium, the same emulated phone as the browser
// tests: the page load to its first frame drawn, and the median of a frame's work (input,
// clock, drawing and the present that sends it to WebGL) over a few seconds of autoplay, read
// from the game's frame log.
//
//   node web-bench.js BUILD_WEB     prints web.first_frame_ms and web.frame_work_ms.median
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const buildDir = path.resolve(process.argv[2] || 'build-web');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(buildDir, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(buildDir + path.sep) || !fs.existsSync(file)) return res.writeHead(404).end();
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 667, height: 375, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
  });
  const origin = 'http://127.0.0.1:' + server.address().port;
  await page.goto(origin + '/?autoplay=1&seed=4&framelog=1&fullscreen=0', { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, { timeout: 30000 });
  const firstFrame = await page.evaluate(() => Module.firstFrameMs);
  await sleep(8000);
  const log = await page.evaluate(() => FS.readFile('/frames.log', { encoding: 'utf8' }));
  await browser.close();
  server.close();
  // A frame's work and its present (where SDL's GL renderer sends the batched drawing), from
  // the 120th frame on: the loading screen's first uploads are not the run's.
  if (process.env.WEB_BENCH_DEBUG) console.log(log.split('\n').length + ' lines; last: ' + log.trim().split('\n').slice(-2).join(' / '));
  const work = log.trim().split('\n').map((l) => l.split(' ').map(Number))
    .filter((f) => f.length === 4 && f[0] > 30).map((f) => f[1] + f[2]).sort((a, b) => a - b);
  if (work.length < 30) throw new Error('only ' + work.length + ' frames logged');
  const median = work[Math.floor(work.length / 2)];
  console.log('web.first_frame_ms: ' + firstFrame.toFixed(0) + ' ms');
  console.log('web.frame_work_ms.median: ' + median.toFixed(3) + ' ms');
})().catch((e) => {
  console.error('web-bench: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
