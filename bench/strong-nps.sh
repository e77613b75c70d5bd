#!/usr/bin/env bash
# Speed of the strong search against the classic one: the forty benchmark positions
# (bench/positions.txt), each searched for a fixed time by one search and then the other in the
# same engine process (so both meet the same load on the machine), without a book. For every
# position it prints the nodes per second of each, then the totals and their ratio
# (strong / classic), read from the last thinking line before each move (xboard's "depth score
# time nodes pv", time in centiseconds).
#
# Usage: bench/strong-nps.sh [ENGINE [SECONDS]]
#   ENGINE   the command that starts Torvo (default: build/torvo of this repository)
#   SECONDS  the time of every search in whole seconds, xboard's "st" (default 1)
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
engine_text="${1:-$root/build/torvo}"
seconds="${2:-1}"
. "$root/bench/engine-command.sh"
resolve_engine strong-nps.sh "$engine_text"

work="$(mktemp -d /tmp/torvo-nps.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
coproc ENGINE { cd "$work/run" && exec "${engine[@]}" xboard 2>/dev/null; }
# Bash forgets the coprocess's pid once it has ended: keep it for the wait below.
engine_pid=$ENGINE_PID
exec {to_engine}>&"${ENGINE[1]}" {from_engine}<&"${ENGINE[0]}"
n=0
while IFS= read -r fen; do
    n=$((n + 1))
    for method in classic strong; do
        printf 'option Search=%s\nforce\nsetboard %s\nst %s\ngo\n' "$method" "$fen" "$seconds" >&"$to_engine"
        last=""
        while IFS= read -r line <&"$from_engine"; do
            line="${line%$'\r'}"
            case "$line" in
                move\ *|*resigns}*) break ;;
                [0-9]*) case "$line" in *!) ;; *) last="$line" ;; esac ;;
            esac
        done
        printf '%s %s %s\n' "$n" "$method" "$last"
    done
done <"$root/bench/positions.txt" >"$work/out.txt"
printf 'quit\n' >&"$to_engine"
exec {to_engine}>&-
wait "$engine_pid"

# The ratio depends on the processor (how long the table's memory keeps each search waiting).
model="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)"
printf 'processor: %s\n' "${model:-unknown}"
awk '
    { split($0, f, " "); nodes[$2] += f[6]; time[$2] += f[5]; pos[$1, $2] = (f[5] > 0 ? f[6] / f[5] * 100 : 0) }
    $2 == "strong" { printf "pos %2d  classic %9.0f nps  strong %9.0f nps\n", $1 + 2, pos[$1, "classic"], pos[$1, "strong"] }
    END {
        c = time["classic"] > 0 ? nodes["classic"] / time["classic"] * 100 : 0
        s = time["strong"] > 0 ? nodes["strong"] / time["strong"] * 100 : 0
        printf "classic: %.0f nodes in %.2f s, %.0f nps\n", nodes["classic"], time["classic"] / 100, c
        printf "strong:  %.0f nodes in %.2f s, %.0f nps\n", nodes["strong"], time["strong"] / 100, s
        if (c > 0) printf "ratio strong / classic: %.3f\n", s / c
    }' "$work/out.txt"
