#!/usr/bin/env bash
# One slice of a game collection per task of a Slurm job array:
#
#   sbatch --array=0-N-1 [--cpus-per-task=C] scripts/cluster/analyse-array.sbatch \
#       TORVO N INPUT OUTDIR [torvo analyse options...]
#
# Task I of the array analyses slice I of N of INPUT (the games numbered I+1, I+1+N, ...) into
# OUTDIR/shard-I.pgn (shard-I.jsonl with --format jsonl), with one job per CPU of the task. The
# slice count N is given, and the slice is the task's own id: rerunning one task (sbatch
# --array=3 ...) redoes slice 3 of N, nothing else. The slice is resumed when its output exists:
# a task that was requeued or rerun finishes what it started. scripts/cluster/merge.sh joins the
# slices in the order of the input.
#SBATCH --job-name=torvo-analyse
#SBATCH --cpus-per-task=1
#SBATCH --requeue
set -euo pipefail

if [ $# -lt 4 ]; then
    echo "usage: sbatch --array=0-N-1 $0 TORVO N INPUT OUTDIR [torvo analyse options...]" >&2
    exit 2
fi
torvo="$1" count="$2" input="$3" outdir="$4"
shift 4
index="${SLURM_ARRAY_TASK_ID:?run this script as a task of a job array (sbatch --array)}"
case "$count" in ''|*[!0-9]*|0) echo "$0: N must be a whole number >= 1, not '$count'" >&2; exit 2 ;; esac
case "$index" in ''|*[!0-9]*) echo "$0: the task id '$index' is not a slice number" >&2; exit 2 ;; esac
if [ "$index" -ge "$count" ]; then
    echo "$0: task $index is beyond the $count slices (the array runs 0-$((count - 1)))" >&2
    exit 2
fi

extension=pgn
for word in "$@"; do
    [ "$word" = jsonl ] && extension=jsonl
done
mkdir -p "$outdir"
exec "$torvo" analyse --no-progress --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@" \
    --shard "$index/$count" --resume --output "$outdir/shard-$index.$extension" "$input"
