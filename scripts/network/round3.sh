#!/usr/bin/env bash
# The third round of the evaluation network: the data of rounds 1 and 2 (seeds 1 and 2) and
# twice round 1's games again from the same search (seed 3), all labelled by the strong search
# with its linear evaluation, and a network trained on the three with the logistic's scale
# fitted to the data. The held-out loss of round 2 stopped falling after five epochs of 295,000
# games: this round doubles the games rather than the epochs. The same command gives the same
# data files and the same network file, byte for byte (the data whatever the number of jobs;
# the network with the same torch build).
#
# Usage: scripts/network/round3.sh [--jobs N] TORVO OUTDIR
#   TORVO   the torvo binary that labels the positions (a Release build)
#   OUTDIR  where gen1.tvd, gen2.tvd, gen3.tvd, net3.tnn and the logs go (finished data files
#           of the rounds before are used as they are)
set -euo pipefail

# shellcheck source=round-arguments.sh
source "$(dirname "${BASH_SOURCE[0]}")/round-arguments.sh"

generate gen1 126118 1
generate gen2 168679 2
generate gen3 340000 3
/usr/bin/python3 "$here/train.py" "$outdir/gen1.tvd" "$outdir/gen2.tvd" "$outdir/gen3.tvd" \
    --out "$outdir/net3.tnn" --hidden 256 --epochs 6 --batch-size 8192 --threads 14 --seed 3 \
    --sigmoid-scale fit --qb 256 2>&1 | tee "$outdir/net3.log"
