#!/usr/bin/env bash
# Plays Torvo with several search threads against Torvo with one, under Debian's xboard
# (scripts/match.sh), and prints the score with its error margin and the speed of each side.
#
# Usage: bench/threads-match.sh [options]
#   --engine PATH    the torvo binary (default: build/torvo of this repository)
#   --games N        number of games, colours alternating (default 40)
#   --tc TC          base time per game, minutes[:seconds] (default 0:10)
#   --inc SECONDS    increment per move (default 0.1)
#   --threads A      threads of the first side (default 2)
#   --against B      threads of the second side (default 1)
#   --out DIR        where games.pgn, the logs and the summary go (default: a new directory
#                    /tmp/torvo-threads.XXXXXX); with --score-only, the match to count again
#   --score-only     play nothing: count the games already in --out DIR
#   -h, --help       this text
#
# Both sides are the same program in its xboard mode. xboard sends the same "cores N"
# (-smpCores) to both engines, so each side runs behind a small script that gives it its own
# count: the script passes every line from xboard to the engine, with "cores N" replaced by
# "cores A" (or B). Pondering is off, so one engine thinks at a time and the machine's cores
# serve it. Every game starts from an opening line of bench/openings.pgn,
# each line twice with the colours reversed. The score is that of the first side: the mean of
# the game results with 1.96 standard errors of that mean as its 95% margin, and the rating
# difference it implies on the logistic Elo curve (bench/match-stats.py score). The speed is
# the sum of the nodes of each side's last thinking line before its moves over the sum of their
# times, read from xboard's debug file.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() { sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }

engine="$root/build/torvo" games=40 tc=0:10 inc=0.1 threads=2 against=1 outdir="" score_only=0
while [ $# -gt 0 ]; do
    case "$1" in
        --engine) engine="${2:?--engine needs a path}"; shift ;;
        --games) games="${2:?--games needs a number}"; shift ;;
        --tc) tc="${2:?--tc needs a time}"; shift ;;
        --inc) inc="${2:?--inc needs seconds}"; shift ;;
        --threads) threads="${2:?--threads needs a number}"; shift ;;
        --against) against="${2:?--against needs a number}"; shift ;;
        --out) outdir="${2:?--out needs a directory}"; shift ;;
        --score-only) score_only=1 ;;
        -h|--help) usage; exit 0 ;;
        *) echo "threads-match.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
case "$engine" in /*) ;; *) engine="$PWD/$engine" ;; esac
for n in "$threads" "$against"; do
    case "$n" in ''|*[!0-9]*|0) echo "threads-match.sh: thread counts must be positive numbers" >&2; exit 2 ;; esac
done
[ "$threads" = "$against" ] && { echo "threads-match.sh: the two sides need different thread counts" >&2; exit 2; }
first="Torvo-${threads}T" second="Torvo-${against}T"
if [ -z "$outdir" ]; then
    [ "$score_only" = 1 ] && { echo "threads-match.sh: --score-only needs --out DIR" >&2; exit 2; }
    outdir="$(mktemp -d /tmp/torvo-threads.XXXXXX)"
fi

mkdir -p "$outdir" && outdir="$(cd "$outdir" && pwd)" || exit 2

# side N: a script that starts the engine with N threads whatever "cores" xboard sends (and
# shields it from xboard's SIGINT, which the engine does not need: it reads its input while
# it searches).
side() {
    local script="$outdir/torvo-$1T.sh"
    printf '#!/bin/sh\ntrap "" INT\nsed -u "s/^cores .*/cores %s/" | "%s" "$@"\n' "$1" "$engine" >"$script"
    chmod +x "$script"
    echo "$script"
}

if [ "$score_only" = 0 ]; then
    [ -x "$engine" ] || { echo "threads-match.sh: no engine binary at $engine" >&2; exit 2; }
    first_script=$(side "$threads") second_script=$(side "$against")
    "$root/scripts/match.sh" --engine "$first_script" --name "$first" --opponent-name "$second" \
        --openings "$root/bench/openings.pgn" --out "$outdir" \
        "$games" "$second_script xboard" "$tc" "$inc" off
    echo
fi

echo "Threads match: $first against $second at $tc + $inc s, pondering off ($outdir)"
python3 "$root/bench/match-stats.py" score "$outdir/games.pgn" "$first"
# The speed of each side, from the thinking lines ("depth score time nodes pv") in the debug file.
python3 - "$outdir/xboard.debug" "$first" "$second" <<'EOF'
import re, sys
path, names = sys.argv[1], {"first": sys.argv[2], "second": sys.argv[3]}
io = re.compile(r"^\d+ <(first|second)\s*: ?(.*)$")
think = re.compile(r"^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s")
last, nodes, cs, moves = {}, {"first": 0, "second": 0}, {"first": 0, "second": 0}, {"first": 0, "second": 0}
with open(path, errors="replace") as handle:
    for line in handle:
        m = io.match(line)
        if not m:
            continue
        who, text = m.group(1), m.group(2)
        t = think.match(text)
        if t:
            last[who] = (int(t.group(4)), int(t.group(3)))
        elif text.startswith("move ") and who in last:
            n, c = last.pop(who)
            nodes[who] += n; cs[who] += c; moves[who] += 1
for who in ("first", "second"):
    if cs[who]:
        print("%s: %d moves searched, %.0f nodes per second" % (names[who], moves[who], nodes[who] / (cs[who] / 100.0)))
EOF
