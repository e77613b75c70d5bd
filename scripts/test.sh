#!/usr/bin/env bash
# Builds every target and runs every test:
#   build-i386/   32-bit x86 Linux torvo (static, SSE2 arithmetic)
#   build-win64/  x86-64 Windows torvo.exe (mingw-w64, static)
#                 (these two and build/ are the shipped builds, made by scripts/build.sh:
#                 link-time optimised, profile-guided from a training run)
#   build-asan/   native unit tests and transcripts with AddressSanitizer + UBSan
#   build-wasm/   the engine as WebAssembly (emscripten) for the web page in web/, which is
#                 built with its npm packages (npm ci) and tested in Debian's chromium; the
#                 network's unit tests and the engine built for node, run under node
#   build/        native Release torvo, unit tests, and the behaviour transcripts run against the
#                 native, the 32-bit (under qemu-i386) and the Windows (under wine) binaries
#   build-fuzz/   the libFuzzer targets (clang, ASan, UBSan), each run for a short while
# The deepest perft counts run only in the native Release build (they are slow under the
# sanitizers). Missing Debian packages are installed first when run as root. Every step runs even when an
# earlier one failed; the exit status is non-zero when any step failed.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/deps.sh

jobs=2
packages=(
    cmake make g++ clang-format python3 googletest libgtest-dev libbenchmark-dev
    g++-multilib g++-mingw-w64-x86-64 wine wine64 qemu-user
    xboard xvfb fairymax polyglot gnuchess-book clang libclang-rt-dev
    emscripten node-acorn chromium python3-torch pgn-extract stockfish
)
# Node and npm may come from Debian or from another Node distribution already on the machine.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
if ! ensure_packages "${packages[@]}"; then
    echo "test.sh: could not install the packages the build needs" >&2
    exit 1
fi

results=()
failures=0
started=$SECONDS

# step NAME COMMAND...: runs one step and records its outcome for the summary.
step() {
    local name="$1" begin=$SECONDS
    shift
    echo
    echo "==== $name"
    if "$@" </dev/null; then
        results+=("ok      $name ($((SECONDS - begin)) s)")
        return 0
    fi
    results+=("FAILED  $name ($((SECONDS - begin)) s)")
    failures=$((failures + 1))
    return 1
}

configure_and_build() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j "$jobs"
}

# A unit test that runs for more than five minutes counts as hung.
# run_ctest DIR [CTEST ARGS...]
run_ctest() {
    local dir="$1"
    shift
    (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 300 "$@")
}

i386_exe=""
# The three shipped builds are made by scripts/build.sh: link-time and profile-guided optimisation.
if step "32-bit x86 Linux build (build-i386)" scripts/build.sh i386 build-i386; then
    i386_exe="$root/build-i386/torvo"
fi

win64_exe=""
if step "x86-64 Windows build (build-win64)" scripts/build.sh win64 build-win64; then
    win64_exe="$root/build-win64/torvo.exe"
fi

step "native build with sanitizers (build-asan)" configure_and_build build-asan \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVO_SANITIZE=ON -DTORVO_TESTS=ON -DTORVO_BENCH=OFF \
    -DTORVO_I386_EXE= -DTORVO_WIN64_EXE= &&
    step "tests with AddressSanitizer and UBSan (build-asan)" run_ctest build-asan -E PerftDeep

# The search's threads under ThreadSanitizer: the search tests (two threads over one table,
# several lines, strength) and the input-order conversations (bursts of commands during
# searches, lines in pieces) must run without a single report.
step "search tests and input order under ThreadSanitizer (build-tsan)" bash -c '
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVO_TSAN=ON -DTORVO_BENCH=OFF \
        -DTORVO_I386_EXE= -DTORVO_WIN64_EXE= >/dev/null &&
    cmake --build build-tsan -j '"$jobs"' --target torvo_tests torvo &&
    TSAN_OPTIONS="halt_on_error=1 exitcode=66" build-tsan/torvo_tests \
        --gtest_filter="SearchTest.*:SearchFeatures.*:TableSlot.*:TableTest.*:StrongSearch*.*" &&
    TSAN_OPTIONS="halt_on_error=1 exitcode=66" TORVO_SLOW_FACTOR=3 python3 tests/input_order.py build-tsan/torvo'

