#!/usr/bin/env bash
# How well the web page's review marks agree with a reference engine's: three well-known games
# (web/bench/games/famous.pgn, with their sources) reviewed in the page at 0.3 s and 1 s a position,
# against Debian's stockfish to a fixed depth on the same scale (web/bench/review-agreement.mjs).
# The reference is for this measurement only: the page never ships or uses it. Prints figures and
# never fails on them; the review's default time per position was chosen with it.
#
# Usage: bench/review-agreement.sh [--times MS,MS...] [--depth D]
#   MS  the page's times per position (100, 300, 1000, 3000; default 300,1000)
#   D   the reference's depth (default 16)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
. "$root/scripts/deps.sh"
ensure_packages stockfish chromium >&2
"$root/scripts/web.sh" --build-only
cd "$root/web"
exec node bench/review-agreement.mjs "$@"
