#!/usr/bin/env python3
"""Whether a GUI can trust the engine with its clock, driven through pipes as a GUI drives it.

Usage: clock_trust.py [--tries N] [--report] [--only NAME] [--load-nice N] ENGINE [WRAPPER...]
  e.g. clock_trust.py build/torvo, clock_trust.py build-win64/torvo.exe wine
The engine runs in an empty temporary directory (no book). The cases:
- every move is searched: a mate in one is found on a one-second clock, with a movetime of
  15 ms, and when "stop" or "?" comes at once;
- no answer comes after the flag would fall: the clock cases of xboard ("level", "time") and
  UCI ("go wtime ...") are played N times each (default 5) while the machine is kept busy by
  one spinning process per processor (a little nicer than the engine, since the test command
  runs other tests beside them; --load-nice 0 for an equal share), and every answer must come
  before the clock runs out;
- movetime is kept, and the first search of a fresh process runs at full speed, also after a
  large table is set;
- the end of input during any search ends the program;
- a game of 6000 half-moves (tests/data/long_game_6000.txt, made by tests/long_game.py) is
  accepted through UCI's "position" and through xboard moves, and answered with a move.
With --report the worst answer time of each clock case is printed against its clock
(bench/clock.sh runs it so with many tries). Exit status 1 when a case failed.
"""
import argparse
import multiprocessing
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe, run_cases  # noqa: E402

ANSWER_WAIT = 30.0
MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
QUEEN_HANGS = "rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1"
LONG_GAME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "long_game_6000.txt")
# Emulated builds (qemu, wine) start and answer more slowly; bounds that are not the clock's
# own grow by this factor.
SLOW = float(os.environ.get("TORVO_SLOW_FACTOR", "1"))

# Clock cases: (name, commands before the search, the clock in ms the answer must beat).
XBOARD_CLOCKS = [
    ("xboard level 0 0:01 2, time 50", ["level 0 0:01 2", "time 50", "otim 50"], 500),
    ("xboard level 40 5 0, time 100", ["level 40 5 0", "time 100", "otim 100"], 1000),
    ("xboard level 0 1 2147483647, time 300", ["level 0 1 2147483647", "time 300", "otim 300"], 3000),
]
UCI_CLOCKS = [
    ("uci go wtime 1000 btime 1000", "go wtime 1000 btime 1000", 1000),
    ("uci go wtime 500 btime 500 movestogo 1", "go wtime 500 btime 500 movestogo 1", 500),
    ("uci go wtime 3000 btime 3000 winc 2147483647 binc 2147483647",
     "go wtime 3000 btime 3000 winc 2147483647 binc 2147483647", 3000),
]

options = None
worst = {}  # clock case -> worst answer time seen, ms


def spin(niceness):
    os.nice(niceness)
    while True:
        pass


class Load:
    """One spinning process per processor while the clock cases run (at the niceness --load-nice
    gives: the test command's other tests run beside them)."""

    def __enter__(self):
        self.procs = [multiprocessing.Process(target=spin, args=(options.load_nice,), daemon=True)
                      for _ in range(os.cpu_count() or 2)]
        for p in self.procs:
            p.start()
        return self

    def __exit__(self, *args):
        for p in self.procs:
            p.terminate()
        for p in self.procs:
            p.join()


class Engine(EnginePipe):
    def __init__(self, mode):
        self.holder = tempfile.TemporaryDirectory()
        super().__init__(options.command + ([mode] if mode else []), self.holder.name)
        self.workdir_holder = self.holder

    def answer(self, prefix, what, timeout=ANSWER_WAIT):
        """(seconds from now until the first line starting with prefix, that line)."""
        sent = time.monotonic()
        arrived, line = self.wait_timed(lambda l: l.startswith(prefix), timeout, what)
        return arrived - sent, line


def uci_engine():
    engine = Engine("uci")
    engine.send("uci")
    engine.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")
    if options.search:
        engine.send(f"setoption name Search value {options.search}")
    engine.send("isready")
    engine.wait_for(lambda l: l == "readyok", START_WAIT, "readyok")
    return engine


