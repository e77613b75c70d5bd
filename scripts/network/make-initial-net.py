#!/usr/bin/env python3
"""Writes a network file in the engine's format (README, "The evaluation network").

With no options it writes the engine's embedded network, eval/network/default.tnn: a PLACEHOLDER,
not a trained network. Its one live neuron per side counts that side's material (pawn 1, knight
and bishop 3, rook 5, queen 9) and the output is the difference in centipawns (a pawn is 100),
so the network evaluates by material alone; every other neuron is zero. The engine uses a
network only when UseNetwork is switched on (off by default).

With --random SEED it writes a network of random small weights instead (the tests' networks:
every weight matters there, and so does the activation).

Usage: make-initial-net.py [--random SEED] [--hidden N] [--activation 0|1] [OUTPUT]
"""
import argparse
import pathlib
import random
import struct
import zlib

INPUTS = 768
QA, QB, SCALE = 255, 64, 400
# Accumulator units per piece (of QA = 1.0): twice the piece's value in pawns, so that nine
# queens and more stay below the clamp.
MATERIAL_UNITS = {1: 2, 2: 6, 3: 6, 4: 10, 5: 18, 6: 0}
# The output weight that turns one accumulator unit into 50 centipawns: 2 units a pawn, 100.
MATERIAL_OUTPUT = 100 * QA * QB // (2 * SCALE)


def material_network(hidden):
    weights = [0] * (INPUTS * hidden)
    for piece, units in MATERIAL_UNITS.items():
        for square in range(64):
            # Feature of one's own piece: (piece - 1) * 64 + square, neuron 0.
            weights[((piece - 1) * 64 + square) * hidden] = units
    output = [0] * (2 * hidden)
    output[0], output[hidden] = MATERIAL_OUTPUT, -MATERIAL_OUTPUT
    return weights, [0] * hidden, output, 0


def random_network(hidden, seed):
    rng = random.Random(seed)
    weights = [rng.randint(-40, 40) for _ in range(INPUTS * hidden)]
    biases = [rng.randint(-100, 200) for _ in range(hidden)]
    output = [rng.randint(-127, 127) for _ in range(2 * hidden)]
    return weights, biases, output, rng.randint(-5000, 5000)


def network_bytes(hidden, activation, weights, biases, output, output_bias):
    data = b"TORVONN1" + struct.pack("<IIIIiiiI", 1, INPUTS, hidden, activation, QA, QB, SCALE, 0)
    data += struct.pack(f"<{len(weights)}h", *weights)
    data += struct.pack(f"<{len(biases)}h", *biases)
    data += struct.pack(f"<{len(output)}h", *output)
    data += struct.pack("<i", output_bias)
    return data + struct.pack("<I", zlib.crc32(data) & 0xFFFFFFFF)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--random", type=int, metavar="SEED", help="random small weights from this seed")
    parser.add_argument("--hidden", type=int, default=128, help="hidden size N (default 128)")
    parser.add_argument("--activation", type=int, choices=(0, 1), default=0, help="0 clipped, 1 squared clipped")
    default_output = pathlib.Path(__file__).resolve().parent.parent.parent / "eval" / "network" / "default.tnn"
    parser.add_argument("output", nargs="?", default=str(default_output))
    args = parser.parse_args()
    if args.random is None:
        parts = material_network(args.hidden)
    else:
        parts = random_network(args.hidden, args.random)
    pathlib.Path(args.output).write_bytes(network_bytes(args.hidden, args.activation, *parts))


if __name__ == "__main__":
    main()
