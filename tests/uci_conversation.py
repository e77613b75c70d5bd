#!/usr/bin/env python3
"""A UCI conversation with the engine through pipes, as a GUI holds it.

Usage: uci_conversation.py ENGINE [WRAPPER...]
The engine is started without arguments in an empty temporary directory (no book) and is sent
"uci" first, as GUIs do; e.g. `uci_conversation.py build/torvo` or
`uci_conversation.py build-win64/torvo.exe wine`. Every case prints ok or FAILED; the exit
status is 1 when any case failed.
"""
import functools
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe, bad_book_files, run_cases  # noqa: E402

ANSWER_WAIT = 20.0      # a reply that needs a short search
SLOW_FACTOR = float(os.environ.get("TORVO_SLOW_FACTOR", "1"))  # emulated builds react slower
PROMPT_WAIT = 5.0 * SLOW_FACTOR  # a reply that needs no search, or a search of a few plies
STOP_LATENCY = 0.1      # "stop" to "bestmove", seconds

# One-record Polyglot book for the start position: e2e4 with weight 1.
START_KEY = bytes.fromhex("463b96181691fc9c")
E2E4_RECORD = START_KEY + bytes([0x03, 0x1C, 0x00, 0x01, 0, 0, 0, 0])


class Engine(EnginePipe):
    """The engine started without arguments, as UCI GUIs start it."""

    def ready(self):
        self.send("isready")
        self.wait_for(lambda l: l == "readyok", ANSWER_WAIT, "readyok")


def bestmove(lines):
    for line in lines:
        if line.startswith("bestmove"):
            return line.split()
    raise AssertionError(f"no bestmove in {lines}")


def go(engine, command, timeout=ANSWER_WAIT):
    engine.send(command)
    return engine.collect_until(lambda l: l.startswith("bestmove"), timeout, f"bestmove after {command}")


def case_handshake(engine, workdir):
    lines = engine.collect_until(lambda l: l == "uciok", START_WAIT, "uciok")
    names = [l for l in lines if l.startswith("id name ")]
    assert names and "Torvo Chess" in names[0], lines
    options = [l for l in lines if l.startswith("option name ")]
    for name in ("Hash", "Ponder", "OwnBook", "BookFile", "Clear Hash", "Move Overhead", "Threads",
                 "MultiPV", "UCI_LimitStrength", "UCI_Elo"):
        assert any(l.startswith(f"option name {name} type ") for l in options), (name, options)
    assert "option name Hash type spin default 96 min 1 max 4096" in options
    engine.ready()


