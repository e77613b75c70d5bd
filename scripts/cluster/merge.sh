#!/usr/bin/env bash
# Joins the slices an array of scripts/cluster/analyse-array.sbatch wrote, game by game in the
# order of the input: the result is byte for byte what one run over the whole input writes.
#
#   scripts/cluster/merge.sh TORVO OUTDIR MERGED [--report FILE]
#
# (the options after MERGED go to torvo analyse --merge: --report FILE writes the table per player
# of the joined games, the same as one run's over the whole input)
# Fails (and writes nothing usable, without a footer), naming the slice, when a slice is missing,
# has no footer (its task was killed or stopped by its time limit), is cut off within a game or
# is another run's: run its task again (sbatch --array=I ... with the same N), it resumes.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage: $0 TORVO OUTDIR MERGED [--report FILE]" >&2
    exit 2
fi
torvo="$1" outdir="$2" merged="$3"
shift 3
shopt -s nullglob
shards=("$outdir"/shard-*.pgn "$outdir"/shard-*.jsonl)
if [ ${#shards[@]} -eq 0 ]; then
    echo "$0: no shard-*.pgn or shard-*.jsonl in $outdir" >&2
    exit 1
fi
exec "$torvo" analyse --merge "${shards[@]}" --output "$merged" "$@"
