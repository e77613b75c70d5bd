#!/usr/bin/env bash
# Measures the strength levels (UCI_LimitStrength + UCI_Elo) by matches against Debian's
# engines and Torvo itself, then prints the strength table (bench/strength.md shows the one
# measured for this repository).
#
# Usage: bench/strength.sh [options]
#   --engine PATH     the torvo binary (default: build/torvo of this repository)
#   --tc TC           base time per game, minutes[:seconds] (default 0:05)
#   --inc SECONDS     increment per move (default 0.05)
#   --games N         games per pairing, colours alternating, each opening line twice (default 10)
#   --pairings LIST   the pairings, "SETTING:OPPONENT ..." (default: the list below). SETTING is
#                     a rating from 800 to 2400 or "full" (no strength limit), with the prefix
#                     "strong-" for the strong search (e.g. strong-full, strong-1600); OPPONENT
#                     is fairymax, hoichess, sjeng, phalanx, glaurung, full (Torvo at full
#                     strength) or a setting (Torvo at that setting, e.g. 2000, strong-full)
#   --settings LIST   only the default pairings of these settings ("800 1000 ...")
#   --jobs J          matches played at once (default 2; each match has one engine thinking
#                     at a time, pondering off, so two matches keep two cores busy)
#   --out DIR         where every pairing's games, logs and summary go (default: a new
#                     directory /tmp/torvo-strength.XXXXXX); pairings already complete in DIR
#                     are not played again
#   --table-only      play nothing: print the table of the pairings found in --out DIR
#   --anchor NAME=R   an opponent's rating held fixed in the fit (replaces the default; see
#                     bench/match-stats.py: fairymax 1940, phalanx 2521, glaurung 2793)
#   -h, --help        this text
#
# Every game starts from one of the opening lines in bench/openings.pgn, each line twice with the
# colours reversed; the opponents play with their default settings except glaurung (through
# polyglot, one thread, no own book, see below) and phalanx (scripts/match.sh's settings: its own book, no
# learning). Torvo plays without a book. The table (bench/match-stats.py table) gives for each
# pairing the games, wins/draws/losses, score and the rating the score implies against the
# opponent's rating, then the rating of each setting that fits all its games, with a margin.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export PATH="$PATH:/usr/games"

usage() { sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }

# The pairings that were played for bench/strength.md: each setting meets the one or two
# opponents nearest its strength; Torvo at full strength meets all of Debian's engines.
default_pairings="
full:fairymax full:hoichess full:sjeng full:phalanx full:glaurung
2200:full 2200:sjeng
2000:fairymax 2000:sjeng
1800:fairymax 1800:2000
1600:fairymax 1600:1800
1400:1600 1400:1800
1200:1400 1200:1600
1000:1200 1000:1400
800:1000 800:1200
"

engine="$root/build/torvo" tc=0:05 inc=0.05 games=10 jobs=2 outdir="" table_only=0
pairings="$default_pairings" settings="" anchors=()
while [ $# -gt 0 ]; do
    case "$1" in
        --engine) engine="${2:?--engine needs a path}"; shift ;;
        --tc) tc="${2:?--tc needs a time}"; shift ;;
        --inc) inc="${2:?--inc needs seconds}"; shift ;;
        --games) games="${2:?--games needs a number}"; shift ;;
        --pairings) pairings="${2:?--pairings needs a list}"; shift ;;
        --settings) settings="${2:?--settings needs a list}"; shift ;;
        --jobs) jobs="${2:?--jobs needs a number}"; shift ;;
        --out) outdir="${2:?--out needs a directory}"; shift ;;
        --table-only) table_only=1 ;;
        --anchor) anchors+=(--anchor "${2:?--anchor needs NAME=RATING}"); shift ;;
        -h|--help) usage; exit 0 ;;
        *) echo "strength.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
