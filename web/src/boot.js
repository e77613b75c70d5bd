// Starting the page: the selects filled from the settings and from what the engine offers, the
// engine started in the mode the host allows (isolating the page with the service worker where it
// can), and the page kept for offline use.
import { $, app, settings, timings } from './app.js';
import { TIME_CONTROLS } from './clock.js';
import './controls.js';
import { ENGINE_FILES, Engine, chooseBuild, hasWasmSimd, threadsOf } from './engine.js';
import { Scheduler } from './scheduler.js';
import { readOpenings } from './openings.js';
import { strengthLevels } from './searches.js';
import { engineCreated, engineFailed, engineReady, openingsLoaded, setSetting, update } from './controller.js';
import { drawControls } from './view.js';
import { messageOf } from './errors.js';

export function fillSelects() {
  const control = $('time-control');
  control.textContent = '';
  for (const t of TIME_CONTROLS) {
    const option = document.createElement('option');
    option.value = t.id;
    option.textContent = t.label;
    control.appendChild(option);
  }
  control.value = settings.timeControl;
  $('side').value = settings.side;
  $('branch').value = settings.branch;
  $('review-nodes').value = String(settings.reviewNodes);
  $('analysis-limit').value = settings.analysisLimit;
  $('show-thinking').checked = settings.showThinking;
  $('premoves').checked = settings.premoves;
  $('variant').value = settings.variant;
  $('start960').value = settings.start960;
}

/** The options that depend on what the engine offers, read from its "uci" reply. */
function fillEngineSelects() {
  if (!app.scheduler) return;
  const multi = app.scheduler.option('MultiPV');
  const max = multi && multi.max !== undefined ? Math.min(multi.max, 5) : 1;
  const select = $('multipv');
  select.textContent = '';
  for (let i = 1; i <= max; ++i) {
    const option = document.createElement('option');
    option.value = option.textContent = String(i);
    select.appendChild(option);
  }
  setSetting('multiPv', Math.min(Math.max(1, settings.multiPv), max), false);
  select.value = String(settings.multiPv);
  fillEngineOptions();
  const levels = strengthLevels();
  const strength = $('strength');
  strength.textContent = '';
  const full = document.createElement('option');
  full.value = '0';
  full.textContent = 'full strength';
  strength.appendChild(full);
  levels.forEach((elo, i) => {
    const option = document.createElement('option');
    option.value = String(i + 1);
    option.textContent = `level ${i + 1} · about ${elo} Elo`;
    strength.appendChild(option);
  });
  if (settings.strength > levels.length) setSetting('strength', 0, false);
  strength.value = String(settings.strength);
  strength.disabled = levels.length === 0;
  $('strength-note').textContent = levels.length === 0
    ? 'This engine has no strength setting: choose a time a move to make it weaker or stronger.' : '';
}

/**
 * The table sizes and thread counts the engine's options allow (sizes up to 512 MB: the page's
 * memory is the browser's), each sent before the next search.
 */
function fillEngineOptions() {
  if (!app.scheduler) return;
  const scheduler = app.scheduler;
  /** @param {string} id @param {string} name @param {number[]} values @param {number} chosen @param {string} unit */
  const fill = (id, name, values, chosen, unit) => {
    const option = scheduler.option(name);
    const select = $(id);
    select.textContent = '';
    const lo = option && option.min !== undefined ? option.min : 1;
    const hi = option && option.max !== undefined ? option.max : 1;
    const offered = values.filter((v) => v >= lo && v <= hi);
    for (const value of [0, ...offered]) {
      const item = document.createElement('option');
      item.value = String(value);
      item.textContent = value === 0 ? `engine's default${option && option.default ? ` (${option.default}${unit})` : ''}` : `${value}${unit}`;
      select.appendChild(item);
    }
    const value = offered.includes(chosen) ? chosen : 0;
    select.value = String(value);
    select.disabled = !option || offered.length < 2;
    return value;
  };
  setSetting('hashMb', fill('hash', 'Hash', [16, 32, 64, 128, 256, 512], settings.hashMb, ' MB'), false);
  const cores = Math.max(1, navigator.hardwareConcurrency || 1);
  const threads = scheduler.option('Threads');
  setSetting('threads', fill('threads', 'Threads', Array.from({ length: cores }, (_, i) => i + 1), settings.threads, ''), false);
  $('threads-note').textContent = threads && threads.max !== undefined && threads.max < 2 ? oneThreadReason() : '';
}

/** Why the engine loaded searches with one thread. */
function oneThreadReason() {
  const build = document.body.dataset.engineBuild;
  if (build === 'plain') return 'The engine searches with one thread here: this browser has no WebAssembly SIMD, which the build with threads needs.';
  if (build === 'simd') return 'The engine searches with one thread here: WebAssembly threads need shared memory, which the browser gives only to a cross-origin isolated page.';
  return 'The engine searches with one thread here: the browser reports one processor.';
}

