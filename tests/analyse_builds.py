#!/usr/bin/env python3
"""`torvo analyse` with a node limit writes the same output on every build: a build (the 32-bit
one under qemu-i386, the Windows one under wine) against the native one, over a few match games
in PGN and in JSON Lines.

Usage: analyse_builds.py NATIVE GAMES_DIR ENGINE [WRAPPER...]
Exit status 1 when an output differs.
"""
import os
import re
import subprocess
import sys
import tempfile

NATIVE, GAMES_DIR, ENGINE, WRAPPER = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]


def main():
    name = sorted(n for n in os.listdir(GAMES_DIR) if n.endswith(".pgn"))[0]
    with open(os.path.join(GAMES_DIR, name)) as f:
        games = [g for g in re.split(r"\n\s*\n(?=\[)", f.read()) if g.strip()][:4]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        pgn = os.path.join(tmp, "games.pgn")
        with open(pgn, "w") as f:
            f.write("\n\n".join(games) + "\n")
        for form in ("pgn", "jsonl"):
            outputs = []
            for command in ([NATIVE], [*WRAPPER, ENGINE]):
                out = os.path.join(tmp, f"{len(outputs)}.{form}")
                r = subprocess.run([*command, "analyse", "--no-progress", "--nodes", "3000", "--jobs", "2",
                                    "--format", form, "--output", out, pgn], capture_output=True, timeout=600)
                with open(out, "rb") as f:
                    outputs.append((r.returncode, f.read()))
            same = outputs[0] == outputs[1] and outputs[0][0] == 0 and outputs[0][1]
            print(("ok      " if same else "FAILED  ") + f"{form}: the same output as the native build")
            failures += 0 if same else 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
