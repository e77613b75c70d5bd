#!/usr/bin/env bash
# Speed of the web page: builds it (scripts/web.sh --build-only), then prints the size of its
# files, the bytes a first load and a reload take from the server, the time from opening the page
# in Debian's chromium until the board can be played, and the nodes per second of the same fixed-depth searches in the browser and in the
# native build, with a check that both searched the same number of nodes, then per thread with
# several threads.
#
# Usage: bench/web.sh [--native ENGINE] [--depth D] [--positions N] [--loads N] [--rounds N]
#                     [--hash MIB,MIB...] [--options NAME=VALUE,...] [--threads N]
#   ENGINE  the native engine to compare with (default: build/torvo of this repository)
#   D       depth of each search (default 23: a second or more each); N positions of
#           bench/positions.txt (default 10)
#   --loads how often the page is opened (default 5); --rounds how often each search is
#           repeated, the shortest time counting (default 3); --hash the table sizes to
#           measure with (default 96,1: the default size, and one small enough that page
#           faults of a fresh table do not weigh on the native build); --options the UCI
#           options both engines get before every search (e.g. Search=strong,UseNetwork=true);
#           --threads the threads of a last run of the same searches (default 2, 1: none),
#           whose speed is given per thread
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
args=()
while [ $# -gt 0 ]; do
    if [ "$1" = --native ] && [ $# -ge 2 ]; then
        args+=(--native "$(cd "$(dirname "$2")" && pwd)/$(basename "$2")")
        shift 2
    else
        args+=("$1")
        shift
    fi
done
"$root/scripts/web.sh" --build-only
if [ ! -x "$root/build/torvo" ] && [[ " ${args[*]-} " != *" --native "* ]]; then
    echo "web.sh: build the native engine first (cmake --build build), or give --native ENGINE" >&2
    exit 2
fi
cd "$root/web"
exec node bench/speed.mjs "${args[@]}"
