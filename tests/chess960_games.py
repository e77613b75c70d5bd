#!/usr/bin/env python3
"""Whole Chess960 games, engine against engine through UCI pipes, every move checked.

Usage: chess960_games.py ENGINE [WRAPPER...]
Two engines with UCI_Chess960 on play games from Chess960 start positions (the console's
"fischer N" gives their FENs), with the classic and with the strong search, each move a short
search of a few thousand nodes. A third engine, the referee, is given the game after every move
("position fen ... moves ..."): it must take every move (no "illegal move" line), and a side
that announces no move ("bestmove (none)") must be one the referee also finds without one. A
crash, a refused move or a move word that is no move fails the case. Every case prints ok or
FAILED; the exit status is 1 when any case failed.
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe  # noqa: E402

SLOW_FACTOR = float(os.environ.get("TORVO_SLOW_FACTOR", "1"))
ANSWER_WAIT = 60.0 * SLOW_FACTOR
MAX_PLIES = 120
NODES = 5000
# Start positions: the standard one, the kings in the corners' neighbourhood, others.
NUMBERS = [0, 518, 959, 123, 700, 321]
MOVE = re.compile(r"[a-h][1-8][a-h][1-8][qrbn]?")


def uci_engine(command, workdir, search):
    engine = EnginePipe(command, workdir)
    engine.send("uci")
    engine.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")
    engine.send("setoption name UCI_Chess960 value true")
    engine.send(f"setoption name Search value {search}")
    return engine


def start_fens(command, workdir):
    console = EnginePipe(command, workdir)
    fens = []
    for n in NUMBERS:
        console.send(f"fischer {n}")
        fens.append(console.wait_for(lambda l: l.startswith("# Torvo Chess: # FEN "), ANSWER_WAIT,
                                     f"position {n}").split("# FEN ")[1])
    console.close()
    return fens


def castles(board, move):
    """Whether move is a king taking its own rook on board (square -> piece letter), and plays
    it on board (castling, en passant and promotion included)."""
    a, b = move[:2], move[2:4]
    piece, target = board.get(a), board.get(b)
    castling = piece in "Kk" and target is not None and target in "Rr" and piece.isupper() == target.isupper()
    if castling:
        rank = a[1]
        king_side = b[0] > a[0]
        del board[a], board[b]
        board[("g" if king_side else "c") + rank] = piece
        board[("f" if king_side else "d") + rank] = target
        return True
    if piece in "Pp" and a[0] != b[0] and target is None:
        del board[b[0] + a[1]]  # en passant
    del board[a]
    board[b] = (move[4].upper() if piece.isupper() else move[4]) if len(move) == 5 else piece
    return False


def board_of(fen):
    board = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board["abcdefgh"[f] + str(8 - r)] = c
                f += 1
    return board


def play(players, referee, fen):
    """One game; returns (plies, castlings, how it ended)."""
    moves, castlings, board = [], 0, board_of(fen)
    for ply in range(MAX_PLIES):
        player = players[ply % 2]
        player.send(f"position fen {fen} moves {' '.join(moves)}".rstrip())
        player.send(f"go nodes {NODES}")
        lines = player.collect_until(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "bestmove")
        bad = [l for l in lines if l.startswith("info string")]
        assert not bad, f"{fen} moves {' '.join(moves)}: {bad}"
        best = lines[-1].split()[1]
        if best == "(none)":
            # The referee agrees: it has no move either.
            referee.send(f"position fen {fen} moves {' '.join(moves)}".rstrip())
            referee.send("go depth 1")
            reply = referee.wait_for(lambda l: l.startswith("bestmove"), ANSWER_WAIT, "the referee's move")
            assert reply == "bestmove (none)", f"{fen} moves {' '.join(moves)}: {reply}"
            return ply, castlings, "no move"
        assert MOVE.fullmatch(best), lines
        moves.append(best)
        castlings += castles(board, best)
        referee.send(f"position fen {fen} moves {' '.join(moves)}")
        referee.send("isready")
        said = referee.collect_until(lambda l: l == "readyok", ANSWER_WAIT, "readyok")
        assert said == ["readyok"], f"{fen} moves {' '.join(moves)}: {said}"
    return MAX_PLIES, castlings, "move limit"


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    engine_path = os.path.abspath(sys.argv[1])
    command = sys.argv[2:] + [engine_path]
    with tempfile.TemporaryDirectory() as workdir:
        fens = start_fens(command, workdir)
        total = {"castlings": 0}

        def games_with(search):
            def case(_):
                referee = uci_engine(command, workdir, "classic")
                players = [uci_engine(command, workdir, search) for _ in range(2)]
                try:
                    for i, fen in enumerate(fens):
                        plies, castlings, end = play(players[i % 2:] + players[:i % 2], referee, fen)
                        total["castlings"] += castlings
                        print(f"     {search} {fen}: {plies} plies, {castlings} castlings, {end}")
                finally:
                    for e in players + [referee]:
                        e.close()
            case.__name__ = f"games_{search}"
            return case

        failed = 0
        for case in (games_with("classic"), games_with("strong")):
            try:
                case(None)
                print(f"ok   {case.__name__}")
            except AssertionError as e:
                failed += 1
                print(f"FAILED {case.__name__}: {e}")
        print(f"castlings in all games: {total['castlings']}; {2 - failed} passed, {failed} failed")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
