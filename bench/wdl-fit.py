#!/usr/bin/env python3
"""Fits the win/draw/loss model that UCI_ShowWDL prints, on Torvo's own games.

Usage: bench/wdl-fit.py [--engine PATH] [--all-settings | --player NAME] [PGN ...]
  PGN: the match games to read (default: every bench/results/*.pgn, in name order).
  Prints the fitted parameters (and the C++ lines of frontend/output/wdl.h that hold them),
  the number of positions and games, the log-loss of the fit against a constant W/D/L baseline
  and against the same model without the material term (also on every other game held out), and
  calibration tables by score and by material.

The data: every move of a Torvo player that carries the engine's score comment, {+0.23/16 0.4}
(pawns from the mover's point of view / depth, time), paired with the game's result from the
mover's point of view. Only full-strength players count (names Torvo-full, Torvo-strong-full,
Torvo-2T ...): a limited strength (Torvo-1400, Torvo-strong-1400) plays weaker moves than its
score says, so its scores do not tell its results; --all-settings takes every Torvo player,
--player NAME only the player named NAME.
Mate scores (beyond 90 pawns) are left out: the engine shows them as 1000 0 0 or 0 0 1000.

The positions come from the engine itself: `torvo analyse --depth 1 --format jsonl` replays
every game and writes each position's FEN, so this script needs no move generator of its own.

The model: s the score in centipawns (held within +-CLIP), m the material on the board counted
P=1, N=B=3, R=5, Q=9 for both sides together (held within 0..78, the start position's 78),
x = m / 78:
    a(x) = a0 + a1 x + a2 x^2,   b(x) = b0 + b1 x + b2 x^2
    P(win) = 1 / (1 + exp(-(s - a) / b)),  P(loss) = 1 / (1 + exp(-(-s - a) / b)),
    P(draw) = 1 - P(win) - P(loss)
fitted by maximum likelihood (scipy's BFGS). The engine rounds P(win) and P(loss) to per mille
and gives the draw what remains.

Needs Debian's python3-numpy and python3-scipy (apt-get install python3-numpy python3-scipy);
when the Python that runs this script lacks them, it runs itself again with /usr/bin/python3.
Deterministic: the same games give the same figures.
"""
import argparse
import glob
import json
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "network"))
from systempython import require  # noqa: E402

if not require("numpy", "scipy.optimize"):
    sys.exit("bench/wdl-fit.py needs numpy and scipy: apt-get install python3-numpy python3-scipy")
import numpy as np  # noqa: E402
from scipy.optimize import minimize  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

MATERIAL_MAX = 78  # the start position: 16 pawns, 4 knights, 4 bishops, 4 rooks, 2 queens
PIECE_UNITS = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}
CLIP_CP = 2000  # scores beyond +-20 pawns count as +-20 pawns
MATE_CP = 9000  # beyond +-90 pawns a score is a mate score
LIMITED = re.compile(r"-\d{3,4}$")  # a limited-strength setting: Torvo-1400, Torvo-strong-1400

TAG = re.compile(r'^\[(\w+)\s+"(.*)"\]\s*$')
SCORE_COMMENT = re.compile(r"^\s*([+-]?\d+(?:\.\d+)?)/(\d+)")
TOKEN = re.compile(r"\{[^}]*\}|\([^()]*\)|\$\d+|\d+\.(?:\.\.)?|[^\s{}()]+")
RESULTS = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5, "*": None}


def read_pgn(path):
    """The games of path: (tags, [(san, comment or None)])."""
    games, tags, moves, in_moves = [], {}, [], False
    text_lines = []

    def finish():
        if tags or moves:
            games.append((dict(tags), parse_moves(" ".join(text_lines))))

    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = TAG.match(line)
            if m:
                if in_moves:
                    finish()
                    tags.clear()
                    text_lines.clear()
                    in_moves = False
                tags[m.group(1)] = m.group(2)
            elif line.strip():
                in_moves = True
                text_lines.append(line.strip())
    finish()
    return games


def parse_moves(text):
    """The main line's moves with the comment that follows each."""
    moves = []
    for token in TOKEN.findall(text):
        if token.startswith("{"):
            if moves and moves[-1][1] is None:
                moves[-1] = (moves[-1][0], token[1:-1])
        elif token.startswith("(") or token.startswith("$") or token[0].isdigit() and token.endswith("."):
            continue
        elif token in RESULTS:
            break
        else:
            moves.append((token, None))
    return moves


