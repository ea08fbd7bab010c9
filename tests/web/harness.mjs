// What the browser test and the browser benchmark share: a static server for
// the site (and the test's own files), headless Chromium through
// puppeteer-core, and readers for the game's trace and its canvas layout.

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
};

// Serves `site` on 127.0.0.1 and `extra` (path -> text) beside it; counts the
// bytes each file sent, gzip-compressed, for the download figure.
export async function serve(site, extra = {}) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let name = decodeURIComponent(url.pathname);
    if (name in extra) {
      res.writeHead(200, { 'Content-Type': kTypes[path.extname(name)] || 'text/plain', 'Cache-Control': 'no-store' });
      res.end(extra[name]);
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { base: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((ok) => server.close(ok)) };
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

// Headless Chromium with a fresh profile, drawing WebGL 2 with SwiftShader.
export async function launch(modulesDir) {
  const require = createRequire(path.join(modulesDir, 'package.json'));
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flume-chromium-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, userDataDir: profile, args,
    protocolTimeout: 120000,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A phone-shaped page: touch, a mobile viewport, `dpr` device pixels a CSS pixel.
export async function phonePage(browser, width, height, dpr = 1) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  return page;
}

export const flume = (page, expr) => page.evaluate(expr);
export async function trace(page) {
  const text = await page.evaluate(() => (window.Module && Module.flume ? Module.flume.trace() : ''));
  return text.split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
}

// Polls until `find(trace)` gives something; the last trace comes with the failure.
export async function waitInTrace(page, what, find, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  let lines = [];
  for (;;) {
    lines = await trace(page);
    const found = find(lines);
    if (found) return found;
    const state = await page.evaluate(() => Module.flume.state + ' ' + Module.flume.detail);
    if (/^(failed|ended)/.test(state)) throw new Error(`waiting for ${what}: the game is ${state}`);
    if (Date.now() > until) throw new Error(`waiting for ${what}: not in the trace after ${timeoutMs} ms (last: ${JSON.stringify(lines.slice(-2))})`);
    await new Promise((ok) => setTimeout(ok, 250));
  }
}

// Where a UI object (canvas units, origin at the centre, y up, on the game's
// 1080 x 1920 canvas fitted into the screen) is on the page, in CSS pixels.
export async function pagePoint(page, pos) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const fit = Math.min(r.width / 1080, r.height / 1920);
  return { x: r.left + r.width / 2 + pos[0] * fit, y: r.top + r.height / 2 - pos[1] * fit };
}

export async function tap(page, point) {
  await page.touchscreen.touchStart(point.x, point.y);
  await new Promise((ok) => setTimeout(ok, 80));
  await page.touchscreen.touchEnd();
}

// A finger drawn across the screen in a few steps, as a player swipes.
export async function swipe(page, from, dx, dy, steps = 6) {
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= steps; ++i) {
    await new Promise((ok) => setTimeout(ok, 20));
    await page.touchscreen.touchMove(from.x + (dx * i) / steps, from.y + (dy * i) / steps);
  }
  await page.touchscreen.touchEnd();
}

export function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}
