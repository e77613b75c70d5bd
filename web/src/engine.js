// The page's side of the engine: starts the worker in the mode the page allows (with shared
// memory when the page is cross-origin isolated, else without), sends UCI command lines and hands
// every line the engine prints to a listener. It measures how long the engine takes to answer
// "stop" with its "bestmove".
import { createRing, writeRing } from './ring.js';

/** @typedef {'shared' | 'plain'} EngineMode */

export class Engine {
  /**
   * @param {{ workerUrl: string, engineUrl: string, bookUrl: string, mode: EngineMode,
   *   onLine: (text: string) => void, onLog?: (text: string) => void,
   *   onFailure?: (error: Error) => void }} options
   */
  constructor({ workerUrl, engineUrl, bookUrl, mode, onLine, onLog, onFailure }) {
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
    this.worker.postMessage({ mode, ring: this.ring, bookUrl, engineUrl });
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
