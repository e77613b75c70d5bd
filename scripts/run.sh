#!/usr/bin/env bash
# Builds the native engine (build/torvo) and starts it at its console.
#
#   scripts/run.sh            console mode (type "ayuda" for the commands)
#   scripts/run.sh xboard     protocol mode, e.g.  xboard -fcp "scripts/run.sh xboard"
#
# The engine runs in the repository folder and reads its opening book TorvoBook.bin there; when
# the book is missing it is made first with scripts/make-book.sh. Everything this script prints
# goes to standard error, so standard output belongs to the engine alone.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/deps.sh

ensure_packages cmake make g++ polyglot gnuchess-book

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTORVO_TESTS=OFF </dev/null >&2
fi
cmake --build build -j 2 --target torvo </dev/null >&2

if [ ! -f TorvoBook.bin ] && [ -f scripts/make-book.sh ]; then
    echo "Making the opening book TorvoBook.bin ..." >&2
    bash scripts/make-book.sh </dev/null >&2 ||
        echo "scripts/make-book.sh failed: the engine plays without a book" >&2
fi

exec "$root/build/torvo" "$@"
