#!/usr/bin/env python3
"""Prints a network file's integer evaluation of positions, computed as the engine computes it.

Usage: scripts/network/evaluate.py NET.tnn FEN...   (or the FENs one a line on standard input)
Prints one line a position: the evaluation in centipawns from the side to move's point of view,
a tab, and the FEN. For checking the engine's own evaluation of the same network.
Needs numpy (Debian's python3-numpy); when the Python that runs it lacks numpy, it runs itself
again with /usr/bin/python3.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from systempython import require  # noqa: E402

if not require("numpy"):
    sys.exit("scripts/network/evaluate.py needs numpy: apt-get install python3-numpy")
import numpy  # noqa: F401

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netfile  # noqa: E402
from fen import parse_fen  # noqa: E402


def main(argv):
    if not argv:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        net = netfile.read_network(argv[0])
    except (OSError, netfile.NetworkFormatError) as error:
        print(f"evaluate.py: {argv[0]}: {error}", file=sys.stderr)
        return 1
    fens = argv[1:] or [line.strip() for line in sys.stdin if line.strip()]
    status = 0
    for fen in fens:
        try:
            position = parse_fen(fen)
        except ValueError as error:
            print(f"evaluate.py: {error}", file=sys.stderr)
            status = 1
            continue
        print(f"{netfile.evaluate_position(net, position.board, position.side_to_move)}\t{fen}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
