// The browser build in headless Chromium, played as a phone would play it:
// the boot screen, the main menu, a tap on Play and on a rider, a ride with a
// touch swipe that leans the rider, a tab switch that pauses the run; then a
// reload and a closed-and-reopened tab that find the settings kept, and the
// back button as the game's back key. Screenshots go to OUT.
// Usage: node browser_test.mjs SITE_DIR NODE_MODULES_DIR OUT_DIR [WIDTHxHEIGHTxRATIO]
// (the phone's CSS size and device pixel ratio; 540x960x1 when not given)
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

const [site, modules, out] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const [vw, vh, dpr] = (process.argv[5] || '540x960x1').split('x').map(Number);
fs.mkdirSync(out, { recursive: true });

// The test's input scripts only look (dumps at set times); every tap and
// swipe comes through the touch screen.
const every = (from, to, step, what) => {
  const lines = [];
  for (let t = from; t <= to + 1e-9; t += step) lines.push(`at ${t.toFixed(2)} dump ${what}`);
  return lines.join('\n');
};
const rideScript = ['at 3.5 dump Buttons', every(6, 30, 0.5, 'Riders'), every(8, 120, 0.5, 'Character 2/Character')].join('\n') + '\n';
const menuScript = [every(3.5, 20, 0.5, 'ExitDialog')].join('\n') + '\n';

const results = [];
function check(name, ok, detail = '') {
  results.push({ name, ok: !!ok, detail });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}
const states = (lines, scene) => lines.filter((l) => l.event === 'state' && (!scene || l.scene === scene));
const objectIn = (state, suffix) => state.objects.find((o) => o.path.endsWith(suffix));

