#!/usr/bin/env bash
# The fifth round of the evaluation network, its data: games of the strong search with its
# linear evaluation as before, but each move searched four times as long (a soft limit of
# 20,000 nodes instead of 5,000), so that the scores the network learns from see further than
# the evaluation does. Round 4 found that a network trained on 5,000-node scores comes only a
# little nearer to them than the linear evaluation itself. 400,000 games from seed 5; a run that
# was stopped goes on where it stopped (--resume, the same settings). The same command gives the
# same data file, byte for byte, whatever the number of jobs.
#
# Usage: scripts/network/round5.sh [--jobs N] TORVO OUTDIR
#   TORVO   the torvo binary that labels the positions (a Release build)
#   OUTDIR  where gen5.tvd and its log go
set -euo pipefail

# shellcheck source=round-arguments.sh
source "$(dirname "${BASH_SOURCE[0]}")/round-arguments.sh"

"$torvo" datagen --games 400000 --nodes 20000 --seed 5 "${jobs[@]}" --no-progress --log-every 2000 \
    --output "$outdir/gen5.tvd" --resume 2>&1 | tee -a "$outdir/gen5.log"
