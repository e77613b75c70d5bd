#!/usr/bin/env python3
"""How well the annotator's marks agree with a much stronger engine's on the same scale.

Runs `torvo analyse --format jsonl` over the games (with the annotator's arguments given after
--), then Debian's stockfish at a fixed depth on every position of every game, and judges every
move by stockfish's scores the way the annotator judges it by its own: the drop of the mover's
expected score 1 / (1 + e^(-0.00368208 cp)) (a mate 1 or 0) from the position before the move to
the position after it, nothing when the move is the one the search chose, ?! from 5 points of
100, ? from 10, ?? from 15. It prints, for each mark, how many moves each engine gave it, the
precision (the share of the annotator's marks that stockfish gives too) and the recall (the
share of stockfish's marks that the annotator finds), the share of the annotator's ?? that are
? or ?? for stockfish, a confusion table, and the mean difference of the two evaluations where
stockfish's lies within 300 cp (with their correlation). Stockfish's scores are kept in a cache
file (--cache, one line a position and depth), so a second run with other annotator settings
only runs the annotator.

Usage: bench/annotate-agreement.py [options] PGN... [-- ANALYSE-ARGUMENTS...]
  --torvo PATH        the torvo binary (default build/torvo)
  --stockfish PATH    (default /usr/games/stockfish)
  --depth N           stockfish's depth (default 16)
  --jobs N            stockfish processes at once (default: the processors this may use)
  --cache FILE        stockfish's scores (default /tmp/torvo-agreement-cache.txt)
  --list              also list every move that either engine marks ?? and the other does not
Figures only: the exit status is 0 whenever both engines ran.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uci_engine import Engine  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCALE = 0.00368208
LIMITS = [(0.15, "??"), (0.10, "?"), (0.05, "?!")]
MARKS = ["??", "?", "?!"]
MATE = 100000  # a mate's score here: beyond every centipawn score
NEAR = 300  # the evaluations are compared where stockfish's lies within this


def expected(score):
    if score >= MATE // 2:
        return 1.0
    if score <= -MATE // 2:
        return 0.0
    return 1.0 / (1.0 + math.exp(-SCALE * score))


def mark_of(drop):
    for limit, sign in LIMITS:
        if drop >= limit:
            return sign
    return ""


def torvo_score(record):
    """The annotator's score of a record for the side to move (JSON Lines gives White's)."""
    s = record.get("score") or {}
    if "mate" in s:
        m = s["mate"]
        white = MATE - abs(m) if m > 0 else -(MATE - abs(m))
    elif "cp" in s:
        white = s["cp"]
    else:
        return None
    return white if record["fen"].split()[1] == "w" else -white


class Stockfish(Engine):
    """One stockfish process: the score (side to move) and best move of a FEN at a depth."""

    def __init__(self, path):
        super().__init__([path])
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 64")
        self.send("isready")
        self.until("readyok")

    def search(self, fen, depth):
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send(f"go depth {depth}")
        lines = self.until("bestmove")
        score = None
        for line in lines:
            words = line.split()
            if words[:1] == ["info"] and "score" in words:
                i = words.index("score")
                if words[i + 1] == "cp":
                    score = int(words[i + 2])
                elif words[i + 1] == "mate":
                    m = int(words[i + 2])
                    score = MATE - abs(m) if m > 0 else -(MATE - abs(m))
        best = lines[-1].split()[1]
        return (0 if score is None else score), best


def stockfish_scores(fens, args):
    cache = {}
    if os.path.exists(args.cache):
        for line in open(args.cache, encoding="utf-8"):
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 4:
                cache[(parts[0], int(parts[1]))] = (int(parts[2]), parts[3])
    missing = sorted({f for f in fens if (f, args.depth) not in cache})
    lock = threading.Lock()
    local = threading.local()
    engines = []

    def work(fen):
        if not hasattr(local, "engine"):
            local.engine = Stockfish(args.stockfish)
            with lock:
                engines.append(local.engine)
        result = local.engine.search(fen, args.depth)
        with lock:
            cache[(fen, args.depth)] = result
            with open(args.cache, "a", encoding="utf-8") as out:
                out.write(f"{fen}\t{args.depth}\t{result[0]}\t{result[1]}\n")

    if missing:
        unique = len(set(fens))
        print(f"stockfish at depth {args.depth} on {len(missing)} positions ({unique - len(missing)} of the "
              f"{unique} different ones cached), {args.jobs} at once", file=sys.stderr)
        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            list(pool.map(work, missing))
        for e in engines:
            e.close()
    return {f: cache[(f, args.depth)] for f in fens}


def main():
    argv = sys.argv[1:]
    analyse_args = []
    if "--" in argv:
        cut = argv.index("--")
        argv, analyse_args = argv[:cut], argv[cut + 1:]
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("pgn", nargs="+")
    p.add_argument("--torvo", default=os.path.join(ROOT, "build", "torvo"))
    p.add_argument("--stockfish", default="/usr/games/stockfish")
    p.add_argument("--depth", type=int, default=16)
    p.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    p.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "torvo-agreement-cache.txt"))
    p.add_argument("--list", action="store_true")
    args = p.parse_args(argv)

    with tempfile.TemporaryDirectory(prefix="torvo-agreement-") as work:
        out = os.path.join(work, "out.jsonl")
        run = subprocess.run([args.torvo, "analyse", "--no-progress", "--format", "jsonl", *analyse_args,
                              *args.pgn, "--output", out], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"torvo analyse failed ({run.returncode}): {run.stderr.strip()}")
        summary = run.stderr.strip().splitlines()[-1] if run.stderr.strip() else ""
        records = []
        for line in open(out, encoding="utf-8"):
            if line.strip():
                r = json.loads(line)
                if "fen" in r and "game" in r:
                    records.append(r)
    games = {}
    for r in records:
        games.setdefault(r["game"], []).append(r)
    fens = [r["fen"] for r in records]
    sf = stockfish_scores(fens, args)

    counts = {m: [0, 0, 0] for m in MARKS}  # torvo's, stockfish's, both
    confusion = {(a, b): 0 for a in MARKS + [""] for b in MARKS + [""]}
    blunders_bad_for_sf = 0
    diffs, pairs = [], []
    listed = []
    moves = 0
    for number, positions in sorted(games.items()):
        positions.sort(key=lambda r: r["ply"])
        for i, r in enumerate(positions):
            t = torvo_score(r)
            s_before, s_best = sf[r["fen"]]
            if t is not None and abs(s_before) < NEAR and abs(t) < MATE // 2:
                diffs.append(abs(t - s_before))
                pairs.append((t, s_before))
            if not r.get("move") or i + 1 >= len(positions) or r.get("book"):
                continue
            s_after = sf[positions[i + 1]["fen"]][0]
            drop = expected(s_before) - expected(-s_after)
            if r["move"] == s_best or drop < 0:
                drop = 0.0
            ours, theirs = r.get("mark") or "", mark_of(drop)
            moves += 1
            confusion[(ours, theirs)] += 1
            for m in MARKS:
                counts[m][0] += ours == m
                counts[m][1] += theirs == m
                counts[m][2] += ours == m and theirs == m
            if ours == "??" and theirs in ("?", "??"):
                blunders_bad_for_sf += 1
            if args.list and (ours == "??") != (theirs == "??"):
                listed.append(f"  game {number} ply {r['ply']} {r.get('san', r['move'])}: torvo {ours or '-'} "
                              f"(drop {r.get('drop', 0):.3f}), stockfish {theirs or '-'} (drop {drop:.3f}, "
                              f"best {s_best})")

    print(f"torvo analyse {' '.join(analyse_args) or '(defaults)'}: {summary}")
    print(f"{len(games)} games, {moves} moves judged; stockfish at depth {args.depth}")
    print("mark  torvo  stockfish  both  precision  recall")
    for m in MARKS:
        ours, theirs, both = counts[m]
        precision = f"{both / ours:.2f}" if ours else "-"
        recall = f"{both / theirs:.2f}" if theirs else "-"
        print(f"{m:4s}  {ours:5d}  {theirs:9d}  {both:4d}  {precision:>9s}  {recall:>6s}")
    if counts["??"][0]:
        print(f"torvo's ?? that are ? or ?? for stockfish: {blunders_bad_for_sf} of {counts['??'][0]} "
              f"({blunders_bad_for_sf / counts['??'][0]:.2f})")
    print("confusion (rows torvo, columns stockfish): " + "  ".join(
        f"{a or '-'}:" + ",".join(str(confusion[(a, b)]) for b in MARKS + [""]) for a in MARKS + [""]))
    if diffs:
        n = len(pairs)
        mt = sum(a for a, _ in pairs) / n
        ms = sum(b for _, b in pairs) / n
        cov = sum((a - mt) * (b - ms) for a, b in pairs)
        va = math.sqrt(sum((a - mt) ** 2 for a, _ in pairs))
        vb = math.sqrt(sum((b - ms) ** 2 for _, b in pairs))
        corr = cov / (va * vb) if va and vb else float("nan")
        slope = cov / (vb * vb) if vb else float("nan")
        print(f"evaluations where |stockfish| < {NEAR} cp: mean difference {sum(diffs) / len(diffs):.1f} cp over "
              f"{len(diffs)} positions, correlation {corr:.2f}, torvo = {slope:.2f} * stockfish "
              f"{mt - slope * ms:+.1f} cp")
    if listed:
        print("?? of one engine only:")
        print("\n".join(listed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
