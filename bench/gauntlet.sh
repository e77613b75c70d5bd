#!/usr/bin/env bash
# A gauntlet of Torvo against Debian's engines: for each opponent, GAMES games (each opening line
# of bench/openings.pgn twice, colours reversed) under xboard as the referee, every engine in UCI
# through polyglot with one thread and 64 MB tables, pondering off, Torvo without a book; then
# one line an opponent with the games, the score and the Elo difference it implies with its 95%
# interval.
# The games are played by bench/sprt.py (its --fixed mode: all pairs, whatever the LLR).
#
# Usage: bench/gauntlet.sh [options] TORVO [OPPONENT...]
#   TORVO             the torvo binary (copy it out of the build folder first)
#   OPPONENT          a UCI engine command path (default: toga2 ethereal-chess glaurung from
#                     /usr/games; apt-get install toga2 ethereal-chess glaurung)
#   --options LIST    Torvo's UCI options, "Name=value,..." (e.g. "UseNetwork=false")
#   --games N         games an opponent (even; default 100)
#   --tc TC --inc S   the time control as xboard takes it (default 0:10 and 0.1)
#   --concurrency N   pairs played at once (default: the processors less one)
#   --out DIR         where each opponent's games go (default a new /tmp/torvo-gauntlet.XXXXXX)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage() { sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }

options="" games=100 tc=0:10 inc=0.1 out=""
concurrency=$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))
while [ $# -gt 0 ]; do
    case "$1" in
        --options) options="$2"; shift 2 ;;
        --games) games="$2"; shift 2 ;;
        --tc) tc="$2"; shift 2 ;;
        --inc) inc="$2"; shift 2 ;;
        --concurrency) concurrency="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        -*) echo "gauntlet.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
        *) break ;;
    esac
done
if [ $# -lt 1 ]; then usage >&2; exit 2; fi
case "$games" in ''|*[!0-9]*) echo "gauntlet.sh: --games must be an even number >= 2" >&2; exit 2 ;; esac
if [ "$games" -lt 2 ] || [ $((games % 2)) -ne 0 ]; then
    echo "gauntlet.sh: --games must be an even number >= 2" >&2
    exit 2
fi
torvo="$1"
shift
opponents=("$@")
[ ${#opponents[@]} -gt 0 ] || opponents=(/usr/games/toga2 /usr/games/ethereal-chess /usr/games/glaurung)
[ -n "$out" ] || out="$(mktemp -d /tmp/torvo-gauntlet.XXXXXX)"
mkdir -p "$out"

status=0
summary=()
for opponent in "${opponents[@]}"; do
    name="$(basename "$opponent")"
    log="$out/$name.log"
    python3 "$root/bench/sprt.py" --new "$torvo" --new-options "Hash=64${options:+,$options}" \
        --base "$opponent" --base-options "Hash=64" \
        --tc "$tc" --inc "$inc" --fixed --max-pairs $((games / 2)) --concurrency "$concurrency" \
        --out "$out/$name" >"$log" 2>&1
    code=$?
    line="$(grep '^Result:' "$log" | tail -1)"
    if [ -z "$line" ] || [ "$code" -eq 3 ]; then
        echo "gauntlet.sh: $name: no result or a protocol problem (see $log)" >&2
        status=1
    fi
    summary+=("$(printf '%-16s %s' "$name" "${line#Result: }")")
done
echo "Torvo: $torvo (${options:-defaults}), $games games an opponent at $tc + $inc s; games in $out"
printf '%s\n' "${summary[@]}"
exit "$status"
