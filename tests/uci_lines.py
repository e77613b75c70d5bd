#!/usr/bin/env python3
"""The lines a UCI search shows, read as an analyst reads them, through pipes.

Usage: uci_lines.py ENGINE [WRAPPER...]
The engine is started without arguments in an empty temporary directory (no book). The cases:
- searches cut by the clock, on positions with large scores: no line's score falls to 0 while
  its line stays the same (a cut depth shows only a score its search proved), and the move
  played is always the first move of the last line shown;
- a search ended by its node count after a root move failed high and was kept: that move's
  line, with its lower bound, is the last one shown (after the fail low before it, with its
  upper bound);
- with as many lines as there are legal moves, the root's moves are numbered once a depth:
  only the first move searched at a depth (its best so far) is move number 1.
Every case prints ok or FAILED; the exit status is 1 when any case failed.
"""
import os
import random
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe, run_cases  # noqa: E402

ANSWER_WAIT = 30.0
SLOW_FACTOR = float(os.environ.get("TORVO_SLOW_FACTOR", "1"))

# Positions whose scores lie far from 0 whatever the depth: the Opera Game after 13.Rxd7
# (Black a rook down), and a lost rook ending for Black.
LARGE_SCORES = [
    "startpos moves e2e4 e7e5 g1f3 d7d6 d2d4 c8g4 d4e5 g4f3 d1f3 d6e5 f1c4 g8f6 f3b3 d8e7 b1c3 c7c6 "
    "c1g5 b7b5 c3b5 c6b5 c4b5 b8d7 e1c1 a8d8 d1d7",
    "fen 5r2/6k1/7p/p1P1Qpp1/P2P3P/6P1/1P3P2/R5K1 b - - 0 32",
    "fen 8/8/4k3/8/8/3RK3/8/8 w - - 0 1",
]
# Times of the cut searches, ms: each ends somewhere inside a depth.
MOVETIMES = [60, 90, 130, 170, 220, 300, 380, 470]


def start(command, workdir):
    engine = EnginePipe(command, workdir)
    engine.send("uci")
    engine.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")
    engine.send("setoption name OwnBook value false")
    return engine


def go(engine, command):
    engine.send(command)
    return engine.collect_until(lambda l: l.startswith("bestmove"), ANSWER_WAIT, f"bestmove after {command}")


def scored_lines(lines):
    """The "info ... score ..." lines as (score text, bound, moves of the line)."""
    shown = []
    for line in lines:
        m = re.match(r"info depth \d+ .*?score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)?.*? pv (.*)$", line)
        if m:
            shown.append((m.group(1), (m.group(2) or "").strip(), m.group(3).split()))
    return shown


def check_lines(lines, what):
    shown = scored_lines(lines)
    assert shown, (what, lines)
    for (score, bound, pv), (next_score, next_bound, next_pv) in zip(shown, shown[1:]):
        # The same line cannot lose its whole score between two depths.
        if next_pv == pv and not bound and not next_bound and score.startswith("cp "):
            assert not (abs(int(score[3:])) >= 300 and next_score == "cp 0"), (what, score, next_score, pv)
    played = next(l for l in lines if l.startswith("bestmove")).split()[1]
    assert played == shown[-1][2][0], (what, "the move played is not the last line's", shown[-1], played)


def case_cut_searches_show_proved_scores(command, workdir):
    engine = start(command, workdir)
    try:
        chooser = random.Random(7)
        for position in LARGE_SCORES:
            for movetime in MOVETIMES:
                engine.send("ucinewgame")
                engine.send(f"position {position}")
                movetime = int(movetime * chooser.uniform(0.8, 1.2))
                check_lines(go(engine, f"go movetime {movetime}"), (position[:30], movetime))
    finally:
        engine.close()


def case_a_kept_fail_high_is_the_last_line(command, workdir):
    engine = start(command, workdir)
    try:
        # At depth 16 the root first falls below its window (a line with an upper bound), then
        # a new move fails high; this node count ends the search while that move's re-search
        # has completed no move: the move is played, and its line shown with its bound. The node
        # count was found with the linear evaluation, which this case therefore keeps.
        engine.send("setoption name UseNetwork value false")
        engine.send("setoption name Hash value 96")
        engine.send("ucinewgame")
        engine.send(f"position {LARGE_SCORES[1]}")
        lines = go(engine, "go nodes 150000")
        check_lines(lines, "go nodes 150000")
        shown = scored_lines(lines)
        assert shown[-1][1] == "lowerbound", shown[-1]
        assert any(bound == "upperbound" for _, bound, _ in shown), shown
        # Any node count: the same rule (160000 once played a move no line showed).
        for nodes in (20000, 45000, 90000, 130000, 160000, 250000):
            engine.send("ucinewgame")
            engine.send(f"position {LARGE_SCORES[0]}")
            check_lines(go(engine, f"go nodes {nodes}"), nodes)
    finally:
        engine.close()


def case_root_moves_numbered_once_a_depth(command, workdir):
    # White in check with two legal moves (Kf1, Kh1), two lines: the second line searches
    # the move the first one left, numbered after it, so that only the first move of a
    # depth (its best so far) is move number 1.
    engine = start(command, workdir)
    try:
        engine.send("setoption name MultiPV value 2")
        engine.send("position fen r1b2rk1/pp3ppp/2n1p3/q7/Q2P4/P1P2N2/4nPPP/R1BR2K1 w - - 0 1")
        # Root moves are told from the first second on, four times a second.
        lines = go(engine, f"go movetime {int(4500 * SLOW_FACTOR)}")
        first_moves = set()  # what the search may begin a depth with: its best move so far
        told = 0
        for line in lines:
            best = re.match(r"info depth \d+ .*?multipv 1 .*? pv (\S+)", line)
            if best:
                first_moves = first_moves | {best.group(1)} if "bound" in line else {best.group(1)}
            m = re.match(r"info currmove (\S+) currmovenumber (\d+)$", line)
            if m:
                told += 1
                number = int(m.group(2))
                assert 1 <= number <= 2, line
                if number == 1 and first_moves:
                    assert m.group(1) in first_moves, (line, first_moves)
        assert told >= 4, f"only {told} root moves told in a search of 4.5 s"
    finally:
        engine.close()


CASES = [
    case_cut_searches_show_proved_scores,
    case_a_kept_fail_high_is_the_last_line,
    case_root_moves_numbered_once_a_depth,
]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    command = sys.argv[2:] + [os.path.abspath(sys.argv[1])]
    with tempfile.TemporaryDirectory() as workdir:
        status = 0
        for case in CASES:
            try:
                case(command, workdir)
                print(f"ok   {case.__name__[5:]}")
            except AssertionError as e:
                print(f"FAILED {case.__name__[5:]}: {e}")
                status = 1
        return status


if __name__ == "__main__":
    sys.exit(main())
