// The engine's Web Worker. It loads the WebAssembly engine (torvo.js and torvo.wasm beside this
// script), puts the opening book that the page names into the engine's working folder and runs
// the engine's main loop in UCI mode ("torvo uci"), which never returns to the worker's event
// loop: from then on every command reaches the engine through the shared input ring, and every
// line the engine prints is posted to the page as it is written.
import { readRing } from './ring.js';

self.importScripts('torvo.js');

async function fetchBook(url) {
  if (!url) return null;
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    return new Uint8Array(await response.arrayBuffer());
  } catch (error) {
    return null;
  }
}

self.onmessage = async (event) => {
  const { ring, bookUrl } = event.data;
  self.onmessage = null;
  // The book is fetched while the engine's WebAssembly is fetched and compiled; the engine's
  // start waits for both.
  const bookLoad = fetchBook(bookUrl);
  let bookSize = 0;
  let engine = null;
  try {
    engine = await self.createTorvo({
      print: (text) => self.postMessage({ type: 'line', text }),
      printErr: (text) => self.postMessage({ type: 'log', text }),
      takeInput: (dest, room, wait) => readRing(ring, engine.HEAPU8, dest, room, wait),
      preRun: [
        (module) => {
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
    self.postMessage({ type: 'failed', text: String(error) });
    return;
  }
  self.postMessage({ type: 'started', book: bookSize });
  const status = engine.callMain(['uci']);
  self.postMessage({ type: 'exit', status });
};
