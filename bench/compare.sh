#!/usr/bin/env bash
# Search speed, before and after: builds an earlier commit and a later one side by side in a
# temporary directory, times the search signature (bench/signature.sh) of both in alternation
# over several rounds, and prints per build the times, the medians and the ratio new / old.
# It also checks that both print the same signature text, i.e. search the same trees.
#
# Usage: bench/compare.sh [options] [OLD [NEW]]
#   OLD   the earlier commit (default dcd7a53, the code before the speed work)
#   NEW   the later commit (default HEAD; uncommitted changes are not measured)
# Options:
#   --rounds N        rounds of alternation (default 5)
#   --depth D         signature depth (default 8)
#   --search S        the search to time, classic or strong (default classic)
#   --builds LIST     comma-separated: native, i386 (run under qemu-i386), win64 (run under
#                     wine); default native,i386,win64
#   --keep DIR        build in DIR and keep it (default: a temporary directory, removed)
#
# Each commit is exported with git archive and built the way that commit ships it: with its
# own scripts/build.sh when it has one (link-time and profile-guided optimisation), otherwise
# as the plain Release build its scripts/test.sh made. In every round each build kind runs
# the old engine and the new one back to back, the old one first in odd rounds and second in
# even rounds. Times are wall-clock seconds of the whole signature run (engine start-up
# included). Run it on an otherwise idle machine; nothing here passes or fails on speed.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

rounds=5
depth=8
search=classic
builds=native,i386,win64
keep=""
positional=()
while [ $# -gt 0 ]; do
    case "$1" in
        -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
        --rounds) rounds="$2"; shift 2 ;;
        --depth) depth="$2"; shift 2 ;;
        --search) search="$2"; shift 2 ;;
        --builds) builds="$2"; shift 2 ;;
        --keep) keep="$2"; shift 2 ;;
        -*) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
        *) positional+=("$1"); shift ;;
    esac
done
old="${positional[0]:-dcd7a53}"
new="${positional[1]:-HEAD}"
case "$rounds" in ''|*[!0-9]*|0) echo "compare.sh: --rounds must be a whole number >= 1" >&2; exit 2 ;; esac
case "$search" in classic|strong) ;; *) echo "compare.sh: --search must be classic or strong" >&2; exit 2 ;; esac
old_id=$(git rev-parse --short "$old^{commit}") || exit 2
new_id=$(git rev-parse --short "$new^{commit}") || exit 2

if [ -n "$keep" ]; then
    mkdir -p "$keep" && work="$(cd "$keep" && pwd)"
else
    work="$(mktemp -d /tmp/torvo-compare.XXXXXX)"
fi
cleanup() {
    if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null 2>&1; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
    fi
    [ -n "$keep" ] || rm -rf "$work"
}
trap cleanup EXIT

IFS=, read -r -a kinds <<<"$builds"
for kind in "${kinds[@]}"; do
    case "$kind" in native|i386|win64) ;; *) echo "compare.sh: unknown build $kind" >&2; exit 2 ;; esac
done

# build_tree SRC KIND: builds one kind in SRC and prints the engine command.
build_tree() {
    local src="$1" kind="$2" dir log
    dir="build-$kind"
    log="$src/$dir.log"
    local config=()
    case "$kind" in
        native) ;;
        i386) config=(-DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake) ;;
        win64) config=(-DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake) ;;
    esac
    if [ -x "$src/scripts/build.sh" ]; then
        (cd "$src" && scripts/build.sh "$kind" "$dir" -DTORVO_TESTS=OFF -DTORVO_BENCH=OFF) >"$log" 2>&1
    else
        (cd "$src" && cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTORVO_TESTS=OFF \
            -DTORVO_BENCH=OFF "${config[@]}" && cmake --build "$dir" -j 2) >"$log" 2>&1
    fi || { echo "compare.sh: the $kind build of $src failed, see $log" >&2; return 1; }
    case "$kind" in
        native) echo "$src/$dir/torvo" ;;
        i386) echo "qemu-i386 $src/$dir/torvo" ;;
        win64) echo "wine $src/$dir/torvo.exe" ;;
    esac
}

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
declare -A engine
for side in old new; do
    id=$old_id
    [ $side = new ] && id=$new_id
    mkdir -p "$work/$side"
    git archive "$id" | tar -x -C "$work/$side" || exit 1
    for kind in "${kinds[@]}"; do
        echo "building $side ($id) $kind ..." >&2
        # scripts/build.sh trains a Windows build in a wine prefix inside its build folder.
        engine[$side.$kind]="$(build_tree "$work/$side" "$kind")" || exit 1
    done
done
# One prefix for the timed Windows runs, started once before the first of them.
export WINEPREFIX="$work/wineprefix"
for kind in "${kinds[@]}"; do
    [ "$kind" = win64 ] && (cd "$work" && echo quit | wine "$work/new/build-win64/torvo.exe" >/dev/null 2>&1)
done

# run SIDE KIND ROUND: one timed signature run; keeps its text and prints the seconds.
run() {
    local side="$1" kind="$2" round="$3" start end
    start=$(date +%s%N)
    bench/signature.sh "${engine[$side.$kind]}" "$depth" "$search" >"$work/$side.$kind.$round.txt" 2>"$work/$side.$kind.$round.err" ||
        { echo "compare.sh: the $side $kind signature run failed:" >&2; cat "$work/$side.$kind.$round.err" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) / 1e9 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Search signature ($search) at depth $depth, $rounds rounds: old $old_id, new $new_id"
declare -A times
for round in $(seq "$rounds"); do
    for kind in "${kinds[@]}"; do
        order=(old new)
        [ $((round % 2)) -eq 0 ] && order=(new old)
        for side in "${order[@]}"; do
            t=$(run "$side" "$kind" "$round") || exit 1
            times[$side.$kind]+="$t "
            echo "  round $round $kind $side: $t s"
        done
    done
done

echo
printf '%-8s %-10s %-10s %-6s %s\n' build "old (s)" "new (s)" ratio "same signature"
for kind in "${kinds[@]}"; do
    o=$(tr ' ' '\n' <<<"${times[old.$kind]}" | grep . | median)
    n=$(tr ' ' '\n' <<<"${times[new.$kind]}" | grep . | median)
    same=yes
    for f in "$work"/old."$kind".*.txt "$work"/new."$kind".*.txt; do
        cmp -s "$f" "$work/old.$kind.1.txt" || same=no
    done
    ratio=$(awk -v a="$o" -v b="$n" 'BEGIN { printf "%.3f", b / a }')
    printf '%-8s %-10s %-10s %-6s %s\n' "$kind" "$o" "$n" "$ratio" "$same"
done
echo "(medians of wall-clock seconds per signature run; ratio = new / old)"
