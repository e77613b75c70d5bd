#!/usr/bin/env python3
"""Fails when an engine source includes a header of a layer above its own.

The engine's folders form layers, and every include points down or stays in its folder:

    core      <- movegen <- eval  <- search <- tools <- frontend
    core      <- movegen <- book  <---------------------'

core includes nothing outside core; book uses only core and movegen; nothing below the front
end includes a front-end header. tools/ holds the console's tools that search (the benchmark):
above the search, below the front end that runs them.

Two more rules of the same kind: the search's working state (search/state.h) is private to
search/ (nothing else, tests included, includes it), and nothing in search/ or book/ prints or
ends the program (output is the front end's).

Usage: scripts/check-layers.py [ROOT]   (default: the repository this script is in)
Prints every include that points up, and exits 1 when there is one.
"""
import pathlib
import re
import sys

ALLOWED = {
    "core": {"core"},
    "movegen": {"core", "movegen"},
    "eval": {"core", "movegen", "eval"},
    "book": {"core", "movegen", "book"},
    "search": {"core", "movegen", "eval", "search"},
    "search/strong": {"core", "movegen", "eval", "search"},
    "tools": {"core", "movegen", "eval", "search", "tools"},
    "frontend": {"core", "movegen", "eval", "book", "search", "tools", "frontend"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PRIVATE = {"search/state.h": ("search", "search/strong")}
SILENT = ("search", "search/strong", "book")
OUTPUT = re.compile(r'\b(printf|fprintf|puts|fputs|putchar|fwrite|cout|cerr|exit|abort)\s*\(|std::cout|std::cerr')
SOURCE_DIRS = list(ALLOWED) + ["tests", "tests/fuzz", "bench", "web"]


def sources(root, folder):
    """The .h and .cpp files of a folder, each with its lines."""
    for path in sorted((root / folder).glob("*")):
        if path.suffix in (".h", ".cpp"):
            yield path, path.read_text(encoding="utf-8").splitlines()


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = []
    checked = 0
    for folder in SOURCE_DIRS:
        allowed = ALLOWED.get(folder)
        for path, lines in sources(root, folder):
            where = path.relative_to(root)
            if allowed is not None:
                checked += 1
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if m:
                    header = m.group(1)
                    # An include that points up, from a layer.
                    target = header.split("/")[0] if "/" in header else folder
                    if allowed is not None and target not in allowed:
                        problems.append(f"{where}:{number}: {folder}/ includes {header}")
                    # The private header, seen from any other folder.
                    if header in PRIVATE and folder not in PRIVATE[header]:
                        problems.append(f"{where}:{number}: includes {header}, private to {PRIVATE[header][0]}/")
                # Printing or exiting in the silent layers (comments aside).
                if folder in SILENT and OUTPUT.search(line.split("//")[0]):
                    problems.append(f"{where}:{number}: {folder}/ prints or exits: {line.strip()}")
    for p in problems:
        print(p)
    if checked == 0:
        print(f"check-layers: no sources found under {root}")
        return 1
    print(f"check-layers: {checked} files, {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
