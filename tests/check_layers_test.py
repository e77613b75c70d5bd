#!/usr/bin/env python3
"""scripts/check-layers.py on small trees made for the purpose: a clean tree passes, and each
fault (an include up the layers, up the front end's rooms, from a room the order does not know,
an include loop of headers, a loop of the front end's units) fails with its file, line and include.

Usage: tests/check_layers_test.py
"""
import pathlib
import subprocess
import sys
import tempfile

CHECKER = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "check-layers.py"

# A tree that passes: every include points down.
CLEAN = {
    "core/types.h": "",
    "search/search.h": '#include "core/types.h"\n',
    "frontend/output/text.h": '#include "core/types.h"\n',
    "frontend/engine/options.h": '#include "frontend/output/text.h"\n',
    "frontend/game/game.h": '#include "frontend/engine/options.h"\n',
    "frontend/protocol/uci.cpp": '#include "frontend/game/game.h"\n#include "search/search.h"\n',
    "frontend/loop.cpp": '#include "frontend/protocol/uci.h"\n',
    "frontend/protocol/uci.h": "",
}

# Each case: the files added to the clean tree, and a piece of every line the checker must print.
CASES = [
    ("an include up the layers", {"core/board.h": '#include "search/search.h"\n'},
     ["core/board.h:1: core/ includes search/search.h"]),
    ("an include up the front end's rooms", {"frontend/engine/size.cpp": '\n#include "frontend/protocol/uci.h"\n'},
     ["frontend/engine/size.cpp:2: frontend/engine/ includes frontend/protocol/uci.h, above it"]),
    ("the front end's own files from a room", {"frontend/version.h": "",
                                                "frontend/output/banner.cpp": '#include "frontend/version.h"\n'},
     ["frontend/output/banner.cpp:1: frontend/output/ includes frontend/version.h, above it"]),
    ("a room the order does not know", {"frontend/extra/x.cpp": '#include "frontend/game/game.h"\n'},
     ["frontend/extra/x.cpp:1: frontend/extra/ is no room of the front end's order"]),
    ("a loop of headers", {"core/a.h": '#include "core/b.h"\n', "core/b.h": '#include "core/a.h"\n'},
     ["include loop: core/a.h -> core/b.h -> core/a.h"]),
    ("a loop of the front end's units",
     {"frontend/game/clock.h": "", "frontend/game/clock.cpp": '#include "frontend/game/plan.h"\n',
      "frontend/game/plan.h": "", "frontend/game/plan.cpp": '#include "frontend/game/clock.h"\n'},
     ["include loop between the front end's units: frontend/game/clock -> frontend/game/plan -> "
      "frontend/game/clock"]),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECKER), root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = []
    status, out = run(CLEAN)
    if status != 0:
        failures.append(f"the clean tree fails:\n{out}")
    for name, added, expected in CASES:
        status, out = run({**CLEAN, **added})
        if status != 1:
            failures.append(f"{name}: exit status {status}, not 1:\n{out}")
        for piece in expected:
            if piece not in out:
                failures.append(f"{name}: no line with {piece!r} in:\n{out}")
    for f in failures:
        print(f)
    print(f"check_layers_test: {len(CASES) + 1} trees, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
