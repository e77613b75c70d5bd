#!/usr/bin/env bash
# Plays a match of Torvo Chess against another xboard engine, with Debian's xboard as the
# referee (window hidden, under xvfb), then prints the score, the result and termination of
# every game, and the protocol problems found in xboard's debug file.
#
# Usage: scripts/match.sh [options] [GAMES [OPPONENT [TC [INC [PONDER [OUTDIR]]]]]]
#   GAMES       number of games, colours alternate (default 20)
#   OPPONENT    fairymax (default), phalanx, or the command line of any xboard engine
#   TC          base time per game, minutes[:seconds] as xboard's -tc takes it (default 0:10)
#   INC         increment in seconds per move, may be fractional (default 0.1)
#   PONDER      on or off: xboard's -ponderNextMove, i.e. "hard" or "easy" (default off)
#   OUTDIR      where games.pgn, xboard.debug, xboard.log and summary.txt are written
#               (default: a new directory /tmp/torvo-match.XXXXXX)
# Options:
#   --engine PATH   the torvo binary (default: build/torvo of this repository)
#   --protocol P    how xboard talks to Torvo: xboard (default; "torvo xboard") or uci (Torvo
#                   started without arguments and driven in UCI through Debian's polyglot
#                   adapter, as a UCI GUI would start it)
#   --book FILE     copy FILE as TorvoBook.bin into the engine's working directory
#                   (default: no book, the engine plays from its own search)
#   --strict        also count replies to commands that are not moves as problems: the
#                   engine's "Error" to optional ones (computer, ...) and an opponent's
#                   "Illegal move: computer" (phalanx answers unknown commands that way)
#   --out DIR       same as OUTDIR
#   --first-options LIST, --second-options LIST
#                   options to set in Torvo (first) or the opponent (second), as xboard's
#                   -firstOptions/-secondOptions take them: "Name=value,Name=value"; only options
#                   the engine announces are set (Torvo under xboard: MultiPV,
#                   UCI_LimitStrength, UCI_Elo; under --protocol uci every UCI option it has,
#                   e.g. "Threads=2", through polyglot)
#   --opponent-protocol P
#                   how xboard talks to the opponent: xboard (default) or uci (through
#                   polyglot; --protocol uci and an opponent "torvo" plays Torvo against Torvo)
#   --cores N       xboard's -smpCores N: "cores N" to every xboard engine that announces smp
#   --name NAME, --opponent-name NAME
#                   the names in the PGN (default Torvo and the opponent's program name); the
#                   score is counted for NAME, so the two must not contain one another
#   --openings FILE start the games from the opening lines of the PGN file FILE, each line
#                   twice with the colours reversed (xboard's -loadGameIndex -2), from its
#                   first game on, rewound at its end
#   --variant NAME  xboard's -variant NAME, e.g. fischerandom (Chess960: xboard draws each
#                   game's start position and sends it with setboard)
#   --smoke         2 games at 0:05 + 0.1 against fairymax, without pondering (for CI); the
#                   only positional argument then allowed is OUTDIR: scripts/match.sh --smoke [DIR]
#   -h, --help      this text
#
# Each engine runs in its own directory inside a fresh temporary working directory (removed at
# the end); xboard's settings are read from and kept in there, never in $HOME. xboard never
# adjudicates a game on the score: only mates, insufficient material, the fifty-move and
# repetition rules (after the engines had the chance to claim them), flags and false claims end
# a game early. Claims are verified (-testClaims true); a side whose time runs out loses
# (-autoCallFlag true). The engine announces reuse=0, so xboard starts it afresh for every game;
# the pause between games is 2 s instead of xboard's 10 s.
#
# Exit status: 0 when the match finished without protocol problems; 1 when a problem was found
# (an "Error" line from the engine, an illegal move from either side, tellusererror, an engine
# that exited or crashed, a loss on time of the engine, a false claim, a missing game); 2 on bad
# usage or when xboard could not run.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export PATH="$PATH:/usr/games"

usage() { sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }

games=20 opponent=fairymax tc=0:10 inc=0.1 ponder=off outdir=""
engine="$root/build/torvo" book="" strict="" smoke=0 protocol=xboard
first_options="" second_options="" opponent_protocol=xboard cores="" name=Torvo
opponent_name_given="" openings="" variant=""
positional=()
while [ $# -gt 0 ]; do
    case "$1" in
        --engine) engine="${2:?--engine needs a path}"; shift ;;
        --protocol) protocol="${2:?--protocol needs xboard or uci}"; shift ;;
        --book) book="${2:?--book needs a file}"; shift ;;
        --out) outdir="${2:?--out needs a directory}"; shift ;;
        --first-options) first_options="${2?--first-options needs a list}"; shift ;;
        --second-options) second_options="${2?--second-options needs a list}"; shift ;;
        --opponent-protocol) opponent_protocol="${2:?--opponent-protocol needs xboard or uci}"; shift ;;
        --cores) cores="${2:?--cores needs a number}"; shift ;;
        --name) name="${2:?--name needs a name}"; shift ;;
        --opponent-name) opponent_name_given="${2:?--opponent-name needs a name}"; shift ;;
        --openings) openings="${2:?--openings needs a PGN file}"; shift ;;
        --variant) variant="${2:?--variant needs a name}"; shift ;;
        --strict) strict=--strict ;;
        --smoke) smoke=1 ;;
        -h|--help) usage; exit 0 ;;
        --) shift; positional+=("$@"); break ;;
        -*) echo "match.sh: unknown option $1" >&2; exit 2 ;;
        *) positional+=("$1") ;;
    esac
    shift
