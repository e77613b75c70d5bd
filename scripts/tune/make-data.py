#!/usr/bin/env python3
"""Training games for the strong evaluation's weights (torvo tune).

Self-play of the strong search at a fixed node count per move, from every opening line of
bench/openings.pgn with each colour, written as PGN with results. Each game gives the two sides
node counts drawn from a fixed seed (--min-nodes to --max-nodes), so that one opening line
yields many different games and the whole set is the same on every run of the same engine.
The match games of bench/results/*.pgn are copied to the output as well (--no-matches leaves
them out).

Two engine processes play each game in UCI, one per colour; the games end by mate, stalemate,
threefold repetition, the fifty-move rule or too little material, all followed here on a plain
board, or are adjudicated: a win when both sides agree for --resign-plies plies that one side
is --resign-cp ahead, a draw when the score stays within --draw-cp for --draw-plies plies after
move --draw-after, and a draw at move --max-moves.

Usage: scripts/tune/make-data.py --engine build/torvo --out /tmp/tune-games.pgn [--games N]

The openings are turned into coordinate moves by the engine's own "analyse" command at depth 1.
"""
import argparse
import json
import pathlib
import random
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def opening_lines(engine, pgn):
    """The opening lines of a PGN file as lists of coordinate moves, through torvo analyse."""
    out = subprocess.run([engine, "analyse", "--depth", "1", "--jobs", "1", "--format", "jsonl", "--no-progress",
                          str(pgn)], capture_output=True, text=True, check=True).stdout
    lines = {}
    for text in out.splitlines():
        record = json.loads(text)
        if record.get("move"):
            lines.setdefault(record["game"], []).append(record["move"])
    return [lines[k] for k in sorted(lines)]


class PlainBoard:
    """Just enough of the rules to follow a game told in legal coordinate moves: the pieces,
    castling rights, the fifty-move count and the positions seen for repetitions."""

    def __init__(self):
        rows = START_FEN.split()[0].split("/")
        self.squares = {}
        for r, row in enumerate(rows):
            f = 0
            for ch in row:
                if ch.isdigit():
                    f += int(ch)
                else:
                    self.squares[(f, 7 - r)] = ch
                    f += 1
        self.white = True
        self.castling = set("KQkq")
        self.ep = None
        self.fifty = 0
        self.seen = {}
        self.remember()

    def key(self):
        return (tuple(sorted(self.squares.items())), self.white, tuple(sorted(self.castling)), self.ep)

    def remember(self):
        k = self.key()
        self.seen[k] = self.seen.get(k, 0) + 1
        return self.seen[k]

    def play(self, move):
        """Makes the move; returns how often the position after it has now occurred."""
        f0, r0 = ord(move[0]) - 97, int(move[1]) - 1
        f1, r1 = ord(move[2]) - 97, int(move[3]) - 1
        piece = self.squares.pop((f0, r0))
        taken = self.squares.pop((f1, r1), None)
        pawn = piece in "Pp"
        if pawn and f0 != f1 and taken is None:  # en passant
            taken = self.squares.pop((f1, r0), None)
        if piece in "Kk" and abs(f1 - f0) == 2:  # castling: the rook jumps over
            rook_from, rook_to = ((7, r0), (5, r0)) if f1 > f0 else ((0, r0), (3, r0))
            self.squares[rook_to] = self.squares.pop(rook_from)
        if len(move) > 4:
            piece = move[4].upper() if piece.isupper() else move[4].lower()
        self.squares[(f1, r1)] = piece
        for sq, right in (((4, 0), "KQ"), ((4, 7), "kq"), ((7, 0), "K"), ((0, 0), "Q"), ((7, 7), "k"), ((0, 7), "q")):
            if sq in ((f0, r0), (f1, r1)):
                self.castling -= set(right)
        # The en passant square only when a pawn of the other side could take.
        self.ep = None
        if pawn and abs(r1 - r0) == 2:
            enemy = "p" if piece == "P" else "P"
            if any(self.squares.get((f1 + d, r1)) == enemy for d in (-1, 1)):
                self.ep = (f1, (r0 + r1) // 2)
        self.fifty = 0 if pawn or taken else self.fifty + 1
        self.white = not self.white
        return self.remember()

    def too_little_material(self):
        rest = [p for p in self.squares.values() if p not in "Kk"]
        return not rest or (len(rest) == 1 and rest[0] in "NBnb")


class Engine:
    def __init__(self, command, hash_mib):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                                     cwd="/tmp")
        self.send("uci")
        self.wait_for("uciok")
        for name, value in (("Search", "strong"), ("OwnBook", "false"), ("Hash", str(hash_mib)), ("Threads", "1")):
            self.send(f"setoption name {name} value {value}")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait_for(self, word):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the engine ended")
            if line.startswith(word):
                return line

    def new_game(self):
        self.send("ucinewgame")
        self.send("isready")
        self.wait_for("readyok")

    def best(self, moves, nodes):
        """The move and the score (centipawns for the mover; mates as +-100000) of a search."""
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.send(f"go nodes {nodes}")
        score = 0
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the engine ended")
            words = line.split()
            if words and words[0] == "info" and "score" in words:
                i = words.index("score")
                kind, value = words[i + 1], int(words[i + 2])
                score = value if kind == "cp" else (100000 - abs(value)) * (1 if value > 0 else -1)
                if kind == "mate" and value == 0:
                    score = -100000
            elif words and words[0] == "bestmove":
                return (None if words[1] in ("(none)", "0000") else words[1]), score

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)


