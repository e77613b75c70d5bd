"""The network file the trainer writes and the engine reads, and the engine's integer evaluation.

Layout (all integers little-endian):
  offset 0  magic b"TORVONN1"          offset 24 i32 QA
  offset 8  u32 version 1              offset 28 i32 QB
  offset 12 u32 inputs 768             offset 32 i32 scale (centipawns per unit of output)
  offset 16 u32 hidden size N          offset 36 u32 reserved 0
  offset 20 u32 activation (0 clipped ReLU, 1 squared clipped ReLU)
  offset 40 i16 first-layer weights, 768 * N, feature-major (feature f, neuron j at f * N + j)
            i16 first-layer biases, N
            i16 output weights, 2 * N (the side to move's accumulator first, then the other's)
            i32 output bias
            u32 CRC-32 (zlib's) of every byte before it
"""
from __future__ import annotations

import struct
import zlib
from dataclasses import dataclass

import numpy as np

from features import INPUTS, SparseBatch, batch_from_boards

MAGIC = b"TORVONN1"
VERSION = 1
HEADER = struct.Struct("<8sIIIIiiiI")
HEADER_SIZE = HEADER.size  # 40
CHECKSUM = struct.Struct("<I")
OUTPUT_BIAS = struct.Struct("<i")
HIDDEN_MIN, HIDDEN_MAX, HIDDEN_STEP = 128, 1024, 16  # the networks the trainer writes
READ_HIDDEN_MIN = 16  # the engine also reads smaller ones (its placeholder and test networks)
QA_MAX, SCALE_MAX = 32767, 1000000  # the engine's limits
CLIPPED_RELU, SQUARED_CLIPPED_RELU = 0, 1
ACTIVATIONS = (CLIPPED_RELU, SQUARED_CLIPPED_RELU)
# QB 64 rounds the output weights so coarsely that a trained network of 256 neurons moved by
# 26 centipawns on average from its float model; at 256 the rounding costs about 2.
DEFAULT_QA, DEFAULT_QB, DEFAULT_SCALE = 255, 256, 400
INT16_MAX = 32767
INT32_MAX = 2**31 - 1
MAX_ACTIVE = 32  # pieces on a board: the most features one accumulator sums


class NetworkFormatError(ValueError):
    """A file that is not a network file this reader understands."""


@dataclass
class FloatNetwork:
    """The trained network before quantisation (numpy float arrays)."""

    first_weights: np.ndarray  # INPUTS x N
    first_biases: np.ndarray  # N
    output_weights: np.ndarray  # 2N: side to move's accumulator, then the other's
    output_bias: float
    activation: int = CLIPPED_RELU
    scale: int = DEFAULT_SCALE


@dataclass
class QuantNetwork:
    """The network as the file holds it."""

    first_weights: np.ndarray  # int16, INPUTS x N
    first_biases: np.ndarray  # int16, N
    output_weights: np.ndarray  # int16, 2N
    output_bias: int  # int32
    activation: int
    qa: int
    qb: int
    scale: int

    @property
    def hidden(self) -> int:
        return int(self.first_biases.shape[0])


def check_hidden(hidden: int, minimum: int = HIDDEN_MIN) -> None:
    if not (minimum <= hidden <= HIDDEN_MAX and hidden % HIDDEN_STEP == 0):
        raise ValueError(f"hidden size {hidden}: a multiple of {HIDDEN_STEP} from {minimum} to {HIDDEN_MAX}")


