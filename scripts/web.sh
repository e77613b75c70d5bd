#!/usr/bin/env bash
# Builds the web page and serves it on localhost:
#   build-wasm/   the engine as WebAssembly (Debian's emscripten) with SIMD: torvo.js, torvo.wasm
#   build-wasm-threads/  the same with search threads: torvo-threads.js, .wasm, .worker.js
#   build-wasm-plain/    without SIMD, for a browser without it: torvo-plain.js, .wasm
#   build-wasm/TorvoBook.bin   the opening book the page loads (scripts/make-book.sh)
#   web/dist/     the page: board, rules and controls bundled with esbuild, the above (the book
#                 made smaller for the page), the service worker and the manifest, and compressed
#                 copies of every file
# then serves web/dist (compressed, with ETags and the cross-origin isolation headers that give
# the engine its shared-memory mode), and prints the page's URL.
#
#   scripts/web.sh [PORT]        build, then serve on PORT (default 8080) until Ctrl-C
#   scripts/web.sh --build-only  build only (the browser test and the speed script use this)
#
# Missing Debian packages (emscripten, node-acorn, nodejs, npm) are installed first when run as
# root; the page's npm packages come from web/package-lock.json (npm ci).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/deps.sh

serve=1
port=8080
for arg in "$@"; do
    case "$arg" in
        --build-only) serve=0 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) port="$arg" ;;
    esac
done

packages=(cmake make emscripten node-acorn)
# Node and npm may come from Debian or from another Node distribution already on the machine.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
ensure_packages "${packages[@]}" >&2

# Debian's emcc runs its JavaScript tools with node and finds acorn through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

# The page loads one of three builds (web/src/engine.js): with SIMD and threads, with SIMD alone,
# and with neither.
for build in build-wasm:-DTORVO_WASM_SIMD=ON:-DTORVO_WASM_THREADS=OFF \
             build-wasm-threads:-DTORVO_WASM_SIMD=ON:-DTORVO_WASM_THREADS=ON \
             build-wasm-plain:-DTORVO_WASM_SIMD=OFF:-DTORVO_WASM_THREADS=OFF; do
    IFS=: read -r dir simd threads <<<"$build"
    echo "web.sh: building the WebAssembly engine ($dir)" >&2
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake \
        -DCMAKE_BUILD_TYPE=Release -DTORVO_TESTS=OFF -DTORVO_BENCH=OFF "$simd" "$threads" </dev/null >&2
    cmake --build "$dir" -j 2 --target torvo </dev/null >&2
done

if [ ! -f build-wasm/TorvoBook.bin ]; then
    echo "web.sh: making the opening book" >&2
    bash scripts/make-book.sh build-wasm </dev/null >&2 ||
        echo "web.sh: scripts/make-book.sh failed: the page plays without a book" >&2
fi

echo "web.sh: building the page (web/dist)" >&2
(cd web && { [ -d node_modules ] && npm ls --depth=0 >/dev/null 2>&1 || npm ci --no-audit --no-fund; } \
    && node build.mjs "$root/build-wasm") </dev/null >&2

if [ "$serve" -eq 1 ]; then
    exec node web/serve.mjs "$port"
fi
