#!/usr/bin/env python3
"""Chess960 through the engine's protocols, through pipes, as GUIs play it.

Usage: chess960_protocols.py ENGINE [WRAPPER...]
The engine runs in an empty temporary directory, with a one-move opening book of its own for the
book case. The cases:
- UCI: the UCI_Chess960 option is listed; with it on, 960 FENs are read in X-FEN and in
  Shredder-FEN, castling on both wings is read as the king taking its own rook (e1h1), the
  engine's own castling goes out so (bestmove, pv), a short game plays through, and the book is
  not asked; with it off, the same FENs and moves are what they are in standard chess;
- xboard: variants="normal,fischerandom" is announced; after "variant fischerandom" setboard
  reads 960 FENs in both notations, castling is read as O-O/O-O-O and as the king taking its
  rook, the engine's own castling goes out as O-O, a short game plays through; a "new" without
  "variant", or "variant normal", is standard chess again;
- the console's "fischer" word draws a start position at random;
- torvo analyse annotates a Chess960 game (its castling in SAN) and names a Chess960 game
  without a FEN.
Every case prints ok or FAILED; the exit status is 1 when any case failed.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe, run_cases  # noqa: E402

SLOW_FACTOR = float(os.environ.get("TORVO_SLOW_FACTOR", "1"))
ANSWER_WAIT = 60.0 * SLOW_FACTOR

# Kings on d1/d8 between rooks on the a- and h-files: each castling is the king taking its rook.
BOTH_WINGS_XFEN = "r2k3r/pppppppp/8/8/8/8/PPPPPPPP/R2K3R w KQkq - 0 1"
BOTH_WINGS_SHREDDER = "r2k3r/pppppppp/8/8/8/8/PPPPPPPP/R2K3R w HAha - 0 1"
# White's only legal move is castling with the h1 rook (the king stays on g1, the rook goes to
# f1): f1 and g2 are attacked, f2 and h2 hold its own blocked pawns.
ONLY_CASTLING = ["k7/8/b7/8/8/5p1p/5P1P/6KR w K - 0 1", "k7/8/b7/8/8/5p1p/5P1P/6KR w H - 0 1"]
# Start position 0 (BBQNNRKR) and a later one.
START_FENS = ["bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
              "nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w KQkq - 0 1"]

# (UCI moves, xboard moves) after the both-wings position, then moves that are legal only when
# each castling put its king and rook where Chess960 puts them.
CASTLINGS = [
    # White castles king side (Kg1, Rf1), Black queen side (Kc8, Rd8).
    (["d1h1", "d8a8"], ["O-O", "O-O-O"], ["f1e1", "d8e8", "g1h1", "c8b8"]),
    # White queen side (Kc1, Rd1), Black king side (Kg8, Rf8).
    (["d1a1", "d8h8"], ["O-O-O", "O-O"], ["d1e1", "f8e8", "c1b1", "g8h8"]),
    # xboard also reads the king taking its rook.
    (["d1h1", "d8h8"], ["d1h1", "d8h8"], ["f1e1", "f8e8", "g1h1", "g8h8"]),
]


class Engine(EnginePipe):
    def sync_uci(self):
        return self.collect_until(lambda l: l == "readyok", ANSWER_WAIT, "readyok")

    def sync_xboard(self, n):
        return self.collect_until(lambda l: l == f"pong {n}", ANSWER_WAIT, f"pong {n}")

    def bestmove(self, command):
        self.send(command)
        lines = self.collect_until(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove")
        return lines[-1].split()[1], lines


def refusals(lines):
    return [l for l in lines if "illegal" in l.lower() or "not a legal" in l or l.startswith("Error")
            or l.startswith("tellusererror")]


def set_chess960(engine, on):
    engine.send(f"setoption name UCI_Chess960 value {'true' if on else 'false'}")


def case_uci_option_listed(engine):
    engine.send("uci")
    lines = engine.collect_until(lambda l: l == "uciok", ANSWER_WAIT, "uciok")
    assert "option name UCI_Chess960 type check default false" in lines, lines


def case_uci_castling_read(engine):
    set_chess960(engine, True)
    for fen in (BOTH_WINGS_XFEN, BOTH_WINGS_SHREDDER):
        for uci_moves, _, after in CASTLINGS:
            moves = " ".join(uci_moves + after)
            engine.send(f"position fen {fen} moves {moves}")
            engine.send("isready")
            bad = refusals(engine.sync_uci())
            assert not bad, f"{fen} moves {moves}: {bad}"


def case_uci_standard_unchanged(engine):
    """Off (also after being on): the 960 notations and moves are standard chess's."""
    for on_first in (False, True):
        set_chess960(engine, on_first)
        set_chess960(engine, False)
        engine.send(f"position fen {BOTH_WINGS_SHREDDER}")
        engine.send(f"position fen {BOTH_WINGS_XFEN} moves d1h1")
        engine.send("position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1h1")
        engine.send("position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8")
        engine.send("isready")
        lines = engine.sync_uci()
        assert lines[:-1] == [
            f"info string not a legal position: {BOTH_WINGS_SHREDDER}",
            "info string illegal move d1h1: the position is the one before it",
            "info string illegal move e1h1: the position is the one before it",
        ], lines