done
if [ "$smoke" = 1 ]; then
    [ ${#positional[@]} -gt 1 ] && { echo "match.sh: --smoke takes only OUTDIR" >&2; exit 2; }
    [ ${#positional[@]} -eq 1 ] && outdir="${positional[0]}"
    positional=()
    games=2 opponent=fairymax tc=0:05 inc=0.1 ponder=off
fi
[ ${#positional[@]} -gt 0 ] && games="${positional[0]}"
[ ${#positional[@]} -gt 1 ] && opponent="${positional[1]}"
[ ${#positional[@]} -gt 2 ] && tc="${positional[2]}"
[ ${#positional[@]} -gt 3 ] && inc="${positional[3]}"
[ ${#positional[@]} -gt 4 ] && ponder="${positional[4]}"
[ ${#positional[@]} -gt 5 ] && outdir="${positional[5]}"
[ ${#positional[@]} -gt 6 ] && { echo "match.sh: too many arguments" >&2; exit 2; }

case "$games" in ''|*[!0-9]*|0) echo "match.sh: GAMES must be a positive number" >&2; exit 2 ;; esac
case "$ponder" in
    on|true|yes|1) ponder=true ;;
    off|false|no|0) ponder=false ;;
    *) echo "match.sh: PONDER must be on or off" >&2; exit 2 ;;
esac
if ! [[ "$tc" =~ ^[0-9]+(:[0-9]{1,2})?$ ]]; then
    echo "match.sh: TC must be minutes or minutes:seconds, e.g. 1 or 0:10" >&2; exit 2
fi
if ! [[ "$inc" =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
    echo "match.sh: INC must be a number of seconds, e.g. 0 or 0.1" >&2; exit 2
fi
case "$protocol" in xboard|uci) ;; *) echo "match.sh: PROTOCOL must be xboard or uci" >&2; exit 2 ;; esac
case "$opponent_protocol" in
    xboard|uci) ;; *) echo "match.sh: the opponent's protocol must be xboard or uci" >&2; exit 2 ;;
esac
case "$cores" in ''|[1-9]|[1-9][0-9]) ;; *) echo "match.sh: --cores must be a number" >&2; exit 2 ;; esac
if [ -n "$openings" ]; then
    [ -f "$openings" ] || { echo "match.sh: no openings file $openings" >&2; exit 2; }
    openings="$(cd "$(dirname "$openings")" && pwd)/$(basename "$openings")"
fi
case "$engine" in /*) ;; *) engine="$PWD/$engine" ;; esac
if [ ! -x "$engine" ]; then
    echo "match.sh: no engine binary at $engine (build it first, or give --engine PATH)" >&2
    exit 2
fi
if [ -n "$book" ] && [ ! -f "$book" ]; then
    echo "match.sh: no book file $book" >&2; exit 2
fi
tools=(xvfb-run xboard python3)
[ "$protocol" = uci ] || [ "$opponent_protocol" = uci ] && tools+=(polyglot)
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "match.sh: $tool is missing (Debian packages xvfb, xboard, python3, polyglot)" >&2; exit 2
    fi
done
# Torvo's command line for xboard: its xboard mode, or plain (UCI) behind polyglot.
if [ "$protocol" = uci ]; then
    first_cmd="$engine" first_is_uci=true
else
    first_cmd="$engine xboard" first_is_uci=false
fi

# The opponent's command line and the name it gets in the PGN.
case "$opponent" in
    fairymax)
        # Behind a filter that keeps from it the line "computer", which crashes it.
        opponent_cmd="$root/scripts/fairymax.sh" opponent_name="Fairy-Max" ;;
    phalanx)
        # -l- no learning file, -r0 never resigns, -b+ its opening book, -o+ polls its input
        # so that xboard's moves and "?" reach it while it thinks or ponders.
        opponent_cmd="phalanx -l- -r0 -b+ -o+" opponent_name="Phalanx" ;;
    *)
        opponent_cmd="$opponent" opponent_name="${opponent%% *}"; opponent_name="${opponent_name##*/}" ;;
esac
[ -n "$opponent_name_given" ] && opponent_name="$opponent_name_given"
second_is_uci=false
[ "$opponent_protocol" = uci ] && second_is_uci=true
# xboard options that only some matches use: engine options, cores, opening lines.
extra=()
[ -n "$first_options" ] && extra+=(-firstOptions "$first_options")
[ -n "$second_options" ] && extra+=(-secondOptions "$second_options")
[ -n "$cores" ] && extra+=(-smpCores "$cores")
[ -n "$variant" ] && extra+=(-variant "$variant")
if [ -n "$openings" ]; then
    lines=$(grep -c '^\[Event ' "$openings")
    extra+=(-loadGameFile "$openings" -loadGameIndex -2 -rewindIndex "$lines")
fi
program="${opponent_cmd%% *}"
[ "$opponent" = fairymax ] && program=fairymax
if ! command -v "$program" >/dev/null 2>&1; then
    echo "match.sh: opponent $program not found (Debian package $program?)" >&2
    exit 2
fi

if [ "$opponent" = phalanx ] && [[ "$inc" == *.* ]] && [[ ! "$inc" =~ \.0*$ ]]; then
    echo "note: phalanx reads only whole seconds of increment from xboard's level command;" \
         "with $inc it plays as if there were no increment" >&2
fi
if [ -z "$outdir" ]; then
    outdir="$(mktemp -d /tmp/torvo-match.XXXXXX)"
else
    mkdir -p "$outdir" || exit 2
fi
outdir="$(cd "$outdir" && pwd)"
rm -f "$outdir/games.pgn" "$outdir/xboard.debug" "$outdir/xboard.log" "$outdir/summary.txt"

work="$(mktemp -d /tmp/torvo-match-work.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/torvo" "$work/opponent" "$work/home"
if [ -n "$book" ]; then
    cp "$book" "$work/torvo/TorvoBook.bin"
fi

# Generous wall-clock limit for the whole match: every game gets twice both clocks for 150
# moves plus a minute, and 40 s more per game for a ponder search the engine cannot interrupt.
base_seconds=$(( 10#${tc%%:*} * 60 ))
[[ "$tc" == *:* ]] && base_seconds=$(( base_seconds + 10#${tc#*:} ))
inc_tenths=$(awk -v i="$inc" 'BEGIN { printf "%d", i * 10 + 0.5 }')
per_game=$(( 2 * (base_seconds + 15 * inc_tenths) + 60 ))
[ "$ponder" = true ] && per_game=$(( per_game + 40 ))
limit=$(( games * per_game + 60 ))

echo "Match: $games game(s), $name ($engine, $protocol${first_options:+, $first_options}) vs" \
     "$opponent_name ($opponent_cmd${second_options:+, $second_options})"
echo "       time control $tc + $inc s, pondering $([ "$ponder" = true ] && echo on || echo off)," \
     "book $([ -n "$book" ] && echo "$book" || echo none)${openings:+, openings $openings}"
echo "       results in $outdir (wall-clock limit $limit s)"

started=$SECONDS
(
    # -egtFormats "": no tablebase paths; the egtpath that xboard sends by default ends the
    # polyglot adapter of ethereal-chess before its first game.
    cd "$work" &&
    HOME="$work/home" timeout --kill-after=20 "$limit" xvfb-run -a xboard \
        -noGUI -matchMode true -matchGames "$games" \
        -fcp "$first_cmd" -fd "$work/torvo" -fn "$name" \
        -scp "$opponent_cmd" -sd "$work/opponent" -sn "$opponent_name" \
        -firstIsUCI "$first_is_uci" -secondIsUCI "$second_is_uci" \
        -adapterCommand 'polyglot -noini -ec "%fcp" -ed "%fd"' \
        -firstProtocolVersion 2 -secondProtocolVersion 2 \
        -tc "$tc" -inc "$inc" -ponderNextMove "$ponder" \
        -autoCallFlag true -testClaims true -checkMates true -materialDraws true \
        -trivialDraws false -adjudicateLossThreshold 0 -adjudicateDrawMoves 0 \
        -ruleMoves 51 -repeatsToDraw 6 -matchPause 2000 \
        -saveGameFile "$outdir/games.pgn" \
        -debugMode true -nameOfDebugFile "$outdir/xboard.debug" -engineDebugOutput 1 \
        -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false \
        -soundProgram "" -showThinking true -egtFormats "" "${extra[@]}"
) </dev/null >"$outdir/xboard.log" 2>&1
status=$?
echo "       xboard finished after $((SECONDS - started)) s with status $status"
grep -a 'final score' "$outdir/xboard.log" | sed 's/^/       /'

{
    python3 "$root/scripts/match-summary.py" --games "$games" --engine "$name" $strict \
        "$outdir/games.pgn" "$outdir/xboard.debug"
} | tee "$outdir/summary.txt"
summary_status=${PIPESTATUS[0]}

if [ "$status" -ne 0 ]; then
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "PROBLEM: the match did not finish within $limit s and was stopped" | tee -a "$outdir/summary.txt"
    else
        echo "PROBLEM: xboard ended with status $status; its output:" | tee -a "$outdir/summary.txt"
        grep -av -e '^ALSA' -e '^aplay' "$outdir/xboard.log" | tail -n 5 | sed 's/^/  /'
    fi
    exit 1
fi
exit "$summary_status"
