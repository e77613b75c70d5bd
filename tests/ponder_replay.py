#!/usr/bin/env python3
"""The move after a ponder search that the opponent's move ended, with two threads under
xboard: a late middlegame (70 plies) on a one-minute clock, the engine thinks and moves, ponders
on the reply it expects, and the reply comes about half a second later. The ponder search's end
once left bounds of its unfinished nodes in the table, and the next search, of the same root,
took them: a root move failed high on them, a wider window searched it to a loss, and a stop
before the depth was done played it all the same (a mate in one given away, in one replay of
three). Every move the engine plays must be the first move of the last line it printed for that
search: its last complete iteration, or a line or fail high that the stopped one proved.

Usage: ponder_replay.py ENGINE [REPLAYS]   (native builds: the timing is a real game's)
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe  # noqa: E402

MOVES = ("e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6 b1c3 e7e5 d4b5 d7d6 c1g5 a7a6 b5a3 b7b5 c3d5 "
         "f8e7 g5f6 e7f6 c2c3 f6g5 a3c2 e8g8 a2a4 b5a4 a1a4 g8h8 f1e2 c6e7 e1g1 e7d5 d1d5 c8e6 "
         "d5d3 a6a5 f1a1 f7f5 e2f3 d6d5 e4d5 e6d7 f3e2 d7a4 a1a4 a8b8 b2b4 e5e4 d3c4 b8c8 c4b3 "
         "g5d2 e2c4 a5b4 c2b4 e4e3 f2e3 d2e3 g1h1 d8h4 b4d3 e3f4 h2h3 f4b8 h1g1 f5f4 d5d6 f4f3 "
         "b3a2 f3g2").split()
REPLY = "h4h3"
REPLY_AFTER = 1.36  # seconds after "go", as in the game
MOVE_WAIT = 30.0


def is_thinking(line):
    """A line of the engine's own search (a ponder search's lines name its move in brackets)."""
    words = line.split()
    return len(words) >= 5 and all(w.lstrip("-").isdigit() for w in words[:4]) and "(" not in line


def shown_move(line):
    return line.split()[4].rstrip("!#")


def next_move(engine, what):
    """The move the engine plays next, with the first move of the last line it printed; None
    for both when it resigns instead (the position is lost, and a search that reached a deeper
    depth on a less loaded machine sees it)."""
    last = []

    def keep(line):
        if is_thinking(line):
            last[:] = [shown_move(line)]
        return line.startswith("move ") or line == "resign"

    answer = engine.wait_for(keep, MOVE_WAIT, what)
    if answer == "resign":
        return None, None
    return answer.split()[1], (last[0] if last else None)


def replay(command, number):
    with tempfile.TemporaryDirectory() as workdir:
        engine = EnginePipe(command + ["xboard"], workdir)
        try:
            engine.send("protover 2")
            engine.wait_for(lambda l: l.startswith("feature ") and "done=1" in l, START_WAIT, "the features")
            engine.send("new")
            engine.send("force")
            for m in MOVES:
                engine.send(m)
            for line in ("hard", "memory 132", "cores 2", "level 0 1 0", "post", "time 3472", "otim 1630"):
                engine.send(line)
            went = engine.send("go")
            checked = [next_move(engine, "the first move")]
            if checked[0][0] is None:
                return None, 0
            time.sleep(max(0.0, went + REPLY_AFTER - time.monotonic()))
            engine.send("time 3387")
            engine.send("otim 1579")
            engine.send(REPLY)
            checked.append(next_move(engine, "the move after the reply"))
        finally:
            engine.close()
    checked = [c for c in checked if c[0] is not None]
    for (played, shown), which in zip(checked, ("first", "second")):
        if played != shown:
            return f"replay {number}: the {which} move {played}, its last line {shown}", len(checked)
    return None, len(checked)


def main():
    command = [os.path.abspath(sys.argv[1])] if len(sys.argv) > 1 else ["build/torvo"]
    replays = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    results = [replay(command, n) for n in range(1, replays + 1)]
    failed = [f for f, _ in results if f]
    # The second move is the one the fault played; replays that resigned there check only the first.
    second_moves = sum(1 for _, moves in results if moves == 2)
    if second_moves == 0:
        failed.append("no replay reached the move after the reply: the engine resigned before it in all")
    for f in failed:
        print(f"FAILED {f}")
    print(f"{replays - len(failed)} passed, {len(failed)} failed ({replays - second_moves} resigned before the end)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
