#!/usr/bin/env python3
"""Input taken in the order it was sent, as analysis front ends send it: bursts of commands
during a search, more commands than fit any small queue, lines that arrive in pieces, and
searches with root moves of their own one after another on several threads.

Usage: input_order.py ENGINE [WRAPPER...]
Every case starts the engine afresh in an empty temporary directory (no book), in UCI or xboard
mode, e.g. `input_order.py build/torvo` or `input_order.py build-win64/torvo.exe wine`.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe, run_cases  # noqa: E402

SLOW_FACTOR = float(os.environ.get("TORVO_SLOW_FACTOR", "1"))  # emulated builds react slower
ANSWER_WAIT = 20.0 * SLOW_FACTOR


class UciEngine(EnginePipe):
    def __init__(self, command, workdir):
        super().__init__(command + ["uci"], workdir)
        self.send("uci")
        self.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")


class XboardEngine(EnginePipe):
    def __init__(self, command, workdir):
        super().__init__(command + ["xboard"], workdir)
        self.send("protover 2")
        self.wait_for(lambda l: l.startswith("feature ") and "done=1" in l, START_WAIT, "the features")


def count_lines(engine, prefix, count, what):
    """Waits for `count` lines starting with prefix; returns them."""
    got = []
    engine.wait_for(lambda l: l.startswith(prefix) and got.append(l) is None and len(got) == count,
                    ANSWER_WAIT, f"{count} x {what} (got {len(got)})")
    return got


# Bursts an analysis front end sends: each list is sent with a pause after its first part (the
# search is running by then), and every "go" must end with its own bestmove. A stop or ponderhit
# that follows a go belongs to that go's search, however quickly it follows.
BURSTS = {
    "stop, go infinite, stop": (
        ["position startpos", "go infinite"], ["stop", "go infinite", "stop"], 2),
    "stop, position, go infinite, stop": (
        ["position startpos", "go infinite"],
        ["stop", "position startpos moves e2e4", "go infinite", "stop"], 2),
    "ponderhit twice": (
        ["position startpos moves e2e4", "go ponder wtime 20000 btime 20000"],
        ["ponderhit", "position startpos moves e2e4 e7e5 g1f3", "go ponder wtime 20000 btime 20000",
         "ponderhit"], 2),
    "go depth 40 and stop twice": (
        ["position startpos", "go depth 40"], ["stop", "go depth 40", "stop"], 2),
    "two go, then two stop": (
        ["position startpos", "go infinite", "go infinite"], ["stop", "stop"], 2),
}


def uci_bursts(engine):
    for name, (first, then, answers) in BURSTS.items():
        for line in first:
            engine.send(line)
        time.sleep(0.3 * SLOW_FACTOR)
        for line in then:
            engine.send(line)
        try:
            count_lines(engine, "bestmove", answers, f"bestmove after '{name}'")
        except AssertionError as e:
            raise AssertionError(f"{name}: {e}")
        engine.send("isready")
        engine.wait_for(lambda l: l == "readyok", ANSWER_WAIT, f"readyok after '{name}'")


def uci_searchmoves_with_threads(engine):
    # The helpers of a search finish after its move is out, and read its root moves until
    # then: searches one after another, each with root moves of its own, on eight threads.
    engine.send("setoption name Threads value 8")
    engine.send("setoption name OwnBook value false")
    engine.send("position startpos moves e2e4 e7e5")
    allowed = {"g1f3", "d2d4", "b1c3"}
    for _ in range(3):
        # Each "go" comes while the search before it is ending: GUIs queue them so.
        for _ in range(12):
            engine.send("go depth 6 searchmoves " + " ".join(sorted(allowed)))
        for line in count_lines(engine, "bestmove", 12, "bestmove of each search"):
            assert line.split()[1] in allowed, line
    engine.send("isready")
    engine.wait_for(lambda l: l == "readyok", ANSWER_WAIT, "readyok after the searches")


def run_piped(command, text, timeout):
    """The engine's whole output for input that is all there at once, then ends."""
    with tempfile.TemporaryDirectory() as workdir:
        done = subprocess.run(command, input=text.encode(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, cwd=workdir, timeout=timeout)
    return done.returncode, done.stdout.decode("latin-1").splitlines()


def uci_piped_commands_are_all_answered(piped):
    """A script pipes many searches at once: every one is answered, in order, whether the input
    ends after them or with quit."""
    command = piped.command
    each = [f"position startpos moves {m}\ngo depth 3\n" for m in ["e2e4", "d2d4", "g1f3", "c2c4"] * 25]
    pairs = "".join(each)
    for ending, count in (("", 100), ("quit\n", 100)):
        status, lines = run_piped(command + ["uci"], "uci\n" + pairs + ending, 120 * SLOW_FACTOR)
        answers = [l for l in lines if l.startswith("bestmove")]
        assert status == 0 and len(answers) == count, (repr(ending), status, len(answers))
    # An isready after ten searches is answered in its turn: once the nine before the last have
    # answered (during the last one, as isready during a search is).
    status, lines = run_piped(command + ["uci"], "uci\n" + "".join(each[:10]) + "isready\nquit\n",
                              60 * SLOW_FACTOR)
    answers = [l for l in lines if l.startswith("bestmove") or l == "readyok"]
    assert len(answers) == 11 and answers.index("readyok") >= 9, answers


# A line that arrives in pieces during a search: (the lines that start the search, the first
# piece, the answer the search gives, its bound in seconds, the rest of the line, its answer).
HALF_LINES = {
    UciEngine: (["position startpos", "go movetime 1000"], b"isre", "bestmove", 1.5, "ady", "readyok"),
    XboardEngine: (["new", "st 1", "e2e4"], b"pin", "move ", 1.6, "g 5", "pong 5"),
}


def half_a_line_does_not_stop_the_search(engine):
    start, piece, answer, bound, rest, reply = HALF_LINES[type(engine)]
    for line in start:
        sent = engine.send(line)
    engine.proc.stdin.write(piece)
    engine.proc.stdin.flush()
    arrived, _ = engine.wait_timed(lambda l: l.startswith(answer), ANSWER_WAIT, answer)
    assert arrived - sent < bound * SLOW_FACTOR, f"{answer} came after {arrived - sent:.2f}s"
    engine.send(rest)
    engine.wait_for(lambda l: l == reply, ANSWER_WAIT, f"{reply} for the completed line")


def uci_half_a_line_does_not_stop_the_search(engine):
    half_a_line_does_not_stop_the_search(engine)


def xboard_half_a_line_does_not_stop_the_search(engine):
    half_a_line_does_not_stop_the_search(engine)


def xboard_many_words_during_a_search(engine):
    """Hundreds of words that wait for the move do not hide a "?" behind them, and each is
    answered after the move."""
    for line in ("new", "force", "e2e4", "st 30", "go"):
        engine.send(line)
    time.sleep(0.2 * SLOW_FACTOR)
    for n in range(300):
        engine.send(f"ping {n}")
    sent = engine.send("?")
    arrived, _ = engine.wait_timed(lambda l: l.startswith("move "), ANSWER_WAIT, "the move after ?")
    assert arrived - sent < 5.0 * SLOW_FACTOR, f"? took {arrived - sent:.2f}s"
    pongs = count_lines(engine, "pong ", 300, "pong")
    assert pongs == [f"pong {n}" for n in range(300)], pongs[:5]


class Piped:
    """For a case that runs the engine on input of its own: only the command."""

    def __init__(self, command, workdir):
        self.command = command

    def close(self):
        if getattr(self, "workdir_holder", None) is not None:
            self.workdir_holder.cleanup()

    def ended_by_wine(self):
        return False


def main():
    command = sys.argv[2:] + [os.path.abspath(sys.argv[1])]
    cases = {
        uci_bursts: UciEngine,
        uci_half_a_line_does_not_stop_the_search: UciEngine,
        xboard_half_a_line_does_not_stop_the_search: XboardEngine,
        xboard_many_words_during_a_search: XboardEngine,
        uci_piped_commands_are_all_answered: Piped,
        uci_searchmoves_with_threads: UciEngine,
    }

    def start(case):
        holder = tempfile.TemporaryDirectory()
        engine = cases[case](command, holder.name)
        engine.workdir_holder = holder
        return engine

    return run_cases(list(cases), start)


if __name__ == "__main__":
    sys.exit(main())
