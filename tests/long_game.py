#!/usr/bin/env python3
"""A long legal game from the start position, made by rules of its own (not the engine's):
every move legal, no position three times, the half-move clock never at 100, no mate, no
stalemate and enough material on the board, so that an engine that judges the game after each
move (as under xboard) accepts every move.

Usage: long_game.py PLIES [SEED]   prints the moves in coordinate notation, one line.
As a module: long_game(plies, seed) -> list of moves.
"""
import random
import sys

FILES = "abcdefgh"
KNIGHT = ((1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2))
KING = ((1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1))
ROOK = ((1, 0), (0, 1), (-1, 0), (0, -1))
BISHOP = ((1, 1), (-1, 1), (-1, -1), (1, -1))


def square(f, r):
    return f + 8 * r


def name(sq):
    return FILES[sq % 8] + str(sq // 8 + 1)


class Board:
    """Pieces as letters (upper case White), side to move, castling rights, en passant square."""

    def __init__(self):
        back = "RNBQKBNR"
        self.board = [None] * 64
        for f in range(8):
            self.board[square(f, 0)] = back[f]
            self.board[square(f, 1)] = "P"
            self.board[square(f, 6)] = "p"
            self.board[square(f, 7)] = back[f].lower()
        self.white = True
        self.castling = set("KQkq")
        self.ep = None
        self.fifty = 0

    def own(self, piece, white):
        return piece is not None and piece.isupper() == white

    def attacked(self, sq, by_white):
        f, r = sq % 8, sq // 8
        for df, dr in KNIGHT:
            g, s = f + df, r + dr
            if 0 <= g < 8 and 0 <= s < 8 and self.board[square(g, s)] == ("N" if by_white else "n"):
                return True
        for df, dr in KING:
            g, s = f + df, r + dr
            if 0 <= g < 8 and 0 <= s < 8 and self.board[square(g, s)] == ("K" if by_white else "k"):
                return True
        pawn_rank = r - 1 if by_white else r + 1
        for df in (-1, 1):
            g = f + df
            if 0 <= g < 8 and 0 <= pawn_rank < 8 and self.board[square(g, pawn_rank)] == ("P" if by_white else "p"):
                return True
        for dirs, kinds in ((ROOK, "RQ"), (BISHOP, "BQ")):
            for df, dr in dirs:
                g, s = f + df, r + dr
                while 0 <= g < 8 and 0 <= s < 8:
                    p = self.board[square(g, s)]
                    if p is not None:
                        if self.own(p, by_white) and p.upper() in kinds:
                            return True
                        break
                    g, s = g + df, s + dr
        return False

    def pseudo_moves(self):
        moves = []
        w = self.white
        for sq in range(64):
            p = self.board[sq]
            if not self.own(p, w):
                continue
            f, r = sq % 8, sq // 8
            kind = p.upper()
            if kind == "P":
                step = 1 if w else -1
                last = 7 if w else 0
                promos = "qrbn"
                one = square(f, r + step)
                if self.board[one] is None:
                    moves += [(sq, one, q) for q in promos] if r + step == last else [(sq, one, None)]
                    start = 1 if w else 6
                    two = square(f, r + 2 * step)
                    if r == start and self.board[two] is None:
                        moves.append((sq, two, None))
                for df in (-1, 1):
                    g = f + df
                    if 0 <= g < 8:
                        t = square(g, r + step)
                        if (self.board[t] is not None and not self.own(self.board[t], w)) or t == self.ep:
                            moves += [(sq, t, q) for q in promos] if r + step == last else [(sq, t, None)]
                continue
            steps = {"N": KNIGHT, "K": KING}.get(kind)
            if steps:
                for df, dr in steps:
                    g, s = f + df, r + dr
                    if 0 <= g < 8 and 0 <= s < 8 and not self.own(self.board[square(g, s)], w):
                        moves.append((sq, square(g, s), None))
            else:
                dirs = {"R": ROOK, "B": BISHOP, "Q": ROOK + BISHOP}[kind]
                for df, dr in dirs:
                    g, s = f + df, r + dr
                    while 0 <= g < 8 and 0 <= s < 8:
                        t = square(g, s)
                        if self.own(self.board[t], w):
                            break
                        moves.append((sq, t, None))
                        if self.board[t] is not None:
                            break
                        g, s = g + df, s + dr
            if kind == "K":
                rank = 0 if w else 7
                if sq == square(4, rank) and not self.attacked(sq, not w):
                    for right, rook_f, path, safe in (("K", 7, (5, 6), (5, 6)), ("Q", 0, (1, 2, 3), (3, 2))):
                        right = right if w else right.lower()
                        if right in self.castling and all(self.board[square(x, rank)] is None for x in path) \
                                and not any(self.attacked(square(x, rank), not w) for x in safe):
                            moves.append((sq, square(6 if rook_f == 7 else 2, rank), None))
        return moves

    def play(self, move):
        """Makes the move; returns the undo record, or None (the board unchanged) when illegal."""
        frm, to, promo = move
        saved = (self.board[:], self.white, set(self.castling), self.ep, self.fifty)
        p = self.board[frm]
        captured = self.board[to] is not None
        if p.upper() == "P" and to == self.ep:
            self.board[to - 8 if self.white else to + 8] = None
            captured = True
        self.board[to] = p if not promo else (promo.upper() if self.white else promo)
        self.board[frm] = None
        if p.upper() == "K" and abs(to - frm) == 2:
            rank = frm // 8
            rook_from, rook_to = (square(7, rank), square(5, rank)) if to > frm else (square(0, rank), square(3, rank))
            self.board[rook_to], self.board[rook_from] = self.board[rook_from], None
        for sq, right in ((4, "KQ"), (0, "Q"), (7, "K"), (60, "kq"), (56, "q"), (63, "k")):
            if frm == sq or to == sq:
                self.castling -= set(right)
        self.ep = (frm + to) // 2 if p.upper() == "P" and abs(to - frm) == 16 else None
        self.fifty = 0 if p.upper() == "P" or captured else self.fifty + 1
        king = self.board.index("K" if self.white else "k")
        self.white = not self.white
        if self.attacked(king, self.white):
            self.undo(saved)
            return None
        return saved

    def undo(self, saved):
        self.board, self.white, self.castling, self.ep, self.fifty = saved[0][:], saved[1], set(saved[2]), saved[3], saved[4]

    def legal_moves(self):
        result = []
        for m in self.pseudo_moves():
            saved = self.play(m)
            if saved is not None:
                result.append(m)
                self.undo(saved)
        return result

    def key(self):
        # En passant counts only when a capture is possible, as the engine keys it.
        ep = self.ep if self.ep is not None and any(
            m[1] == self.ep and self.board[m[0]].upper() == "P" for m in self.pseudo_moves()) else None
        return ("".join(p or "." for p in self.board), self.white, "".join(sorted(self.castling)), ep)

    def enough_material(self):
        pieces = [p.upper() for p in self.board if p is not None and p.upper() != "K"]
        return "P" in pieces or sum({"N": 4, "B": 4, "R": 6, "Q": 12}[p] for p in pieces) >= 6


def text(move):
    return name(move[0]) + name(move[1]) + (move[2] or "")


def single_step(board, move):
    frm, to, promo = move
    return board.board[frm].upper() == "P" and abs(to - frm) == 8 and not promo


def pawn_capture(board, move):
    frm, to, _ = move
    return board.board[frm].upper() == "P" and (to - frm) % 8 != 0


def long_game(plies, seed=1):
    rng = random.Random(seed)
    board = Board()
    seen = {board.key(): 1}
    moves = []
    while len(moves) < plies:
        candidates = []
        for m in board.legal_moves():
            saved = board.play(m)
            key = board.key()
            ok = (seen.get(key, 0) < 2 and board.fifty < 100 and board.enough_material()
                  and board.legal_moves())
            irreversible = board.fifty == 0
            fresh = key not in seen
            board.undo(saved)
            if ok:
                candidates.append((m, irreversible, fresh))
        if not candidates:
            raise RuntimeError(f"stuck after {len(moves)} plies")
        # Reversible moves to new positions while the clock allows; then a pawn move or a
        # capture, as late as possible and the smallest first (a single step before a capture,
        # a capture before a double step), so that the pawns last the whole game.
        if board.fifty < 98:
            pool = [c for c in candidates if not c[1] and c[2]] or [c for c in candidates if not c[1]]
        else:
            pool = []
            for rank in (single_step, pawn_capture, lambda board, move: True):
                pool = [c for c in candidates if c[1] and rank(board, c[0])]
                if pool:
                    break
        pool = pool or candidates
        move = rng.choice(pool)[0]
        board.play(move)
        key = board.key()
        if board.fifty == 0:
            seen = {}
        seen[key] = seen.get(key, 0) + 1
        moves.append(move)
    return [text(m) for m in moves]


if __name__ == "__main__":
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 6000
    print(" ".join(long_game(count, int(sys.argv[2]) if len(sys.argv) > 2 else 1)))
