#!/usr/bin/env bash
# The first round of the evaluation network, from nothing but this repository: training data
# from the strong search with its linear evaluation (torvo datagen, seed 1), then the network
# trained on it with fixed seeds. The same command gives the same data file and the same
# network file, byte for byte (the data whatever the number of jobs; the network with the same
# torch build).
#
# Usage: scripts/network/round1.sh [--jobs N] TORVO OUTDIR
#   TORVO   the torvo binary that labels the positions (a Release build)
#   OUTDIR  where gen1.tvd, net1.tnn and the logs go
# The data's size and the training's settings are the round's own (below); the jobs only
# change how long it takes (one job per processor by default). Net 1 was quantised with QB 64,
# the trainer's default then: it is named here so that the file stays the same.
set -euo pipefail

# shellcheck source=round-arguments.sh
source "$(dirname "${BASH_SOURCE[0]}")/round-arguments.sh"

GAMES=126118
SEED=1
"$torvo" datagen --games "$GAMES" --seed "$SEED" "${jobs[@]}" --no-progress --log-every 5000 \
    --output "$outdir/gen1.tvd" --resume 2>&1 | tee "$outdir/gen1.log"
/usr/bin/python3 "$here/train.py" "$outdir/gen1.tvd" --out "$outdir/net1.tnn" \
    --hidden 256 --epochs 8 --batch-size 16384 --threads 8 --seed "$SEED" --qb 64 2>&1 | tee "$outdir/net1.log"