def replay_fens(engine, paths):
    """{(game number, ply): (fen, san)} from the engine's replay of every game of paths."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "positions.jsonl")
        subprocess.run(engine.split() + ["analyse", "--depth", "1", "--jobs", "1", "--format", "jsonl"] + paths +
                       ["--output", out], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=tmp)
        positions = {}
        with open(out) as f:
            for line in f:
                p = json.loads(line)
                positions[(p["game"], p["ply"])] = (p["fen"], p["san"])
    return positions


def material_of(fen):
    return sum(PIECE_UNITS.get(c.lower(), 0) for c in fen.split()[0] if c.isalpha())


def bare_san(san):
    return san.rstrip("+#!?").replace("0-0", "O-O")


def counts(name, all_settings, player):
    """Whether the moves of the player name go into the fit."""
    if player:
        return name == player
    return name.startswith("Torvo") and (all_settings or not LIMITED.search(name))


def collect(paths, positions, all_settings, player=None):
    """Arrays (score cp, material, outcome 0 loss / 1 draw / 2 win, game) of Torvo's scored moves."""
    scores, materials, outcomes, game_ids = [], [], [], []
    number, used_games, mates = 0, 0, 0
    for path in paths:
        for tags, moves in read_pgn(path):
            number += 1
            result = RESULTS.get(tags.get("Result", "*"))
            if result is None:
                continue
            sides = []
            for colour, tag in ((0, "White"), (1, "Black")):
                name = tags.get(tag, "")
                if counts(name, all_settings, player):
                    sides.append(colour)
            if not sides:
                continue
            used = False
            for ply, (san, comment) in enumerate(moves):
                if ply % 2 not in sides or comment is None:
                    continue
                m = SCORE_COMMENT.match(comment)
                if not m:
                    continue
                fen, engine_san = positions.get((number, ply), (None, None))
                if fen is None or bare_san(engine_san or "") != bare_san(san):
                    sys.exit(f"{path}: game {number}, ply {ply}: the engine's replay says {engine_san}, "
                             f"the game {san}")
                # The first field of a FEN after the board tells the side to move.
                if (fen.split()[1] == "w") != (ply % 2 == 0):
                    sys.exit(f"{path}: game {number}, ply {ply}: the side to move does not match")
                cp = round(float(m.group(1)) * 100)
                if abs(cp) > MATE_CP:
                    mates += 1
                    continue
                mover_result = result if ply % 2 == 0 else 1 - result
                scores.append(max(-CLIP_CP, min(CLIP_CP, cp)))
                materials.append(min(MATERIAL_MAX, material_of(fen)))
                outcomes.append(int(round(mover_result * 2)))
                game_ids.append(number)
                used = True
            used_games += used
    return (np.array(scores, float), np.array(materials, float), np.array(outcomes), np.array(game_ids),
            used_games, mates)


def model(params, s, x):
    """(P(win), P(draw), P(loss)) at scores s and material fractions x."""
    a = params[0] + params[1] * x + params[2] * x * x
    b = params[3] + params[4] * x + params[5] * x * x
    win = 1 / (1 + np.exp(-(s - a) / b))
    loss = 1 / (1 + np.exp(-(-s - a) / b))
    return win, np.clip(1 - win - loss, 1e-12, 1), loss


def log_loss(params, s, x, outcomes):
    win, draw, loss = model(params, s, x)
    p = np.where(outcomes == 2, win, np.where(outcomes == 1, draw, loss))
    return -np.mean(np.log(np.clip(p, 1e-12, 1)))


def fit(s, x, outcomes, with_material=True):
    start = np.array([100.0, 0, 0, 100.0, 0, 0])
    free = [0, 1, 2, 3, 4, 5] if with_material else [0, 3]

    def objective(q):
        p = start.copy() * 0
        p[free] = q
        return log_loss(p, s, x, outcomes)

    best = minimize(objective, start[free], method="BFGS", options={"gtol": 1e-9, "maxiter": 10000})
    params = start * 0
    params[free] = best.x
    return params


def constant_log_loss(train, test):
    freq = np.array([np.mean(train == k) for k in range(3)])
    return -np.mean(np.log(freq[test]))