def xboard_engine():
    engine = Engine("xboard")
    engine.send("protover 2")
    engine.wait_for(lambda l: l.startswith("feature "), START_WAIT, "the feature line")
    if options.search:
        engine.send(f"option Search={options.search}")
    return engine


def uci_answer(engine, commands):
    for c in commands[:-1]:
        engine.send(c)
    sent = engine.send(commands[-1])
    arrived, line = engine.wait_timed(lambda l: l.startswith("bestmove"), ANSWER_WAIT, f"bestmove after {commands[-1]}")
    return (arrived - sent) * 1000, line.split()[1]


def note(case, ms, clock):
    worst[case] = max(worst.get(case, 0), ms)
    assert ms < clock, f"{case}: answered after {ms:.0f} ms with {clock} ms on the clock"


# ---- every move is searched

def case_a_mate_in_one_is_found_on_any_clock(engine):
    for go in ("go wtime 1000 btime 1000", "go movetime 15", "go movetime 0", "go wtime 0 btime 0",
               "go wtime 1 btime 1"):
        _, move = uci_answer(engine, [f"position fen {MATE_IN_ONE}", go])
        assert move == "a1a8", f"{go}: bestmove {move}"
    _, move = uci_answer(engine, [f"position fen {QUEEN_HANGS}", "go wtime 1000 btime 1000"])
    assert move == "f3h4", f"the hanging queen: bestmove {move}"


def case_stop_at_once_still_gives_a_searched_move(engine):
    for go in ("go infinite", "go ponder", "go wtime 60000 btime 60000"):
        _, move = uci_answer(engine, [f"position fen {MATE_IN_ONE}", go, "stop"])
        assert move == "a1a8", f"{go} and stop: bestmove {move}"


def case_question_mark_at_once_still_gives_a_searched_move(engine):
    for _ in range(3):
        for c in ("new", "force", f"setboard {MATE_IN_ONE}", "st 30", "go", "?"):
            engine.send(c)
        _, line = engine.answer("move ", "the move after ?")
        assert line == "move a1a8", line
    engine.send("force")


# ---- the clock

def case_xboard_clocks_are_never_overspent(engine):
    # As a GUI does, the game and the clocks are set and the engine has answered "ping" (done
    # with them) before "go" starts its clock.
    with Load():
        for name, commands, clock in XBOARD_CLOCKS:
            for n in range(options.tries):
                for c in ["new"] + commands + [f"ping {n}"]:
                    engine.send(c)
                engine.wait_for(lambda l: l == f"pong {n}", ANSWER_WAIT, "pong")
                engine.send("go")
                seconds, _ = engine.answer("move ", f"the move ({name})")
                note(name, seconds * 1000, clock)
                engine.send("force")


def case_uci_clocks_are_never_overspent(engine, threads=1):
    engine.send(f"setoption name Threads value {threads}")
    with Load():
        for name, go, clock in UCI_CLOCKS:
            for _ in range(options.tries):
                for c in ("ucinewgame", "position startpos moves e2e4 e7e5", "isready"):
                    engine.send(c)
                engine.wait_for(lambda l: l == "readyok", ANSWER_WAIT, "readyok")
                ms, move = uci_answer(engine, [go])
                assert move != "(none)", name
                note(name, ms, clock)


def case_two_threads_keep_the_clock(engine):
    """With helper threads the move goes out as soon as the main thread has it, before they
    have finished."""
    case_uci_clocks_are_never_overspent(engine, threads=2)


def case_movetime_is_kept(engine):
    for movetime in (15, 100, 300):
        ms, _ = uci_answer(engine, ["position startpos", f"go movetime {movetime}"])
        assert movetime - 5 <= ms <= movetime + 50 * SLOW, f"go movetime {movetime}: {ms:.0f} ms"


def case_the_first_search_runs_at_full_speed(engine):
    # A fresh engine each time: the first search after start-up, and after a large table.
    engine.close()
    for table in ("", "setoption name Hash value 1024"):
        fresh = Engine("uci")
        try:
            fresh.send("uci")
            if table:
                fresh.send(table)
            fresh.send("isready")
            fresh.wait_for(lambda l: l == "readyok", START_WAIT, "readyok")
            ms, _ = uci_answer(fresh, ["position startpos", "go movetime 100"])
            worst[f"first go movetime 100 {table}".strip()] = ms
            assert ms < 100 + 50 * SLOW, f"first search {table or 'at start-up'}: {ms:.0f} ms"
        finally:
            fresh.close()