def first_layer_limit(qa: int) -> float:
    """The largest |weight| and |bias| of the first layer (floats) for which no accumulator of up
    to 32 features plus its bias leaves int16 once multiplied by QA and rounded."""
    return (INT16_MAX // (MAX_ACTIVE + 1)) / qa


def output_limit(qb: int) -> float:
    """The largest |output weight| (float) that fits int16 once multiplied by QB."""
    return INT16_MAX / qb


def quantise(net: FloatNetwork, qa: int = DEFAULT_QA, qb: int = DEFAULT_QB) -> QuantNetwork:
    """Rounds the float network to the file's integers (first layer * QA, output * QB, output bias
    * QA * QB), refusing values that do not fit."""
    check_hidden(int(net.first_biases.shape[0]))

    def rounded(values: np.ndarray, factor: int, limit: int, name: str) -> np.ndarray:
        scaled = np.rint(np.asarray(values, dtype=np.float64) * factor)
        if scaled.size and np.abs(scaled).max() > limit:
            raise ValueError(f"{name} do not fit after quantisation (largest {np.abs(scaled).max():.0f})")
        return scaled.astype(np.int64)

    bias = rounded(np.array([net.output_bias]), qa * qb, INT32_MAX, "the output bias")
    return QuantNetwork(
        first_weights=rounded(net.first_weights, qa, INT16_MAX, "first-layer weights").astype(np.int16),
        first_biases=rounded(net.first_biases, qa, INT16_MAX, "first-layer biases").astype(np.int16),
        output_weights=rounded(net.output_weights, qb, INT16_MAX, "output weights").astype(np.int16),
        output_bias=int(bias[0]),
        activation=net.activation,
        qa=qa,
        qb=qb,
        scale=net.scale,
    )


def network_bytes(net: QuantNetwork) -> bytes:
    """The whole file: header, payload and CRC-32."""
    check_hidden(net.hidden, READ_HIDDEN_MIN)
    if net.activation not in ACTIVATIONS:
        raise ValueError(f"activation {net.activation}")
    hidden = net.hidden
    header = HEADER.pack(MAGIC, VERSION, INPUTS, hidden, net.activation, net.qa, net.qb, net.scale, 0)
    body = b"".join(
        (
            header,
            np.ascontiguousarray(net.first_weights, dtype="<i2").reshape(INPUTS, hidden).tobytes(),
            np.ascontiguousarray(net.first_biases, dtype="<i2").reshape(hidden).tobytes(),
            np.ascontiguousarray(net.output_weights, dtype="<i2").reshape(2 * hidden).tobytes(),
            OUTPUT_BIAS.pack(net.output_bias),
        )
    )
    return body + CHECKSUM.pack(zlib.crc32(body) & 0xFFFFFFFF)


def write_network(path: str, net: QuantNetwork) -> None:
    with open(path, "wb") as stream:
        stream.write(network_bytes(net))


def file_size(hidden: int) -> int:
    return HEADER_SIZE + (INPUTS * hidden + hidden + 2 * hidden) * 2 + OUTPUT_BIAS.size + CHECKSUM.size


def parse_network(data: bytes) -> QuantNetwork:
    """Reads a network file's bytes, checking the header, the size and the checksum."""
    if len(data) < HEADER_SIZE + CHECKSUM.size:
        raise NetworkFormatError("shorter than a network file's header")
    magic, version, inputs, hidden, activation, qa, qb, scale, reserved = HEADER.unpack_from(data)
    if magic != MAGIC:
        raise NetworkFormatError(f"not a network file (magic {magic!r})")
    if version != VERSION:
        raise NetworkFormatError(f"version {version}, this reader knows version {VERSION}")
    if inputs != INPUTS:
        raise NetworkFormatError(f"{inputs} inputs, expected {INPUTS}")
    try:
        check_hidden(hidden, READ_HIDDEN_MIN)
    except ValueError as error:
        raise NetworkFormatError(str(error)) from None
    if activation not in ACTIVATIONS:
        raise NetworkFormatError(f"unknown activation {activation}")
    if not (0 < qa <= QA_MAX and qb > 0 and 0 < scale <= SCALE_MAX and reserved == 0):
        raise NetworkFormatError(f"QA {qa}, QB {qb}, scale {scale}, reserved {reserved}")
    if len(data) != file_size(hidden):
        raise NetworkFormatError(f"{len(data)} bytes, a network of {hidden} neurons takes {file_size(hidden)}")
    (stored,) = CHECKSUM.unpack_from(data, len(data) - CHECKSUM.size)
    computed = zlib.crc32(data[: -CHECKSUM.size]) & 0xFFFFFFFF
    if stored != computed:
        raise NetworkFormatError(f"checksum {stored:08x}, the contents give {computed:08x}")
    offset = HEADER_SIZE

    def take(count: int) -> np.ndarray:
        nonlocal offset
        values = np.frombuffer(data, dtype="<i2", count=count, offset=offset).astype(np.int16)
        offset += count * 2
        return values

    first_weights = take(INPUTS * hidden).reshape(INPUTS, hidden)
    first_biases = take(hidden)
    output_weights = take(2 * hidden)
    (output_bias,) = OUTPUT_BIAS.unpack_from(data, offset)
    return QuantNetwork(first_weights, first_biases, output_weights, output_bias, activation, qa, qb, scale)


def read_network(path: str) -> QuantNetwork:
    with open(path, "rb") as stream:
        return parse_network(stream.read())


def trunc_div(numerator: np.ndarray, denominator: int) -> np.ndarray:
    """Integer division truncating toward zero (as C++ does), elementwise on int64."""
    numerator = np.asarray(numerator, dtype=np.int64)
    quotient = np.abs(numerator) // denominator
    return np.where(numerator < 0, -quotient, quotient)


def accumulators(net: QuantNetwork, indices: np.ndarray, offsets: np.ndarray) -> np.ndarray:
    """Each position's accumulator: bias + its features' weight columns, in 16-bit arithmetic."""
    rows = net.first_weights[indices].astype(np.int64)
    running = np.zeros((len(rows) + 1, net.hidden), dtype=np.int64)
    np.cumsum(rows, axis=0, out=running[1:])
    ends = np.append(offsets[1:], len(rows))
    totals = running[ends] - running[offsets]
    return (totals + net.first_biases.astype(np.int64)).astype(np.int16)  # wraps as int16 sums do


def evaluate_batch(net: QuantNetwork, batch: SparseBatch) -> np.ndarray:
    """The engine's integer evaluation (centipawns, side to move's view) of a batch of positions."""
    hidden = net.hidden
    stm = np.clip(accumulators(net, batch.stm_indices, batch.offsets).astype(np.int64), 0, net.qa)
    other = np.clip(accumulators(net, batch.other_indices, batch.offsets).astype(np.int64), 0, net.qa)
    weights = net.output_weights.astype(np.int64)
    if net.activation == SQUARED_CLIPPED_RELU:
        stm, other = stm * stm, other * other
    value = stm @ weights[:hidden] + other @ weights[hidden:]
    if net.activation == SQUARED_CLIPPED_RELU:
        value = trunc_div(value, net.qa)
    return trunc_div((value + net.output_bias) * net.scale, net.qa * net.qb)


def evaluate_boards(net: QuantNetwork, boards: np.ndarray, side_to_move: np.ndarray) -> np.ndarray:
    return evaluate_batch(net, batch_from_boards(np.asarray(boards, dtype=np.uint8), np.asarray(side_to_move)))


def evaluate_position(net: QuantNetwork, board, side_to_move: int) -> int:
    """The integer evaluation of one position (board: 64 codes, a1 first)."""
    boards = np.asarray(board, dtype=np.uint8).reshape(1, -1)
    return int(evaluate_boards(net, boards, np.array([side_to_move]))[0])
