#!/usr/bin/env bash
# The second round of the evaluation network: round 1's data (seed 1) and 1.3 times as much again
# from the same search (seed 2), both labelled by the strong search with its linear
# evaluation, and a network trained on the two with the logistic's scale fitted to the data
# (train.py --sigmoid-scale fit), so that its centipawns stay on the search's scale. The same
# command gives the same data files and the same network file, byte for byte (the data whatever
# the number of jobs; the network with the same torch build).
#
# Usage: scripts/network/round2.sh [--jobs N] TORVO OUTDIR
#   TORVO   the torvo binary that labels the positions (a Release build)
#   OUTDIR  where gen1.tvd, gen2.tvd, net2.tnn and the logs go (a finished gen1.tvd of
#           round1.sh is used as it is)
set -euo pipefail

# shellcheck source=round-arguments.sh
source "$(dirname "${BASH_SOURCE[0]}")/round-arguments.sh"

generate gen1 126118 1
generate gen2 168679 2
/usr/bin/python3 "$here/train.py" "$outdir/gen1.tvd" "$outdir/gen2.tvd" --out "$outdir/net2.tnn" \
    --hidden 256 --epochs 6 --batch-size 8192 --threads 14 --seed 2 --sigmoid-scale fit --qb 256 2>&1 |
    tee "$outdir/net2.log"
