#!/usr/bin/env python3
"""A Chess960 game between two Torvo processes with Debian's xboard as the referee, headless
under xvfb-run, through scripts/match.sh --variant fischerandom.

Usage: xboard_chess960_match.py ENGINE
xboard draws the start position, sends it to both engines with "variant fischerandom" and
"setboard", and checks every move. The game must end with a result, its PGN must name the
variant and the start position, and the match's protocol check (scripts/match-summary.py: no
"Error" line, no illegal move, no crash, no loss on time) must find nothing. Exit status 77
(skipped) without xvfb-run or xboard.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    os.environ["PATH"] += ":/usr/games"
    if not shutil.which("xvfb-run") or not shutil.which("xboard"):
        print("skipped: xvfb-run or xboard is missing (Debian packages xvfb, xboard)")
        return 77
    engine = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as out:
        r = subprocess.run([os.path.join(ROOT, "scripts", "match.sh"), "--engine", engine, "--variant",
                            "fischerandom", "--name", "First", "--opponent-name", "Second", "--out", out,
                            "1", f"{engine} xboard", "0:05", "0.1", "off"],
                           capture_output=True, text=True, timeout=600)
        print(r.stdout)
        games = os.path.join(out, "games.pgn")
        pgn = open(games, encoding="latin-1").read() if os.path.exists(games) else ""
        problems = []
        if r.returncode != 0:
            problems.append(f"match.sh ended with status {r.returncode}: {r.stderr.strip()}")
        if '[Variant "fischerandom"]' not in pgn:
            problems.append("the game is not a fischerandom one")
        fen = re.search(r'\[FEN "([^"]+)"\]', pgn)
        if not fen:
            problems.append("the game has no start position")
        if not re.search(r'\[Result "(1-0|0-1|1/2-1/2)"\]', pgn):
            problems.append("the game has no result")
        if "no protocol problems found" not in r.stdout:
            problems.append("the protocol check found problems")
        print(f"start position {fen.group(1) if fen else '?'}; castlings played: "
              f"{len(re.findall(r'O-O', pgn))}")
        for p in problems:
            print(f"FAILED: {p}")
        if not problems:
            print("ok   a fischerandom game under xboard")
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