# Every fuzz target for a short while from its seeds (scripts/fuzz.sh runs them for longer).
step "fuzz targets, ${TORVO_FUZZ_SECONDS:-30} s each (build-fuzz)" scripts/fuzz.sh all "${TORVO_FUZZ_SECONDS:-30}"

# The web page: the WebAssembly engine, the page's bundle, its types and lint, the tests of its
# logic and of its server, then the page played in chromium (screenshots in
# build-wasm/browser-test/).
web_checks() {
    (cd web && npx --no-install tsc -p . && npx --no-install eslint .)
}
web_unit_tests() {
    (cd web && npm run -s test:unit)
}
run_browser_test() {
    (cd web && node test/browser-test.mjs "$root/build-wasm/browser-test")
}
# The WebAssembly build's network under node: its unit tests (the SIMD kernels against the plain
# loop) here, and the network file checks on build-wasm/torvo_node.js among the native build's
# tests below.
wasm_node_tests() {
    NODE_PATH=/usr/share/nodejs cmake --build build-wasm -j "$jobs" --target torvo_node torvo_network_tests &&
        node build-wasm/torvo_network_tests.js --gtest_filter='Network*'
}

# The native Release build first: the browser test compares the page's engines with it.
native_built=false
step "native Release build (build)" scripts/build.sh native build \
    -DTORVO_TESTS=ON -DTORVO_BENCH=ON \
    -DTORVO_I386_EXE="$i386_exe" -DTORVO_WIN64_EXE="$win64_exe" && native_built=true

if step "WebAssembly engine and web page (build-wasm, web/dist)" scripts/web.sh --build-only; then
    step "WebAssembly network unit tests under node (build-wasm)" wasm_node_tests
    step "web page: types checked by tsc, eslint" web_checks
    step "web page: its logic, the engine lines it reads, its server (node --test)" web_unit_tests
    step "web page in chromium: play, analysis, review, PGN, clocks, keyboard, offline, plain host (browser test)" \
        run_browser_test
fi

# Two short games under Debian's xboard against fairymax: no protocol error, no illegal move,
# no crash, no loss on time (scripts/match.sh plays longer matches by hand). Then the native
# tests, whose ctest summary is the last test-runner summary of the output.
if $native_built; then
    step "smoke match under xboard against fairymax" \
        scripts/match.sh --smoke --engine "$root/build/torvo"
    step "smoke match in UCI through polyglot against fairymax" \
        scripts/match.sh --smoke --protocol uci --engine "$root/build/torvo"
    # The engine's side of the lines the web page reads, printed by the same source natively
    # (before ctest, whose summary stays the last of the output).
    [ -d web/node_modules ] && step "engine output in the forms the web page reads (native build)" \
        bash -c "cd web && ENGINE='$root/build/torvo' node --test test/engine-lines.test.mjs"
    # torvo analyse: its annotated PGN read by the page's chess library, and the same job as a
    # four-task array on a one-node Slurm cluster that the step starts and stops itself.
    [ -d web/node_modules ] && step "analyse: annotated PGN read by chess.js (native build)" \
        node tests/analyse_chessjs.mjs "$root/build/torvo"
    # The annotator's marks against stockfish's on the well-known games: figures, not a verdict
    # (the step fails only when either engine does not run).
    step "analyse: marks against stockfish's (bench/annotate-agreement.py, depth 10)" \
        python3 bench/annotate-agreement.py --torvo "$root/build/torvo" --depth 10 --jobs "$jobs" \
        --cache "$root/build/agreement-cache.txt" web/bench/games/famous.pgn
    step "analyse on a one-node Slurm cluster: four slices merged equal one machine's run" \
        scripts/cluster/test-slurm.sh "$root/build/torvo"
    step "tests: unit tests, transcripts on native, 32-bit and Windows builds (build)" \
        run_ctest build
fi

echo
echo "==== summary ($((SECONDS - started)) s)"
printf '%s\n' "${results[@]}"
[ -n "$i386_exe" ] || echo "note: the 32-bit build failed, so its transcripts were not run"
[ -n "$win64_exe" ] || echo "note: the Windows build failed, so its transcripts were not run"
if [ "$failures" -ne 0 ]; then
    echo "test.sh: FAILED ($failures step(s) failed)"
    exit 1
fi
echo "test.sh: all builds and tests succeeded"
