#!/usr/bin/env bash
# Whether the engine answers before the flag falls: the clock cases of tests/clock_trust.py
# (xboard's "level"/"time" and UCI's "go wtime ...", each from the issue that asked for a reserve)
# played many times while one spinning process per processor keeps the machine busy (at the
# engine's own priority), and the
# worst answer time of each against its clock; also the first "go movetime 100" of a fresh
# process, at start-up and after "setoption name Hash value 1024".
#
# Usage: bench/clock.sh [ENGINE [TRIES]]   (default build/torvo, 200 tries of each case)
#   ENGINE may carry a wrapper: bench/clock.sh "wine build-win64/torvo.exe" 50
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;; esac
. "$root/bench/engine-command.sh"
resolve_engine clock.sh "${1:-$root/build/torvo}"
tries="${2:-200}"
# The engine last, its wrapper (if any) after it, as the test script takes them.
program="${engine[${#engine[@]}-1]}"
wrapper=("${engine[@]:0:${#engine[@]}-1}")
for only in clocks first_search; do
    python3 "$root/tests/clock_trust.py" --report --tries "$tries" --only "$only" --load-nice 0 \
        "$program" "${wrapper[@]}"
done
