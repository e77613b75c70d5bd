#!/usr/bin/env bash
# The fourth round of the evaluation network: round 3's data again (the 53,547,006 positions of
# rounds 1 to 3, labelled by the strong search with its linear evaluation), two networks trained
# with the result's weight lambda at 0 (the search's score alone) and at 0.2 instead of round 3's
# 0.5: on round 3's held-out positions its network predicted the results far better than the
# linear evaluation, but lay further from the search's scores, and gained nothing in play. Both
# trainings run side by side on seven threads each. The same command gives the same data files
# and the same network files, byte for byte (the data whatever the number of jobs; the networks
# with the same torch build and thread count).
#
# Usage: scripts/network/round4.sh [--jobs N] TORVO OUTDIR
#   TORVO   the torvo binary that labels the positions (a Release build)
#   OUTDIR  where gen1.tvd, gen2.tvd, gen3.tvd, net4-l0.0.tnn, net4-l0.2.tnn and the logs go
#           (finished data files of the rounds before are used as they are)
set -euo pipefail

# shellcheck source=round-arguments.sh
source "$(dirname "${BASH_SOURCE[0]}")/round-arguments.sh"

generate gen1 126118 1
generate gen2 168679 2
generate gen3 340000 3
for blend in 0.0 0.2; do
    /usr/bin/python3 "$here/train.py" "$outdir/gen1.tvd" "$outdir/gen2.tvd" "$outdir/gen3.tvd" \
        --out "$outdir/net4-l$blend.tnn" --hidden 256 --epochs 5 --batch-size 8192 --threads 7 --seed 3 \
        --sigmoid-scale fit --qb 256 --lambda "$blend" >"$outdir/net4-l$blend.log" 2>&1 &
done
wait
cat "$outdir/net4-l0.0.log" "$outdir/net4-l0.2.log"
# The evaluations on the held-out positions of the trainings (the same seed holds out the same games).
/usr/bin/python3 "$here/heldout.py" --torvo "$torvo" "$outdir/gen1.tvd" "$outdir/gen2.tvd" "$outdir/gen3.tvd" \
    --seed 3 --net "$outdir/net4-l0.0.tnn" --net "$outdir/net4-l0.2.tnn" | tee "$outdir/heldout4.txt"
