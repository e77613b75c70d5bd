#!/usr/bin/env python3
"""Times one training epoch of the network trainer (scripts/network/train.py) on this machine.

Usage: bench/train-speed.py [--positions 10000000] [--hidden 256] [--batch-size 16384]
       [--threads 1,all] [--activation 0]

Writes a data file of POSITIONS random positions in the training data format (both kings and
10 to 30 other pieces each, 22 pieces on average, like the positions of real games; scored by
material) into a temporary folder, then trains one epoch on all of them (nothing held out) with
each torch thread count of --threads ("all": every processor), reading the file through the
trainer's own memory map exactly as train.py does. Prints the time of the data's generation and,
per thread count, the epoch's time and positions per second. The whole epoch is timed, not a
part of it scaled up. A benchmark, not a test: it never fails on speed.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "network"))
from systempython import require  # noqa: E402

if not require("numpy", "torch"):
    sys.exit("bench/train-speed.py needs torch and numpy: apt-get install python3-torch")
import numpy  # noqa: F401
import torch  # noqa: E402

import argparse  # noqa: E402
import platform  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "network"))
import datafile  # noqa: E402
import synthetic  # noqa: E402
import train  # noqa: E402

MIN_OTHERS, MAX_OTHERS = 10, 30  # pieces besides the two kings
SEED = 1


def processor_name() -> str:
    try:
        with open("/proc/cpuinfo") as stream:
            for line in stream:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


def thread_counts(text: str) -> list:
    return [os.cpu_count() or 1 if item == "all" else int(item) for item in text.split(",")]


def main() -> int:
    parser = argparse.ArgumentParser(description="Times one training epoch.")
    parser.add_argument("--positions", type=int, default=10_000_000)
    parser.add_argument("--hidden", type=int, default=256)
    parser.add_argument("--batch-size", type=int, default=16384)
    parser.add_argument("--threads", default="1,all")
    parser.add_argument("--activation", type=int, default=0)
    args = parser.parse_args()
    print(f"{processor_name()}, {os.cpu_count()} processors; torch {torch.__version__}", flush=True)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "speed.bin")
        started = time.perf_counter()
        records = synthetic.material_records(args.positions, SEED, MAX_OTHERS, MIN_OTHERS)
        datafile.write_data(path, records, games=0)
        del records
        print(f"generated {args.positions} positions ({os.path.getsize(path) / 2**20:.0f} MiB) "
              f"in {time.perf_counter() - started:.1f} s", flush=True)
        records, games = train.load_records([path])
        for threads in thread_counts(args.threads):
            settings = train.Settings(hidden=args.hidden, activation=args.activation, epochs=1,
                                      batch_size=args.batch_size, holdout=0.0, threads=threads)
            outcome = train.train(records, games, settings)
            epoch = outcome.epochs[0]
            print(f"hidden {args.hidden}, batch {args.batch_size}, {threads} thread(s): one epoch of "
                  f"{epoch.positions} positions in {epoch.seconds:.1f} s "
                  f"({epoch.positions_per_second:,.0f} positions per second)", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
