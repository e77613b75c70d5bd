#!/usr/bin/env python3
"""Input that arrives while the engine ponders or analyses, driven through a pipe.

Usage: input_during_search.py ENGINE [WRAPPER...]
The engine is started in xboard mode in an empty temporary directory (no
book), e.g. `input_during_search.py build/torvo` or
`input_during_search.py build-win64/torvo.exe wine`.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe, bad_book_files, run_cases  # noqa: E402

REACTION = 5.0       # "a fraction of a second", generously bounded for slow emulation


class Engine(EnginePipe):
    """The engine in xboard mode."""

    def __init__(self, command, workdir):
        super().__init__(command + ["xboard"], workdir)


def is_thinking(line):
    parts = line.split()
    return len(parts) >= 4 and all(p.lstrip("-").isdigit() for p in parts[:4])


def first_pv_move(line):
    parts = line.split()
    return parts[4] if len(parts) > 4 else None


def ponder_stops_on_a_move(engine):
    engine.send("new")
    engine.send("hard")
    engine.send("st 1")
    engine.send("e2e4")
    engine.wait_for(lambda l: l.startswith("move "), 30, "the engine's first move")
    # Now the engine ponders with a 36-second budget; our move must stop it.
    time.sleep(1.0)
    sent = time.monotonic()
    engine.send("d2d4")
    engine.wait_for(lambda l: l.startswith("move "), 1.0 + REACTION + 3.0, "the answer to d2d4")
    took = time.monotonic() - sent
    assert took < 1.0 + REACTION, f"the ponder search went on for {took:.1f}s after the move"
    engine.send("force")


def analysis_follows_the_board(engine):
    engine.send("new")
    engine.send("force")
    engine.send("post")
    engine.send("analyze")
    engine.wait_for(is_thinking, REACTION, "analysis output")
    time.sleep(0.5)
    engine.send("hint")
    hint = engine.wait_for(lambda l: l.startswith("Hint: "), REACTION, "the hint")
    assert len(hint.split()) == 2, hint
    engine.send(".")
    engine.send("bk")
    later = engine.drain(1.0)
    assert not any(l.startswith(("move ", "Error")) for l in later), later
    # A move on the board: the analysis goes on from the new position (Black to move).
    engine.send("e2e4")
    line = engine.wait_for(lambda l: is_thinking(l) and l.split()[0] == "1", REACTION, "a new analysis")
    move = first_pv_move(line)
    assert move and move[1] in "78", f"the new analysis should show a Black move: {line}"
    time.sleep(0.5)
    sent = time.monotonic()
    engine.send("exit")
    # Answered by the protocol handler only once the analysis has stopped.
    engine.send("protover 1")
    engine.wait_for(lambda l: l.startswith("Error (unsupported protocol version 1)"), REACTION,
                    "the end of the analysis")
    assert time.monotonic() - sent < REACTION
    after = engine.drain(1.5)
    assert not any(l.startswith("move ") for l in engine.seen), [l for l in engine.seen if l.startswith("move ")]
    assert not any(is_thinking(l) for l in after), f"analysis went on after exit: {after}"


def setboard_ends_the_analysis(engine):
    engine.send("new")
    engine.send("force")
    engine.send("analyze")
    engine.wait_for(is_thinking, REACTION, "analysis output")
    time.sleep(0.5)
    engine.send("setboard 7k/8/8/8/8/8/r7/K7 w - - 0 1")
    engine.drain(1.0)
    engine.send("sd 3")
    engine.send("go")
    line = engine.wait_for(lambda l: l.startswith("move "), REACTION + 5, "a move from the new position")
    assert line in ("move a1a2", "move a1b1"), line


def new_and_setboard_end_a_finished_analysis(engine):
    engine.send("sd 2")
    engine.send("force")
    engine.send("analyze")
    engine.wait_for(lambda l: is_thinking(l) and l.split()[0] == "2", REACTION, "the depth-2 analysis")
    engine.drain(0.5)  # the analysis has ended at its depth limit
    engine.send("setboard 7k/8/8/8/8/8/8/K5Q1 b - - 0 1")
    after = engine.drain(1.0)
    assert not any(is_thinking(l) for l in after), f"an analysis started after setboard: {after}"
    engine.send("analyze")
    engine.wait_for(lambda l: is_thinking(l) and l.split()[0] == "2", REACTION, "a second analysis")
    engine.drain(0.5)
    engine.send("new")
    after = engine.drain(1.0)
    assert not any(is_thinking(l) or l.startswith("move ") for l in after), f"after new: {after}"


def a_finished_game_is_not_analysed_until_undo(engine):
    engine.send("new")
    engine.send("force")
    for move in ("g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"):
        engine.send(move)
    engine.send("analyze")
    engine.wait_for(is_thinking, REACTION, "analysis output")
    time.sleep(0.3)
    # The third occurrence of the start position, Black's knight back home: a draw.
    engine.send("f6g8")
    engine.wait_for(lambda l: l == "1/2-1/2 {Draw by repetition}", REACTION, "the draw")
    after = engine.drain(1.0)
    assert not any(is_thinking(l) for l in after), f"the finished game was analysed: {after}"
    engine.send("undo")
    line = engine.wait_for(lambda l: is_thinking(l) and l.split()[0] == "1", REACTION, "the analysis again")
    move = first_pv_move(line)
    assert move and move[1] in "78", f"Black is to move again: {line}"
    engine.send("exit")


def start_a_long_search(engine):
    """The engine thinks on its own move with a minute to spend; returns when it is searching."""
    engine.send("new")
    engine.send("force")
    engine.send("st 60")
    engine.send("post")
    engine.send("go")
    engine.wait_for(lambda l: is_thinking(l) and int(l.split()[0]) >= 3, REACTION, "a few iterations")


def question_mark_makes_the_engine_move(engine):
    start_a_long_search(engine)
    # "." and the clocks are taken in passing; "?" brings the move at once.
    engine.send(".")
    engine.send("time 30000")
    engine.send("otim 30000")
    sent = time.monotonic()
    engine.send("?")
    engine.wait_for(lambda l: l.startswith("move "), REACTION, "the move after ?")
    assert time.monotonic() - sent < REACTION
    assert not any(l.startswith("Error") for l in engine.seen), engine.seen[-6:]
    # Any other word waits until the search has ended: the hint follows the move.
    engine.send("force")
    engine.send("st 2")
    engine.send("go")
    engine.wait_for(is_thinking, REACTION, "the next search")
    engine.send("hint")
    line = engine.wait_for(lambda l: l.startswith(("move ", "Hint: ")), REACTION + 2, "the move")
    assert line.startswith("move "), f"the hint was answered during the search: {line}"
    engine.wait_for(lambda l: l.startswith("Hint: "), REACTION, "the hint after the move")


def quit_ends_a_search(engine):
    start_a_long_search(engine)
    sent = time.monotonic()
    engine.send("quit")
    try:
        engine.proc.wait(timeout=REACTION)
    except subprocess.TimeoutExpired:
        raise AssertionError("the engine did not end on quit during its search")
    assert time.monotonic() - sent < REACTION
    rest = engine.drain(0.5)
    assert not any(l.startswith("move ") for l in rest), rest


def cores_memory_and_lines(engine):
    """What xboard sends for an analysis on two cores with three lines: the depth shows three
    lines, the mate first."""
    features = [l for l in engine.seen if l.startswith("feature ")]
    assert any("smp=1" in l and "memory=1" in l and 'option="MultiPV -spin' in l for l in features), features
    engine.send("cores 2")
    engine.send("memory 16")
    engine.send("option MultiPV=3")
    engine.send("new")
    engine.send("force")
    engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1")
    engine.send("post")
    engine.send("analyze")
    engine.wait_for(is_thinking, REACTION, "the analysis")
    engine.drain(1.0)
    depth1 = [l for l in engine.seen if is_thinking(l) and l.split()[0] == "1"]
    assert len(depth1) == 3, depth1
    assert depth1[0].split()[1] == "9999" and first_pv_move(depth1[0]).rstrip("#") == "a1a8", depth1
    engine.send("exit")


def features_and_options(engine):
    """The first feature line asks for ping and no interrupts and offers every option of the
    table that xboard has no word of its own for; option NAME=VALUE sets them."""
    first = [l for l in engine.seen if l.startswith("feature ")][0]
    assert "ping=1" in first.split() and "sigint=0" in first.split(), first
    for shown in ("OwnBook -check", "BookFile -file", "Clear Hash -button", "Move Overhead -spin 20 0 5000",
                  "MultiPV -spin 1 1 64", "UCI_LimitStrength -check 0", "UCI_Elo -spin 2400 800 2400"):
        assert f'option="{shown}' in first, (shown, first)
    engine.send("option BookFile=missing-book.bin")
    engine.wait_for(lambda l: l == "# the book file missing-book.bin cannot be opened", REACTION, "the book's absence")
    engine.send("option Clear Hash")
    engine.send("option Move Overhead=300")
    engine.send("ping 4")
    engine.wait_for(lambda l: l == "pong 4", REACTION, "pong")


def a_file_that_is_no_book_is_refused(engine):
    """A device, a FIFO or a directory named as the book is refused as a missing book is, and the
    engine still moves at once."""
    for what, path in bad_book_files(engine.workdir_holder.name, engine.command):
        engine.send(f"option BookFile={path}")
        engine.wait_for(lambda l: l == f"# the book file {path} cannot be opened", REACTION, f"the refusal of {what}")
        for line in ("option OwnBook=1", "new", "sd 3", "go"):
            engine.send(line)
        engine.wait_for(lambda l: l.startswith("move "), REACTION, f"a move with {what} as the book")
        engine.send("force")
        engine.send("ping 5")
        engine.wait_for(lambda l: l == "pong 5", REACTION, "pong")


def the_hint_survives_an_interrupted_ponder(engine):
    """The hint is the reply the engine expected when it moved, also after a word that cut its
    pondering short and started it again."""
    for line in ("new", "hard", "nopost", "st 1", "e2e4"):
        engine.send(line)
    engine.wait_for(lambda l: l.startswith("move "), REACTION + 2, "the engine's move")
    time.sleep(0.3)
    engine.send("hint")
    first = engine.wait_for(lambda l: l.startswith("Hint: "), REACTION, "the first hint")
    engine.send("memory 16")
    time.sleep(0.5)
    engine.send("hint")
    second = engine.wait_for(lambda l: l.startswith("Hint: "), REACTION, "the second hint")
    assert first == second, (first, second)
    engine.send("force")


def the_hint_goes_with_the_position(engine):
    """The reply the engine expected when it moved is the hint only while its move's position
    stands: after a move or an undo in an analysis that has ended at its depth, there is none
    (not the old reply, a White move with Black to move)."""
    for change in ("d2d4", "undo"):
        for line in ("new", "post", "sd 4", "e2e4"):
            engine.send(line)
        engine.wait_for(lambda l: l.startswith("move "), REACTION + 5, "the engine's move")
        engine.send("hint")
        expected = engine.wait_for(lambda l: l.startswith("Hint: "), REACTION, "the hint after the move")
        engine.send("force")
        engine.send("analyze")
        engine.send(change)
        # The analysis of the new position runs to its depth and ends: a Black move (Black's
        # men stand on ranks 5 to 8 in both positions, White's on 1 to 4).
        engine.wait_for(lambda l: is_thinking(l) and l.split()[0] == "4" and first_pv_move(l)[1] in "5678",
                               REACTION + 5, f"the depth-4 analysis after {change}")
        engine.drain(0.5)
        engine.send("hint")
        engine.send("ping 1")
        lines = engine.collect_until(lambda l: l == "pong 1", REACTION, "pong")
        hints = [l for l in lines if l.startswith("Hint: ")]
        assert not hints, f"after {change} ({expected} before it): {hints}"
        engine.send("exit")


CASES = (ponder_stops_on_a_move, analysis_follows_the_board, setboard_ends_the_analysis,
         new_and_setboard_end_a_finished_analysis, a_finished_game_is_not_analysed_until_undo,
         question_mark_makes_the_engine_move, quit_ends_a_search, cores_memory_and_lines,
         features_and_options, a_file_that_is_no_book_is_refused, the_hint_survives_an_interrupted_ponder,
         the_hint_goes_with_the_position)


def main():
    command = sys.argv[2:] + [os.path.abspath(sys.argv[1])]

    def start(case):
        holder = tempfile.TemporaryDirectory()
        engine = Engine(command, holder.name)
        engine.workdir_holder = holder
        engine.send("protover 2")
        engine.wait_for(lambda l: l.startswith("feature "), START_WAIT, "the feature line")
        return engine

    return run_cases(CASES, start)


if __name__ == "__main__":
    sys.exit(main())
