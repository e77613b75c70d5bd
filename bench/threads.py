#!/usr/bin/env python3
"""Time to depth with several threads and with several lines: the forty benchmark positions
(bench/positions.txt) searched to a fixed depth by the engine in UCI, each from a fresh table
(ucinewgame), once per setting, settings in alternation position by position.

Usage: bench/threads.py [--engine PATH] [--depth D] [--threads 1,2] [--multipv 1,4]
  prints, per setting, the total time, the total nodes and the nodes per second, and for every
  setting against the first one the median over the positions of the time ratio (setting /
  first), with the lowest and highest ratio. Default: build/torvo, depth 10, Threads 1 and 2
  with MultiPV 1, then MultiPV 1 and 4 with Threads 1.
Run it on an otherwise idle machine; nothing here passes or fails.
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uci_engine import Engine  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def benchmark_positions():
    """The forty benchmark positions of bench/positions.txt, as FEN lines."""
    with open(os.path.join(ROOT, "bench", "positions.txt")) as f:
        return [l.strip() for l in f if l.strip()]


def search(engine, fen, depth):
    """(seconds, nodes) of one search from a fresh table."""
    engine.send("ucinewgame")
    engine.send(f"position fen {fen}")
    engine.send("isready")
    engine.until("readyok")
    start = time.monotonic()
    engine.send(f"go depth {depth}")
    lines = engine.until("bestmove")
    seconds = time.monotonic() - start
    nodes = next(int(l.split()[2]) for l in lines if l.startswith("info nodes"))
    return seconds, nodes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "torvo"))
    parser.add_argument("--depth", type=int, default=10)
    parser.add_argument("--threads", default=None, help="comma-separated thread counts (MultiPV 1)")
    parser.add_argument("--multipv", default=None, help="comma-separated line counts (Threads 1)")
    args = parser.parse_args()
    settings = []
    if args.threads is None and args.multipv is None:
        args.threads, args.multipv = "1,2", "1,4"
    if args.threads:
        settings += [(int(t), 1) for t in args.threads.split(",")]
    if args.multipv:
        settings += [(1, int(m)) for m in args.multipv.split(",") if (1, int(m)) not in settings]
    fens = benchmark_positions()

    with tempfile.TemporaryDirectory() as workdir:
        engines = {}
        for threads, lines in settings:
            e = Engine([os.path.abspath(args.engine)], workdir)
            e.send(f"setoption name Threads value {threads}")
            e.send(f"setoption name MultiPV value {lines}")
            e.send("setoption name OwnBook value false")
            engines[(threads, lines)] = e
        results = {s: [] for s in settings}
        for n, fen in enumerate(fens):
            order = settings if n % 2 == 0 else list(reversed(settings))
            for s in order:
                results[s].append(search(engines[s], fen, args.depth))
        for e in engines.values():
            e.close()

    print(f"Forty benchmark positions at depth {args.depth}, each from a fresh table")
    first = settings[0]
    for s in settings:
        seconds = sum(r[0] for r in results[s])
        nodes = sum(r[1] for r in results[s])
        print(f"  Threads {s[0]}, MultiPV {s[1]}: {seconds:7.2f} s, {nodes:11d} nodes, "
              f"{nodes / seconds:10.0f} nodes/s")
    for s in settings[1:]:
        base = (1, 1) if s[0] == 1 and (1, 1) in results else first
        ratios = [a[0] / b[0] for a, b in zip(results[s], results[base]) if b[0] > 0]
        print(f"  time to depth, Threads {s[0]} MultiPV {s[1]} / Threads {base[0]} MultiPV {base[1]}: "
              f"median {statistics.median(ratios):.2f} (lowest {min(ratios):.2f}, highest {max(ratios):.2f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
