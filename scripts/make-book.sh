#!/bin/sh
# Creates TorvoBook.bin, the engine's opening book in the Polyglot format.
#
# Usage: scripts/make-book.sh [--from-pgn] [DIR]
#   DIR          where TorvoBook.bin is written (default: the current directory)
#   --from-pgn   skip the published book and build one from the opening lines below
#
# Source, in this order:
#   1. Debian's gnuchess-book package (a Polyglot book), installed with
#      apt-get when it is missing and the script runs as root;
#   2. otherwise `polyglot make-book` (Debian package polyglot) over the
#      opening lines of main theory written out at the end of this script.
# The result is checked (size a non-zero multiple of 16 bytes, keys in
# ascending order) before it replaces TorvoBook.bin.
set -eu

from_pgn=0
dir=.
for arg in "$@"; do
    case "$arg" in
        --from-pgn) from_pgn=1 ;;
        -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "make-book: unknown option $arg" >&2; exit 2 ;;
        *) dir=$arg ;;
    esac
done

debian_book=/usr/share/games/gnuchess/book.bin
mkdir -p "$dir"
target=$dir/TorvoBook.bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
candidate=$work/TorvoBook.bin

is_root() { [ "$(id -u)" = 0 ]; }

apt_install() {
    is_root && command -v apt-get >/dev/null 2>&1 || return 1
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "$1" >"$work/apt.log" 2>&1 && return 0
    apt-get update -q >>"$work/apt.log" 2>&1 &&
        apt-get install -y -q "$1" >>"$work/apt.log" 2>&1
}

package_version() {
    dpkg-query -W -f '${Version}' "$1" 2>/dev/null || echo unknown
}

find_polyglot() {
    command -v polyglot 2>/dev/null && return 0
    [ -x /usr/games/polyglot ] && echo /usr/games/polyglot && return 0
    return 1
}

source_text=
if [ "$from_pgn" = 0 ]; then
    if [ ! -f "$debian_book" ]; then
        echo "make-book: $debian_book missing, installing gnuchess-book" >&2
        apt_install gnuchess-book || echo "make-book: could not install gnuchess-book" >&2
    fi
    if [ -f "$debian_book" ]; then
        cp "$debian_book" "$candidate"
        source_text="Debian package gnuchess-book $(package_version gnuchess-book) ($debian_book)"
    fi
fi

if [ -z "$source_text" ]; then
    polyglot=$(find_polyglot) || {
        apt_install polyglot || true
        polyglot=$(find_polyglot)
    } || {
        echo "make-book: neither gnuchess-book nor polyglot is available" >&2
        exit 1
    }
    pgn=$work/lines.pgn
    sed -n '/^# BEGIN PGN$/,/^# END PGN$/p' "$0" | sed '1d;$d' >"$pgn"
    games=$(grep -c '^\[Event ' "$pgn")
    (cd "$work" && "$polyglot" make-book -pgn "$pgn" -bin "$candidate" -min-game 1) \
        >"$work/polyglot.log" 2>&1 || {
        cat "$work/polyglot.log" >&2
        echo "make-book: polyglot make-book failed" >&2
        exit 1
    }
    source_text="polyglot make-book $(package_version polyglot) over $games opening lines in $0"
fi

# Validation: whole 16-byte records, keys (the first 8 bytes, compared as
# fixed-width hex text, which orders like unsigned numbers) never decreasing.
size=$(wc -c <"$candidate" | tr -d ' ')
if [ "$size" -eq 0 ] || [ $((size % 16)) -ne 0 ]; then
    echo "make-book: $size bytes is not a whole number of 16-byte records" >&2
    exit 1
fi
if ! od -An -v -tx1 -w16 "$candidate" | LC_ALL=C awk '
    { key = $1 $2 $3 $4 $5 $6 $7 $8
      if (NR > 1 && key < last) { print "record " NR " key " key " < " last > "/dev/stderr"; exit 1 }
      last = key }'; then
    echo "make-book: keys are not sorted" >&2
    exit 1
fi

