#!/usr/bin/env bash
# How well the web page's review marks agree with a reference engine's: seven well-known games
# (web/bench/games/famous.pgn) reviewed in the page at its choices of nodes per position, against
# Debian's stockfish to a fixed depth on the same scale (web/bench/review-agreement.mjs): the
# precision and recall of the page's blunders (??) and mistakes (?). The reference is for this
# measurement only: the page never ships or uses it. Prints figures and never fails on them; the
# review's default nodes per position and its deeper second look were chosen with it.
#
# Usage: bench/review-agreement.sh [--nodes N,N...] [--depth D] [--repeat R]
#   N  the page's nodes per position (250000, 1000000, 4000000; default 250000,1000000)
#   D  the reference's depth (default 18)
#   R  reviews of each game by the page (default 1; from 2 on, the marks that changed are counted)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
. "$root/scripts/deps.sh"
ensure_packages stockfish chromium >&2
"$root/scripts/web.sh" --build-only
cd "$root/web"
exec node bench/review-agreement.mjs "$@"