def play_game(engines, opening, nodes, args):
    """One game; returns its moves, result and how it ended."""
    board = PlainBoard()
    moves = []
    for m in opening:
        board.play(m)
        moves.append(m)
    for e in engines:
        e.new_game()
    resign_run, resign_sign, draw_run = 0, 0, 0
    while True:
        side = 0 if board.white else 1
        move, score = engines[side].best(moves, nodes[side])
        white_score = score if board.white else -score
        if move is None:
            if score <= -100000:
                return moves, ("0-1" if board.white else "1-0"), "mate"
            return moves, "1/2-1/2", "stalemate"
        occurred = board.play(move)
        moves.append(move)
        if occurred >= 3:
            return moves, "1/2-1/2", "repetition"
        if board.fifty >= 100:
            return moves, "1/2-1/2", "fifty moves"
        if board.too_little_material():
            return moves, "1/2-1/2", "material"
        sign = 1 if white_score > 0 else -1
        if abs(white_score) >= args.resign_cp:
            resign_run = resign_run + 1 if sign == resign_sign else 1
            resign_sign = sign
        else:
            resign_run = 0
        if resign_run >= args.resign_plies:
            return moves, ("1-0" if white_score > 0 else "0-1"), "adjudicated win"
        full_moves = len(moves) // 2
        draw_run = draw_run + 1 if abs(white_score) <= args.draw_cp and full_moves >= args.draw_after else 0
        if draw_run >= args.draw_plies:
            return moves, "1/2-1/2", "adjudicated draw"
        if full_moves >= args.max_moves:
            return moves, "1/2-1/2", "move limit"


def pgn_text(number, moves, result, ending, nodes, opening_number):
    tags = [("Event", "Torvo self-play"), ("Site", "?"), ("Date", "????.??.??"), ("Round", str(number)),
            ("White", f"Torvo strong {nodes[0]} nodes"), ("Black", f"Torvo strong {nodes[1]} nodes"),
            ("Result", result), ("Opening", str(opening_number)), ("Termination", ending)]
    out = [f'[{k} "{v}"]' for k, v in tags]
    out.append("")
    words = []
    for i, m in enumerate(moves):
        if i % 2 == 0:
            words.append(f"{i // 2 + 1}.")
        words.append(m)
    words.append(result)
    line = ""
    for w in words:
        if len(line) + len(w) + 1 > 79:
            out.append(line)
            line = w
        else:
            line = w if not line else line + " " + w
    out.append(line)
    out.append("")
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--engine", default=str(ROOT / "build" / "torvo"))
    p.add_argument("--out", required=True)
    p.add_argument("--games", type=int, default=1200, help="self-play games (pairs of colours of each line)")
    p.add_argument("--openings", default=str(ROOT / "bench" / "openings.pgn"))
    p.add_argument("--min-nodes", type=int, default=1500)
    p.add_argument("--max-nodes", type=int, default=4000)
    p.add_argument("--seed", type=int, default=20261214)
    p.add_argument("--hash", type=int, default=16)
    p.add_argument("--resign-cp", type=int, default=1000)
    p.add_argument("--resign-plies", type=int, default=8)
    p.add_argument("--draw-cp", type=int, default=10)
    p.add_argument("--draw-plies", type=int, default=20)
    p.add_argument("--draw-after", type=int, default=60)
    p.add_argument("--max-moves", type=int, default=200)
    p.add_argument("--no-matches", action="store_true", help="leave out bench/results/*.pgn")
    p.add_argument("--first", type=int, default=0,
                   help="start at game FIRST + 1 (the games a run of --games FIRST wrote are left out, as are the "
                        "match games): a longer set made in pieces is the same as one made at once")
    args = p.parse_args()

    engine = str(pathlib.Path(args.engine).resolve())
    lines = opening_lines(engine, args.openings)
    rng = random.Random(args.seed)
    engines = [Engine([engine], args.hash), Engine([engine], args.hash)]
    started = time.time()
    counts = {}
    with open(args.out, "w") as out:
        if not args.no_matches and args.first == 0:
            for path in sorted((ROOT / "bench" / "results").glob("*.pgn")):
                out.write(path.read_text())
                out.write("\n")
        number = 0
        while number < args.games:
            # One opening line, one pair of node counts, both colours.
            index = (number // 2) % len(lines)
            pair = (rng.randint(args.min_nodes, args.max_nodes), rng.randint(args.min_nodes, args.max_nodes))
            for nodes in (pair, pair[::-1]):
                if number >= args.games:
                    break
                number += 1
                if number <= args.first:
                    continue
                moves, result, ending = play_game(engines, lines[index], nodes, args)
                out.write(pgn_text(number, moves, result, ending, nodes, index + 1))
                out.flush()
                counts[result] = counts.get(result, 0) + 1
                if number % 20 == 0 or number == args.games:
                    print(f"{number} games, {time.time() - started:.0f} s, results {counts}", file=sys.stderr,
                          flush=True)
    for e in engines:
        e.close()


if __name__ == "__main__":
    main()
