// The browser build's figures in headless Chromium (SwiftShader's WebGL 2):
// the download (wasm + js + page, gzip-compressed), the time from the start
// of the page load to the boot screen (a first visit and a return visit),
// and the frame time of a ride at 540x960.
// Usage: node browser_bench.mjs SITE_DIR NODE_MODULES_DIR [SECONDS]
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

const [site, modules] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const seconds = Number(process.argv[4] || 40);

const pct = (v, p) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))] : NaN;
};
const ms = (x) => `${x.toFixed(1)} ms`;

// What a visit downloads: the files the page loads before its first frame.
const loaded = ['index.html', 'style.css', 'flume-page.js', 'flume.js', 'flume.wasm', 'manifest.webmanifest'];
let raw = 0, packed = 0;
for (const f of loaded) {
  raw += fs.statSync(path.join(site, f)).size;
  packed += h.gzipSize(path.join(site, f));
}
const wasmPacked = h.gzipSize(path.join(site, 'flume.wasm'));
console.log(`download: ${(raw / 1e6).toFixed(2)} MB, ${(packed / 1e6).toFixed(2)} MB gzip-compressed ` +
  `(flume.wasm ${(wasmPacked / 1e6).toFixed(2)} MB of it)`);

// Steering as the render benchmark does: a lean every 0.9 s, alternating.
const steer = [];
for (let t = 2, i = 0; t < seconds; t += 0.9, ++i) steer.push(`at ${t.toFixed(2)} swipe ${i % 2 ? 'right' : 'left'}`);
steer.push(`at ${seconds} dump`);
const server = await h.serve(site, { '/bench/steer.txt': steer.join('\n') + '\n' });
const { browser, close } = await h.launch(modules);
try {
  // Page load to boot screen: a first visit, then two return visits.
  const page = await h.phonePage(browser, 540, 960);
  const boots = [];
  for (let i = 0; i < 3; ++i) {
    if (i === 0) await page.goto(`${server.base}/`, { waitUntil: 'load' });
    else await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => Module.flume.firstFrameMs !== null, { timeout: 60000 });
    boots.push(await page.evaluate(() => Module.flume.firstFrameMs));
  }
  console.log(`page load to boot screen: first visit ${ms(boots[0])}, return visits ${ms(boots[1])}, ${ms(boots[2])}`);
  const renderer = await page.evaluate(() => Module.flume.renderer);
  await page.close();

  // A ride at 540x960, one CSS pixel a device pixel.
  const ride = await h.phonePage(browser, 540, 960);
  await ride.goto(`${server.base}/?seed=5&scene=Level&trace=1&script=/bench/steer.txt`, { waitUntil: 'load' });
  await ride.waitForFunction(() => Module.flume.state === 'running', { timeout: 60000 });
  // The page's own frame callbacks measure the time between frames it shows.
  await ride.evaluate(() => {
    window.benchGaps = [];
    let last = performance.now();
    const tick = (now) => { window.benchGaps.push(now - last); last = now; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  await h.waitInTrace(ride, 'the end of the ride', (t) => t.find((l) => l.event === 'state'), (seconds + 60) * 1000);
  const { work, gaps, size } = await ride.evaluate(() => ({
    work: Module.flume.frameMs.slice(), gaps: window.benchGaps.slice(), size: [Module.canvas.width, Module.canvas.height],
  }));
  const lines = await h.trace(ride);
  const scene = lines.filter((l) => l.event === 'scene').map((l) => l.name).join(' > ');
  // The first seconds (shader compiles, texture building) are left out, as a steady state.
  const steady = (v) => v.slice(Math.min(120, Math.floor(v.length / 4)));
  const w = steady(work), g = steady(gaps);
  console.log(`ride at ${size[0]}x${size[1]} (${renderer}; scenes ${scene}), ${w.length} frames:`);
  console.log(`  update + draw calls (CPU): median ${ms(pct(w, 50))}, p99 ${ms(pct(w, 99))}, max ${ms(Math.max(...w))}`);
  console.log(`  between shown frames: median ${ms(pct(g, 50))}, p99 ${ms(pct(g, 99))}, ` +
    `over 16.7 ms: ${g.filter((x) => x > 16.7).length} of ${g.length}; ` +
    `${(1000 / (g.reduce((a, b) => a + b, 0) / g.length)).toFixed(1)} frames/s`);
  if (ride.errors.length) console.log(`  page errors: ${ride.errors.slice(0, 3).join(' | ')}`);
} finally {
  await close();
  await server.close();
}
