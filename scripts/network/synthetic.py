"""Random positions labelled with a known answer, as data records (for tests and benchmarks).

Each board holds both kings and a random number of other pieces on random squares; the score is
the material balance from the side to move's point of view (pawn 100, knight 300, bishop 300,
rook 500, queen 900), so the best network reproduces a known linear function of the features.
"""
from __future__ import annotations

import numpy as np

from datafile import (
    BLACK,
    COLOUR_SHIFT,
    DRAW,
    KING,
    LOSS,
    MAX_PIECES,
    PAWN,
    QUEEN,
    RECORD_DTYPE,
    SQUARES,
    WHITE,
    WIN,
    pack_boards,
)

MATERIAL_CP = np.array([0, 100, 300, 300, 500, 900, 0], dtype=np.int64)  # by type, King 0
CHUNK = 1 << 20  # positions made at a time (bounds the memory of the random squares)


def random_boards(rng: np.random.Generator, count: int, max_others: int = MAX_PIECES - 2, min_others: int = 0) -> tuple:
    """count boards (count x 64 codes) with min_others..max_others pieces besides the kings, and
    sides to move."""
    squares = rng.permuted(np.tile(np.arange(SQUARES, dtype=np.int64), (count, 1)), axis=1)
    others = rng.integers(min_others, max_others + 1, size=count)
    boards = np.zeros((count, SQUARES), dtype=np.uint8)
    rows = np.arange(count)
    boards[rows, squares[:, 0]] = (WHITE << COLOUR_SHIFT) | KING
    boards[rows, squares[:, 1]] = (BLACK << COLOUR_SHIFT) | KING
    slot = np.arange(max_others)[None, :] < others[:, None]
    piece_rows, piece_slots = np.nonzero(slot)
    colours = rng.integers(WHITE, BLACK + 1, size=len(piece_rows))
    types = rng.integers(PAWN, QUEEN + 1, size=len(piece_rows))
    boards[piece_rows, squares[piece_rows, piece_slots + 2]] = (colours << COLOUR_SHIFT) | types
    side = rng.integers(WHITE, BLACK + 1, size=count)
    return boards, side


def material_scores(boards: np.ndarray, side_to_move: np.ndarray) -> np.ndarray:
    """The material balance in centipawns from the side to move's point of view."""
    codes = boards.astype(np.int64)
    values = MATERIAL_CP[codes & 7]
    colours = codes >> COLOUR_SHIFT
    own = colours == np.asarray(side_to_move)[:, None]
    signed = np.where(codes == 0, 0, np.where(own, values, -values))
    return signed.sum(axis=1)


def records_of(boards: np.ndarray, side: np.ndarray, scores: np.ndarray) -> np.ndarray:
    records = np.zeros(len(boards), dtype=RECORD_DTYPE)
    records["occupancy"], records["pieces"] = pack_boards(boards)
    records["score"] = np.clip(scores, -32767, 32767)
    # A result that agrees with the score's sign, so a blend with results has a known floor too.
    records["result"] = np.where(scores > 0, WIN, np.where(scores < 0, LOSS, DRAW))
    records["flags"] = side
    records["ply"] = np.arange(len(boards)) % 200 + 1
    return records


def material_records(count: int, seed: int, max_others: int = MAX_PIECES - 2, min_others: int = 0) -> np.ndarray:
    """count records of random positions scored by their material, from a fixed seed."""
    rng = np.random.default_rng(seed)
    parts = []
    for start in range(0, count, CHUNK):
        boards, side = random_boards(rng, min(CHUNK, count - start), max_others, min_others)
        parts.append(records_of(boards, side, material_scores(boards, side)))
    return np.concatenate(parts) if parts else np.zeros(0, dtype=RECORD_DTYPE)
