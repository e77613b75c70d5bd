#!/usr/bin/env bash
# Throughput of "torvo datagen" at its default settings (soft limit 5,000 nodes a move, hard
# limit 20,000, 8 or 9 random plies, 16 MiB a job): GAMES games (default 64) with JOBS jobs
# (default 1), then the positions written per second, per second and core (per job: each job is
# one search thread), the positions per game, and from the rate per core the time 100 million
# positions take on one node with this machine's processors and on an array of 16 such nodes.
# The summary line of the run is read for the positions and the time.
#
# Usage: bench/datagen.sh [ENGINE [GAMES [JOBS]]]
#   ENGINE  the program (default: build/torvo of this repository)
#   GAMES   games played (default 64)
#   JOBS    games played at once (default 1; on a machine of its own, its processor count)
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
engine="${1:-$root/build/torvo}"
games="${2:-64}"
jobs="${3:-1}"
for n in "$games" "$jobs"; do
    case "$n" in ''|*[!0-9]*|0) echo "datagen.sh: GAMES and JOBS must be whole numbers >= 1" >&2; exit 2 ;; esac
done
cores="$(nproc)"
work="$(mktemp -d /tmp/torvo-datagen.XXXXXX)"
trap 'rm -rf "$work"' EXIT

summary="$("$engine" datagen --no-progress --games "$games" --jobs "$jobs" --output "$work/data.dat" 2>&1 |
    grep '^torvo datagen: .* games played')" || { echo "datagen.sh: the run failed" >&2; exit 1; }
echo "$summary"
# "... N positions in S s (R positions/s, J jobs)"
positions="$(sed -n 's/.*; \([0-9]*\) positions in .*/\1/p' <<<"$summary")"
seconds="$(sed -n 's/.* positions in \([0-9.]*\) s .*/\1/p' <<<"$summary")"
awk -v p="$positions" -v s="$seconds" -v j="$jobs" -v g="$games" -v c="$cores" 'BEGIN {
    rate = p / s; per_core = rate / j
    printf "%d games, %d positions (%.1f a game) in %.1f s with %d job(s)\n", g, p, p / g, s, j
    printf "%.1f positions/s, %.1f positions/s per core\n", rate, per_core
    node = 1e8 / (per_core * c)
    printf "100 million positions: %.1f hours on one node of %d cores, %.0f minutes on 16 such nodes\n",
        node / 3600, c, node / 16 / 60
}'
