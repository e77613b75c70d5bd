#!/usr/bin/env bash
# Move-generator speed: Torvo's perft table on built-in position 1, beside Debian's stockfish
# counting the same tree ("go perft 5").
#
# Usage: bench/perft.sh [ENGINE]
#   ENGINE  the command that starts Torvo (default: build/torvo of this repository), e.g.
#             bench/perft.sh build/torvo
#             bench/perft.sh "qemu-i386 build-i386/torvo"
#           Relative paths in it are taken from the current directory.
#
# Torvo runs in an empty temporary directory (so it finds no opening book) and is given the
# console commands "posicion 1", "perft" and "quit". Its table times are the engine's own
# clock in centiseconds, cumulative over depths 1 to 5, so the depth-5 time is the difference
# of the last two rows. Stockfish is timed on the wall clock from the moment it answers
# "readyok" to its "Nodes searched" line, which leaves out its start-up. Both run one thread;
# run this on an otherwise idle machine. Stockfish counts the last ply by counting legal moves
# without making them (bulk counting); Torvo counts most of its last ply from target sets as
# well, but also classifies every leaf (captures, checks, mates...) and makes the moves that
# may give check, so the ratio still compares somewhat more work against less on the same
# tree. Nothing here passes or fails.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export PATH="$PATH:/usr/games"
fen="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

case "${1:-}" in -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
engine_text="${1:-$root/build/torvo}"

. "$root/bench/engine-command.sh"
resolve_engine perft.sh "$engine_text"

work="$(mktemp -d /tmp/torvo-perft.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

# ---- Torvo
echo "Torvo: ${engine[*]}, built-in position 1"
started=$(date +%s%N)
(cd "$work/run" && printf 'posicion 1\nperft\nquit\n' | "${engine[@]}") >"$work/torvo.txt" 2>&1
status=$?
ended=$(date +%s%N)
if ! grep -q '^nps: ' "$work/torvo.txt"; then
    echo "perft.sh: the engine printed no perft table (status $status); its output ends with:" >&2
    tail -n 5 "$work/torvo.txt" >&2
    exit 1
fi
grep -ao '# FEN .*' "$work/torvo.txt" | tail -n 1 | sed 's/^# /  /'
# The header follows the console prompt on the same line; the rows are nine numbers each.
sed -n 's/.*\(Jug .*Tiempo(cs)\)/\1/p' "$work/torvo.txt" | sed 's/^/  /'
table="$(awk 'NF == 9 && $1 ~ /^[1-5]$/' "$work/torvo.txt")"
printf '%s\n' "$table" | sed 's/^/  /'
grep '^nps: ' "$work/torvo.txt" | sed 's/^/  /'

read -r nodes5 cs5 < <(printf '%s\n' "$table" | awk '$1 == 5 { print $2, $9 }')
cs4=$(printf '%s\n' "$table" | awk '$1 == 4 { print $9 }')
depth5_cs=$(( cs5 - cs4 ))
torvo_s=$(awk -v c="$depth5_cs" 'BEGIN { printf "%.2f", c / 100 }')
torvo_lps=$(awk -v n="$nodes5" -v c="$depth5_cs" \
    'BEGIN { if (c > 0) printf "%.0f", n * 100 / c; else print "n/a" }')
wall_s=$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
echo "  depth 5: $nodes5 leaves in $depth5_cs cs = $torvo_s s (engine clock), $torvo_lps leaves/s"
echo "  whole command, depths 1-5 with start-up, wall clock: $wall_s s"

# ---- Stockfish
echo
if ! command -v stockfish >/dev/null 2>&1; then
    echo "Stockfish: not installed (Debian package stockfish), no comparison"
    exit 0
fi
echo "Stockfish: $(command -v stockfish), go perft 5 on $fen"
coproc SF { cd "$work/run" && exec stockfish 2>&1; }
# Bash forgets the coprocess's pid once it has ended: keep it for the wait below.
sf_pid=$SF_PID
printf 'uci\nposition fen %s\nisready\n' "$fen" >&"${SF[1]}"
while read -r line <&"${SF[0]}"; do [ "$line" = readyok ] && break; done
sf_start=$(date +%s%N)
printf 'go perft 5\n' >&"${SF[1]}"
sf_nodes=""
while read -r line <&"${SF[0]}"; do
    case "$line" in "Nodes searched: "*) sf_nodes=${line#Nodes searched: }; break ;; esac
done
sf_end=$(date +%s%N)
printf 'quit\n' >&"${SF[1]}"
wait "$sf_pid" 2>/dev/null
sf_s=$(awk -v a="$sf_start" -v b="$sf_end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
sf_lps=$(awk -v n="$sf_nodes" -v a="$sf_start" -v b="$sf_end" \
    'BEGIN { if (b > a) printf "%.0f", n / ((b - a) / 1e9); else print "n/a" }')
echo "  depth 5: $sf_nodes leaves in $sf_s s (wall clock), $sf_lps leaves/s"
if [ "$sf_nodes" = "$nodes5" ]; then
    echo "  the depth-5 leaf counts agree"
else
    echo "  note: the depth-5 leaf counts differ (Torvo $nodes5, Stockfish $sf_nodes)"
fi

echo
awk -v t="$torvo_s" -v s="$sf_s" 'BEGIN {
    if (s > 0) printf "Depth-5 time ratio Torvo / Stockfish: %.1f (%s s / %s s)\n", t / s, t, s
}'