/**
 * On a host that does not isolate the page, a service worker can: it adds the headers to the
 * page's files, and the page reloads once under it. True when the page is about to reload.
 */
async function isolate() {
  if (self.crossOriginIsolated || !('serviceWorker' in navigator)) return false;
  const tried = sessionStorage.getItem('torvo-isolation-reload');
  try {
    // The worker installs (it keeps every file of the page) and takes the page over; a host or
    // browser that refuses it leaves the page as it is after a few seconds at most.
    const controlled = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
    await Promise.race([
      navigator.serviceWorker.register('sw.js').then(() => (navigator.serviceWorker.controller ? null : controlled)),
      new Promise((resolve) => setTimeout(resolve, 4000)),
    ]);
    if (navigator.serviceWorker.controller && !tried) {
      sessionStorage.setItem('torvo-isolation-reload', '1');
      location.reload();
      return true;
    }
  } catch (error) {
    console.warn(`no service worker: ${messageOf(error)}`);
  }
  return false;
}

async function offlineReady() {
  if (!('serviceWorker' in navigator)) return;
  try {
    const updating = Boolean(navigator.serviceWorker.controller);
    await navigator.serviceWorker.register('sw.js');
    const registration = await navigator.serviceWorker.ready;
    // The worker keeps the files of the engine's build the page loaded, and no other build.
    const build = /** @type {keyof ENGINE_FILES} */ (document.body.dataset.engineBuild || 'simd');
    if (registration.active) {
      const kept = new MessageChannel();
      const answered = new Promise((resolve) => { kept.port1.onmessage = resolve; });
      registration.active.postMessage({ type: 'keep', files: ENGINE_FILES[build] }, [kept.port2]);
      await Promise.race([answered, new Promise((resolve) => setTimeout(resolve, 10000))]);
    }
    document.body.dataset.offline = 'ready';
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      // The first worker taking over a page is no news; a later one brings a new version.
      if (!updating) return;
      $('engine-status').textContent += ' · a new version is loaded: reload the page to use it';
    });
  } catch (error) {
    console.warn(`the page will not work offline: ${messageOf(error)}`);
  }
}

/** The table of opening names, fetched beside the engine (the page works without it). */
export async function loadOpenings() {
  try {
    const response = await fetch('openings.tsv');
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    openingsLoaded(readOpenings(await response.text()));
  } catch (error) {
    console.warn(`no opening names: ${messageOf(error)}`);
  }
}

export async function startEngine() {
  const status = $('engine-status');
  if (await isolate()) return;
  const mode = self.crossOriginIsolated ? 'shared' : 'plain';
  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
    status.textContent = 'This browser cannot run the engine (it needs WebAssembly and Web Workers): open the page in a current Chrome, Firefox, Safari or Edge.';
    return;
  }
  // The build of the engine this browser runs best; "?simd=off" in the page's address loads the
  // build for a browser without SIMD.
  const simd = new URLSearchParams(location.search).get('simd') !== 'off' && hasWasmSimd();
  const build = chooseBuild({ simd, shared: mode === 'shared' });
  document.body.dataset.engineBuild = build;
  const engine = new Engine({
    workerUrl: 'engine-worker.js',
    engineUrl: ENGINE_FILES[build][0],
    threads: threadsOf(build, navigator.hardwareConcurrency),
    bookUrl: 'TorvoBook.bin',
    mode,
    onLine: (text) => app.scheduler && app.scheduler.receive(text),
    onLog: (text) => console.warn(`engine: ${text}`),
    onFailure: (error) => {
      const wasReady = engineFailed();
      document.body.dataset.ready = 'failed';
      status.textContent = wasReady
        ? `The engine stopped: ${error.message}. Reload the page to start it again.`
        : `The engine could not start: ${error.message}. Reload the page; if that does not help, the page's files (torvo.js, torvo.wasm) may be missing on this server.`;
    },
  });
  const scheduler = new Scheduler(engine, {
    onNote: (text) => { $('engine-note').textContent = text; },
    onChange: () => drawControls(),
  });
  engineCreated(engine, scheduler);
  window.torvo.engine = engine;
  window.torvo.scheduler = scheduler;
  try {
    const started = await engine.started;
    timings.engineLoaded = performance.now();
    const uciok = engine.expect('uciok');
    engine.send('uci');
    await uciok;
    const ready = engine.expect('readyok');
    engine.send('isready');
    await ready;
    engineReady();
    timings.engineReady = performance.now();
    fillEngineSelects();
    status.textContent = `${scheduler.name} is ready${started.book ? '' : ' (no opening book)'}` +
      (mode === 'plain' ? ' · without shared memory: analysis in short steps' : '');
    document.body.dataset.ready = 'true';
    document.body.dataset.engineMode = mode;
    update();
    offlineReady();
  } catch {
    // reported by onFailure
  }
}
