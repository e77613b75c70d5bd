#!/usr/bin/env bash
# Joins the slices an array of scripts/cluster/datagen-array.sbatch wrote into one training
# data file: slice 0's records, then slice 1's, and so on, under one header with the counts of
# all (the order of a run's games does not matter to training; every game is there once).
#
#   scripts/cluster/merge-data.sh TORVO OUTDIR N GAMES MERGED
#
# N and GAMES are the array's slice count and --games. Fails, writing nothing usable, when a
# slice is missing, shorter than its counts, cut off within a game or short of its games: run
# its task again (sbatch --array=I ...), it resumes.
set -euo pipefail
if [ $# -ne 5 ]; then
    echo "usage: $0 TORVO OUTDIR N GAMES MERGED" >&2
    exit 2
fi
torvo="$1" outdir="$2" count="$3" games="$4" merged="$5"
case "$count" in ''|*[!0-9]*|0) echo "$0: N must be a whole number >= 1, not '$count'" >&2; exit 2 ;; esac
shards=()
for ((i = 0; i < count; i++)); do
    shards+=("$outdir/shard-$i.dat")
done
exec "$torvo" datagen --merge "${shards[@]}" --games "$games" --output "$merged"
