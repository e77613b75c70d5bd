#!/usr/bin/env bash
# Builds one of the shipped engine builds the way it is shipped: Release, link-time optimised,
# and profile-guided where the toolchain allows.
#
# Usage: scripts/build.sh [--no-pgo] KIND [DIR [CMAKE ARGS...]]
#   KIND  native  64-bit Linux            (default DIR build)
#         i386    32-bit x86 Linux, SSE2  (default DIR build-i386; trained under qemu-i386)
#         win64   x86-64 Windows          (default DIR build-win64; trained under wine)
#   DIR   the build folder; CMAKE ARGS are passed to both configure steps
#   --no-pgo  one plain Release build with link-time optimisation, no training run
#
# The profile-guided build takes two passes over the same folder, so that the profile files
# sit next to the object files they belong to:
#   1. configure with -DTORVO_PGO=GENERATE and build the instrumented torvo;
#   2. run it on the training run: the search signatures of both searches (forty fixed-depth
#      searches each, bench/signature.sh: the classic one at depth 6, the strong one at
#      depth 9) and the perft table of built-in position 2;
#   3. configure with -DTORVO_PGO=USE and build every target from the profile.
# The Windows build runs its training under wine with the prefix DIR/wineprefix (or
# $WINEPREFIX when set) and stops that prefix's wine server afterwards. When a training run
# fails, or leaves no profile behind, the build falls back to --no-pgo and says so.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

pgo=1
if [ "${1:-}" = --no-pgo ]; then
    pgo=0
    shift
fi
case "${1:-}" in
    -h|--help|'') sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; [ -n "${1:-}" ]; exit ;;
    native) kind=native; dir="${2:-build}"; config=(); wrapper=() ;;
    i386)   kind=i386; dir="${2:-build-i386}"
            config=(-DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake -DTORVO_TESTS=OFF -DTORVO_BENCH=OFF)
            wrapper=(qemu-i386) ;;
    win64)  kind=win64; dir="${2:-build-win64}"
            config=(-DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake -DTORVO_TESTS=OFF -DTORVO_BENCH=OFF)
            wrapper=(wine) ;;
    *) echo "build.sh: unknown build kind $1 (native, i386 or win64)" >&2; exit 2 ;;
esac
shift
[ $# -gt 0 ] && shift
extra=("$@")
jobs=2
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac

configure() {
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTORVO_LTO=ON "${config[@]}" "${extra[@]}" "$@"
}

exe="$dir/torvo"
[ "$kind" = win64 ] && exe="$dir/torvo.exe"

if [ "$kind" = win64 ]; then
    export WINEPREFIX="${WINEPREFIX:-$dir/wineprefix}"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
fi

# The training run: prints nothing on success, its output on failure.
train() {
    local log="$dir/pgo-training.log" work status=0
    work="$(mktemp -d /tmp/torvo-training.XXXXXX)"
    {
        bench/signature.sh "${wrapper[*]} $exe" 6 &&
            bench/signature.sh "${wrapper[*]} $exe" 9 strong &&
            (cd "$work" && printf 'posicion 2\nperft\nquit\n' | "${wrapper[@]}" "$exe" >perft.txt) &&
            grep -q '^nps: ' "$work/perft.txt"
    } >"$log" 2>&1 </dev/null || status=1
    rm -rf "$work"
    if [ "$kind" = win64 ] && command -v wineserver >/dev/null 2>&1; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
    fi
    [ $status -eq 0 ] || { echo "build.sh: the training run failed:" >&2; tail -n 5 "$log" >&2; }
    return $status
}

if [ $pgo -eq 1 ]; then
    echo "== $kind: instrumented build ($dir, TORVO_PGO=GENERATE)"
    if configure -DTORVO_PGO=GENERATE && cmake --build "$dir" -j "$jobs" --target torvo; then
        find "$dir" -name '*.gcda' -delete
        echo "== $kind: training run${wrapper[*]:+ under ${wrapper[*]}}"
        if train && [ -n "$(find "$dir" -name '*.gcda' -print -quit)" ]; then
            echo "== $kind: optimised build from the profile ($dir, TORVO_PGO=USE)"
            configure -DTORVO_PGO=USE && cmake --build "$dir" -j "$jobs"
            exit
        fi
        echo "build.sh: no usable profile for the $kind build; building it without one" >&2
    else
        echo "build.sh: the instrumented $kind build failed; building without a profile" >&2
    fi
fi
echo "== $kind: Release build with link-time optimisation ($dir)"
configure -DTORVO_PGO= && cmake --build "$dir" -j "$jobs"
