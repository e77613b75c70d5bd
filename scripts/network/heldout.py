#!/usr/bin/env python3
"""Compares evaluations on the positions a training run held out: the linear evaluation's and
those of network files, against the search's scores and the games' results.

Usage: scripts/network/heldout.py --torvo TORVO DATA... [--net NET.tnn]... [--seed 3]
       [--holdout 0.05] [--sample 100000] [--sigmoid-scale 166] [--lambda 0.5]

The held-out games are those train.py keeps out with the same data files (in the same order),
--seed and --holdout; --sample of their positions (a seeded choice) are written as FENs and
evaluated by `torvo evaluate --linear` and `torvo evaluate --net NET` for each network. For each
evaluation (and for the search's score itself) it prints the trainer's loss (the blend of the
result and sigmoid(score / K) with weight lambda), the loss against the results alone, the mean
distance from the search's score (over all positions, and where |score| < 400), the correlation
with it and the least-squares slope against it, then the distance and result loss by the number
of pieces on the board.
Needs numpy (Debian's python3-numpy).
"""
from __future__ import annotations

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from systempython import require  # noqa: E402

if not require("numpy"):
    sys.exit("scripts/network/heldout.py needs numpy: apt-get install python3-numpy")
import argparse  # noqa: E402

import numpy as np  # noqa: E402

import datafile  # noqa: E402
import fen  # noqa: E402

NEAR = 400  # the distance from the search's score is also given where it lies within this
CLIP = 3000  # evaluations are held here before the logistic
PIECE_BANDS = [(2, 8), (8, 14), (14, 20), (20, 26), (26, 33)]


def evaluations(torvo: str, fens_path: str, *words: str) -> np.ndarray:
    with open(fens_path, "rb") as stream:
        run = subprocess.run([torvo, "evaluate", *words], stdin=stream, capture_output=True, check=True)
    return np.array([int(v) for v in run.stdout.split()], dtype=np.float64)


def main() -> int:
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("data", nargs="+")
    p.add_argument("--torvo", required=True)
    p.add_argument("--net", action="append", default=[])
    p.add_argument("--seed", type=int, default=3)
    p.add_argument("--holdout", type=float, default=0.05)
    p.add_argument("--sample", type=int, default=100000)
    p.add_argument("--sigmoid-scale", type=float, default=166.0)
    p.add_argument("--lambda", dest="blend", type=float, default=0.5)
    args = p.parse_args()

    files = [datafile.open_data(path) for path in args.data]
    records = files[0].records if len(files) == 1 else np.concatenate([f.records for f in files])
    held = datafile.split_games(datafile.game_ids(files), args.holdout, args.seed)[1]
    pick = np.sort(np.random.default_rng([args.seed, 7]).choice(held, min(args.sample, len(held)), replace=False))
    chosen = records[pick]
    positions = datafile.decode_records(chosen)
    score = chosen["score"].astype(np.float64)
    result = chosen["result"].astype(np.float64) / 2.0
    pieces = np.array([sum(1 for c in p.board if c) for p in positions])

    k = args.sigmoid_scale

    def sigmoid(x):
        return 1.0 / (1.0 + np.exp(-np.clip(x, -CLIP, CLIP) / k))

    target = args.blend * result + (1.0 - args.blend) * sigmoid(score)
    with tempfile.TemporaryDirectory(prefix="torvo-heldout-") as work:
        fens_path = os.path.join(work, "held.fen")
        with open(fens_path, "w", encoding="ascii") as out:
            out.write("\n".join(fen.board_fen(p) for p in positions) + "\n")
        evals = [("search score", score), ("linear", evaluations(args.torvo, fens_path, "--linear"))]
        for net in args.net:
            evals.append((os.path.basename(net), evaluations(args.torvo, fens_path, "--net", net)))

    print(f"{len(pick)} held-out positions of {len(held)} (seed {args.seed}, holdout {args.holdout}); "
          f"K {k:g}, lambda {args.blend:g}")
    near = np.abs(score) < NEAR
    print(f"{'evaluation':24s} {'loss':>8s} {'result':>8s} {'|e-s|':>7s} {'near':>6s} {'corr':>6s} {'slope':>6s}")
    for name, e in evals:
        slope = float(np.polyfit(score[near], e[near], 1)[0])
        print(f"{name:24s} {np.mean((sigmoid(e) - target) ** 2):8.5f} {np.mean((sigmoid(e) - result) ** 2):8.5f} "
              f"{np.mean(np.abs(e - score)):7.1f} {np.mean(np.abs(e[near] - score[near])):6.1f} "
              f"{np.corrcoef(e, score)[0, 1]:6.3f} {slope:6.2f}")
    print("by pieces on the board: |e-s| / result loss")
    for low, high in PIECE_BANDS:
        band = (pieces >= low) & (pieces < high)
        cells = "  ".join(f"{name}: {np.mean(np.abs(e[band] - score[band])):5.1f} / "
                          f"{np.mean((sigmoid(e[band]) - result[band]) ** 2):.4f}" for name, e in evals[1:])
        print(f"  {low:2d}-{high - 1:2d} ({int(band.sum()):6d}): {cells}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
