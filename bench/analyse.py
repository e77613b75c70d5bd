#!/usr/bin/env python3
"""Throughput and memory of `torvo analyse` over the engine's match games (bench/results), and
what they mean for a collection of a million games.

Usage: bench/analyse.py [--engine PATH] [--depth D] [--games N] [--memory-games M] [--memory-depth D]
  1. speed: the first N games (default 20) analysed to depth D (default 7) with --jobs 1, then
     --jobs 2 (and --jobs C when the machine has C > 2 processors); prints positions per second,
     per second and core, and the ratio to one job. The outputs of all runs must be the same.
  2. memory: M games (default 1000: the collection repeated) at depth --memory-depth (default 2)
     with --jobs 2; prints the resident size soon after the start and at the end, and the most.
  3. scale on paper: from the fastest measured rate (and from the rate per CPU-second times the
     processors, for nodes that run nothing else), the time a million games of the collection's
     average length would take on one node of this kind and on 10, 100, 1000 nodes.
The CPU time the runs used is printed too: when other programs share the processors, the
positions per CPU-second show whether the jobs slowed each other down or only got less time.
Run it on an otherwise idle machine; nothing here passes or fails.
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def games_of(count):
    """The first `count` match games (the collection repeated as often as needed) as PGN text."""
    names = sorted(n for n in os.listdir(os.path.join(ROOT, "bench", "results")) if n.endswith(".pgn"))
    games = []
    for n in names:
        with open(os.path.join(ROOT, "bench", "results", n)) as f:
            games += [g.strip() + "\n" for g in re.split(r"\n\s*\n(?=\[)", f.read()) if g.strip()]
    out = []
    while len(out) < count:
        out += games[: count - len(out)]
    return "\n".join(out) + "\n"


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run(engine, args, pgn, sample=False):
    """Runs one analysis; returns (seconds, positions, output bytes, rss samples in KiB, cpu seconds)."""
    out = pgn + ".out"
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    p = subprocess.Popen([engine, "analyse", "--no-progress", *args, "--output", out, pgn],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    samples = []
    while p.poll() is None:
        if sample:
            r = rss_kib(p.pid)
            if r:
                samples.append((time.monotonic() - start, r))
        time.sleep(0.05)
    seconds = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    err = p.stderr.read()
    if p.returncode != 0:
        sys.exit(f"analyse failed: {err}")
    positions = int(re.search(r"(\d+) positions in", err).group(1))
    with open(out, "rb") as f:
        return seconds, positions, f.read(), samples, cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "torvo"))
    ap.add_argument("--depth", type=int, default=7)
    ap.add_argument("--games", type=int, default=20)
    ap.add_argument("--memory-games", type=int, default=1000)
    ap.add_argument("--memory-depth", type=int, default=2)
    a = ap.parse_args()
    cores = os.cpu_count() or 1
    with tempfile.TemporaryDirectory() as tmp:
        pgn = os.path.join(tmp, "games.pgn")
        with open(pgn, "w") as f:
            f.write(games_of(a.games))
        print(f"speed: {a.games} games, depth {a.depth}, {cores} processors")
        rates = {}
        cpu_rates = {}
        reference = None
        for jobs in sorted({1, 2, cores}):
            seconds, positions, text, _, cpu = run(a.engine, ["--depth", str(a.depth), "--jobs", str(jobs)], pgn)
            rates[jobs] = positions / seconds
            cpu_rates[jobs] = positions / cpu
            same = "" if reference is None or text == reference else "  (OUTPUT DIFFERS FROM ONE JOB)"
            reference = reference or text
            print(f"  --jobs {jobs}: {positions} positions in {seconds:.1f} s: {rates[jobs]:.1f} positions/s, "
                  f"{rates[jobs] / min(jobs, cores):.1f} per core, {rates[jobs] / rates[1]:.2f} x one job; "
                  f"{positions / cpu:.1f} positions per CPU-second, {cpu / seconds:.2f} processors busy{same}")
        per_game = positions / a.games

        with open(pgn, "w") as f:
            f.write(games_of(a.memory_games))
        seconds, positions, _, samples, _ = run(a.engine, ["--depth", str(a.memory_depth), "--jobs", "2"], pgn, True)
        early = next((r for t, r in samples if t >= 1.0), samples[0][1] if samples else 0)
        print(f"memory: {a.memory_games} games ({positions} positions, depth {a.memory_depth}, --jobs 2) in "
              f"{seconds:.1f} s: resident {early / 1024:.1f} MiB after 1 s, "
              f"{samples[-1][1] / 1024 if samples else 0:.1f} MiB at the end, "
              f"{max(r for _, r in samples) / 1024 if samples else 0:.1f} MiB at most")

    measured = max(rates.values())
    # A node of this kind to itself: every processor busy at the rate of one CPU-second.
    idle = cpu_rates[max(cpu_rates)] * cores
    print(f"scale: {per_game:.0f} positions a game at depth {a.depth}; {measured:.1f} positions/s measured on "
          f"this node, {idle:.1f} positions/s with its {cores} processors to itself:")
    for nodes in (1, 10, 100, 1000):
        hours = [1e6 * per_game / rate / nodes / 3600 for rate in (measured, idle)]
        print(f"  a million games on {nodes:4d} node(s) of this kind: {hours[0]:8.1f} h as measured, "
              f"{hours[1]:8.1f} h on idle nodes ({hours[1] / 24:.1f} days)")


if __name__ == "__main__":
    main()