# ---- the end of input

def ends_on_end_of_input(engine, what):
    engine.proc.stdin.close()
    try:
        engine.proc.wait(timeout=5 * SLOW)
    except Exception:
        raise AssertionError(f"the engine went on after the end of its input during {what}")


def case_end_of_input_ends_every_search(engine):
    engine.close()
    searches = [
        ("xboard", ["new", "st 60", "go"], "its own search"),
        ("xboard", ["new", "force", "analyze"], "an analysis"),
        ("xboard", ["new", "hard", "st 1", "e2e4"], "pondering"),
        ("uci", ["uci", "position startpos", "go infinite"], "go infinite"),
        ("", ["tiempo 60", "on"], "a console search"),
    ]
    for mode, commands, what in searches:
        e = Engine(mode)
        try:
            for c in commands:
                e.send(c)
            time.sleep(1.5 if what == "pondering" else 0.5)
            ends_on_end_of_input(e, what)
        finally:
            e.close()


# ---- long games

def long_game():
    with open(LONG_GAME) as f:
        return f.read().split()


def case_a_6000_move_game_through_position(engine):
    moves = long_game()
    engine.send("position startpos moves " + " ".join(moves))
    _, move = uci_answer(engine, ["go depth 3"])
    assert move != "(none)", "no move after 6000 half-moves"
    refused = [l for l in engine.seen if l.startswith("info string")]
    assert not refused, refused


def case_a_6000_move_game_through_xboard_moves(engine):
    engine.send("new")
    engine.send("force")
    for m in long_game():
        engine.send(m)
    engine.send("sd 3")
    engine.send("go")
    _, line = engine.answer("move ", "the move after 6000 half-moves", ANSWER_WAIT * SLOW)
    bad = [l for l in engine.seen if l.startswith("Error") or "{" in l]
    assert not bad, bad[:3]


CASES = [
    (case_a_mate_in_one_is_found_on_any_clock, uci_engine),
    (case_stop_at_once_still_gives_a_searched_move, uci_engine),
    (case_question_mark_at_once_still_gives_a_searched_move, xboard_engine),
    (case_movetime_is_kept, uci_engine),
    (case_the_first_search_runs_at_full_speed, uci_engine),
    (case_xboard_clocks_are_never_overspent, xboard_engine),
    (case_uci_clocks_are_never_overspent, uci_engine),
    (case_two_threads_keep_the_clock, uci_engine),
    (case_end_of_input_ends_every_search, uci_engine),
    (case_a_6000_move_game_through_position, uci_engine),
    (case_a_6000_move_game_through_xboard_moves, xboard_engine),
]


def main():
    global options
    parser = argparse.ArgumentParser(description="Whether a GUI can trust the engine with its clock.")
    parser.add_argument("--tries", type=int, default=5, help="tries of each clock case (default 5)")
    parser.add_argument("--report", action="store_true", help="print the worst answer time of each clock case")
    parser.add_argument("--only", help="run only the cases whose name contains this")
    parser.add_argument("--load-nice", type=int, default=5,
                        help="niceness of the spinning processes (default 5; 0 loads as hard as the engine)")
    parser.add_argument("--search", choices=("classic", "strong"),
                        help="the search of the UCI and xboard cases (default: each protocol's own)")
    parser.add_argument("engine")
    parser.add_argument("wrapper", nargs="*")
    options = parser.parse_args()
    options.command = options.wrapper + [os.path.abspath(options.engine)]
    cases = [(c, s) for c, s in CASES if not options.only or options.only in c.__name__]
    starts = dict(cases)
    status = run_cases([c for c, _ in cases], lambda case: starts[case](), label=lambda c: c.__name__[5:])
    if options.report:
        clocks = {name: clock for name, _, clock in XBOARD_CLOCKS + UCI_CLOCKS}
        for name, ms in worst.items():
            against = f" (clock {clocks[name]} ms)" if name in clocks else ""
            print(f"worst {name}: {ms:.0f} ms{against}")
    return status


if __name__ == "__main__":
    sys.exit(main())
