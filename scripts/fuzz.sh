#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz for as long as asked.
#
#   scripts/fuzz.sh TARGET SECONDS [LIBFUZZER OPTIONS...]
#
# TARGET is fen, console, xboard, book, pgn, or all (two at a time, SECONDS each). The targets are built
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/. Every run starts
# from the seeds in tests/fuzz/corpus/TARGET and from what earlier runs found, kept in
# build-fuzz/corpus/TARGET (the seeds in the repository are never changed). A crash, a broken
# rule, a leak or a run slower than 20 s stops the target: the input is written to
# build-fuzz/artifacts/ and the script fails. For each target it prints the number of
# executions, and at the end their total. Missing Debian packages are installed when run as root.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [ $# -lt 2 ]; then
    sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
target="$1"
seconds="$2"
shift 2
case "$seconds" in ''|*[!0-9]*|0) echo "fuzz.sh: SECONDS must be a whole number >= 1" >&2; exit 2 ;; esac
case "$target" in
    all) targets=(fen console xboard book pgn) ;;
    fen|console|xboard|book|pgn) targets=("$target") ;;
    *) echo "fuzz.sh: unknown target $target (fen, console, xboard, book, pgn or all)" >&2; exit 2 ;;
esac

. scripts/deps.sh
if ! ensure_packages cmake make clang libclang-rt-dev; then
    echo "fuzz.sh: could not install the packages the fuzz build needs" >&2
    exit 1
fi

build=build-fuzz
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVO_FUZZ=ON \
        -DTORVO_TESTS=OFF -DTORVO_BENCH=OFF >/dev/null &&
       cmake --build "$build" -j 2 >/dev/null; }; then
    echo "fuzz.sh: the fuzz build failed" >&2
    exit 1
fi

# Longest input per target: a FEN line is short, a command stream longer, a game file longer still.
max_len() {
    case "$1" in
        fen) echo 160 ;;
        book) echo 2048 ;;
        pgn) echo 4096 ;;
        *) echo 1024 ;;
    esac
}

# fuzz_one TARGET: runs one target; its verdict goes to build-fuzz/fuzz-TARGET.result.
fuzz_one() {
    local t="$1" corpus="$build/corpus/$1" log="$build/fuzz-$1.log" status runs
    mkdir -p "$corpus"
    local options=(-max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=20 -rss_limit_mb=2048
                   -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-")
    [ -f "tests/fuzz/$t.dict" ] && options+=(-dict="tests/fuzz/$t.dict")
    "$build/fuzz_$t" "${options[@]}" "${extra[@]}" "$corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    echo "$status ${runs:-0}" >"$build/fuzz-$t.result"
}

# The targets run two at a time (one per core), each for the seconds asked.
extra=("$@")
mkdir -p "$build/artifacts"
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    for t in "${targets[@]:i:2}"; do
        echo "==== fuzzing $t for $seconds s"
        rm -f "$build/fuzz-$t.result"
        fuzz_one "$t" &
    done
    wait
done

total=0
failed=0
for t in "${targets[@]}"; do
    read -r status runs <"$build/fuzz-$t.result" 2>/dev/null || { status=1; runs=0; }
    total=$((total + runs))
    if [ "$status" -ne 0 ]; then
        failed=1
        tail -n 60 "$build/fuzz-$t.log"
        echo "fuzz $t: FAILED after $runs executions (log: $build/fuzz-$t.log)"
    else
        echo "fuzz $t: $runs executions, no finding"
    fi
done
echo "fuzz total: $total executions"
exit "$failed"
