"""The training data file that `torvo datagen` writes: reading it, and writing it (for tests).

Layout (all integers little-endian): a 32-byte header, then `count` records of 32 bytes.
  header: magic b"TORVODAT", u32 version 1, u32 record size 32, u64 record count, u64 games.
  record: u64 occupancy (bit s set when square s holds a piece, a1 = 0 ... h8 = 63);
          16 bytes of pieces, 4 bits each, in the order of the occupancy's set bits from the
          lowest square up (piece i in byte i / 2, low nibble for even i), nibble = colour * 8 +
          type (White 0, Black 1; Pawn 1 ... King 6), unused nibbles 0;
          i16 score (centipawns, side to move's view); u8 result (0 loss, 1 draw, 2 win, side to
          move's view); u8 flags (bit 0 side to move, bits 1..4 castling K Q k q);
          u8 en passant file + 1 (0 none); u8 half-move clock (held at 255);
          u16 ply of the game (held at 65535).
A writer that was killed may leave more records than the header counts: readers trust the counts.
"""
from __future__ import annotations

import os
import struct
from dataclasses import dataclass
from typing import List, Sequence, Tuple

import numpy as np

MAGIC = b"TORVODAT"
VERSION = 1
RECORD_SIZE = 32
HEADER = struct.Struct("<8sIIQQ")
HEADER_SIZE = HEADER.size  # 32
SQUARES = 64
MAX_PIECES = 32
PIECE_BYTES = 16

WHITE, BLACK = 0, 1
PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING = 1, 2, 3, 4, 5, 6
COLOUR_SHIFT = 3  # nibble = colour * 8 + type
TYPE_MASK = 7
STM_FLAG = 1
CASTLING_SHIFT = 1  # flags bits 1..4: K, Q, k, q
CASTLING_MASK = 0xF
HALFMOVE_MAX = 255
PLY_MAX = 65535
LOSS, DRAW, WIN = 0, 1, 2

RECORD_DTYPE = np.dtype(
    [
        ("occupancy", "<u8"),
        ("pieces", "u1", (PIECE_BYTES,)),
        ("score", "<i2"),
        ("result", "u1"),
        ("flags", "u1"),
        ("ep", "u1"),
        ("halfmove", "u1"),
        ("ply", "<u2"),
    ]
)
assert RECORD_DTYPE.itemsize == RECORD_SIZE


class DataFormatError(ValueError):
    """A file that is not a training data file this reader understands."""


@dataclass
class DataFile:
    """One data file: its header's counts and a read-only view of its counted records."""

    path: str
    games: int
    records: np.ndarray  # RECORD_DTYPE, memory-mapped


def read_header(path: str) -> Tuple[int, int]:
    """Checks a data file's header and returns (record count, games)."""
    with open(path, "rb") as stream:
        raw = stream.read(HEADER_SIZE)
    if len(raw) < HEADER_SIZE:
        raise DataFormatError(f"{path}: shorter than the {HEADER_SIZE}-byte header")
    magic, version, record_size, count, games = HEADER.unpack(raw)
    if magic != MAGIC:
        raise DataFormatError(f"{path}: not a training data file (magic {magic!r})")
    if version != VERSION:
        raise DataFormatError(f"{path}: version {version}, this reader knows version {VERSION}")
    if record_size != RECORD_SIZE:
        raise DataFormatError(f"{path}: record size {record_size}, expected {RECORD_SIZE}")
    available = (os.path.getsize(path) - HEADER_SIZE) // RECORD_SIZE
    if count > available:
        raise DataFormatError(f"{path}: the header counts {count} records, the file holds {available}")
    return count, games


def open_data(path: str) -> DataFile:
    """Memory-maps the records a data file's header counts (any records after them are ignored)."""
    count, games = read_header(path)
    if count == 0:
        records = np.zeros(0, dtype=RECORD_DTYPE)
    else:
        records = np.memmap(path, dtype=RECORD_DTYPE, mode="r", offset=HEADER_SIZE, shape=(count,))
    return DataFile(path=path, games=games, records=records)


