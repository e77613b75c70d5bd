#!/usr/bin/env bash
# One slice of a training data run per task of a Slurm job array:
#
#   sbatch --array=0-N-1 [--cpus-per-task=C] scripts/cluster/datagen-array.sbatch \
#       TORVO N OUTDIR --games G [torvo datagen options...]
#
# Task I of the array plays slice I of N of the run (the games numbered I, I+N, I+2N, ... of
# the G games) into OUTDIR/shard-I.dat, with one job per CPU of the task. The slice count N is
# given, and the slice is the task's own id: rerunning one task (sbatch --array=3 ...) redoes
# slice 3 of N, nothing else. The slice is resumed when its output exists: a task that was
# requeued or rerun goes on after its last complete game. scripts/cluster/merge-data.sh joins
# the slices.
#SBATCH --job-name=torvo-datagen
#SBATCH --cpus-per-task=1
#SBATCH --requeue
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: sbatch --array=0-N-1 $0 TORVO N OUTDIR --games G [torvo datagen options...]" >&2
    exit 2
fi
torvo="$1" count="$2" outdir="$3"
shift 3
index="${SLURM_ARRAY_TASK_ID:?run this script as a task of a job array (sbatch --array)}"
case "$count" in ''|*[!0-9]*|0) echo "$0: N must be a whole number >= 1, not '$count'" >&2; exit 2 ;; esac
case "$index" in ''|*[!0-9]*) echo "$0: the task id '$index' is not a slice number" >&2; exit 2 ;; esac
if [ "$index" -ge "$count" ]; then
    echo "$0: task $index is beyond the $count slices (the array runs 0-$((count - 1)))" >&2
    exit 2
fi

mkdir -p "$outdir"
jobs=()
[ -n "${SLURM_CPUS_PER_TASK:-}" ] && jobs=(--jobs "$SLURM_CPUS_PER_TASK")
exec "$torvo" datagen --no-progress "${jobs[@]}" "$@" \
    --shard "$index/$count" --resume --output "$outdir/shard-$index.dat"
