# WebAssembly build with Debian's emscripten, for the web page in web/:
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake -DTORVO_TESTS=OFF
# Makes build-wasm/torvo.js and build-wasm/torvo.wasm, an engine that runs in a Web Worker and
# reads its input from a shared ring that the page writes (see web/src/engine-worker.js).
# Debian's emcc runs its JavaScript tools with node and needs the node-acorn package found
# through NODE_PATH; the build sets it for every emcc call.
set(TORVO_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "emscripten's installation folder")
include(${TORVO_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
