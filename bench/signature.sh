#!/usr/bin/env bash
# Search signature: fixed-depth searches of the forty benchmark positions (built-in positions 3
# to 42), each from a fresh transposition table, killers and history, without a book. For every
# position it prints the depth, score, node count and principal variation of the last completed
# iteration, then the total node count. Two builds that search the same trees print the same
# text, so a change that must not alter the search can be checked with diff; the elapsed
# wall-clock time goes to standard error so that it does not disturb that comparison.
#
# Usage: bench/signature.sh [ENGINE [DEPTH [SEARCH]]]
#   ENGINE  the command that starts Torvo (default: build/torvo of this repository), e.g.
#             bench/signature.sh "qemu-i386 build-i386/torvo"
#             bench/signature.sh "wine build-win64/torvo.exe"
#           Relative paths in it are taken from the current directory.
#   DEPTH   the fixed depth of every search (default 8)
#   SEARCH  the search that runs them: classic (the default) or strong (the Search option)
#
# The engine runs in xboard mode in an empty temporary directory and gets, per position,
# "force", "setboard FEN", "sd DEPTH" and "go"; "setboard" renews the transposition table and
# every search starts with empty killers and history, so each search is reproducible.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

case "${1:-}" in -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
engine_text="${1:-$root/build/torvo}"
depth="${2:-8}"
case "$depth" in ''|*[!0-9]*|0) echo "signature.sh: DEPTH must be a whole number >= 1" >&2; exit 2 ;; esac
method="${3:-classic}"
case "$method" in classic|strong) ;; *) echo "signature.sh: SEARCH must be classic or strong" >&2; exit 2 ;; esac

. "$root/bench/engine-command.sh"
resolve_engine signature.sh "$engine_text"

work="$(mktemp -d /tmp/torvo-signature.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

# The forty benchmark positions, built-in positions 3 to 42 of the engine. As a GUI does, the
# commands for the next position are sent only once the engine has answered (a word that
# arrives during a search may end it).
positions="$root/bench/positions.txt"

started=$(date +%s%N)
coproc ENGINE { cd "$work/run" && exec "${engine[@]}" xboard 2>/dev/null; }
# Bash forgets the coprocess's pid once it has ended: keep it for the wait below.
engine_pid=$ENGINE_PID
exec {to_engine}>&"${ENGINE[1]}" {from_engine}<&"${ENGINE[0]}"
[ "$method" = classic ] || printf 'option Search=%s\n' "$method" >&"$to_engine"
while IFS= read -r fen; do
    printf 'force\nsetboard %s\nsd %s\ngo\n' "$fen" "$depth" >&"$to_engine"
    while IFS= read -r line <&"$from_engine"; do
        printf '%s\n' "$line"
        case "$line" in move\ *|*resigns}*) break ;; esac
    done
done <"$positions" >"$work/out.txt"
printf 'quit\n' >&"$to_engine"
exec {to_engine}>&-
wait "$engine_pid"
status=$?
ended=$(date +%s%N)

# Thinking lines are "depth score time nodes pv..."; fail-high lines end in "!" and are skipped.
# A position ends with the engine's move or its resignation.
tr -d '\r' <"$work/out.txt" | awk -v expected="$(wc -l <"$positions")" -v status="$status" '
    /^[0-9]+ -?[0-9]+ [0-9]+ [0-9]+( |$)/ && !/!$/ { last = $0; next }
    /^move / || /resigns}$/ {
        n++
        split(last, f, " ")
        line = ""
        for (i = 5; i <= length(f); i++) line = line " " f[i]
        printf "pos %2d depth %2d score %6d nodes %10d pv%s\n", n + 2, f[1], f[2], f[4], line
        total += f[4]
        last = ""
    }
    END {
        if (n != expected) {
            printf "signature.sh: %d of %d searches finished (engine status %d)\n", n, expected, status > "/dev/stderr"
            exit 1
        }
        printf "Total nodes: %.0f\n", total
    }
' || exit 1
awk -v a="$started" -v b="$ended" 'BEGIN { printf "elapsed: %.2f s\n", (b - a) / 1e9 }' >&2
