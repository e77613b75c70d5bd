#!/usr/bin/env python3
"""`torvo datagen` as its users run it: the same file whatever the number of jobs, slices that
hold every game once and their merge, a run killed and resumed, the records' fields, and the
mistakes of its caller.

Usage: datagen_run.py ENGINE
Every case prints ok or FAILED; the exit status is 1 when any case failed.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from array_task import CLUSTER, run_array_task  # noqa: E402

ENGINE = os.path.abspath(sys.argv[1]) if os.path.exists(sys.argv[1]) else sys.argv[1]
NETWORK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "eval", "network", "default.tnn")
# A few milliseconds a move, the same on every run.
SETTINGS = ["--nodes", "300", "--seed", "7"]
GAMES = 6
HEADER = 32
RECORD = 32
failures = []


def datagen(*args, timeout=300):
    return subprocess.run([ENGINE, "datagen", "--no-progress", *args], capture_output=True, timeout=timeout)


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what, flush=True)
    if not condition:
        failures.append(what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def header(data):
    """(magic, version, record size, records, games)."""
    return struct.unpack_from("<8sIIQQ", data, 0)


def body(data):
    """The records the counts hold."""
    return data[HEADER:HEADER + header(data)[3] * RECORD]


def well_formed(data, games):
    magic, version, size, records, counted = header(data)
    return (magic == b"TORVODAT" and version == 1 and size == RECORD and counted == games
            and len(data) == HEADER + records * RECORD)


def records(data):
    b = body(data)
    return [b[i:i + RECORD] for i in range(0, len(b), RECORD)]


def fields(record):
    occupancy, = struct.unpack_from("<Q", record, 0)
    nibbles = []
    for i in range(bin(occupancy).count("1")):
        byte = record[8 + i // 2]
        nibbles.append(byte >> 4 if i % 2 else byte & 15)
    score, result, flags, ep, fifty, ply = struct.unpack_from("<hBBBBH", record, 24)
    return dict(nibbles=nibbles, score=score, result=result, side=flags & 1, castling=flags >> 1, ep=ep,
                fifty=fifty, ply=ply)


def record_fields(data):
    """Every record is a position of a real game: one king a side, pieces known, the counters in range,
    never a mate score, after the random plies."""
    rows = [fields(r) for r in records(data)]
    kings = all(r["nibbles"].count(6) == 1 and r["nibbles"].count(14) == 1 for r in rows)
    pieces = all(n in (1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14) for r in rows for n in r["nibbles"])
    counters = all(r["result"] <= 2 and r["ep"] <= 8 and r["castling"] < 16 and r["fifty"] < 100 for r in rows)
    scores = all(abs(r["score"]) < 9000 for r in rows)
    plies = all(r["ply"] >= 8 for r in rows)
    return rows and kings and pieces and counters and scores and plies


def results_agree(data, bounds):
    """Within a game every record holds the same result for White (the side to move's flipped)."""
    rows = [fields(r) for r in records(data)]
    for start, end in zip(bounds, bounds[1:]):
        game = rows[(start - HEADER) // RECORD:(end - HEADER) // RECORD]
        white = {r["result"] if r["side"] == 0 else 2 - r["result"] for r in game}
        plies = [r["ply"] for r in game]
        if len(white) > 1 or plies != sorted(set(plies)):
            return False
    return True


def jobs_and_games(tmp):
    """The straight run, the same with three jobs, and the file grown game by game with --resume:
    the size after each game gives the games' bounds."""
    whole = os.path.join(tmp, "whole.dat")
    r = datagen(*SETTINGS, "--games", str(GAMES), "--jobs", "1", "--output", whole)
    check(r.returncode == 0 and well_formed(read(whole), GAMES), f"one run of {GAMES} games, its counts right")
    three = os.path.join(tmp, "three.dat")
    r = datagen(*SETTINGS, "--games", str(GAMES), "--jobs", "3", "--output", three)
    check(r.returncode == 0 and read(three) == read(whole), "three jobs write what one job writes")
    other = os.path.join(tmp, "other.dat")
    r = datagen("--nodes", "300", "--seed", "8", "--games", str(GAMES), "--jobs", "3", "--output", other)
    check(r.returncode == 0 and body(read(other)) != body(read(whole)), "another seed plays other games")
    grown = os.path.join(tmp, "grown.dat")
    bounds = [HEADER]
    for games in range(1, GAMES + 1):
        r = datagen(*SETTINGS, "--games", str(games), "--output", grown, "--resume")
        bounds.append(len(read(grown)))
    check(read(grown) == read(whole) and b"5 done before" in r.stderr,
          "a run resumed one more game at a time writes what one run writes")
    check(all(a < b for a, b in zip(bounds, bounds[1:])), "every game keeps positions")
    data = read(whole)
    check(record_fields(data), "every record is a position of a game, past the random plies")
    check(results_agree(data, bounds), "a game's records agree on its result, their plies rise")
    return whole, bounds


def shards(tmp, whole, bounds):
    data = read(whole)
    games = [data[a:b] for a, b in zip(bounds, bounds[1:])]
    parts = []
    for i in range(2):
        part = os.path.join(tmp, f"part{i}.dat")
        r = datagen(*SETTINGS, "--games", str(GAMES), "--shard", f"{i}/2", "--jobs", "2", "--output", part)
        check(r.returncode == 0 and well_formed(read(part), GAMES // 2), f"slice {i} of 2 holds {GAMES // 2} games")
        check(body(read(part)) == b"".join(games[i::2]), f"slice {i} of 2 holds the games numbered {i}, {i + 2}, ...")
        parts.append(part)
    merged = os.path.join(tmp, "merged.dat")
    r = datagen("--merge", *parts, "--games", str(GAMES), "--output", merged)
    check(r.returncode == 0 and well_formed(read(merged), GAMES)
          and body(read(merged)) == body(read(parts[0])) + body(read(parts[1])),
          "the merge is slice 0's records, then slice 1's, with the counts of both")
    check(sorted(records(read(merged))) == sorted(records(data)), "the merged slices hold the one run's records")
    refused = [
        ("a missing slice", [parts[0], os.path.join(tmp, "missing.dat")], ["--games", str(GAMES)], "cannot read"),
        ("a slice short of its games", parts, ["--games", str(GAMES + 2)], "finish it with --resume"),
    ]
    cut = os.path.join(tmp, "cut.dat")
    with open(cut, "wb") as f:
        f.write(read(parts[1])[:-10])
    refused.append(("a slice cut short of its counts", [parts[0], cut], [], "shorter than"))
    killed = os.path.join(tmp, "killed.dat")
    with open(killed, "wb") as f:
        f.write(read(parts[1]) + data[HEADER:HEADER + 3 * RECORD])
    refused.append(("a slice with a game written halfway", [parts[0], killed], [], "cut off"))
    for name, inputs, more, words in refused:
        r = datagen("--merge", *inputs, *more, "--output", merged)
        check(r.returncode == 1 and words in r.stderr.decode(), f"{name} is refused by the merge")
    return parts, merged


def array_job(tmp, parts):
    """The array's script as Slurm starts its tasks: the slice is the task's id, the count the
    script's argument, whatever the array's first task and size (a task rerun alone)."""
    outdir = os.path.join(tmp, "array")

    def task(index, count, first, size):
        return run_array_task("datagen-array.sbatch", index, first, size,
                              [ENGINE, str(count), outdir, "--games", str(GAMES), *SETTINGS], timeout=300)

    r = task(1, 2, 1, 1)  # sbatch --array=1 ...: task 1 alone
    check(r.returncode == 0 and read(os.path.join(outdir, "shard-1.dat")) == read(parts[1]),
          "task 1 rerun alone writes slice 1 of 2")
    merged = os.path.join(tmp, "array.dat")
    r = subprocess.run(["bash", os.path.join(CLUSTER, "merge-data.sh"), ENGINE, outdir, "2", str(GAMES), merged],
                       capture_output=True, timeout=60)
    check(r.returncode == 1 and b"shard-0.dat" in r.stderr, "the merge refuses a missing slice")
    r = task(0, 2, 0, 2)
    check(r.returncode == 0 and read(os.path.join(outdir, "shard-0.dat")) == read(parts[0]),
          "task 0 writes slice 0 of 2")
    r = subprocess.run(["bash", os.path.join(CLUSTER, "merge-data.sh"), ENGINE, outdir, "2", str(GAMES), merged],
                       capture_output=True, timeout=60)
    check(r.returncode == 0 and read(merged) == read(os.path.join(tmp, "merged.dat")),
          "merge-data.sh joins the slices as the merge does")
    r = task(2, 2, 0, 3)
    check(r.returncode == 2 and b"beyond the 2 slices" in r.stderr, "a task beyond the slice count fails")


def kill_and_resume(tmp):
    settings = ["--nodes", "1000", "--seed", "3", "--games", "12"]
    whole = os.path.join(tmp, "whole12.dat")
    r = datagen(*settings, "--output", whole)
    check(r.returncode == 0 and well_formed(read(whole), 12), "a straight run of 12 games")
    for jobs, wanted in [("1", 2), ("3", 5)]:
        out = os.path.join(tmp, "killed.dat")
        if os.path.exists(out):
            os.remove(out)
        p = subprocess.Popen([ENGINE, "datagen", "--no-progress", *settings, "--jobs", jobs, "--output", out],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 120
        while time.time() < deadline and (not os.path.exists(out) or len(read(out)) < HEADER
                                          or header(read(out))[4] < wanted):
            time.sleep(0.002)
        p.send_signal(signal.SIGKILL)
        p.wait()
        done = header(read(out))[4]
        check(0 < done < 12, f"{jobs} job(s): the run is killed after {done} games")
        # A game half written when the node went down.
        with open(out, "ab") as f:
            f.write(b"\x07" * 100)
        r = datagen(*settings, "--jobs", jobs, "--output", out, "--resume")
        check(r.returncode == 0 and read(out) == read(whole) and b"%d done before" % done in r.stderr,
              f"{jobs} job(s): the resumed run writes what one unbroken run writes")
    empty = os.path.join(tmp, "empty.dat")
    open(empty, "wb").close()
    r = datagen(*settings, "--output", empty, "--resume")
    check(r.returncode == 0 and read(empty) == read(whole), "a run killed before its header starts afresh")
    finished = read(whole)
    r = datagen(*settings, "--output", whole, "--resume")
    check(r.returncode == 0 and read(whole) == finished and b"0 games played, 12 done before" in r.stderr,
          "a finished run resumed plays nothing more")
    foreign = os.path.join(tmp, "foreign.dat")
    with open(foreign, "wb") as f:
        f.write(b"[Event \"not training data\"]\n" * 4)
    r = datagen(*settings, "--output", foreign, "--resume")
    check(r.returncode == 1 and b"TORVODAT" in r.stderr and read(foreign).startswith(b"[Event"),
          "a file of another kind is not resumed (nor touched)")


def affinity(tmp):
    if not shutil.which("taskset"):
        print("skip    taskset is not installed")
        return
    out = os.path.join(tmp, "one.dat")
    r = subprocess.run(["taskset", "-c", "0", ENGINE, "datagen", "--no-progress", "--nodes", "200", "--games", "3",
                        "--output", out], capture_output=True, timeout=120)
    check(r.returncode == 0 and b", 1 job)" in r.stderr,
          "one processor allowed: one job")


def network(tmp, whole):
    """--net: the searches evaluate with the file's network, as deterministically as without one;
    a file that is no network is refused before the output is touched."""
    runs = []
    for jobs in ("1", "3"):
        out = os.path.join(tmp, f"net{jobs}.dat")
        r = datagen(*SETTINGS, "--games", str(GAMES), "--jobs", jobs, "--net", NETWORK, "--output", out)
        runs.append(read(out) if r.returncode == 0 else b"")
    check(well_formed(runs[0], GAMES) and runs[0] == runs[1], "--net: the same file whatever the jobs")
    check(body(runs[0]) != body(read(whole)), "--net: the network's games are not the linear evaluation's")
    truncated = os.path.join(tmp, "short.tnn")
    with open(truncated, "wb") as f:
        f.write(read(NETWORK)[:-100])
    for name, path, words in (("a missing network file", os.path.join(tmp, "none.tnn"), b"cannot be opened"),
                              ("a truncated network file", truncated, b"short.tnn: ")):
        out = os.path.join(tmp, "refused.dat")
        r = datagen("--games", "1", "--net", path, "--output", out)
        check(r.returncode == 1 and words in r.stderr and not os.path.exists(out),
              f"{name}: status 1, a message, no output")


def caller_mistakes(tmp):
    out = os.path.join(tmp, "x.dat")
    cases = [
        ("no output", ["--games", "1"], "no --output"),
        ("a slice beyond the count", ["--shard", "2/2", "--output", out], "--shard"),
        ("a slice without a count", ["--shard", "1", "--output", out], "--shard"),
        ("no nodes", ["--nodes", "0", "--output", out], "--nodes"),
        ("a hard limit below the soft one", ["--nodes", "500", "--max-nodes", "100", "--output", out], "--max-nodes"),
        ("random plies the wrong way round", ["--random-plies", "9-3", "--output", out], "--random-plies"),
        ("an unknown option", ["--frobnicate", "--output", out], "unknown option"),
        ("a stray word", ["games.pgn", "--output", out], "unexpected word"),
        ("a merge of nothing", ["--merge", "--output", out], "no shard"),
        ("a network without a file", ["--output", out, "--net"], "--net needs a file name"),
    ]
    for name, args, words in cases:
        r = datagen(*args)
        err = r.stderr.decode()
        check(r.returncode == 2 and words in err and "torvo datagen --help" in err, f"{name}: status 2 and a message")
    check(not os.path.exists(out), "a mistake writes no file")
    r = subprocess.run([ENGINE, "datagen", "--help"], capture_output=True, timeout=30)
    check(r.returncode == 0 and b"--shard I/N" in r.stdout, "--help prints the usage")
    r = datagen("--games", "1", "--output", os.path.join(tmp, "no", "dir.dat"))
    check(r.returncode == 1 and b"cannot write" in r.stderr, "an unwritable output: status 1 and a message")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        whole, bounds = jobs_and_games(tmp)
        parts, _ = shards(tmp, whole, bounds)
        array_job(tmp, parts)
        kill_and_resume(tmp)
        affinity(tmp)
        network(tmp, whole)
        caller_mistakes(tmp)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