def case_uci_own_castling_sent(engine):
    set_chess960(engine, True)
    for fen in ONLY_CASTLING:
        engine.send(f"position fen {fen}")
        best, lines = engine.bestmove("go depth 3")
        assert best == "g1h1", lines
        pvs = [l for l in lines if " pv " in l]
        assert pvs and all(l.split(" pv ")[1].startswith("g1h1") for l in pvs), pvs
    # The standard start position of a 960 game castles as the king taking its rook too.
    engine.send("position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1h1 e8h8")
    engine.send("isready")
    assert not refusals(engine.sync_uci())


def case_uci_short_game(engine):
    set_chess960(engine, True)
    for search in ("classic", "strong"):
        engine.send(f"setoption name Search value {search}")
        engine.send("ucinewgame")
        moves = []
        for _ in range(8):
            engine.send(f"position fen {START_FENS[0]} moves {' '.join(moves)}".rstrip())
            best, lines = engine.bestmove("go depth 5")
            assert not refusals(lines), lines
            assert re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", best), lines
            moves.append(best)
        engine.send(f"position fen {START_FENS[0]} moves {' '.join(moves)}")
        engine.send("isready")
        assert not refusals(engine.sync_uci()), moves


def case_uci_no_book(engine):
    """The book's one move for the start position is played in standard chess, never in 960."""
    for on, booked in ((False, True), (True, False), (False, True)):
        set_chess960(engine, on)
        engine.send("position startpos")
        best, lines = engine.bestmove("go depth 2")
        assert any("Bookmoves" in l for l in lines) == booked and (best == "a2a3") == booked, (on, lines)


def xboard_start(engine):
    engine.send("xboard")
    engine.send("protover 2")
    lines = engine.collect_until(lambda l: "done=1" in l, ANSWER_WAIT, "done=1")
    return lines


def case_xboard_feature(engine):
    lines = xboard_start(engine)
    assert 'variants="normal,fischerandom"' in lines[-1], lines


def case_xboard_castling_read(engine):
    xboard_start(engine)
    n = 0
    for fen in (BOTH_WINGS_XFEN, BOTH_WINGS_SHREDDER):
        for _, xboard_moves, after in CASTLINGS:
            n += 1
            for line in ["new", "variant fischerandom", "force", f"setboard {fen}"] + xboard_moves + after:
                engine.send(line)
            engine.send(f"ping {n}")
            bad = refusals(engine.sync_xboard(n))
            assert not bad, f"{fen} {xboard_moves}: {bad}"


def case_xboard_own_castling_sent(engine):
    xboard_start(engine)
    for fen in ONLY_CASTLING:
        for line in ["new", "variant fischerandom", "force", f"setboard {fen}", "sd 3", "go"]:
            engine.send(line)
        move = engine.wait_for(lambda l: l.startswith("move "), ANSWER_WAIT, "the engine's move")
        assert move == "move O-O", move


def case_xboard_back_to_normal(engine):
    """A new game without "variant", and "variant normal", are standard chess: the FEN's rights
    of kings off e1/e8 are dropped, and castling is refused."""
    xboard_start(engine)
    for n, variant in enumerate(([], ["variant normal"]), 1):
        for line in ["new", "variant fischerandom", "force", f"setboard {BOTH_WINGS_XFEN}", "O-O", "new"] + \
                variant + ["force", f"setboard {BOTH_WINGS_XFEN}", "O-O", "d1h1"]:
            engine.send(line)
        engine.send(f"ping {n}")
        lines = engine.sync_xboard(n)
        assert lines[:-1] == ["Error (unknown command or illegal move): O-O",
                              "Error (unknown command or illegal move): d1h1"], lines