def case_isready_during_search_and_stop_latency(engine, workdir):
    engine.send("ucinewgame")
    engine.send("position startpos moves e2e4 e7e5 g1f3")
    engine.send("go infinite")
    engine.wait_for(lambda l: l.startswith("info depth 4 "), ANSWER_WAIT, "an iteration of depth 4")
    sent = engine.send("isready")
    arrived, _ = engine.wait_timed(lambda l: l == "readyok" or l.startswith("bestmove"), ANSWER_WAIT, "readyok")
    assert engine.seen[-1] == "readyok", "a bestmove came before stop"
    assert arrived - sent < 1.0 * SLOW_FACTOR, f"readyok took {arrived - sent:.3f}s during the search"
    engine.quiet_for(0.3, "bestmove")  # an infinite search never ends by itself
    sent = engine.send("stop")
    arrived, line = engine.wait_timed(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove after stop")
    latency = arrived - sent
    assert latency < STOP_LATENCY * SLOW_FACTOR, f"stop took {latency * 1000:.0f} ms"
    assert len(line.split()) >= 2 and line.split()[1] != "(none)", line
    print(f"     stop latency {latency * 1000:.1f} ms")


def case_ponder_and_ponderhit(engine, workdir):
    engine.send("position startpos moves d2d4 d7d5")
    engine.send("go ponder wtime 20000 btime 20000 winc 0 binc 0")
    engine.quiet_for(0.5, "bestmove")
    sent = engine.send("ponderhit")
    arrived, line = engine.wait_timed(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove after ponderhit")
    # A fortieth of 20 s, less the move overhead: about half a second after the hit.
    assert arrived - sent < 3.0 * SLOW_FACTOR, f"the budget after ponderhit was not kept: {arrived - sent:.2f}s"
    # A ponder search that the GUI stops (the opponent played another move) answers too.
    engine.send("position startpos moves d2d4 d7d5 c2c4")
    engine.send("go ponder wtime 20000 btime 20000")
    engine.quiet_for(0.3, "bestmove")
    engine.send("stop")
    engine.wait_for(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove after stopping a ponder search")
    engine.ready()


def case_exact_node_count(engine, workdir):
    for nodes in (1, 777, 20000):
        engine.send("position startpos")
        lines = go(engine, f"go nodes {nodes}")
        totals = [l for l in lines if l.startswith("info nodes ")]
        assert totals, lines
        counted = int(totals[-1].split()[2])
        assert counted == nodes, f"go nodes {nodes} searched {counted}"
        assert bestmove(lines)[1] != "(none)", lines


def case_mate_scores(engine, workdir):
    # A back-rank mate in one, then a rook mate in two.
    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1")
    lines = go(engine, "go depth 4")
    assert any(" score mate 1 " in l for l in lines), lines
    assert bestmove(lines)[1] == "d1d8", lines
    engine.send("position fen 7k/8/5K2/8/8/8/8/6R1 w - - 0 1")
    lines = go(engine, "go mate 2")
    assert any(" score mate 2 " in l for l in lines), lines
    # The side to move has one move, and is mated after it.
    engine.send("position fen k7/8/1K6/8/8/8/8/7R b - - 0 1")
    lines = go(engine, "go depth 3")
    assert any(" score mate -1 " in l for l in lines), lines
    # Every line names the deepest ply reached.
    assert all(" seldepth " in l for l in lines if l.startswith("info depth")), lines
    # No legal move: checkmated, and the lines have no empty "pv" field.
    engine.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1")
    lines = go(engine, "go depth 2")
    assert bestmove(lines)[1] == "(none)"
    assert not any(l.rstrip().endswith(" pv") for l in lines), lines


def case_special_moves_in_position(engine, workdir):
    # Castling moves the rook along: afterwards f1e1 is a rook move.
    engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5")
    assert bestmove(go(engine, "go depth 2 searchmoves f1e1"))[1] == "f1e1"
    # En passant takes the pawn that passed: f5 is empty, g7xf6 takes the pawn that arrived.
    engine.send("position startpos moves e2e4 d7d5 e4e5 f7f5 e5f6")
    assert bestmove(go(engine, "go depth 2 searchmoves f5f4 g7f6"))[1] == "g7f6"
    # A queen promotion checks the king on f7, which takes it.
    engine.send("position fen 8/4Pk2/8/8/8/8/8/K7 w - - 0 1 moves e7e8q")
    assert bestmove(go(engine, "go depth 3"))[1] == "f7e8"
    # An under-promotion to a knight gives no check: the king may walk away. GUIs may
    # write the promotion letter in upper case.
    for move in ("e7e8n", "e7e8N"):
        engine.send(f"position fen 8/4Pk2/8/8/8/8/8/K7 w - - 0 1 moves {move}")
        assert bestmove(go(engine, "go depth 2 searchmoves f7g6"))[1] == "f7g6", move


def case_bad_input(engine, workdir):
    engine.send("position startpos moves e2e4")
    engine.send("position fen this is no position")
    engine.wait_for(lambda l: l.startswith("info string "), ANSWER_WAIT, "info string for a bad FEN")
    # The position stayed as it was: Black to move after 1.e4.
    assert bestmove(go(engine, "go depth 1 searchmoves e7e5"))[1] == "e7e5"
    engine.send("position startpos moves e2e4 e7e5 e1e3 g1f3")
    engine.wait_for(lambda l: l.startswith("info string illegal move e1e3"), ANSWER_WAIT, "info string for a bad move")
    # The position is the one before the illegal move: White to move after 1.e4 e5.
    assert bestmove(go(engine, "go depth 1 searchmoves g1f3"))[1] == "g1f3"
    for noise in ("", "xyzzy", "setoption name Hash value lots", "setoption", "position",
                  "position fen", "stop", "ponderhit", "register later", "debug on"):
        engine.send(noise)
    engine.ready()
    # (A "go" whose numbers do not read: case_go_that_cannot_be_read.)
    engine.send("position startpos")
    # A searchmoves list leaves out moves that are not legal here.
    assert bestmove(go(engine, "go depth 1 searchmoves e2e5 a7a6 b2b3"))[1] == "b2b3"


def case_options_and_book(engine, workdir):
    book = os.path.join(workdir, "one-move.bin")
    with open(book, "wb") as f:
        f.write(E2E4_RECORD)
    engine.send("setoption name Hash value 8")
    engine.send("setoption name Clear Hash")
    engine.send(f"setoption name BookFile value {book}")
    engine.send("setoption name OwnBook value true")
    engine.send("setoption name Move Overhead value 100")
    engine.ready()
    engine.send("ucinewgame")
    engine.send("position startpos")
    lines = go(engine, "go wtime 60000 btime 60000")
    assert any(l.startswith("info string Bookmoves: e2e4(100%)") for l in lines), lines
    assert bestmove(lines)[1] == "e2e4", lines
    engine.send("book")
    engine.wait_for(lambda l: l == "info string book e2e4 100", ANSWER_WAIT, "the book listing")
    engine.send("setoption name OwnBook value false")
    engine.send("position startpos")
    lines = go(engine, "go movetime 200")
    assert not any("Bookmoves" in l for l in lines), lines


def case_a_file_that_is_no_book_is_refused(engine, workdir):
    """A device, a FIFO or a directory named as the book is refused with the message of a missing
    book, and the engine answers and plays at once, from its search."""
    for what, path in bad_book_files(workdir, engine.command):
        engine.send(f"setoption name BookFile value {path}")
        engine.wait_for(lambda l: l == f"info string the book file {path} cannot be opened", PROMPT_WAIT,
                        f"the refusal of {what}")
        engine.send("setoption name OwnBook value true")
        engine.send("isready")
        engine.wait_for(lambda l: l == "readyok", PROMPT_WAIT, f"readyok with {what} as the book")
        engine.send("position startpos")
        lines = go(engine, "go depth 3", PROMPT_WAIT)
        assert bestmove(lines)[1] != "(none)" and not any("Bookmoves" in l for l in lines), (what, lines)


def case_clock_is_never_overspent(engine, workdir):
    # Three seconds on the clock, no increment, forty moves to go: the move comes quickly.
    engine.send("setoption name Move Overhead value 0")
    engine.send("position startpos moves e2e4")
    sent = engine.send("go wtime 3000 btime 3000 movestogo 1")
    arrived, _ = engine.wait_timed(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove")
    # Moves to go 1: half the clock at most.
    assert arrived - sent < 2.0 * SLOW_FACTOR, f"{arrived - sent:.2f}s for a 3 s clock and one move to go"
    sent = engine.send("go wtime 50 btime 50")
    arrived, line = engine.wait_timed(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove")
    assert line.split()[1] != "(none)", line
    assert arrived - sent < 0.5 * SLOW_FACTOR, f"{arrived - sent:.2f}s with 50 ms on the clock"


def case_a_short_clock_gets_a_real_search(engine, workdir):
    # 1.5 s + 50 ms a move with the default Move Overhead: a share of the clock, not the
    # first iteration alone, with either search (the overhead is kept back from the clock).
    engine.send("setoption name OwnBook value false")
    engine.send("setoption name Move Overhead value 100")
    for search in ("strong", "classic"):
        engine.send(f"setoption name Search value {search}")
        engine.send("position startpos moves e2e4 e7e5")
        engine.send("go wtime 1500 btime 1500 winc 50 binc 50")
        lines = engine.collect_until(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove")
        depths = [int(l.split()[2]) for l in lines if l.startswith("info depth ")]
        assert depths and max(depths) >= 3, (search, lines)
        assert bestmove(lines)[1] != "(none)", lines
    engine.send("setoption name Search value strong")
    engine.send("setoption name Move Overhead value 20")
    engine.send("setoption name OwnBook value true")
    engine.ready()


def case_threads_lines_and_strength(engine, workdir):
    # As an analysis GUI sets them: two threads (or what the machine offers), three lines.
    engine.send("setoption name Threads value 2")
    engine.send("setoption name MultiPV value 3")
    engine.ready()
    engine.send("ucinewgame")
    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/R3R1K1 w - - 0 1")
    lines = go(engine, "go depth 3")
    infos = [l.split() for l in lines if l.startswith("info depth 1 ")]
    assert [i[i.index("multipv") + 1] for i in infos] == ["1", "2", "3"], lines
    # Two mates in one, then the best of the rest.
    scores = [" ".join(i[i.index("score") + 1:i.index("score") + 3]) for i in infos]
    assert scores[:2] == ["mate 1", "mate 1"] and scores[2] != "mate 1", lines
    assert bestmove(lines)[1] in ("a1a8", "e1e8"), lines
    # An analysis stopped at once still plays a searched move of line 1.
    engine.send("position startpos")
    engine.send("go infinite")
    engine.wait_for(lambda l: l.startswith("info depth 2 "), ANSWER_WAIT, "an analysis")
    lines = go(engine, "stop")
    assert bestmove(lines)[1] != "(none)", lines
    # A limited strength: the move is one of the engine's own choice, but a free queen is taken.
    engine.send("setoption name MultiPV value 1")
    engine.send("setoption name UCI_LimitStrength value true")
    engine.send("setoption name UCI_Elo value 900")
    engine.send("position fen rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1")
    assert bestmove(go(engine, "go wtime 60000 btime 60000"))[1] == "f3h4"
    engine.send("setoption name UCI_LimitStrength value false")
    engine.send("setoption name Threads value 1")
    engine.ready()


def case_ponder_move_after_cut_searches(engine, workdir):
    """Searches that the clock or a stop ends part way through an iteration still name the reply
    they expect, so that the GUI can ponder on it."""
    engine.send("ucinewgame")
    for moves in ("", "e2e4", "e2e4 e7e5", "d2d4 d7d5 c2c4", "e2e4 c7c5 g1f3"):
        engine.send("position startpos" + (f" moves {moves}" if moves else ""))
        line = bestmove(go(engine, "go wtime 3000 btime 3000"))
        assert len(line) == 4 and line[2] == "ponder", (moves, line)
    engine.send("position startpos moves g1f3")
    engine.send("go infinite")
    engine.wait_for(lambda l: l.startswith("info depth 5 "), ANSWER_WAIT, "an analysis")
    line = bestmove(go(engine, "stop"))
    assert len(line) == 4 and line[2] == "ponder", line


def case_several_lines_go_past_a_mate(engine, workdir):
    """An analyst who asks for three lines to depth 6 gets them, though line 1 mates at once."""
    engine.send("setoption name MultiPV value 3")
    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1")
    lines = go(engine, "go depth 6")
    deepest = [l.split() for l in lines if l.startswith("info depth 6 ")]
    assert [i[i.index("multipv") + 1] for i in deepest] == ["1", "2", "3"], lines
    assert bestmove(lines)[1] == "a1a8", lines
    engine.send("setoption name MultiPV value 1")
    engine.ready()


def case_current_move_during_a_long_search(engine, workdir):
    """A long search tells which root move it is on (not in its first second), for the GUI's
    progress display."""
    engine.send("position startpos moves e2e4")
    sent = engine.send("go infinite")
    arrived, line = engine.wait_timed(lambda l: l.startswith("info currmove "), ANSWER_WAIT, "currmove")
    words = line.split()
    assert len(words) == 5 and words[3] == "currmovenumber" and int(words[4]) >= 1, line
    assert arrived - sent >= 0.9, f"currmove after {arrived - sent:.2f}s"
    bestmove(go(engine, "stop"))


def case_a_low_level_takes_its_time(engine, workdir):
    """At 800 the engine looks one ply deep, but its move does not come at once."""
    engine.send("setoption name UCI_LimitStrength value true")
    engine.send("setoption name UCI_Elo value 800")
    engine.send("position startpos moves e2e4")
    sent = engine.send("go wtime 60000 btime 60000")
    arrived, line = engine.wait_timed(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove")
    # A fortieth of the clock less the reserve is about 1.5 s; half of it at this level.
    assert 0.5 <= arrived - sent <= 1.5 * SLOW_FACTOR + 0.5, f"{arrived - sent:.2f}s"
    engine.send("setoption name UCI_LimitStrength value false")
    engine.ready()


def case_a_search_cut_during_a_re_search_shows_only_real_lines(engine, workdir):
    # 200000 nodes end this search while its aspiration window is below 0: the cut
    # search's 0 once read as a fail high, with no move ("pv ..."). The tree is that of the
    # default table size.
    engine.send("setoption name Hash value 96")
    engine.send("setoption name OwnBook value false")
    engine.send("ucinewgame")
    engine.send("position startpos moves e2e4 e7e5 g1f3")
    lines = go(engine, "go nodes 200000")
    for line in lines:
        if line.startswith("info") and " pv " in line:
            moves = line.split(" pv ", 1)[1].split()
            assert moves and all(re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", m) for m in moves), line
    assert re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", bestmove(lines)[1]), lines
    engine.send("setoption name OwnBook value true")


def case_words_for_the_search_behind_lines_that_wait(engine, workdir):
    """During a search a GUI sends "setoption" and "isready" as a pair and waits for readyok:
    it comes at once, a "stop" behind the setoption still stops the search, and the setoption
    takes effect after it. A "quit" behind such lines ends the program at once."""
    engine.send("setoption name OwnBook value false")  # searches, not book moves
    engine.send("setoption name MultiPV value 1")
    engine.send("position startpos")
    engine.send("go depth 60")
    engine.wait_for(lambda l: l.startswith("info depth 4 "), ANSWER_WAIT, "an iteration of depth 4")
    engine.send("setoption name MultiPV value 2")
    sent = engine.send("isready")
    arrived, line = engine.wait_timed(lambda l: l == "readyok" or l.startswith("bestmove"), ANSWER_WAIT,
                                      "readyok behind a setoption")
    assert line == "readyok", f"{line} came before readyok"
    assert arrived - sent < 1.0 * SLOW_FACTOR, f"readyok took {arrived - sent:.2f}s behind a setoption"
    engine.send("position startpos moves e2e4")
    sent = engine.send("stop")
    arrived, line = engine.wait_timed(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove after stop")
    assert arrived - sent < 1.0 * SLOW_FACTOR, f"stop took {arrived - sent:.2f}s behind a setoption"
    # The stopped search was that of the start position: a move of White's.
    assert re.fullmatch(r"[a-h][12][a-h][34]", line.split()[1]), line
    # Then the lines that waited ran in order: two lines, for Black after 1.e4.
    lines = go(engine, "go depth 2")
    infos = [l.split() for l in lines if l.startswith("info depth 1 ")]
    assert [i[i.index("multipv") + 1] for i in infos] == ["1", "2"], lines
    assert all(i[i.index("pv") + 1][1] in "78" for i in infos), lines
    engine.send("setoption name MultiPV value 1")
    engine.send("setoption name OwnBook value true")
    engine.ready()
    # A quit behind lines that wait, during a search that would run for a long time.
    for waiting in (["setoption name Hash value 32"], ["ucinewgame", "position startpos moves d2d4"]):
        own = Engine(engine.command, workdir)
        try:
            own.send("uci")
            own.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")
            own.send("setoption name OwnBook value false")
            own.send("position startpos")
            own.send("go depth 60")
            own.wait_for(lambda l: l.startswith("info depth 4 "), ANSWER_WAIT, "an iteration of depth 4")
            for line in waiting:
                own.send(line)
            sent = own.send("quit")
            try:
                own.proc.wait(timeout=2.0 * SLOW_FACTOR)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"still running {2.0 * SLOW_FACTOR:.0f}s after a quit behind {waiting}")
            print(f"     quit behind {waiting[0]!r}: ended after {time.monotonic() - sent:.2f}s")
        finally:
            own.close()


# "go" lines whose numbers do not read, and what the engine says about each. None is searched:
# the GUI is told why and gets "bestmove (none)", so that it does not wait for ever.
UNREADABLE_GO = {
    "go depth": "no number after depth",
    "go depth x": 'cannot read depth "x"',
    "go wtime abc btime 1000": 'cannot read wtime "abc"',
    "go movetime -": 'cannot read movetime "-"',
    "go nodes 1e6": 'cannot read nodes "1e6"',
    "go nodes many depth 2": 'cannot read nodes "many"',
    "go depth 2.5": 'cannot read depth "2.5"',
    "go depth -3": 'cannot read depth "-3"',
    "go nodes -1": 'cannot read nodes "-1"',
    "go mate -2": 'cannot read mate "-2"',
    "go movetime -100": 'cannot read movetime "-100"',
    "go wtime 1000 btime 1000 winc -10": 'cannot read winc "-10"',
    "go wtime 1000 btime 1000 movestogo -5": 'cannot read movestogo "-5"',
}


def case_go_that_cannot_be_read(engine, workdir):
    engine.send("setoption name OwnBook value false")  # searches, not book moves
    engine.send("position startpos")
    for command, trouble in UNREADABLE_GO.items():
        lines = go(engine, command, timeout=5.0 * SLOW_FACTOR)
        assert lines[-2:] == [f"info string go: {trouble}", "bestmove (none)"], (command, lines)
        assert not any(l.startswith("info depth") for l in lines), (command, lines)
    # Numbers past their range are held at it; a clock that ran out (below zero) reads as 0.
    for command in ("go depth 99999999999999999999999 nodes 3000", "go nodes 99999999999999999999 depth 3",
                    "go wtime -50 btime -50", "go movetime 0"):
        lines = go(engine, command)
        assert bestmove(lines)[1] != "(none)", (command, lines)
        assert not any(l.startswith("info string") for l in lines), (command, lines)
    # Only Black's clock with White to move: no limit, as "go" alone.
    engine.send("go btime 1000")
    engine.quiet_for(1.5 * SLOW_FACTOR, "bestmove")
    assert bestmove(go(engine, "stop"))[1] != "(none)"
    engine.send("setoption name OwnBook value true")
    engine.ready()


def case_a_full_game_record_refuses_the_next_move(engine, workdir):
    """A game holds 12000 half-moves (the knights out and back home, 3000 times): the move
    after them is refused with its reason and the position is the one before it, White to
    move; a move that is illegal anyway keeps the plain message."""
    full = " ".join(["g1f3 g8f6 f3g1 f6g8"] * 3000)
    # (moves after the full record, the info string expected or None, a White move it allows)
    cases = [
        ("", None, "g1f3"),
        ("g1f3 e2e4", "illegal move g1f3: the game record is full (12000 half-moves); "
                      "the position is the one before it", "e2e4"),
        ("e2e5", "illegal move e2e5: the position is the one before it", "d2d4"),
    ]
    for extra, message, white_move in cases:
        engine.send(f"position startpos moves {full} {extra}".rstrip())
        lines = go(engine, f"go depth 1 searchmoves {white_move} e7e5")
        notes = [l[len("info string "):] for l in lines if l.startswith("info string")]
        assert notes == ([message] if message else []), (extra, notes)
        assert bestmove(lines)[1] == white_move, (extra, lines)


SCORE_WDL = re.compile(r" score (?:cp|mate) -?\d+(?: (?:lowerbound|upperbound))? wdl (\d+) (\d+) (\d+) nodes ")


def score_lines(lines):
    return [l for l in lines if " score " in l]


def case_show_wdl(engine, workdir):
    """UCI_ShowWDL: announced, off at first; when on, every score line carries "wdl W D L"
    (per mille, summing to 1000) right after the score and its bound, a mate a sure result."""
    engine.send("uci")
    options = [l for l in engine.collect_until(lambda l: l == "uciok", ANSWER_WAIT, "uciok")
               if l.startswith("option name ")]
    assert "option name UCI_ShowWDL type check default false" in options, options
    engine.send("position startpos moves e2e4")
    lines = score_lines(go(engine, "go depth 6"))
    assert lines and not any(" wdl " in l for l in lines), lines
    engine.send("setoption name uci_showwdl value true")
    searches = [("startpos moves e2e4", "go depth 8", None),
                ("fen 8/5pk1/6p1/8/8/6P1/r4PK1/1R6 w - - 0 1", "go depth 12", None),
                ("fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 4", ("1000", "0", "0")),
                ("fen k7/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 3", ("0", "0", "1000"))]
    engine.send("setoption name MultiPV value 2")
    draws = []
    for position, command, mate in searches:
        engine.send("position " + position)
        lines = score_lines(go(engine, command))
        assert lines, (position, lines)
        for line in lines:
            found = SCORE_WDL.search(line)
            assert found and sum(int(v) for v in found.groups()) == 1000, line
            if mate and " score mate " in line:
                assert found.groups() == mate, line
        if mate:
            assert any(" score mate " in l for l in lines), lines
        draws.append(int(SCORE_WDL.search(lines[-1]).group(2)))
    # Near-equal scores: the rook ending is drawn far more often than the opening.
    assert draws[1] > draws[0] + 200, draws
    engine.send("setoption name MultiPV value 1")
    engine.send("setoption name UCI_ShowWDL value false")
    engine.send("position startpos")
    lines = score_lines(go(engine, "go depth 5"))
    assert lines and not any(" wdl " in l for l in lines), lines
    engine.ready()


CASES = [
    case_handshake,
    case_isready_during_search_and_stop_latency,
    case_ponder_and_ponderhit,
    case_exact_node_count,
    case_mate_scores,
    case_special_moves_in_position,
    case_bad_input,
    case_options_and_book,
    case_a_file_that_is_no_book_is_refused,
    case_clock_is_never_overspent,
    case_a_short_clock_gets_a_real_search,
    case_threads_lines_and_strength,
    case_ponder_move_after_cut_searches,
    case_several_lines_go_past_a_mate,
    case_current_move_during_a_long_search,
    case_a_low_level_takes_its_time,
    case_a_search_cut_during_a_re_search_shows_only_real_lines,
    case_words_for_the_search_behind_lines_that_wait,
    case_go_that_cannot_be_read,
    case_a_full_game_record_refuses_the_next_move,
    case_show_wdl,
]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    engine_path = os.path.abspath(sys.argv[1])
    command = sys.argv[2:] + [engine_path]
    with tempfile.TemporaryDirectory() as workdir:

        # GUIs start the engine without arguments and send "uci" first; the handshake case
        # reads the answer, later cases get an engine that has given it.
        def start(case):
            started = Engine(command, workdir)
            started.send("uci")
            if case is not case_handshake:
                started.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")
            return started

        cases = [functools.partial(case, workdir=workdir) for case in CASES]
        for partial, case in zip(cases, CASES):
            partial.__name__ = case.__name__
        return run_cases(cases, lambda partial: start(partial.func), share_engine=True,
                         label=lambda partial: partial.__name__[5:])


if __name__ == "__main__":
    sys.exit(main())
