// The page around the game: sizes the canvas (portrait, with a pixel ratio
// capped for weak GPUs), turns the address's options into the game's
// command line, tells the game when the player leaves for another tab or app
// and when the back button is pressed, shows what the game reports, and
// registers the service worker that lets the game install and play offline.
//
// Address options (for tests and bug reports; anything else is ignored):
//   ?seed=N      the run's seed
//   &scene=NAME  the first scene instead of the boot screen
//   &script=URL  an input script, read from this site only
//   &trace=1     keep the trace in memory for the test driver (Module.flume.trace())
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const noticeButton = document.getElementById('notice-button');
  const kTracePath = '/trace.jsonl';
  const kScriptPath = '/input/script.txt';

  function showNotice(text, button) {
    noticeText.textContent = text;
    noticeButton.hidden = !button;
    notice.hidden = false;
  }
  noticeButton.addEventListener('click', () => location.reload());

  // Software rasterisers (SwiftShader, llvmpipe) draw every pixel on the CPU:
  // they get a phone-sized pixel budget, GPUs a full-HD one.
  function rendererName() {
    try {
      const gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return '';
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      const name = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '';
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return String(name);
    } catch (e) {
      return '';
    }
  }
  const renderer = rendererName();
  const software = /swiftshader|llvmpipe|softpipe|software|basic render/i.test(renderer);
  const maxPixels = software ? 540 * 960 : 1080 * 1920;

  // Portrait: full height, at most 3:4 wide (a centred column on landscape screens).
  function layout() {
    const vh = Math.max(1, window.innerHeight), vw = Math.max(1, window.innerWidth);
    const cssW = Math.min(vw, Math.round(vh * 3 / 4)), cssH = vh;
    const ratio = Math.min(window.devicePixelRatio || 1, Math.sqrt(maxPixels / (cssW * cssH)));
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    const w = Math.max(1, Math.round(cssW * ratio)), h = Math.max(1, Math.round(cssH * ratio));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
  }
  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);

  // The game's half of the conversation (web/WebPage.cpp reads and calls these).
  const flume = {
    renderer,
    pixelBudget: maxPixels,
    leftTheApp: false,
    backPresses: 0,
    state: 'loading',
    detail: '',
    firstFrameMs: null,
    errors: [],
    frameMs: [],
    onStatus(state, detail) {
      flume.state = state;
      flume.detail = detail;
      if (state === 'running') {
        if (flume.firstFrameMs === null) flume.firstFrameMs = performance.now();
        notice.hidden = true;
      } else if (state === 'ended') {
        showNotice(detail === 'application' ? 'Thanks for playing.' : 'The run has ended (' + detail + ').', true);
      } else if (state === 'failed') {
        showNotice('Flume cannot run here:\n' + detail, true);
      }
    },
    trace() {
      try {
        return Module.FS.readFile(kTracePath, {encoding: 'utf8'});
      } catch (e) {
        return '';
      }
    },
  };

  // The address's options as the game's command line. Each value goes in one
  // "--name=value" word, so none can pass for another option.
  const args = [];
  const seed = params.get('seed');
  if (seed !== null) args.push('--seed=' + seed);
  const scene = params.get('scene');
  if (scene !== null) args.push('--scene=' + scene);
  if (params.get('trace') === '1') args.push('--trace=' + kTracePath);
  let scriptUrl = null;
  const script = params.get('script');
  if (script !== null) {
    try {
      const url = new URL(script, location.href);
      // Scripts from this site only: an address must not make the game fetch
      // from elsewhere.
      if (url.origin !== location.origin) throw new Error('it is not on this site');
      scriptUrl = url.href;
      args.push('--script=' + kScriptPath);
    } catch (e) {
      flume.errors.push('script ' + script + ' refused: ' + e.message);
      showNotice('The script ' + script + ' was refused: ' + e.message, false);
    }
  }

  function fetchScript() {
    if (!scriptUrl) return;
    Module.addRunDependency('script');
    fetch(scriptUrl, {credentials: 'same-origin'})
      .then((r) => {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.text();
      })
      .then((text) => {
        Module.FS.mkdirTree('/input');
        Module.FS.writeFile(kScriptPath, text);
      })
      .catch((e) => {
        // The game then reports the missing file and does not start.
        flume.errors.push('script ' + scriptUrl + ' could not be read: ' + e.message);
      })
      .finally(() => Module.removeRunDependency('script'));
  }

  window.Module = {
    canvas,
    arguments: args,
    preRun: [fetchScript],
    flume,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      flume.errors.push(text);
      if (flume.errors.length > 200) flume.errors.shift();
    },
    onAbort: (what) => flume.onStatus('failed', String(what)),
    quit: (status) => {
      if (status !== 0 && flume.state === 'loading') {
        flume.onStatus('failed', flume.errors.slice(-3).join('\n') || 'exit code ' + status);
      }
    },
  };

  // A tab or app switch pauses a run (the game reads it on its next frame,
  // which comes when the page is shown again) and stops the sound meanwhile.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) flume.leftTheApp = true;
    if (Module._flume_web_pause_audio) Module._flume_web_pause_audio(document.hidden ? 1 : 0);
  });

  // The first tap or key: the browser lets the sound start now, and the back
  // button can be taken over (browsers ignore history entries made before
  // the player has touched the page). Back then reaches the game as its back
  // key; a second entry stays pushed so that the next press comes here too.
  let touched = false;
  function firstGesture() {
    if (touched) return;
    touched = true;
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') audio.resume();
    history.pushState({flume: 'game'}, '');
  }
  for (const type of ['pointerdown', 'touchstart', 'keydown']) {
    window.addEventListener(type, firstGesture, {capture: true, passive: true});
  }
  window.addEventListener('popstate', () => {
    if (!touched) return;
    flume.backPresses += 1;
    history.pushState({flume: 'game'}, '');
  });

  // Nothing of the page zooms, scrolls or opens a menu under a finger.
  for (const type of ['gesturestart', 'dblclick', 'contextmenu']) {
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  }
  document.addEventListener('touchmove', (e) => e.preventDefault(), {passive: false});
  canvas.addEventListener('pointerdown', () => canvas.focus());
  canvas.focus();

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('flume: no offline play: ' + e));
    });
  }
})();
