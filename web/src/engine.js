// The page's side of the engine: starts the worker in the mode the page allows (with shared
// memory when the page is cross-origin isolated, else without), sends UCI command lines and hands
// every line the engine prints to a listener. It measures how long the engine takes to answer
// "stop" with its "bestmove".
import { createRing, writeRing } from './ring.js';

/** @typedef {'shared' | 'plain'} EngineMode */
/** @typedef {'threads' | 'simd' | 'plain'} EngineBuild */

// The three builds of the engine (CMakeLists.txt, scripts/web.sh), of which the page loads one:
// with SIMD and search threads where the browser has both, with SIMD alone where the page has no
// shared memory, and without either where the browser has no WebAssembly SIMD.
/** @type {Record<EngineBuild, string[]>} the files of each build, its script first */
export const ENGINE_FILES = {
  threads: ['torvo-threads.js', 'torvo-threads.wasm', 'torvo-threads.worker.js'],
  simd: ['torvo.js', 'torvo.wasm'],
  plain: ['torvo-plain.js', 'torvo-plain.wasm'],
};
// The most threads the page gives the engine, whatever the processor count: each is a Web Worker
// made when the engine loads.
export const MAX_WEB_THREADS = 32;

// The smallest module with a SIMD instruction (a function returning an i8x16.splat of 0): it
// validates only where the browser has WebAssembly SIMD.
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, 0x03,
  0x02, 0x01, 0x00, 0x0a, 0x0a, 0x01, 0x08, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0xfd, 0x62, 0x0b,
]);

/** True when this browser runs WebAssembly SIMD. */
export function hasWasmSimd() {
  try {
    return typeof WebAssembly === 'object' && WebAssembly.validate(SIMD_PROBE);
  } catch {
    return false;
  }
}

/**
 * The build to load: threads need the shared memory (a cross-origin isolated page), and both
 * SIMD builds need SIMD.
 * @param {{ simd: boolean, shared: boolean }} browser
 * @returns {EngineBuild}
 */
export function chooseBuild({ simd, shared }) {
  if (!simd) return 'plain';
  return shared ? 'threads' : 'simd';
}

/**
 * The threads the engine's build gets: the processors the browser reports (at most
 * MAX_WEB_THREADS) in the threads build, else one.
 * @param {EngineBuild} build
 * @param {number | undefined} processors navigator.hardwareConcurrency
 */
export function threadsOf(build, processors) {
  if (build !== 'threads') return 1;
  return Math.min(Math.max(1, Math.floor(processors || 1)), MAX_WEB_THREADS);
}

export class Engine {
  /**
   * @param {{ workerUrl: string, engineUrl: string, bookUrl: string, mode: EngineMode,
   *   threads?: number, onLine: (text: string) => void, onLog?: (text: string) => void,
   *   onFailure?: (error: Error) => void }} options
   *   threads: the threads the engine can search with (more than one in the threads build only)
   */
  constructor({ workerUrl, engineUrl, bookUrl, mode, threads, onLine, onLog, onFailure }) {
    this.mode = mode;
    this.ring = mode === 'shared' ? createRing() : null;
    this.onLine = onLine;
    this.onLog = onLog || (() => {});
    this.onFailure = onFailure || (() => {});
    this.pending = new Uint8Array(0); // bytes that did not fit into the ring yet
    /** @type {string[]} lines for the next batch (plain mode) */
    this.batch = [];
    /** @type {[string, (line: string) => void][]} waiting for a line that starts with prefix */
    this.waiters = [];
    this.searching = false; // a "go" was sent and its "bestmove" has not come yet
    this.stopSentAt = 0;
    /** @type {number | null} milliseconds from "stop" to "bestmove" */
    this.lastStopLatency = null;
    this.failed = false;
    this.worker = new Worker(workerUrl);
    /** @type {Promise<{ book: number, mode: EngineMode }>} */
    this.started = new Promise((resolve, reject) => {
      const fail = (/** @type {Error} */ error) => {
        if (this.failed) return;
        this.failed = true;
        reject(error);
        this.onFailure(error);
      };
      this.worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'line') this.receive(message.text);
        else if (message.type === 'log') this.onLog(message.text);
        else if (message.type === 'started') resolve(message);
        else if (message.type === 'failed' || message.type === 'exit') {
          fail(new Error(message.text || `the engine ended with status ${message.status}`));
        }
      };
      this.worker.onerror = (event) => {
        event.preventDefault();
        fail(new Error(event.message || 'the engine worker could not be started'));
      };
    });
    this.started.catch(() => {});
    this.worker.postMessage({ mode, ring: this.ring, bookUrl, engineUrl, threads: threads || 1 });
  }

  /** @param {string} line one UCI command */
  send(line) {
    if (line.startsWith('go')) this.searching = true;
    if (line === 'stop' && this.searching && !this.stopSentAt) this.stopSentAt = performance.now();
    if (this.mode === 'plain') {
      // Lines sent together go to the worker as one batch, once this task is over.
      if (this.batch.length === 0) queueMicrotask(() => this.postBatch());
      this.batch.push(line);
      return;
    }
    const bytes = new TextEncoder().encode(line + '\n');
    const joined = new Uint8Array(this.pending.length + bytes.length);
    joined.set(this.pending);
    joined.set(bytes, this.pending.length);
    this.pending = joined;
    this.flush();
  }

  postBatch() {
    const text = this.batch.map((l) => l + '\n').join('');
    this.batch = [];
    this.worker.postMessage({ type: 'lines', text });
  }

  flush() {
    if (!this.ring) return;
    const taken = writeRing(this.ring, this.pending);
    this.pending = this.pending.subarray(taken);
    if (this.pending.length > 0) setTimeout(() => this.flush(), 5);
  }

  /**
   * Resolves with the first line from now on that starts with prefix.
   * @param {string} prefix
   * @returns {Promise<string>}
   */
  expect(prefix) {
    return new Promise((resolve) => this.waiters.push([prefix, resolve]));
  }

  /** @param {string} text */
  receive(text) {
    if (text.startsWith('bestmove')) {
      if (this.stopSentAt) this.lastStopLatency = performance.now() - this.stopSentAt;
      this.stopSentAt = 0;
      this.searching = false;
    }
    this.waiters = this.waiters.filter(([prefix, resolve]) => {
      if (!text.startsWith(prefix)) return true;
      resolve(text);
      return false;
    });
    this.onLine(text);
  }
}
