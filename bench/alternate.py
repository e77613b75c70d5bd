#!/usr/bin/env python3
"""Time to depth of two builds, taking turns position by position: the forty benchmark positions
(bench/positions.txt) searched to a fixed depth by an old and a new engine in UCI, each search from
a fresh table (ucinewgame, waited for with isready, so the clearing is not timed), without a book.
In every round each position is searched by both engines back to back, the old one first at even
round + position numbers and second at odd ones, so that other work on the machine weighs on both
alike; a same-build comparison comes out within about half a per cent.

Usage: bench/alternate.py OLD NEW [--search classic|strong] [--depth D] [--rounds N] [--cpu C]
  OLD, NEW   the commands that start the two engines (e.g. "qemu-i386 build-i386/torvo")
  --search   the search both use (default strong)
  --depth    the fixed depth (default 15)
  --rounds   rounds over the forty positions (default 6)
  --cpu      run both engines on this one processor (taskset), so that they meet the same caches
prints each round's times and ratio new / old, then the ratio of the total times, the median of
the rounds' ratios, and whether both searched the same trees (the same node count everywhere).
Run it on an otherwise idle machine; nothing here passes or fails.
"""
import argparse
import os
import shlex
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from threads import Engine, benchmark_positions, search  # noqa: E402


def command_of(text, cpu):
    """The engine's command, relative paths made absolute (it runs in another directory)."""
    words = [os.path.abspath(w) if "/" in w and not w.startswith("/") and os.path.exists(w) else w
             for w in shlex.split(text)]
    return (["taskset", "-c", str(cpu)] if cpu is not None else []) + words


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--search", choices=["classic", "strong"], default="strong")
    parser.add_argument("--depth", type=int, default=15)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--cpu", type=int, default=None)
    args = parser.parse_args()
    fens = benchmark_positions()

    totals = {"old": 0.0, "new": 0.0}
    ratios = []
    same_trees = True
    with tempfile.TemporaryDirectory() as workdir:
        engines = {}
        for name in ("old", "new"):
            e = Engine(command_of(getattr(args, name), args.cpu), workdir)
            e.send(f"setoption name Search value {args.search}")
            e.send("setoption name OwnBook value false")
            engines[name] = e
        for r in range(args.rounds):
            times = {"old": 0.0, "new": 0.0}
            for n, fen in enumerate(fens):
                nodes = {}
                for name in (("old", "new") if (r + n) % 2 == 0 else ("new", "old")):
                    seconds, nodes[name] = search(engines[name], fen, args.depth)
                    times[name] += seconds
                same_trees = same_trees and nodes["old"] == nodes["new"]
            ratios.append(times["new"] / times["old"])
            for name in times:
                totals[name] += times[name]
            print(f"round {r + 1}: old {times['old']:7.2f} s, new {times['new']:7.2f} s, "
                  f"new / old {ratios[-1]:.4f}", flush=True)
        for e in engines.values():
            e.close()

    print(f"{args.search} search, forty positions at depth {args.depth}, {args.rounds} rounds: "
          f"old {totals['old']:.2f} s, new {totals['new']:.2f} s")
    print(f"new / old: {totals['new'] / totals['old']:.4f} of the total time, "
          f"median round {statistics.median(ratios):.4f} (lowest {min(ratios):.4f}, highest {max(ratios):.4f})")
    print("the same trees (node counts) in every search" if same_trees else "the trees differ (node counts)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
