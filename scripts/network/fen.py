"""A small FEN reader: the board and the labels a data record or the network needs."""
from __future__ import annotations

from datafile import (
    BISHOP,
    BLACK,
    COLOUR_SHIFT,
    KING,
    KNIGHT,
    PAWN,
    QUEEN,
    ROOK,
    SQUARES,
    WHITE,
    Position,
)

PIECE_LETTERS = {"p": PAWN, "n": KNIGHT, "b": BISHOP, "r": ROOK, "q": QUEEN, "k": KING}
CASTLING_LETTERS = {"K": 1, "Q": 2, "k": 4, "q": 8}
FILES = 8


def parse_fen(fen: str) -> Position:
    """The position of a FEN (the move counters may be left out)."""
    fields = fen.split()
    if len(fields) < 2:
        raise ValueError(f"FEN without a side to move: {fen!r}")
    ranks = fields[0].split("/")
    if len(ranks) != FILES:
        raise ValueError(f"FEN board without eight ranks: {fen!r}")
    board = [0] * SQUARES
    for rank_from_top, text in enumerate(ranks):
        rank = FILES - 1 - rank_from_top
        file = 0
        for char in text:
            if char.isdigit():
                file += int(char)
                continue
            piece_type = PIECE_LETTERS.get(char.lower())
            if piece_type is None or file >= FILES:
                raise ValueError(f"FEN board with {char!r} on rank {rank + 1}: {fen!r}")
            colour = WHITE if char.isupper() else BLACK
            board[rank * FILES + file] = (colour << COLOUR_SHIFT) | piece_type
            file += 1
        if file != FILES:
            raise ValueError(f"FEN rank {rank + 1} does not hold eight squares: {fen!r}")
    if fields[1] not in ("w", "b"):
        raise ValueError(f"FEN side to move {fields[1]!r}")
    castling = 0
    if len(fields) > 2 and fields[2] != "-":
        for char in fields[2]:
            if char not in CASTLING_LETTERS:
                raise ValueError(f"FEN castling rights {fields[2]!r}")
            castling |= CASTLING_LETTERS[char]
    ep_file = -1
    if len(fields) > 3 and fields[3] != "-":
        ep_file = ord(fields[3][0]) - ord("a")
        if not 0 <= ep_file < FILES:
            raise ValueError(f"FEN en passant square {fields[3]!r}")
    halfmove = int(fields[4]) if len(fields) > 4 else 0
    fullmove = int(fields[5]) if len(fields) > 5 else 1
    side = WHITE if fields[1] == "w" else BLACK
    ply = 2 * (fullmove - 1) + side
    return Position(board=board, side_to_move=side, castling=castling, ep_file=ep_file, halfmove=halfmove, ply=ply)


def board_fen(position: Position) -> str:
    """The FEN of a position (the full-move number from its ply)."""
    letters = {value: key for key, value in PIECE_LETTERS.items()}
    ranks = []
    for rank in range(FILES - 1, -1, -1):
        text, empty = "", 0
        for file in range(FILES):
            code = int(position.board[rank * FILES + file])
            if code == 0:
                empty += 1
                continue
            if empty:
                text, empty = text + str(empty), 0
            letter = letters[code & 7]
            text += letter.upper() if code >> COLOUR_SHIFT == WHITE else letter
        ranks.append(text + (str(empty) if empty else ""))
    castling = "".join(char for char, bit in CASTLING_LETTERS.items() if position.castling & bit) or "-"
    ep = "-"
    if position.ep_file >= 0:
        ep = chr(ord("a") + position.ep_file) + ("6" if position.side_to_move == WHITE else "3")
    side = "w" if position.side_to_move == WHITE else "b"
    fullmove = position.ply // 2 + 1
    return f"{'/'.join(ranks)} {side} {castling} {ep} {position.halfmove} {fullmove}"