def case_xboard_short_game(engine):
    """The engine plays both sides of a 960 game from its setboard position, a few moves each."""
    xboard_start(engine)
    for search in ("classic", "strong"):
        for line in ["new", "variant fischerandom", "force", f"setboard {START_FENS[1]}", "sd 4",
                     f"option Search={search}"]:
            engine.send(line)
        for ply in range(8):
            engine.send("go")
            lines = engine.collect_until(lambda l: l.startswith("move "), ANSWER_WAIT, f"move {ply + 1}")
            assert not refusals(lines), lines
            engine.send("force")
        engine.send("ping 9")
        assert not refusals(engine.sync_xboard(9))


def case_console_random(engine):
    """ "fischer" alone and "fischer azar" set up a start position drawn at random, echoed with
    its number; the same number gives the same position again."""
    engine.wait_for(lambda l: "# FEN " in l, ANSWER_WAIT, "the start position")
    for word in ("fischer", "fischer azar"):
        engine.send(word)
        fen = engine.wait_for(lambda l: "# FEN " in l, ANSWER_WAIT, "the FEN").split("# FEN ")[1]
        number = engine.wait_for(lambda l: l.startswith("# Chess960:"), ANSWER_WAIT, "the number")
        n = int(re.fullmatch(r"# Chess960: posicion inicial numero (\d+)\.", number).group(1))
        assert 0 <= n <= 959, number
        rank = fen.split("/")[7].split()[0]
        assert sorted(rank) == sorted("RNBQKBNR") and re.fullmatch(r"[^K]*R[^R]*K[^R]*R[^K]*", rank), fen
        engine.send(f"fischer {n}")
        again = engine.wait_for(lambda l: "# FEN " in l, ANSWER_WAIT, "the FEN again").split("# FEN ")[1]
        assert again == fen, (fen, again)


def run_analyse(command, workdir, text):
    path = os.path.join(workdir, "games960.pgn")
    with open(path, "w") as f:
        f.write(text)
    return subprocess.run(command + ["analyse", "--depth", "2", path], cwd=workdir, capture_output=True,
                          timeout=ANSWER_WAIT * 4)


ANNOTATED_GAME = ('[Event "960"]\n[Variant "Chess960"]\n[SetUp "1"]\n[FEN "%s"]\n[Result "*"]\n\n'
                  '1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. O-O O-O 5. d3 *\n\n' %
                  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
NO_FEN_GAME = '[Event "no fen"]\n[Variant "Fischerandom"]\n[Result "*"]\n\n1. e4 *\n\n'
SHREDDER_GAME = ('[Event "shredder"]\n[Variant "fischerandom"]\n[FEN "%s"]\n[Result "*"]\n\n'
                 '1. O-O O-O-O 2. Rfe1 Kb8 *\n\n' % BOTH_WINGS_SHREDDER)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    engine_path = os.path.abspath(sys.argv[1])
    command = sys.argv[2:] + [engine_path]
    with tempfile.TemporaryDirectory() as workdir:
        # A book with a2a3 for the start position (Polyglot: key, move, weight, learn).
        with open(os.path.join(workdir, "TorvoBook.bin"), "wb") as f:
            a2a3 = 0 | (2 << 3) | (0 << 6) | (1 << 9)
            f.write(struct.pack(">QHHI", 0x463B96181691FC9C, a2a3, 1, 0))

        def case_analyse(_):
            r = run_analyse(command, workdir, ANNOTATED_GAME + NO_FEN_GAME + SHREDDER_GAME)
            out, err = r.stdout.decode("latin-1"), r.stderr.decode("latin-1")
            assert r.returncode == 0, err
            assert re.search(r"game 2: Chess960 game without a FEN", err), err
            assert out.count('[Variant "') == 2 and "4. O-O" in out and "O-O-O" in out, out
            assert "2. Rfe1" in out and "not legal" not in err, (out, err)

        uci_cases = [case_uci_option_listed, case_uci_castling_read, case_uci_standard_unchanged,
                     case_uci_own_castling_sent, case_uci_short_game, case_uci_no_book]
        xboard_cases = [case_xboard_feature, case_xboard_castling_read, case_xboard_own_castling_sent,
                        case_xboard_back_to_normal, case_xboard_short_game]

        def start(case):
            if case in uci_cases:
                started = Engine(command, workdir)
                started.send("uci")
                started.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")
                return started
            return Engine(command, workdir)

        return run_cases(uci_cases + xboard_cases + [case_console_random, case_analyse], start)


if __name__ == "__main__":
    sys.exit(main())
