#!/usr/bin/env bash
# Fails when a C++ source of the engine, its tests or its benchmarks is not as clang-format
# (with the repository's .clang-format) would write it, and names the places.
# Usage: scripts/check-format.sh [--fix]   (--fix rewrites the files instead)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# The generated table of Polyglot's random numbers is left as it was written.
mapfile -t files < <({ find core movegen eval book search tools frontend tests/fuzz -name '*.cpp' -o -name '*.h'
    find tests bench -maxdepth 1 -name '*.cpp' -o -maxdepth 1 -name '*.h'; } | grep -v '^core/random64\.cpp$' | sort)
if [ "${1:-}" = "--fix" ]; then
    exec clang-format -i "${files[@]}"
fi
clang-format --dry-run -Werror "${files[@]}" && echo "check-format: ${#files[@]} files as clang-format writes them"
