// The page's side of the engine: starts the worker, writes UCI command lines into the input ring
// and hands every line the engine prints to a listener. It measures how long the engine takes
// to answer "stop" with its "bestmove".
import { createRing, writeRing } from './ring.js';

export class Engine {
  constructor({ workerUrl, bookUrl, onLine, onLog, onFailure }) {
    this.ring = createRing();
    this.onLine = onLine;
    this.onLog = onLog || (() => {});
    this.onFailure = onFailure || (() => {});
    this.pending = new Uint8Array(0); // bytes that did not fit into the ring yet
    this.waiters = []; // [prefix, resolve] pairs waiting for a line that starts with prefix
    this.searching = false; // a "go" was sent and its "bestmove" has not come yet
    this.stopSentAt = 0;
    this.lastStopLatency = null; // milliseconds from "stop" to "bestmove"
    this.worker = new Worker(workerUrl);
    this.started = new Promise((resolve, reject) => {
      this.worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'line') this.receive(message.text);
        else if (message.type === 'log') this.onLog(message.text);
        else if (message.type === 'started') resolve(message);
        else if (message.type === 'failed' || message.type === 'exit') {
          const error = new Error(message.text || `the engine ended with status ${message.status}`);
          reject(error);
          this.onFailure(error);
        }
      };
      this.worker.onerror = (event) => {
        const error = new Error(event.message || 'the engine worker failed');
        reject(error);
        this.onFailure(error);
      };
    });
    this.worker.postMessage({ ring: this.ring, bookUrl });
  }

  send(line) {
    if (line.startsWith('go')) this.searching = true;
    if (line === 'stop' && this.searching && !this.stopSentAt) this.stopSentAt = performance.now();
    const bytes = new TextEncoder().encode(line + '\n');
    const joined = new Uint8Array(this.pending.length + bytes.length);
    joined.set(this.pending);
    joined.set(bytes, this.pending.length);
    this.pending = joined;
    this.flush();
  }

  flush() {
    const taken = writeRing(this.ring, this.pending);
    this.pending = this.pending.subarray(taken);
    if (this.pending.length > 0) setTimeout(() => this.flush(), 5);
  }

  // Resolves with the first line from now on that starts with prefix.
  expect(prefix) {
    return new Promise((resolve) => this.waiters.push([prefix, resolve]));
  }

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
