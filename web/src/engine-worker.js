// The engine's Web Worker. It loads the WebAssembly engine (torvo.js, torvo.wasm), puts the
// opening book into the engine's working folder and starts the engine in UCI mode, in one of two
// ways that the page chooses:
//   'shared': the page is cross-origin isolated and gives a SharedArrayBuffer ring. The engine's
//             main loop runs ("torvo uci") and never returns to the worker's event loop: every
//             command reaches it through the ring, and "stop" is heard during a search.
//   'plain':  no shared memory. The engine is started once (torvo_start) and every batch of lines
//             the page posts is run to its end (torvo_lines): a search hears nothing until it
//             ends, so the page bounds every search itself.
// In both, every line the engine prints is posted to the page as it is written. The threads build
// (torvo-threads.js, only in 'shared') gets the Web Workers of its search threads made before it
// starts: threads - 1 of them, beside the engine's own thread, which is this worker's.
import { readRing } from './ring.js';
import { messageOf } from './errors.js';

/** @type {any} */
const worker = self;

/** @param {string} url */
async function fetchBook(url) {
  if (!url) return null;
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    return new Uint8Array(await response.arrayBuffer());
  } catch {
    return null;
  }
}

worker.onmessage = async (/** @type {MessageEvent} */ event) => {
  const { mode, ring, bookUrl, engineUrl, threads } = event.data;
  const script = new URL(engineUrl || 'torvo.js', worker.location.href).href;
  worker.onmessage = null;
  try {
    worker.importScripts(script);
  } catch (error) {
    worker.postMessage({ type: 'failed', text: `the engine's script could not be loaded (${messageOf(error)})` });
    return;
  }
  // The book is fetched while the engine's WebAssembly is fetched and compiled; the engine's
  // start waits for both.
  const bookLoad = fetchBook(bookUrl);
  let bookSize = 0;
  /** @type {any} */
  let engine = null;
  try {
    engine = await worker.createTorvo({
      // The threads build: its search threads' workers, and the script they load.
      threadPool: Math.max(0, (threads || 1) - 1),
      mainScriptUrlOrBlob: script,
      print: (/** @type {string} */ text) => worker.postMessage({ type: 'line', text }),
      printErr: (/** @type {string} */ text) => worker.postMessage({ type: 'log', text }),
      // Without a ring the engine's input is the batch of lines it was handed: nothing more
      // waits, and a wait for more means the end.
      takeInput: (/** @type {number} */ dest, /** @type {number} */ room, /** @type {number} */ wait) => (mode === 'shared' ? readRing(ring, engine.HEAPU8, dest, room, wait) : wait ? -1 : 0),
      preRun: [
        (/** @type {any} */ module) => {
          engine = module;
          module.addRunDependency('book');
          bookLoad.then((book) => {
            if (book) {
              module.FS.writeFile('/TorvoBook.bin', book);
              bookSize = book.length;
            }
            module.removeRunDependency('book');
          });
        },
      ],
    });
  } catch (error) {
    worker.postMessage({ type: 'failed', text: messageOf(error) });
    return;
  }
  if (mode === 'shared') {
    worker.postMessage({ type: 'started', book: bookSize, mode });
    const status = engine.callMain(['uci']);
    worker.postMessage({ type: 'exit', status });
    return;
  }
  const started = engine.ccall('torvo_start', 'number', [], []);
  if (started !== -1) {
    worker.postMessage({ type: 'failed', text: `the engine did not start (status ${started})` });
    return;
  }
  worker.postMessage({ type: 'started', book: bookSize, mode });
  worker.onmessage = (/** @type {MessageEvent} */ message) => {
    if (message.data.type !== 'lines') return;
    const running = engine.ccall('torvo_lines', 'number', ['string'], [message.data.text]);
    if (running === 0) worker.postMessage({ type: 'exit', status: 0 });
  };
};
