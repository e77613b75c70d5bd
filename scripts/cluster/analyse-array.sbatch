#!/usr/bin/env bash
# One slice of a game collection per task of a Slurm job array:
#
#   sbatch --array=0-N-1 [--cpus-per-task=C] scripts/cluster/analyse-array.sbatch \
#       TORVO INPUT OUTDIR [torvo analyse options...]
#
# Task I of the array analyses slice I of N of INPUT (the games numbered I+1, I+1+N, ...) into
# OUTDIR/shard-I.pgn (shard-I.jsonl with --format jsonl), with one job per CPU of the task. The
# slice is resumed when its output exists: a task that was requeued or rerun finishes what it
# started. scripts/cluster/merge.sh joins the slices in the order of the input.
#SBATCH --job-name=torvo-analyse
#SBATCH --cpus-per-task=1
#SBATCH --requeue
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: sbatch --array=0-N-1 $0 TORVO INPUT OUTDIR [torvo analyse options...]" >&2
    exit 2
fi
torvo="$1" input="$2" outdir="$3"
shift 3
index="${SLURM_ARRAY_TASK_ID:?run this script as a task of a job array (sbatch --array)}"
count="${SLURM_ARRAY_TASK_COUNT:?}"
# The slices are numbered from the array's first task.
index=$((index - ${SLURM_ARRAY_TASK_MIN:-0}))

extension=pgn
for word in "$@"; do
    [ "$word" = jsonl ] && extension=jsonl
done
mkdir -p "$outdir"
exec "$torvo" analyse --no-progress --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@" \
    --shard "$index/$count" --resume --output "$outdir/shard-$index.$extension" "$input"