def pack_boards(boards: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
    """Packs boards (n x 64 uint8: 0 empty, else colour * 8 + type) into occupancy and pieces.

    Returns (occupancy as n u64, pieces as n x 16 bytes)."""
    boards = np.asarray(boards, dtype=np.uint8)
    occupied = boards != 0
    counts = occupied.sum(axis=1)
    if counts.size and counts.max() > MAX_PIECES:
        raise ValueError(f"a board with more than {MAX_PIECES} pieces")
    bits = np.packbits(occupied, axis=1, bitorder="little")  # n x 8, square 0 in bit 0 of byte 0
    occupancy = np.ascontiguousarray(bits).view("<u8").reshape(-1)
    rows, squares = np.nonzero(occupied)  # row-major: each row's squares from the lowest up
    order = np.cumsum(occupied, axis=1)[rows, squares] - 1
    nibbles = np.zeros((boards.shape[0], MAX_PIECES), dtype=np.uint8)
    nibbles[rows, order] = boards[rows, squares]
    pieces = nibbles[:, 0::2] | (nibbles[:, 1::2] << 4)
    return occupancy, pieces


def unpack_boards(occupancy: np.ndarray, pieces: np.ndarray) -> np.ndarray:
    """The inverse of pack_boards: n x 64 uint8 boards (0 empty, else colour * 8 + type)."""
    occupancy = np.ascontiguousarray(occupancy, dtype="<u8")
    occupied = np.unpackbits(occupancy.view(np.uint8).reshape(-1, 8), axis=1, bitorder="little")
    occupied = occupied.astype(bool)
    pieces = np.asarray(pieces, dtype=np.uint8)
    nibbles = np.empty((pieces.shape[0], MAX_PIECES), dtype=np.uint8)
    nibbles[:, 0::2] = pieces & 0xF
    nibbles[:, 1::2] = pieces >> 4
    rows, squares = np.nonzero(occupied)
    order = np.cumsum(occupied, axis=1)[rows, squares] - 1
    boards = np.zeros((occupancy.shape[0], SQUARES), dtype=np.uint8)
    boards[rows, squares] = nibbles[rows, order]
    return boards


@dataclass
class Position:
    """One record's position and labels, as the writer takes it."""

    board: Sequence[int]  # 64 codes, 0 empty else colour * 8 + type, a1 first
    side_to_move: int = WHITE
    castling: int = 0  # bit 0 White king side, 1 White queen side, 2 Black king side, 3 Black queen side
    ep_file: int = -1  # 0..7, -1 none
    halfmove: int = 0
    ply: int = 0
    score: int = 0
    result: int = DRAW


def encode_records(positions: Sequence[Position]) -> np.ndarray:
    """The records of the given positions, exactly as the data file holds them."""
    records = np.zeros(len(positions), dtype=RECORD_DTYPE)
    if not positions:
        return records
    boards = np.array([p.board for p in positions], dtype=np.uint8).reshape(-1, SQUARES)
    records["occupancy"], records["pieces"] = pack_boards(boards)
    records["score"] = [p.score for p in positions]
    records["result"] = [p.result for p in positions]
    records["flags"] = [(p.side_to_move & STM_FLAG) | ((p.castling & CASTLING_MASK) << CASTLING_SHIFT) for p in positions]
    records["ep"] = [p.ep_file + 1 for p in positions]
    records["halfmove"] = [min(p.halfmove, HALFMOVE_MAX) for p in positions]
    records["ply"] = [min(p.ply, PLY_MAX) for p in positions]
    return records


def write_data(path: str, records: np.ndarray, games: int) -> None:
    """Writes a data file holding the given records (RECORD_DTYPE) and game count."""
    records = np.ascontiguousarray(records, dtype=RECORD_DTYPE)
    with open(path, "wb") as stream:
        stream.write(HEADER.pack(MAGIC, VERSION, RECORD_SIZE, len(records), games))
        stream.write(records.tobytes())


def game_starts(ply: np.ndarray) -> np.ndarray:
    """Where a new game begins in a run of records: the first record, and each whose ply does not
    exceed the one before (records of one game come in order of ply)."""
    starts = np.ones(len(ply), dtype=bool)
    if len(ply) > 1:
        starts[1:] = ply[1:] <= ply[:-1]
    return starts


def game_ids(files: List[DataFile]) -> np.ndarray:
    """A game number for every record of the given files together (games never span files)."""
    ids = []
    offset = 0
    for data in files:
        starts = game_starts(np.asarray(data.records["ply"]))
        ids.append(np.cumsum(starts) - 1 + offset)
        offset += int(starts.sum())
    return np.concatenate(ids) if ids else np.zeros(0, dtype=np.int64)


def split_games(games: np.ndarray, holdout: float, seed: int) -> Tuple[np.ndarray, np.ndarray]:
    """Training and held-out record indices of records with these game numbers (game_ids): a
    seeded choice of whole games is held out, the share `holdout` of them."""
    game_count = int(games.max()) + 1 if len(games) else 0
    chosen = np.random.default_rng([seed, 0]).random(game_count) < holdout
    held = chosen[games]
    return np.flatnonzero(~held), np.flatnonzero(held)


def decode_records(records: np.ndarray) -> List[Position]:
    """The positions and labels of records (the inverse of encode_records)."""
    boards = unpack_boards(records["occupancy"], records["pieces"])
    return [
        Position(
            board=[int(c) for c in boards[i]],
            side_to_move=int(records["flags"][i]) & STM_FLAG,
            castling=(int(records["flags"][i]) >> CASTLING_SHIFT) & CASTLING_MASK,
            ep_file=int(records["ep"][i]) - 1,
            halfmove=int(records["halfmove"][i]),
            ply=int(records["ply"][i]),
            score=int(records["score"][i]),
            result=int(records["result"][i]),
        )
        for i in range(len(records))
    ]