def print_calibration(title, keys, edges, labels, s, x, outcomes, params):
    win, draw, loss = model(params, s, x)
    print(f"\n{title:<14} {'positions':>9}   {'observed W D L %':>17}   {'model W D L %':>17}")
    for lo, hi, label in zip(edges[:-1], edges[1:], labels):
        sel = (keys >= lo) & (keys < hi)
        n = int(sel.sum())
        if n == 0:
            continue
        obs = [100 * np.mean(outcomes[sel] == k) for k in (2, 1, 0)]
        pred = [100 * np.mean(v[sel]) for v in (win, draw, loss)]
        print(f"{label:<14} {n:>9}   {obs[0]:5.1f} {obs[1]:5.1f} {obs[2]:5.1f}   {pred[0]:5.1f} {pred[1]:5.1f} "
              f"{pred[2]:5.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "torvo"))
    parser.add_argument("--all-settings", action="store_true", help="every Torvo player, limited ones too")
    parser.add_argument("--player", help="only the moves of the player of this exact name")
    parser.add_argument("pgn", nargs="*")
    args = parser.parse_args()
    paths = [os.path.abspath(p) for p in args.pgn] or sorted(glob.glob(os.path.join(ROOT, "bench", "results",
                                                                                     "*.pgn")))
    engine = os.path.abspath(args.engine) if os.path.exists(args.engine) else args.engine
    positions = replay_fens(engine, paths)
    s, m, outcomes, games, used_games, mates = collect(paths, positions, args.all_settings, args.player)
    x = m / MATERIAL_MAX
    print(f"positions: {len(s)} scored moves of Torvo in {used_games} games of {len(paths)} files "
          f"({mates} mate scores left out)")
    print("outcomes for the mover: win {:.1f} %, draw {:.1f} %, loss {:.1f} %".format(
        *(100 * np.mean(outcomes == k) for k in (2, 1, 0))))

    params = fit(s, x, outcomes)
    flat = fit(s, x, outcomes, with_material=False)
    print("\nfitted, x = material / 78 (P=1 N=B=3 R=5 Q=9):")
    print("  a(x) = {:.2f} + {:.2f} x + {:.2f} x^2".format(*params[:3]))
    print("  b(x) = {:.2f} + {:.2f} x + {:.2f} x^2".format(*params[3:]))
    print("  without material: a = {:.2f}, b = {:.2f}".format(flat[0], flat[3]))
    for label, xv in (("no pieces", 0.0), ("half", 0.5), ("start", 1.0)):
        a = params[0] + params[1] * xv + params[2] * xv * xv
        b = params[3] + params[4] * xv + params[5] * xv * xv
        print(f"  {label:<10} x={xv:.1f}: a = {a:7.2f}  b = {b:6.2f}")

    print("\nlog-loss per position (nats; lower is better):")
    print(f"  constant W/D/L frequencies  {constant_log_loss(outcomes, outcomes):.4f}")
    print(f"  score only (a, b constant)  {log_loss(flat, s, x, outcomes):.4f}")
    print(f"  score and material          {log_loss(params, s, x, outcomes):.4f}")
    # Held out: fitted on the odd games, measured on the even ones, and the other way round.
    held = {"constant": [], "flat": [], "full": []}
    for part in (0, 1):
        train, test = games % 2 == part, games % 2 != part
        p_full = fit(s[train], x[train], outcomes[train])
        p_flat = fit(s[train], x[train], outcomes[train], with_material=False)
        weight = test.sum() / len(s)
        held["constant"].append(weight * constant_log_loss(outcomes[train], outcomes[test]))
        held["flat"].append(weight * log_loss(p_flat, s[test], x[test], outcomes[test]))
        held["full"].append(weight * log_loss(p_full, s[test], x[test], outcomes[test]))
    print("  held out (odd/even games):  constant {:.4f}, score only {:.4f}, score and material {:.4f}".format(
        sum(held["constant"]), sum(held["flat"]), sum(held["full"])))

    score_edges = [-math.inf, -400, -200, -100, -50, -20, 20, 50, 100, 200, 400, math.inf]
    score_labels = ["< -400", "-400..-200", "-200..-100", "-100..-50", "-50..-20", "-20..20", "20..50", "50..100",
                    "100..200", "200..400", ">= 400"]
    print_calibration("score cp", s, score_edges, score_labels, s, x, outcomes, params)
    level = np.abs(s) < 50
    material_edges = [0, 20, 30, 40, 50, 60, 70, 79]
    material_labels = ["0..19", "20..29", "30..39", "40..49", "50..59", "60..69", "70..78"]
    print_calibration("material", m[level], material_edges, material_labels, s[level], x[level], outcomes[level],
                      params)
    print("(the material table: positions scored within +-50 cp only)")

    print("\nfrontend/output/wdl.h:")
    names = ["kA0", "kA1", "kA2", "kB0", "kB1", "kB2"]
    for name, value in zip(names, params):
        print(f"constexpr double {name} = {value:.2f};")


if __name__ == "__main__":
    main()
