# The arguments of the round scripts (round1.sh to round4.sh), sourced by them:
#   [--jobs N] TORVO OUTDIR
# sets jobs (the datagen words for --jobs, or none), torvo, outdir (made) and here (this
# folder); with other arguments it prints the calling script's header comment and exits 2.
# It also defines generate NAME GAMES SEED: OUTDIR/NAME.tvd made (or finished) by torvo datagen,
# its log appended to OUTDIR/NAME.log.
jobs=()
if [ "${1:-}" = --jobs ]; then
    jobs=(--jobs "$2")
    shift 2
fi
if [ $# -ne 2 ]; then
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
torvo="$1" outdir="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$outdir"

generate() {  # NAME GAMES SEED
    "$torvo" datagen --games "$2" --seed "$3" "${jobs[@]}" --no-progress --log-every 5000 \
        --output "$outdir/$1.tvd" --resume 2>&1 | tee -a "$outdir/$1.log"
}
