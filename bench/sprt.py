#!/usr/bin/env python3
"""Decides a change to the strong search by a sequential probability ratio test.

Plays game pairs of a new build against the last accepted one (each opening line of
bench/openings.pgn twice, colours reversed), two pairs at a time, under Debian's xboard as the
referee (scripts/match.sh, one pair per call). Both sides are driven in UCI through polyglot,
where Torvo starts with the strong search; --new-options and --base-options set other options
(e.g. "Search=classic" to play against the classic search). After every pair it prints the
running LLR, the score and the Elo estimate with its 95% interval, and it stops when the LLR
crosses a bound (H1: the change is accepted, H0: rejected) or after --max-pairs pairs.
The statistics are in bench/sprt_stats.py (pentanomial model).

Usage: bench/sprt.py --new ENGINE --base ENGINE [options]
  --new PATH, --base PATH   the two torvo binaries (copy them out of the build folder first)
  --new-options LIST, --base-options LIST
                            UCI options "Name=value,Name=value" of each side
  --tc TC --inc S           time control as xboard takes it (default 0:10 and 0.1)
  --elo0 E0 --elo1 E1       the hypotheses (default 0 and 5)
  --alpha A --beta B        the error rates (default 0.05 each)
  --max-pairs N             stop after N pairs whatever the LLR (default 1000)
  --concurrency N           pairs played at once (default 2: one game per core)
  --openings FILE           the opening lines (default bench/openings.pgn)
  --fixed                   play all --max-pairs pairs; the LLR still decides, and the
                            pair at which it first crossed a bound is printed
  --out DIR                 where each pair's games and logs go (default a new /tmp/torvo-sprt.XXXXXX)
  --resume                  go on with the test whose pairs are in --out DIR (same engines and
                            hypotheses; a larger --max-pairs lets a run stopped at its maximum go on)
Exit status: 0 on H1, 1 on H0, 2 when no decision was reached, 3 on a protocol problem.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sprt_stats as st  # noqa: E402

ROOT = os.path.dirname(HERE)
NEW, BASE = "New", "Base"


def opening_lines(path):
    """The games of a PGN file, each as its text."""
    text = open(path, encoding="utf-8").read()
    games = re.split(r"(?m)^(?=\[Event )", text)
    return [g for g in games if g.strip()]


def play_pair(args, index, opening, outdir):
    """Plays one pair from the opening; returns (New's scores of its games, problem text or None)."""
    pairdir = os.path.join(outdir, f"pair-{index:04d}")
    os.makedirs(pairdir, exist_ok=True)
    pgn = os.path.join(pairdir, "opening.pgn")
    with open(pgn, "w", encoding="utf-8") as f:
        f.write(opening)
    command = [os.path.join(ROOT, "scripts", "match.sh"), "--engine", args.new, "--protocol", "uci",
               "--opponent-protocol", "uci", "--name", NEW, "--opponent-name", BASE, "--openings", pgn,
               "--out", pairdir]
    if args.new_options:
        command += ["--first-options", args.new_options]
    if args.base_options:
        command += ["--second-options", args.base_options]
    command += ["2", args.base, args.tc, str(args.inc), "off"]
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    with open(os.path.join(pairdir, "match.txt"), "w", encoding="utf-8") as f:
        f.write(run.stdout)
    scores = scores_of(pairdir)
    if scores is None:
        return None, f"pair {index}: no games ({run.returncode})"
    if len(scores) != 2:
        return None, f"pair {index}: {len(scores)} finished games ({run.returncode})"
    problem = None if run.returncode == 0 else f"pair {index}: match.sh status {run.returncode} (see {pairdir})"
    return scores, problem


def scores_of(pairdir):
    """New's scores of the finished games in a pair's folder (None when it has no games file)."""
    try:
        text = open(os.path.join(pairdir, "games.pgn"), encoding="utf-8").read()
    except OSError:
        return None
    scores = []
    for game in re.split(r"(?m)^(?=\[Event )", text):
        white = re.search(r'^\[White "([^"]*)"\]', game, re.M)
        result = re.search(r'^\[Result "([^"]*)"\]', game, re.M)
        if not white or not result or result.group(1) not in ("1-0", "0-1", "1/2-1/2"):
            continue
        r = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result.group(1)]
        scores.append(r if white.group(1) == NEW else 1.0 - r)
    return scores


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--new", required=True)
    p.add_argument("--base", required=True)
    p.add_argument("--new-options", default="")
    p.add_argument("--base-options", default="")
    p.add_argument("--tc", default="0:10")
    p.add_argument("--inc", type=float, default=0.1)
    p.add_argument("--elo0", type=float, default=0.0)
    p.add_argument("--elo1", type=float, default=5.0)
    p.add_argument("--alpha", type=float, default=0.05)
    p.add_argument("--beta", type=float, default=0.05)
    p.add_argument("--max-pairs", type=int, default=1000)
    p.add_argument("--concurrency", type=int, default=2)
    p.add_argument("--openings", default=os.path.join(HERE, "openings.pgn"))
    p.add_argument("--fixed", action="store_true")
    p.add_argument("--out", default="")
    p.add_argument("--resume", action="store_true")
    args = p.parse_args()
    if args.resume and not args.out:
        p.error("--resume needs --out DIR")
    args.new, args.base = os.path.abspath(args.new), os.path.abspath(args.base)
    outdir = args.out or tempfile.mkdtemp(prefix="torvo-sprt.")
    os.makedirs(outdir, exist_ok=True)
    openings = opening_lines(args.openings)
    low, high = st.bounds(args.alpha, args.beta)
    print(f"SPRT {args.new} ({args.new_options or 'defaults'}) vs {args.base} ({args.base_options or 'defaults'})")
    print(f"  elo0 {args.elo0:g} elo1 {args.elo1:g} alpha {args.alpha:g} beta {args.beta:g}: "
          f"LLR bounds [{low:.3f}, {high:.3f}]; {args.tc} + {args.inc:g} s; games in {outdir}", flush=True)

    counts = [0] * 5  # pairs scoring 0, 0.5, 1, 1.5, 2 points for New
    wins = draws = losses = 0
    lock = threading.Lock()
    verdict = None
    problems = []
    state = {"next": 0, "stop": False, "decided_at": 0}
    if args.resume:
        # The pairs a stopped run finished count as played; the test goes on after the last of them.
        done = sorted(int(name[5:]) for name in os.listdir(outdir) if re.fullmatch(r"pair-\d{4}", name))
        for index in done:
            scores = scores_of(os.path.join(outdir, f"pair-{index:04d}"))
            if scores is None or len(scores) != 2:
                continue
            counts[int(round(sum(scores) * 2))] += 1
            wins += scores.count(1.0)
            draws += scores.count(0.5)
            losses += scores.count(0.0)
        state["next"] = done[-1] + 1 if done else 0
        value = st.llr(counts, args.elo0, args.elo1)
        print(f"  resumed after {sum(counts)} finished pairs: +{wins} ={draws} -{losses}  LLR {value:+.3f}  "
              f"pentanomial {counts}", flush=True)
        verdict = st.decision(value, args.alpha, args.beta) if sum(counts) else None
        if verdict:
            print(f"  {verdict} was already reached", flush=True)
            state["decided_at"] = sum(counts)
            state["stop"] = not args.fixed

    def worker():
        nonlocal verdict, wins, draws, losses
        while True:
            with lock:
                if state["stop"] or state["next"] >= args.max_pairs:
                    return
                index = state["next"]
                state["next"] += 1
            scores, problem = play_pair(args, index, openings[index % len(openings)], outdir)
            with lock:
                if problem:
                    problems.append(problem)
                    print("  PROBLEM:", problem, flush=True)
                if scores is None or state["stop"]:
                    continue
                counts[int(round(sum(scores) * 2))] += 1
                wins += scores.count(1.0)
                draws += scores.count(0.5)
                losses += scores.count(0.0)
                value = st.llr(counts, args.elo0, args.elo1)
                lo, elo, hi = st.elo_estimate(counts)
                n = sum(counts)
                print(f"  pairs {n:4d}  +{wins} ={draws} -{losses}  score {(wins + draws / 2) / (2 * n):.3f}  "
                      f"Elo {elo:+.1f} [{lo:+.1f}, {hi:+.1f}]  LLR {value:+.3f}  pentanomial {counts}", flush=True)
                if not verdict:
                    verdict = st.decision(value, args.alpha, args.beta)
                    if verdict:
                        state["decided_at"] = n
                        print(f"  {verdict} reached after {n} pairs", flush=True)
                        state["stop"] = not args.fixed

    with ThreadPoolExecutor(max_workers=max(1, args.concurrency)) as pool:
        for _ in range(max(1, args.concurrency)):
            pool.submit(worker)
    n = sum(counts)
    lo, elo, hi = st.elo_estimate(counts)
    value = st.llr(counts, args.elo0, args.elo1)
    if verdict and args.fixed:
        print(f"The LLR first crossed a bound after {state['decided_at']} pairs ({verdict}).")
    print(f"Result: {verdict or 'no decision'} after {n} pairs ({2 * n} games): +{wins} ={draws} -{losses}, "
          f"Elo {elo:+.1f} [{lo:+.1f}, {hi:+.1f}], LLR {value:+.3f} of [{low:.3f}, {high:.3f}]")
    if problems:
        print(f"{len(problems)} problem(s); see the pair folders in {outdir}")
        return 3
    return {"H1": 0, "H0": 1}.get(verdict, 2)


if __name__ == "__main__":
    sys.exit(main())
