#!/usr/bin/env bash
# Search speed: the forty bench positions (built-in positions 3 to 42) searched for a fixed time
# each, and a fixed-depth search of the start position.
#
# Usage: bench/search.sh [ENGINE [SECONDS]]
#   ENGINE   the command that starts Torvo (default: build/torvo of this repository), e.g.
#              bench/search.sh build/torvo 1
#              bench/search.sh "qemu-i386 build-i386/torvo"
#            Relative paths in it are taken from the current directory.
#   SECONDS  whole seconds of search per position (default 1)
#
# Torvo runs in an empty temporary directory and gets the console commands "tiempo SECONDS",
# then "posicion N" and "test" for N = 3 to 42, then "prof 10", "posicion 0", "test" and
# "quit". Every "test" ends with the engine's statistics block (NPS, Time, Branching factor,
# Depth); this script prints them per position and, over all forty: nodes per second (all
# nodes over all time, nodes taken as NPS x Time), the average depth and the average branching
# factor. For the depth-10 search it prints the last thinking line, its node count and the
# search time. Times are the engine's own clock: run this on an otherwise idle machine.
# Nothing here passes or fails.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

case "${1:-}" in -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
engine_text="${1:-$root/build/torvo}"
seconds="${2:-1}"
case "$seconds" in ''|*[!0-9]*|0) echo "search.sh: SECONDS must be a whole number >= 1" >&2; exit 2 ;; esac

. "$root/bench/engine-command.sh"
resolve_engine search.sh "$engine_text"

work="$(mktemp -d /tmp/torvo-search.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

{
    echo "tiempo $seconds"
    for n in $(seq 3 42); do
        echo "posicion $n"
        echo "test"
    done
    echo "prof 10"
    echo "posicion 0"
    echo "test"
    echo "quit"
} >"$work/commands.txt"

echo "Torvo: ${engine[*]}"
echo "Positions 3-42, $seconds s each (about $((40 * seconds)) s), then depth 10 from the start"
started=$SECONDS
(cd "$work/run" && "${engine[@]}" <"$work/commands.txt") >"$work/out.txt" 2>&1
status=$?
blocks=$(grep -c '^NPS: ' "$work/out.txt")
if [ "$blocks" -ne 41 ]; then
    echo "search.sh: expected 41 statistics blocks, found $blocks (status $status); output ends:" >&2
    tail -n 5 "$work/out.txt" >&2
    exit 1
fi
echo "(finished in $((SECONDS - started)) s of wall-clock time)"
echo

# One record per "test": the thinking lines (kept: the last one) and the statistics block.
awk '
    /^ply  score/ { last = "" }
    /^ *[0-9]+ +-?[0-9]+ +[0-9]+[KM]? +[0-9]+(cs|s|m[0-9][0-9]s)/ { last = $0 }
    /^NPS: /  { nps = $2 }
    /^Time: / { t = $2 + 0 }
    /^Branching factor: / { bf = $3 }
    /^Depth: / {
        d = $2; record++
        if (record <= 40) {
            pos = record + 2
            nodes = nps * t / 100
            printf "  pos %2d  depth %2d  bf %5s  %9.0f nodes  %5d cs  %8d nps\n", pos, d, bf, nodes, t, nps
            sumNodes += nodes; sumTime += t; sumDepth += d; sumBf += bf
        } else {
            print ""
            print "Start position, prof 10:"
            print "  last thinking line: " last
            split(last, f, " ")
            printf "  nodes (last line, nodes column): %s\n", f[3]
            printf "  time: %d cs (statistics block), %s on the last line; NPS %d\n", t, f[4], nps
        }
        if (record == 40) {
            print ""
            printf "Positions 3-42: %.0f nodes in %d cs\n", sumNodes, sumTime
            printf "  nodes per second: %.0f\n", (sumTime > 0 ? sumNodes * 100 / sumTime : 0)
            printf "  average depth: %.2f\n", sumDepth / 40
            printf "  average branching factor: %.2f\n", sumBf / 40
        }
    }
' "$work/out.txt"
