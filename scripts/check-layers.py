#!/usr/bin/env python3
"""Fails when an engine source includes a header of a layer above its own.

The engine's folders form layers, and every include points down or stays in its folder:

    core      <- movegen <- eval  <- search <- tools <- frontend
    core      <- movegen <- book  <---------------------'

core includes nothing outside core; book uses only core and movegen; nothing below the front
end includes a front-end header. tools/ holds the console's tools that search (the benchmark):
above the search, below the front end that runs them.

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
    "tools": {"core", "movegen", "eval", "search", "tools"},
    "frontend": {"core", "movegen", "eval", "book", "search", "tools", "frontend"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = []
    checked = 0
    for layer, allowed in ALLOWED.items():
        for path in sorted((root / layer).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            checked += 1
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1).split("/")[0] if "/" in m.group(1) else layer
                if target not in allowed:
                    problems.append(f"{path.relative_to(root)}:{number}: {layer}/ includes {m.group(1)}")
    for p in problems:
        print(p)
    if checked == 0:
        print(f"check-layers: no sources found under {root}")
        return 1
    print(f"check-layers: {checked} files, {len(problems)} upward include(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
