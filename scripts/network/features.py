"""The network's 768 input features of each side, from boards or data records.

From the point of view of side p, a piece of colour c and type t (1..6) on square s is feature
((c == p ? 0 : 6) + (t - 1)) * 64 + (p == White ? s : s ^ 56): the side's own pieces first, and
the board seen from that side's own back rank.
"""
from __future__ import annotations

from dataclasses import dataclass

import numpy as np

from datafile import (
    BLACK,
    COLOUR_SHIFT,
    KING,
    PAWN,
    SQUARES,
    STM_FLAG,
    TYPE_MASK,
    WHITE,
    DataFormatError,
    unpack_boards,
)

INPUTS = 768
PIECE_TYPES = 6
FLIP = 56  # s ^ 56 mirrors the board top to bottom


def feature_index(perspective: int, colour: int, piece_type: int, square: int) -> int:
    """One feature's index (the formula above, for a single piece)."""
    relative = 0 if colour == perspective else PIECE_TYPES
    oriented = square if perspective == WHITE else square ^ FLIP
    return (relative + piece_type - 1) * SQUARES + oriented


@dataclass
class SparseBatch:
    """The active features of n positions, as flat index lists with bag offsets (EmbeddingBag)."""

    stm_indices: np.ndarray  # int64, the side to move's features, position by position
    other_indices: np.ndarray  # int64, the other side's features, in the same order
    offsets: np.ndarray  # int64, n: where each position's features start in both lists


def batch_from_boards(boards: np.ndarray, side_to_move: np.ndarray) -> SparseBatch:
    """The features of boards (n x 64 codes) with the given sides to move."""
    rows, squares = np.nonzero(boards)
    codes = boards[rows, squares].astype(np.int64)
    colours = codes >> COLOUR_SHIFT
    types = codes & TYPE_MASK
    if np.any((types < PAWN) | (types > KING) | (colours > BLACK)):
        raise DataFormatError("a piece code outside the format's colours and types")
    squares = squares.astype(np.int64)
    white_view = (colours * PIECE_TYPES + types - 1) * SQUARES + squares
    black_view = ((1 - colours) * PIECE_TYPES + types - 1) * SQUARES + (squares ^ FLIP)
    black_to_move = np.asarray(side_to_move)[rows] == BLACK
    stm = np.where(black_to_move, black_view, white_view)
    other = np.where(black_to_move, white_view, black_view)
    counts = np.count_nonzero(boards, axis=1)
    offsets = np.zeros(len(boards), dtype=np.int64)
    np.cumsum(counts[:-1], out=offsets[1:])
    return SparseBatch(stm_indices=stm, other_indices=other, offsets=offsets)


def batch_from_records(records: np.ndarray) -> SparseBatch:
    """The features of data records (datafile.RECORD_DTYPE)."""
    boards = unpack_boards(records["occupancy"], records["pieces"])
    return batch_from_boards(boards, records["flags"] & STM_FLAG)