mv -f "$candidate" "$target"
echo "TorvoBook.bin: $target, $size bytes, $((size / 16)) records"
echo "source: $source_text"
exit 0

# Main lines of common openings, one game each, scored as draws so that a
# move played in more lines weighs more. Read by the --from-pgn route above.
# BEGIN PGN
[Event "Ruy Lopez, Closed"]
[Result "1/2-1/2"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 1/2-1/2

[Event "Ruy Lopez, Berlin"]
[Result "1/2-1/2"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf6 4. O-O Nxe4 5. d4 Nd6 6. Bxc6 dxc6 7. dxe5 Nf5 8. Qxd8+ Kxd8 1/2-1/2

[Event "Ruy Lopez, Exchange"]
[Result "1/2-1/2"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O f6 6. d4 exd4 7. Nxd4 c5 1/2-1/2

[Event "Italian Game, Giuoco Piano"]
[Result "1/2-1/2"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6 5. d3 d6 6. O-O O-O 7. Re1 a6 1/2-1/2

[Event "Italian Game, Two Knights"]
[Result "1/2-1/2"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. d3 Be7 5. O-O O-O 6. Re1 d6 7. c3 1/2-1/2

[Event "Scotch Game"]
[Result "1/2-1/2"]

1. e4 e5 2. Nf3 Nc6 3. d4 exd4 4. Nxd4 Nf6 5. Nxc6 bxc6 6. e5 Qe7 7. Qe2 Nd5 8. c4 1/2-1/2

[Event "Petrov Defence"]
[Result "1/2-1/2"]

1. e4 e5 2. Nf3 Nf6 3. Nxe5 d6 4. Nf3 Nxe4 5. d4 d5 6. Bd3 Nc6 7. O-O Be7 1/2-1/2

[Event "Sicilian, Najdorf"]
[Result "1/2-1/2"]

1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 1/2-1/2

[Event "Sicilian, Dragon"]
[Result "1/2-1/2"]

1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 g6 6. Be3 Bg7 7. f3 O-O 8. Qd2 Nc6 1/2-1/2

[Event "Sicilian, Sveshnikov"]
[Result "1/2-1/2"]

1. e4 c5 2. Nf3 Nc6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 e5 6. Ndb5 d6 7. Bg5 a6 8. Na3 b5 1/2-1/2

[Event "Sicilian, Taimanov"]
[Result "1/2-1/2"]

1. e4 c5 2. Nf3 e6 3. d4 cxd4 4. Nxd4 Nc6 5. Nc3 Qc7 6. Be2 a6 7. O-O Nf6 1/2-1/2

[Event "Sicilian, Alapin"]
[Result "1/2-1/2"]

1. e4 c5 2. c3 Nf6 3. e5 Nd5 4. d4 cxd4 5. Nf3 Nc6 6. cxd4 d6 1/2-1/2

[Event "French, Winawer"]
[Result "1/2-1/2"]

1. e4 e6 2. d4 d5 3. Nc3 Bb4 4. e5 c5 5. a3 Bxc3+ 6. bxc3 Ne7 7. Qg4 1/2-1/2

[Event "French, Tarrasch"]
[Result "1/2-1/2"]

1. e4 e6 2. d4 d5 3. Nd2 Nf6 4. e5 Nfd7 5. Bd3 c5 6. c3 Nc6 7. Ne2 1/2-1/2

[Event "French, Advance"]
[Result "1/2-1/2"]

1. e4 e6 2. d4 d5 3. e5 c5 4. c3 Nc6 5. Nf3 Qb6 6. a3 c4 1/2-1/2

[Event "Caro-Kann, Classical"]
[Result "1/2-1/2"]

1. e4 c6 2. d4 d5 3. Nc3 dxe4 4. Nxe4 Bf5 5. Ng3 Bg6 6. h4 h6 7. Nf3 Nd7 1/2-1/2

[Event "Caro-Kann, Advance"]
[Result "1/2-1/2"]

1. e4 c6 2. d4 d5 3. e5 Bf5 4. Nf3 e6 5. Be2 c5 6. O-O Nc6 1/2-1/2

[Event "Scandinavian"]
[Result "1/2-1/2"]

1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. d4 Nf6 5. Nf3 c6 6. Bc4 Bf5 1/2-1/2

[Event "Pirc Defence"]
[Result "1/2-1/2"]

1. e4 d6 2. d4 Nf6 3. Nc3 g6 4. Nf3 Bg7 5. Be2 O-O 6. O-O c6 1/2-1/2

[Event "Queen's Gambit Declined"]
[Result "1/2-1/2"]

1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 7. Bh4 b6 1/2-1/2

[Event "Queen's Gambit Accepted"]
[Result "1/2-1/2"]

1. d4 d5 2. c4 dxc4 3. Nf3 Nf6 4. e3 e6 5. Bxc4 c5 6. O-O a6 1/2-1/2

[Event "Slav Defence"]
[Result "1/2-1/2"]

1. d4 d5 2. c4 c6 3. Nf3 Nf6 4. Nc3 dxc4 5. a4 Bf5 6. e3 e6 7. Bxc4 Bb4 1/2-1/2

[Event "Semi-Slav"]
[Result "1/2-1/2"]

1. d4 d5 2. c4 c6 3. Nf3 Nf6 4. Nc3 e6 5. e3 Nbd7 6. Bd3 dxc4 7. Bxc4 b5 1/2-1/2

[Event "Nimzo-Indian"]
[Result "1/2-1/2"]

1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 4. e3 O-O 5. Bd3 d5 6. Nf3 c5 7. O-O 1/2-1/2

[Event "Queen's Indian"]
[Result "1/2-1/2"]

1. d4 Nf6 2. c4 e6 3. Nf3 b6 4. g3 Ba6 5. b3 Bb4+ 6. Bd2 Be7 1/2-1/2

[Event "King's Indian, Classical"]
[Result "1/2-1/2"]

1. d4 Nf6 2. c4 g6 3. Nc3 Bg7 4. e4 d6 5. Nf3 O-O 6. Be2 e5 7. O-O Nc6 8. d5 Ne7 1/2-1/2

[Event "Gruenfeld, Exchange"]
[Result "1/2-1/2"]

1. d4 Nf6 2. c4 g6 3. Nc3 d5 4. cxd5 Nxd5 5. e4 Nxc3 6. bxc3 Bg7 7. Nf3 c5 1/2-1/2

[Event "Benoni"]
[Result "1/2-1/2"]

1. d4 Nf6 2. c4 c5 3. d5 e6 4. Nc3 exd5 5. cxd5 d6 6. e4 g6 7. Nf3 Bg7 1/2-1/2

[Event "Dutch, Stonewall"]
[Result "1/2-1/2"]

1. d4 f5 2. g3 Nf6 3. Bg2 e6 4. Nf3 d5 5. O-O Bd6 6. c4 c6 1/2-1/2

[Event "London System"]
[Result "1/2-1/2"]

1. d4 d5 2. Nf3 Nf6 3. Bf4 e6 4. e3 c5 5. c3 Nc6 6. Nbd2 Bd6 1/2-1/2

[Event "English, Symmetrical"]
[Result "1/2-1/2"]

1. c4 c5 2. Nc3 Nc6 3. g3 g6 4. Bg2 Bg7 5. Nf3 Nf6 6. O-O O-O 1/2-1/2

[Event "English, Reversed Sicilian"]
[Result "1/2-1/2"]

1. c4 e5 2. Nc3 Nf6 3. Nf3 Nc6 4. g3 d5 5. cxd5 Nxd5 6. Bg2 Nb6 1/2-1/2

[Event "Reti Opening"]
[Result "1/2-1/2"]

1. Nf3 d5 2. g3 Nf6 3. Bg2 e6 4. O-O Be7 5. c4 O-O 6. d4 dxc4 1/2-1/2

[Event "Catalan"]
[Result "1/2-1/2"]

1. d4 Nf6 2. c4 e6 3. g3 d5 4. Bg2 Be7 5. Nf3 O-O 6. O-O dxc4 7. Qc2 a6 1/2-1/2
# END PGN