case "$engine" in /*) ;; *) engine="$PWD/$engine" ;; esac
case "$jobs" in ''|*[!0-9]*|0) echo "strength.sh: --jobs must be a positive number" >&2; exit 2 ;; esac
if [ -n "$settings" ]; then
    chosen=""
    for pairing in $pairings; do
        for s in $settings; do
            [ "${pairing%%:*}" = "$s" ] && chosen="$chosen $pairing"
        done
    done
    pairings="$chosen"
fi
if [ -z "$outdir" ]; then
    [ "$table_only" = 1 ] && { echo "strength.sh: --table-only needs --out DIR" >&2; exit 2; }
    outdir="$(mktemp -d /tmp/torvo-strength.XXXXXX)"
fi
mkdir -p "$outdir" && outdir="$(cd "$outdir" && pwd)" || exit 2

valid_setting() {
    local level="${1#strong-}"
    [ "$level" = full ] || { [[ "$level" =~ ^[0-9]+$ ]] && [ "$level" -ge 800 ] && [ "$level" -le 2400 ]; }
}

# torvo_options SETTING: the xboard options of a Torvo setting ("strong-" chooses the strong search).
torvo_options() {
    local level="${1#strong-}" options=()
    [ "$level" != "$1" ] && options+=("Search=strong")
    [ "$level" != full ] && options+=("UCI_LimitStrength=1" "UCI_Elo=$level")
    (IFS=,; echo "${options[*]}")
}

# play SETTING OPPONENT: one pairing into $outdir/SETTING-vs-OPPONENT.
play() {
    local setting="$1" opponent="$2" dir="$outdir/$1-vs-$2" args=()
    local name="Torvo-$setting"
    local first_options
    first_options="$(torvo_options "$setting")"
    [ -n "$first_options" ] && args+=(--first-options "$first_options")
    case "$opponent" in
        fairymax) args+=(--opponent-name Fairy-Max fairymax) ;;
        hoichess) args+=(--opponent-name HoiChess "$outdir/hoichess.sh") ;;
        sjeng) args+=(--opponent-name Sjeng sjeng) ;;
        phalanx) args+=(--opponent-name Phalanx phalanx) ;;
        glaurung) args+=(--opponent-name Glaurung "$outdir/glaurung.sh") ;;
        full) args+=(--opponent-name Torvo-full "$engine xboard") ;;
        *) args+=(--opponent-name "Torvo-$opponent"
                  --second-options "$(torvo_options "$opponent")" "$engine xboard") ;;
    esac
    mkdir -p "$dir"
    printf 'setting=%s\nopponent=%s\nfirst=%s\ntc=%s+%s\n' "$setting" "$opponent" "$name" "$tc" "$inc" \
        >"$dir/pairing.txt"
    # match.sh's positional arguments after the opponent: GAMES is given first.
    "$root/scripts/match.sh" --engine "$engine" --name "$name" --openings "$root/bench/openings.pgn" \
        --out "$dir" "${args[@]:0:${#args[@]}-1}" \
        "$games" "${args[${#args[@]}-1]}" "$tc" "$inc" off >"$dir/match.txt" 2>&1
    echo "$(date +%H:%M:%S) $setting vs $opponent: $(grep -a '^Score of' "$dir/match.txt" || echo 'no score')"
}

# Glaurung speaks UCI: it plays through polyglot, with one thread, without its own book and
# without pondering. A small script starts polyglot, shielded from the SIGINT that xboard
# sends before the first move when the engine's features have not arrived yet (polyglot quits
# on it, and Glaurung takes a moment to start).
glaurung_wrapper() {
    cat >"$outdir/glaurung.ini" <<EOF
[PolyGlot]
EngineCommand = glaurung
EngineDir = .
Book = false

[Engine]
Threads = 1
OwnBook = false
Ponder = false
EOF
    printf '#!/bin/sh\ntrap "" INT\npolyglot "%s"\n' "$outdir/glaurung.ini" >"$outdir/glaurung.sh"
    # HoiChess too takes a moment to start, and xboard, before it has the engine's features
    # (colors=0 among them), sends "white" or "black", after which HoiChess does not move: the
    # script drops those two words, which xboard would not send once it knows the features.
    printf '#!/bin/sh\ntrap "" INT\nsed -u -e "/^white$/d" -e "/^black$/d" | hoichess\n' \
        >"$outdir/hoichess.sh"
    chmod +x "$outdir/glaurung.sh" "$outdir/hoichess.sh"
}

if [ "$table_only" = 0 ]; then
    glaurung_wrapper
    [ -x "$engine" ] || { echo "strength.sh: no engine binary at $engine" >&2; exit 2; }
    for pairing in $pairings; do
        setting="${pairing%%:*}" opponent="${pairing#*:}"
        if ! valid_setting "$setting"; then echo "strength.sh: bad setting in $pairing" >&2; exit 2; fi
        case "$opponent" in
            fairymax|hoichess|sjeng|phalanx|glaurung|full) ;;
            *) valid_setting "$opponent" || { echo "strength.sh: bad opponent in $pairing" >&2; exit 2; } ;;
        esac
    done
    echo "Strength matches: $games games a pairing at $tc + $inc s, $jobs at once; results in $outdir"
    running=0
    for pairing in $pairings; do
        setting="${pairing%%:*}" opponent="${pairing#*:}"
        done_games=$(grep -c '^\[Result "\(1-0\|0-1\|1/2-1/2\)"\]' \
            "$outdir/$setting-vs-$opponent/games.pgn" 2>/dev/null)
        if [ "${done_games:-0}" -ge "$games" ]; then
            echo "$setting vs $opponent: already played in $outdir"
            continue
        fi
        rm -rf "$outdir/$setting-vs-$opponent"
        play "$setting" "$opponent" &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n
            running=$((running - 1))
        fi
    done
    wait
    echo
fi

dirs=()
for dir in "$outdir"/*-vs-*; do
    [ -f "$dir/pairing.txt" ] && [ -f "$dir/games.pgn" ] && dirs+=("$dir")
done
[ ${#dirs[@]} -gt 0 ] || { echo "strength.sh: no games in $outdir" >&2; exit 1; }
echo "Engine $engine"
python3 "$root/bench/match-stats.py" table "${anchors[@]}" "${dirs[@]}"
