// Put before the engine's programs built for node (build-wasm/torvo_node.js and
// build-wasm/torvo_network_tests.js, see CMakeLists.txt).
//
// The module's binary is read from the file beside the script: this emscripten would otherwise
// fetch it with the fetch that newer node versions have, which takes no file paths.
Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));

// The engine's standard input: core/platform_wasm.cpp asks Module.takeInput for up to room bytes
// at dest. A wait reads the process's standard input, blocking until bytes come (-1 at its end);
// a look without waiting finds nothing, so a search hears its input once it ends.
Module['takeInput'] = function (dest, room, wait) {
  if (!wait) return 0;
  var fs = require('fs');
  var buffer = Buffer.alloc(room);
  for (;;) {
    try {
      var got = fs.readSync(0, buffer, 0, room, null);
      if (got === 0) return -1;
      HEAPU8.set(buffer.subarray(0, got), dest);
      return got;
    } catch (error) {
      if (error.code === 'EOF') return -1;
      if (error.code !== 'EAGAIN') throw error;
    }
  }
};