const server = await h.serve(site, { '/fixtures/ride.txt': rideScript, '/fixtures/menu.txt': menuScript });
const { browser, close } = await h.launch(modules);
let settingsAfterRide = null;
try {
  const page = await h.phonePage(browser, vw, vh, dpr);
  await page.goto(`${server.base}/?seed=5&trace=1&script=/fixtures/ride.txt`, { waitUntil: 'load' });

  // Boot screen, then the main menu.
  await page.waitForFunction(() => Module.flume.state !== 'loading', { timeout: 60000 });
  const boot = await h.waitInTrace(page, 'the boot screen', (t) => t.find((l) => l.event === 'scene' && l.name === 'Boot'));
  check('the page starts the game on its boot screen', boot && (await h.flume(page, () => Module.flume.state)) === 'running');
  await page.screenshot({ path: `${out}/boot.png` });
  const menu = await h.waitInTrace(page, 'the main menu', (t) => states(t, 'MainMenu')[0]);
  check('the main menu follows', !!menu);
  await page.screenshot({ path: `${out}/menu.png` });
  // Full height, at most 3:4 wide, at the device's pixel ratio within the
  // pixel budget (SwiftShader's: 540 x 960).
  const canvas = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return { w: Module.canvas.width, h: Module.canvas.height, cssW: b.width, cssH: b.height, budget: Module.flume.pixelBudget };
  });
  const cssW = Math.min(vw, Math.round((vh * 3) / 4));
  const ratio = Math.min(dpr, Math.sqrt(canvas.budget / (cssW * vh)));
  check('the canvas fills the phone upright at a capped pixel ratio',
    canvas.cssW === cssW && canvas.cssH === vh && canvas.w === Math.round(cssW * ratio) && canvas.h === Math.round(vh * ratio) &&
    canvas.w * canvas.h <= canvas.budget * 1.01, JSON.stringify(canvas));

  // A tap on Play, then on the second rider.
  await h.tap(page, await h.pagePoint(page, objectIn(menu, 'Buttons/Play').pos));
  const pick = await h.waitInTrace(page, 'the rider selection', (t) => states(t, 'SelectionScene')[0]);
  await h.tap(page, await h.pagePoint(page, objectIn(pick, 'Riders/Card2/Rider2').pos));
  await h.waitInTrace(page, 'the ride', (t) => t.find((l) => l.event === 'scene' && l.name === 'Level'));

  // Riding: the rider moves along the slide; a swipe to the left leans it left.
  const riding = await h.waitInTrace(page, 'the rider moving', (t) => {
    const s = states(t, 'Level').filter((l) => l.timeScale > 0 && objectIn(l, 'Character'));
    return s.length >= 2 && objectIn(s[s.length - 1], 'Character').pos[2] > objectIn(s[s.length - 2], 'Character').pos[2] + 0.5 ? s[s.length - 1] : null;
  }, 90000);
  const before = objectIn(riding, 'Character').lpos[0];
  await page.screenshot({ path: `${out}/ride.png` });
  const middle = await h.pagePoint(page, [0, -200]);
  await h.swipe(page, middle, -160, 0);
  const swipedAt = (await h.trace(page)).slice(-1)[0].t;
  const leaned = await h.waitInTrace(page, 'the lean', (t) => states(t, 'Level').find((l) => l.t > swipedAt + 0.3 && objectIn(l, 'Character')), 30000);
  const after = objectIn(leaned, 'Character').lpos[0];
  check('a touch swipe to the left leans the rider to the left', after < before - 0.5, `x ${before} -> ${after}`);
  await new Promise((ok) => setTimeout(ok, 300));
  await page.screenshot({ path: `${out}/ride-lean.png` });

  // The capture key: the frame comes down as a PNG file.
  const downloads = fs.mkdtempSync(path.join(out, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.focus('#canvas');
  await page.keyboard.press('p');
  let shot = null;
  for (let i = 0; i < 80 && !shot; ++i) {
    await new Promise((ok) => setTimeout(ok, 250));
    shot = fs.readdirSync(downloads).find((f) => f.endsWith('.png'));
  }
  const png = shot ? fs.readFileSync(path.join(downloads, shot)) : Buffer.alloc(0);
  check('the capture key downloads the frame as a PNG', png.length > 1000 && png.toString('latin1', 1, 4) === 'PNG' &&
    png.readUInt32BE(16) === canvas.w && png.readUInt32BE(20) === canvas.h, `${shot} (${png.length} bytes)`);
  fs.rmSync(downloads, { recursive: true, force: true });

  // Another tab or app: the run pauses (the page tells the game on its next frame).
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    delete document.hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const leftAt = (await h.trace(page)).slice(-1)[0].t;
  const paused = await h.waitInTrace(page, 'the pause', (t) => states(t, 'Level').find((l) => l.t > leftAt + 0.8), 30000);
  check('a tab switch opens the pause dialog', paused.constansts.isGamePaused && paused.timeScale === 0, `timeScale ${paused.timeScale}`);
  await page.screenshot({ path: `${out}/paused.png` });
  const lines = await h.trace(page);
  check('the run logged no error', !lines.some((l) => l.event === 'error' && !/no object matches/.test(l.text)),
    JSON.stringify(lines.filter((l) => l.event === 'error' && !/no object matches/.test(l.text)).slice(0, 2)));
  // IndexedDB has what the game wrote once the write after the last change is done.
  await page.waitForFunction(() => Module.flumeStore && !Module.flumeStore.busy && Module.flumeStore.saves > 0, { timeout: 20000 });
  settingsAfterRide = await page.evaluate(() => Module.FS.readFile('/flume/settings.json', { encoding: 'utf8' }));
  check('the ride stored settings', /"FirstTime"/.test(settingsAfterRide), settingsAfterRide.trim());

  // A reload finds them; the back button is then the game's back key (the
  // main menu's exit dialog), once the player has touched the page.
  await page.goto(`${server.base}/?seed=6&trace=1&script=/fixtures/menu.txt`, { waitUntil: 'load' });
  await page.waitForFunction(() => Module.flume.state !== 'loading', { timeout: 60000 });
  const reloaded = await page.evaluate(() => Module.FS.readFile('/flume/settings.json', { encoding: 'utf8' }));
  check('a reload finds the settings kept', reloaded === settingsAfterRide, reloaded.trim());
  // The menu takes its back key 3.5 s after it opens (at 3 s).
  await h.waitInTrace(page, 'the main menu again', (t) => states(t, 'MainMenu').find((l) => l.t > 7.5));
  await h.tap(page, await h.pagePoint(page, [0, 900]));  // the title: nothing to press there
  await page.goBack();
  const backAt = (await h.trace(page)).slice(-1)[0].t;
  const exit = await h.waitInTrace(page, 'the exit dialog', (t) => states(t, 'MainMenu').find((l) => l.t > backAt + 0.3), 20000);
  check('the back button opens the exit dialog', objectIn(exit, 'ExitDialog').active, `at ${exit.t}`);
  await page.screenshot({ path: `${out}/back.png` });
  check('the page raised no error', page.errors.length === 0, page.errors.slice(0, 3).join(' | '));
  await page.close();

  // A closed tab: a new one finds the settings too.
  const again = await h.phonePage(browser, vw, vh, dpr);
  await again.goto(`${server.base}/`, { waitUntil: 'load' });
  await again.waitForFunction(() => Module.flume.state === 'running', { timeout: 60000 });
  const reopened = await again.evaluate(() => Module.FS.readFile('/flume/settings.json', { encoding: 'utf8' }));
  check('a new tab after closing the old one finds the settings kept', reopened === settingsAfterRide);
} catch (e) {
  check('the browser run went through', false, e.stack || String(e));
} finally {
  await close();
  await server.close();
}
const failed = results.filter((r) => !r.ok).length;
fs.writeFileSync(`${out}/results.json`, JSON.stringify(results, null, 2));
console.log(`browser test: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
