#!/usr/bin/env python3
"""`torvo analyse` as its users run it: slices and their merge, parallel jobs, a run killed and
resumed, JSON Lines, the input's own notes kept, book moves left unjudged, the opening named,
several lines at a mistake, unreadable games among good ones, odd input that still ends the run,
and the mistakes of its caller.

Usage: analyse_run.py ENGINE GAMES_DIR
GAMES_DIR holds PGN collections (the engine's match games in bench/results). Every case prints
ok or FAILED; the exit status is 1 when any case failed.
"""
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from array_task import CLUSTER, run_array_task  # noqa: E402

ENGINE = sys.argv[1]
GAMES_DIR = sys.argv[2]
LIMIT = ["--nodes", "4000"]  # a few milliseconds a position, the same on every run
failures = []


def analyse(*args, stdin=None, timeout=600):
    return subprocess.run([ENGINE, "analyse", "--no-progress", *args], capture_output=True, timeout=timeout,
                          input=stdin)


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what, flush=True)
    if not condition:
        failures.append(what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def game_numbers(pgn):
    return [int(n) for n in re.findall(rb'^\[GameNumber "(\d+)"\]$', pgn, re.M)]


def collection(tmp, files=3):
    """A few of the match collections as one input."""
    names = sorted(n for n in os.listdir(GAMES_DIR) if n.endswith(".pgn"))[:files]
    path = os.path.join(tmp, "games.pgn")
    with open(path, "wb") as out:
        for n in names:
            out.write(read(os.path.join(GAMES_DIR, n)) + b"\n")
    return path


def shards_and_jobs(tmp, games):
    whole = os.path.join(tmp, "whole.pgn")
    r = analyse(*LIMIT, "--jobs", "1", games, "--output", whole, "--report", os.path.join(tmp, "whole-report.txt"))
    check(r.returncode == 0, "one run over the collection")
    total = len(re.findall(rb"^\[Event ", read(games), re.M))
    check(game_numbers(read(whole)) == list(range(1, total + 1)), f"every one of the {total} games is annotated once")
    parts = []
    for i in range(4):
        part = os.path.join(tmp, f"part{i}.pgn")
        r = analyse(*LIMIT, "--shard", f"{i}/4", games, "--output", part)
        check(r.returncode == 0, f"slice {i} of 4")
        parts.append(part)
    seen = sorted(n for p in parts for n in game_numbers(read(p)))
    check(seen == list(range(1, total + 1)), "the four slices hold every game exactly once")
    check(all((n - 1) % 4 == i for i, p in enumerate(parts) for n in game_numbers(read(p))),
          "slice I holds the games numbered I+1, I+5, ...")
    merged = os.path.join(tmp, "merged.pgn")
    r = analyse("--merge", *reversed(parts), "--output", merged)
    check(r.returncode == 0 and read(merged) == read(whole), "the merged slices are byte for byte the one run")
    two = os.path.join(tmp, "two.pgn")
    r = analyse(*LIMIT, "--jobs", "2", games, "--output", two, "--report", os.path.join(tmp, "two-report.txt"))
    check(r.returncode == 0 and read(two) == read(whole), "two jobs write what one job writes")
    check(read(os.path.join(tmp, "two-report.txt")) == read(os.path.join(tmp, "whole-report.txt")),
          "two jobs report what one job reports")
    check(all(marks(read(p)) for p in parts + [whole, merged]), "every output file opens with its header and "
          "ends with its footer, its only % lines")
    check(footer(read(whole)).startswith(b"%% torvo analyse finished: %d games read, %d written, 0 skipped; " %
                                         (total, total)), "the footer counts the games")
    refused(tmp, games, parts)
    return whole, parts


def marks(data):
    """Whether the output's % lines are its header, first, and its footer, last."""
    lines = data.split(b"\n")
    escapes = [i for i, line in enumerate(lines) if line.startswith(b"%")]
    return (escapes == [0, len(lines) - 2] and lines[0].startswith(b"% torvo analyse: ")
            and lines[-2].startswith(b"% torvo analyse finished: ") and lines[-1] == b"")


def footer(data):
    return data.rstrip(b"\n").rsplit(b"\n", 1)[-1]


def refused(tmp, games, parts):
    """The merge refuses a slice that is missing, did not complete (no footer: killed, or stopped by
    its time limit, even between two games), is cut off within a game, or is another run's."""
    merged = os.path.join(tmp, "refused.pgn")
    data = read(parts[1])
    no_footer = data[:-len(footer(data)) - 1]
    cases = [
        ("a missing slice", [parts[0], parts[2], parts[3]], None, b"slice 1/4 is missing"),
        ("a slice whose run stopped between two games", parts[:1] + ["stopped.pgn"] + parts[2:], no_footer,
         b"stopped.pgn: no footer"),
        ("a slice cut off within a game", parts[:1] + ["cut.pgn"] + parts[2:], no_footer[:-40], b"cut off"),
        ("a slice of a run with other settings", parts[:1] + ["other.pgn"] + parts[2:], None,
         b"other.pgn is no slice of the run"),
        ("a slice twice", parts + [parts[2]], None, b"game 3 comes twice"),
    ]
    r = analyse("--depth", "1", "--shard", "1/4", games, "--output", os.path.join(tmp, "other.pgn"))
    for name, shards, text, words in cases:
        if text is not None:
            with open(os.path.join(tmp, shards[1]), "wb") as f:
                f.write(text)
        r = analyse("--merge", *[os.path.join(tmp, p) for p in shards], "--output", merged)
        check(r.returncode == 1 and words in r.stderr, f"{name} is refused by the merge, named")


def array_job(tmp, games, whole, parts):
    """The array's script as Slurm starts its tasks: the slice is the task's id, the count the
    script's argument, whatever the array's first task and size (a task rerun alone)."""
    outdir = os.path.join(tmp, "array")

    def task(index, count, first, size):
        return run_array_task("analyse-array.sbatch", index, first, size,
                              [ENGINE, str(count), games, outdir, *LIMIT], timeout=600)

    def merge():
        merged, report = os.path.join(tmp, "array.pgn"), os.path.join(tmp, "array-report.txt")
        r = subprocess.run(["bash", os.path.join(CLUSTER, "merge.sh"), ENGINE, outdir, merged, "--report", report],
                           capture_output=True, timeout=60)
        return r, read(merged) if r.returncode == 0 else b"", read(report) if r.returncode == 0 else b""

    for i in range(4):
        r = task(i, 4, 0, 4)
        check(r.returncode == 0 and game_numbers(read(os.path.join(outdir, f"shard-{i}.pgn"))) == game_numbers(
            read(parts[i])), f"task {i} of the array writes slice {i} of 4")
    os.remove(os.path.join(outdir, "shard-3.pgn"))
    r = task(3, 4, 3, 1)  # sbatch --array=3 ...: task 3 alone
    check(r.returncode == 0 and game_numbers(read(os.path.join(outdir, "shard-3.pgn"))) == game_numbers(
        read(parts[3])), "task 3 rerun alone writes slice 3 of 4, nothing else")
    r, merged, report = merge()
    check(r.returncode == 0 and merged == read(whole), "merge.sh joins the array's slices into the one run")
    check(report == read(os.path.join(tmp, "whole-report.txt")) and report.count(b"\n") > 3,
          "merge.sh --report writes the report of the one run")
    r = task(4, 4, 0, 5)
    check(r.returncode == 2 and b"beyond the 4 slices" in r.stderr, "a task beyond the slice count fails")


def affinity(tmp, games):
    if not shutil.which("taskset"):
        print("skip    taskset is not installed")
        return
    r = subprocess.run(["taskset", "-c", "0", ENGINE, "analyse", "--no-progress", "--depth", "1", "--shard", "0/20",
                        games], capture_output=True, timeout=120)
    check(r.returncode == 0 and b", 1 job)" in r.stderr, "one processor allowed: one job")


def resume(tmp, games, whole):
    out = os.path.join(tmp, "resumed.pgn")
    p = subprocess.Popen([ENGINE, "analyse", "--no-progress", *LIMIT, games, "--output", out],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 120
    while time.time() < deadline and len(game_numbers(read(out) if os.path.exists(out) else b"")) < 3:
        time.sleep(0.01)
    p.send_signal(signal.SIGKILL)
    p.wait()
    done = game_numbers(read(out))
    check(0 < len(done) < len(game_numbers(read(whole))), f"the run is killed after {len(done)} games")
    # A game half written when the node went down.
    with open(out, "ab") as f:
        f.write(read(whole)[len(read(out)):][:300])
    r = analyse(*LIMIT, games, "--output", out, "--resume")
    check(r.returncode == 0 and read(out) == read(whole), "the resumed run writes what one unbroken run writes")
    check(b"%d done before" % len(done) in r.stderr, "the resumed run skips the finished games")
    r = analyse(*LIMIT, games, "--output", out, "--resume", "--format", "jsonl")
    check(r.returncode != 0, "a PGN output is not resumed as JSON Lines")
    r = analyse(*LIMIT, games, "--output", out, "--resume")
    check(r.returncode == 0 and read(out) == read(whole) and b"0 games analysed" in r.stderr,
          "a finished output resumed analyses nothing and keeps its footer")
    other_input = os.path.join(tmp, "other-input.pgn")
    with open(other_input, "wb") as f:
        f.write(read(games)[:len(read(games)) // 2])
    finished = read(out)
    for name, args in [("other limits", ["--depth", "8", games]), ("another limit", ["--nodes", "5000", games]),
                       ("another hash", [*LIMIT, "--hash", "32", games]),
                       ("another search", [*LIMIT, "--search", "classic", games]),
                       ("another second look", [*LIMIT, "--second-look", "3", games]),
                       ("another slice", [*LIMIT, "--shard", "1/2", games]), ("another input", [*LIMIT, other_input]),
                       ("another input added", [*LIMIT, games, other_input])]:
        r = analyse(*args, "--output", out, "--resume")
        check(r.returncode == 1 and b"written by another run" in r.stderr and b"cannot be resumed" in r.stderr
              and read(out) == finished, f"--resume with {name}: refused, the output untouched")


def jsonl(tmp, games):
    epd = os.path.join(tmp, "mates.epd")
    with open(epd, "w") as f:
        f.write("6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n")   # White mates in one
        f.write("r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 30\n")        # Black mates in one
        f.write("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\n")            # stalemate
    r = analyse("--depth", "4", "--format", "jsonl", "--multipv", "2", epd)
    rows = [json.loads(line) for line in r.stdout.decode().splitlines()]
    check(r.returncode == 0 and len(rows) == 3, "one JSON object per EPD line")
    check(rows[0]["score"] == {"mate": 1} and rows[0]["best"] == "a1a8", "White's mate in one, from White's view")
    check(rows[1]["score"] == {"mate": -1} and rows[1]["best"] == "a8a1", "Black's mate in one, from White's view")
    check(rows[2]["score"] == {"cp": 0} and rows[2]["best"] is None, "stalemate: no search, no move")
    check(len(rows[0].get("lines", [])) == 2, "two lines with --multipv 2")
    out = os.path.join(tmp, "games.jsonl")
    r = analyse(*LIMIT, "--format", "jsonl", "--shard", "0/8", games, "--output", out)
    everything = [json.loads(line) for line in read(out).decode().splitlines()]
    check(everything[0]["header"].startswith("torvo analyse: ") and everything[-1]["footer"].startswith(
        "torvo analyse finished: ") and "format jsonl" in everything[-1]["footer"],
          "the JSON Lines file opens with a header object and ends with a footer object")
    # A reader passes over the objects with no "game".
    rows = [row for row in everything if "game" in row]
    check(len(rows) == len(everything) - 2, "the header and the footer are the only objects with no game")
    keys = {"game", "ply", "fen", "move", "best", "score", "depth", "nodes", "pv", "result"}
    check(r.returncode == 0 and rows and all(keys <= row.keys() for row in rows), "every JSON object has its fields")
    check(all(row["nodes"] >= 4000 and row["depth"] >= 1 for row in rows if row["move"]), "every position searched")
    last = [row for row in rows if row["move"] is None]
    check(len(last) == len({row["game"] for row in rows}), "one last position (no move) per game")


PGN_EXTRACT = "/usr/games/pgn-extract"
FOOLS_MATE = "1. f3 e5 2. g4 Qh4# 0-1"


def movetext(pgn):
    """The movetext of an output's games, its line ends as spaces."""
    return " ".join(line for line in pgn.decode().splitlines()
                    if line and not line.startswith("%") and not re.match(r'\[\w+ "', line))


def game_file(tmp, name, text):
    path = os.path.join(tmp, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def readable_by_pgn_extract(tmp, pgn, games):
    """pgn-extract replays every move of every game, variations too, and writes the games it read."""
    if not os.path.exists(PGN_EXTRACT):
        print("skip    pgn-extract is not installed")
        return True
    out = os.path.join(tmp, "extracted.pgn")
    r = subprocess.run([PGN_EXTRACT, "-o", out, game_file(tmp, "to-extract.pgn", pgn.decode())],
                       capture_output=True, timeout=60)
    return (r.returncode == 0 and b"Failed" not in r.stderr and b"Unknown" not in r.stderr
            and len(re.findall(rb"^\[Event ", read(out), re.M)) == games)


def input_notes(tmp):
    """The input's comments (before the first move, after moves and variations), NAGs and signs,
    variations and [%clk] commands of both sides stay where they were, beside the engine's
    [%eval] (in the same comment) and its better move (after the input's variations); a move the
    input judged ($1 to $6) keeps the input's judgement alone."""
    game = ('[Event "coached"]\n[White "A"]\n[Black "B"]\n[Result "0-1"]\n\n'
            '{Before the first move} 1. f3?! {[%clk 0:05:00]} 1... e5 {[%clk 0:05:00]}\n'
            '2. g4 $2 {a coach\'s note\n[%clk 0:04:58]} (2. e4 {better} Nc6 (2... d5)) {after the line}\n'
            '2... Qh4# $1 {[%clk 0:04:55] mate} 0-1\n')
    r = analyse("--depth", "4", game_file(tmp, "notes.pgn", game))
    text = movetext(r.stdout)
    ev = r"\[%eval -?\d+\.\d\d\]"
    cases = [
        ("the comment before the first move, in the summary's comment", r"^\{ Before the first move White: "),
        ("White's sign as its NAG, its clock in the comment with the eval",
         rf"1\. f3 \$6 \{{ \[%clk 0:05:00\] {ev} \}} (\( 1\. [^()]*\) )?1\.\.\. e5 "),
        ("Black's clock in the comment with the eval", rf"1\.\.\. e5 \{{ \[%clk 0:05:00\] {ev} \}} 2\. g4 "),
        ("the input's mistake sign instead of the engine's blunder sign, its note and clock with the eval",
         r"2\. g4 \$2 \{ a coach's note \[%clk 0:04:58\] \[%eval #-1\] \} "),
        ("the input's variation, its nested one, the comment after it, then the engine's variation",
         r"\] \} \( 2\. e4 \{ better \} Nc6 \( 2\.\.\. d5 \) \) \{ after the line \} \( 2\. \w+ \{ \[%eval "),
        ("the mate's NAG, clock and comment, no eval", r"\) 2\.\.\. Qh4# \$1 \{ \[%clk 0:04:55\] mate \} 0-1$"),
    ]
    check(r.returncode == 0, "a game with the input's own notes is analysed")
    for name, pattern in cases:
        check(re.search(pattern, text) is not None, f"input notes: {name}")
    check(re.findall(r"\$\d+", text) == ["$6", "$2", "$1"], "input notes: the input's NAGs, each once, and no "
          "engine mark beside the input's own")
    check(readable_by_pgn_extract(tmp, r.stdout, 1), "input notes: pgn-extract reads the output, variations too")


def book_and_openings(tmp):
    """Book moves ({book} comments, --skip-plies N) are searched but not judged; a game without ECO
    and Opening tags is named after the deepest position of the page's table it reaches."""
    game = '[Event "book"]\n[Result "0-1"]\n\n'
    cases = [
        # name, movetext, options, patterns that must be in the movetext, patterns that must not
        ("no book move: the blunder marked", FOOLS_MATE, [], [r"2\. g4 \$4 "], []),
        ("{book} moves unmarked, their comment kept", "1. f3 {book} e5 {book} 2. g4 {book} Qh4# 0-1", [],
         [r"2\. g4 \{ book \[%eval #-1\] \} 2\.\.\. Qh4#", r"White: .* in 0 moves\. Black: "],
         [r"\$\d", r"\("]),
        ("--skip-plies 3 leaves the blunder unmarked", FOOLS_MATE, ["--skip-plies", "3"],
         [r"2\. g4 \{ \[%eval #-1\] \} 2\.\.\. Qh4#", r"White: .* in 0 moves\."], [r"\$\d", r"\("]),
        ("--skip-plies 2 still judges the third ply", FOOLS_MATE, ["--skip-plies", "2"], [r"2\. g4 \$4 "], []),
    ]
    for name, moves, options, present, absent in cases:
        r = analyse("--depth", "4", *options, game_file(tmp, "book.pgn", game + moves + "\n"))
        text = movetext(r.stdout)
        check(r.returncode == 0 and all(re.search(p, text) for p in present)
              and not any(re.search(p, text) for p in absent), f"book moves: {name}")
    r = analyse("--depth", "4", "--skip-plies", "2", "--format", "jsonl", game_file(tmp, "book.pgn", game + FOOLS_MATE))
    rows = [json.loads(line) for line in r.stdout.decode().splitlines()]
    check([row.get("book", False) for row in rows[:4]] == [True, True, False, False]
          and rows[0]["drop"] == 0 and rows[0]["mark"] is None and rows[2]["mark"] == "??",
          "book moves: JSON Lines says which plies are book moves, unjudged")

    najdorf = "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. h4 *"
    openings = [
        # name, tags, movetext, the ECO and Opening tags written
        ("1.e4 c5", "", "1. e4 c5 *", [("ECO", "B20"), ("Opening", "Sicilian defence")]),
        ("the deepest named position", "", najdorf, [("ECO", "B90"), ("Opening", "Sicilian: Najdorf")]),
        ("the input's own ECO tag kept, no Opening added", '[ECO "B99"]\n', najdorf, [("ECO", "B99")]),
        ("an ECO tag of \"?\" named in its place", '[ECO "?"]\n', "1. e4 c5 *",
         [("ECO", "B20"), ("Opening", "Sicilian defence")]),
        ("a start the table does not name", '[FEN "4k3/8/8/8/8/8/8/4K3 w - - 0 1"]\n[SetUp "1"]\n', "1. Kd2 *", []),
    ]
    for name, tags, moves, expected in openings:
        r = analyse("--depth", "2", game_file(tmp, "opening.pgn", f'[Event "opening"]\n{tags}\n{moves}\n'))
        written = re.findall(r'^\[(ECO|Opening) "([^"]*)"\]$', r.stdout.decode(), re.M)
        check(r.returncode == 0 and written == expected, f"opening named: {name}: {expected}")


def several_lines(tmp):
    """--multipv N: the N best lines at a marked move as N variations (bar the move played)."""
    path = game_file(tmp, "lines.pgn", '[Event "lines"]\n\n' + FOOLS_MATE + "\n")
    variation = r"\( 2\. \w+ \{ \[%eval -?\d+\.\d\d\] \}[^()]*\)"
    for lines in (1, 2, 3):
        r = analyse("--depth", "4", "--multipv", str(lines), path)
        text = movetext(r.stdout)
        found = re.search(r"2\. g4 \$4 \{ \[%eval #-1\] \}((?: " + variation + ")*) 2\.\.\. Qh4#", text)
        count = len(re.findall(variation, found.group(1))) if found else 0
        check(r.returncode == 0 and count == lines, f"--multipv {lines}: {lines} variation(s) at the blunder")
    check(readable_by_pgn_extract(tmp, r.stdout, 1), "--multipv 3: pgn-extract reads the variations")


def bad_input(tmp):
    good = '[Event "good"]\n[Result "1-0"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n'
    records = [
        good,
        '[Event "illegal"]\n\n1. e4 e5 2. Ke3 *\n\n',
        '[Event "broken\n\n1. d4 d5 *\n\n',
        '[Event "junk"]\n\n1. e4 \x00\x01\x02\x7f{{( e5 *\n\n',
        '[Event "long"]\n\n1. e4 ' + "x" * (10 << 20) + " *\n\n",
        good,
        '[Event "cut"]\n\n1. e4 e5 2. Nf3',
    ]
    path = os.path.join(tmp, "bad.pgn")
    with open(path, "w", encoding="latin-1") as f:
        f.write("".join(records))
    r = analyse("--depth", "2", path)
    err = r.stderr.decode()
    check(r.returncode == 0, "unreadable games do not fail the run")
    check(game_numbers(r.stdout) == [1, 6], "the readable games are analysed")
    for number, words in [(2, "Ke3"), (3, "tag"), (4, "not text"), (5, "longer"), (7, "ends before")]:
        check(re.search(rf"bad\.pgn:\d+: game {number}: .*{words}", err) is not None,
              f"game {number} is reported with its line ({words})")
    check("5 skipped" in err, "the summary counts the skipped games")


def inputs_that_end(tmp):
    """Text the reader has no rule for is skipped or spoils its game, and the run still ends."""
    noise = random.Random(0).randbytes(200 << 10)  # bytes that once kept the reader at a stray }
    cases = [
        # name, file bytes, the game numbers analysed, words on standard output, on standard error
        ("a stray } alone", b"}\n", [], b"", b"game 1: the input ends before"),
        ("a stray } in a game", b"1. e4 e5 2. Nf3 } Nc6 *\n", [1], b"2... Nc6", b"1 games analysed"),
        ("200 KiB of random bytes", noise, [], b"", b"0 games analysed"),
    ]
    for name, data, numbers, out_words, err_words in cases:
        path = os.path.join(tmp, "odd.pgn")
        with open(path, "wb") as f:
            f.write(data)
        try:
            r = analyse("--depth", "2", path, timeout=30)
        except subprocess.TimeoutExpired:
            check(False, f"{name}: the run ends within 30 s")
            continue
        check(r.returncode == 0 and game_numbers(r.stdout) == numbers and out_words in r.stdout
              and err_words in r.stderr, f"{name}: the run ends with status 0, games {numbers}")


# Games whose marks are certain at --depth 6: Bob leaves his queen to a knight in the first; in the
# second Alice allows mate in one and Bob misses it, hanging his queen; the third names no players.
REPORT_GAMES = (
    '[Event "one"]\n[White "Alice"]\n[Black "Bob"]\n[Annotator "someone else"]\n[Result "1-0"]\n\n'
    '1. e4 e5 2. Nf3 Qh4 3. Nxh4 Nc6 1-0\n\n'
    '[Event "two"]\n[White "Bob"]\n[Black "Alice"]\n[Result "*"]\n\n'
    '1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Nf3 Nxh5 *\n\n'
    '[Event "three"]\n[Result "*"]\n\n1. d4 d5 *\n\n')
REPORT_LIMIT = ["--depth", "6"]


def tags_of(pgn_game):
    return {m[0]: m[1].replace('\\"', '"') for m in re.findall(r'^\[(\w+) "((?:[^"\\]|\\.)*)"\]$', pgn_game, re.M)}


def report_rows(text):
    """The report's table: player -> (games, moves, accuracy, ACPL, ??, ?, ?!) as written."""
    lines = text.splitlines()
    return {cells[0]: tuple(cells[1:]) for cells in (line.rsplit(None, 7) for line in lines[3:])}


def figures(value):
    m = re.fullmatch(r"(\d+) moves, accuracy (\d+)\.(\d)%, average loss (\d+)\.(\d) cp, (\d+) \?\?, (\d+) \?, "
                     r"(\d+) \?!", value)
    n = [int(x) for x in m.groups()]
    return {"moves": n[0], "accuracy": n[1] * 10 + n[2], "acpl": n[3] * 10 + n[4], "blunders": n[5], "mistakes": n[6],
            "inaccuracies": n[7]}


def player_report(tmp):
    """--report: the table per player of a collection with known marks, its figures those the output
    carries, the same with --jobs 3, from JSON Lines, after --resume and from merged slices; the
    Annotator tag and the input's tags in JSON Lines."""
    games = os.path.join(tmp, "report-games.pgn")
    with open(games, "w") as f:
        f.write(REPORT_GAMES)

    def run(name, *args):
        path = os.path.join(tmp, name)
        r = analyse(*REPORT_LIMIT, *args, "--report", path)
        return r, (read(path).decode() if os.path.exists(path) else "")

    out = os.path.join(tmp, "report-out.pgn")
    r, one = run("report-1.txt", "--jobs", "1", games, "--output", out)
    check(r.returncode == 0 and one.startswith("torvo analyse: 3 games, 3 players\n"), "--report writes the table")
    if r.returncode != 0:
        return
    rows = report_rows(one)
    check(sorted(rows) == ["?", "Alice", "Bob"], "one row per player name, sorted, '?' for a game without names")
    check([rows.get(p, ())[:2] + rows.get(p, ())[4:5] for p in ("Alice", "Bob", "?")] ==
          [("2", "7", "1"), ("2", "7", "2"), ("1", "2", "0")], "each player's games, moves and blunders")
    # The totals are those of the figures each game carries, each weighted by its moves.
    game_tags = [tags_of("[" + g.lstrip("[")) for g in read(out).decode().split("\n\n[")]
    totals = {}
    for t in game_tags:
        for side in ("White", "Black"):
            f = figures(t[side + "Analysis"])
            total = totals.setdefault(t.get(side, "?"), [0, 0, 0, 0, 0, 0])
            for i, key in enumerate(["moves", "accuracy", "acpl", "blunders", "mistakes", "inaccuracies"]):
                total[i] += f[key] * (f["moves"] if key in ("accuracy", "acpl") else 1)

    def tenths(x, moves):
        n = (2 * x + moves) // (2 * moves)
        return f"{n // 10}.{n % 10}"

    check(all(rows[p][1:] == (str(t[0]), tenths(t[1], t[0]), tenths(t[2], t[0]), str(t[3]), str(t[4]), str(t[5]))
              for p, t in totals.items()), "accuracy and ACPL are the move-weighted means of the games' figures")
    check(float(rows["Bob"][2]) < float(rows["Alice"][2]) < 100, "the blunderer's accuracy is the lower")
    annotators = re.findall(r'^\[Annotator "(.*)"\]$', read(out).decode(), re.M)
    check(len(annotators) == 3 and all(re.fullmatch(r"Torvo Chess \S+( \S+)?, strong search, depth 6, second look 2", a)
                                       for a in annotators), "every game names its annotator, the input's replaced")

    r, three = run("report-3.txt", "--jobs", "3", games)
    check(r.returncode == 0 and three == one, "the report with --jobs 3 is the report with --jobs 1")
    jsonl_out = os.path.join(tmp, "report-out.jsonl")
    r, from_jsonl = run("report-j.txt", "--jobs", "2", "--format", "jsonl", games, "--output", jsonl_out)
    check(r.returncode == 0 and from_jsonl == one, "the report of a JSON Lines run is the same")
    firsts = [json.loads(line) for line in read(jsonl_out).decode().splitlines() if '"ply":0,' in line]
    # The input's tags, with the opening the annotator names as it does in PGN.
    inputs = [dict(tags_of(g), **{k: t[k] for k in ("ECO", "Opening") if k in t})
              for g, t in zip(REPORT_GAMES.split("\n\n1.")[:3], game_tags)]
    check([row.get("tags") for row in firsts] == inputs and all("Opening" in t for t in inputs[:2]),
          "the first JSON object of each game holds the input's tags")
    def from_json(report):
        return dict(report, accuracy=round(report["accuracy"] * 10), acpl=round(report["acpl"] * 10))

    check(all(from_json(row["report"][side]) == dict(figures(t[side.title() + "Analysis"]), player=t.get(side.title(), "?"))
              for row, t in zip(firsts, game_tags) for side in ("white", "black")),
          "its report object holds the figures of the PGN tags")

    parts = [os.path.join(tmp, f"report-part{i}.pgn") for i in range(2)]
    for i, part in enumerate(parts):
        analyse(*REPORT_LIMIT, "--shard", f"{i}/2", games, "--output", part)
    r, merged = run("report-m.txt", "--merge", *parts, "--output", os.path.join(tmp, "report-merged.pgn"))
    check(r.returncode == 0 and merged == one, "the report of the merged slices is the report of one run")
    # A run stopped after its first game, resumed: the report holds the games it kept.
    whole = read(out)
    with open(out, "wb") as f:
        f.write(whole[:whole.index(b"\n\n[Event \"two\"]") + 2])
    r, resumed = run("report-r.txt", games, "--output", out, "--resume")
    check(r.returncode == 0 and b"1 done before" in r.stderr and read(out) == whole and resumed == one,
          "the report of a resumed run counts the games the earlier run wrote")


def replay_messages(tmp):
    """A game that cannot be replayed says why; a FEN with Chess960 castling is replayed as Chess960."""
    cases = [
        # name, the game, words on standard error (None: it is analysed), words on standard output
        ("an ambiguous move", '[Event "a"]\n\n1. Nf3 d5 2. d4 e6 3. Nd2 *\n\n',
         "game 1: ambiguous move Nd2: it may be Nbd2 or Nfd2", ""),
        ("a FEN no game can reach", '[Event "f"]\n[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*\n\n',
         "game 1: its position (FEN) is not legal: no game can reach it", ""),
        ("a FEN with a broken castling field", '[Event "f"]\n[FEN "4k3/8/8/8/8/8/8/4K3 w KQkqZ - 0 1"]\n\n*\n\n',
         "game 1: its position (FEN) is not legal: its castling field cannot be read", ""),
        ("a Shredder-FEN without a Variant tag", '[Event "s"]\n[FEN "r2k3r/pppppppp/8/8/8/8/PPPPPPPP/R2K3R w HAha - 0 '
         '1"]\n\n1. O-O O-O-O 2. Rfe1 Kb8 *\n\n', None, "2. Rfe1"),
    ]
    path = os.path.join(tmp, "replay.pgn")
    for name, game, err_words, out_words in cases:
        with open(path, "w") as f:
            f.write(game)
        r = analyse("--depth", "2", path)
        err, out = r.stderr.decode(), r.stdout.decode()
        if err_words is None:
            check(r.returncode == 0 and "1 games analysed" in err and out_words in out, f"{name}: analysed")
        else:
            check(r.returncode == 0 and err_words in err and "0 games analysed, 1 skipped" in err,
                  f"{name}: skipped, saying why")


def full_output(tmp):
    """An output with no room left (/dev/full): the run fails, says so, and counts no game as analysed."""
    if not os.path.exists("/dev/full"):
        print("skip    no /dev/full")
        return
    games = os.path.join(tmp, "report-games.pgn")
    r = analyse("--depth", "2", games, "--output", "/dev/full")
    err = r.stderr.decode()
    check(r.returncode == 1 and "No space left on device" in err and "0 games analysed" in err,
          "--output /dev/full: status 1, the reason, and the summary with no game analysed")
    with open("/dev/full", "wb") as full:
        r = subprocess.run([ENGINE, "analyse", "--no-progress", "--depth", "2", "--jobs", "1", games], stdout=full,
                           stderr=subprocess.PIPE, timeout=120)
    err = r.stderr.decode()
    check(r.returncode == 1 and "No space left on device" in err and "0 games analysed" in err
          and "1 analysed but not written" in err, "standard output on /dev/full: the game it could not take is "
          "counted as not written")
    # A device is no output to read back: it gives zeros without end.
    r = analyse("--depth", "2", games, "--output", "/dev/full", "--resume", timeout=30)
    check(r.returncode == 1 and "/dev/full is not a regular file: it cannot be resumed" in r.stderr.decode(),
          "--resume --output /dev/full: refused at once")


def caller_mistakes(tmp, games):
    cases = [
        ("a missing input", ["--depth", "3", os.path.join(tmp, "missing.pgn")], 1, "cannot read"),
        ("an unwritable output", ["--depth", "3", games, "--output", os.path.join(tmp, "no", "dir.pgn")], 1,
         "cannot write"),
        ("depth 0", ["--depth", "0", games], 2, "--depth"),
        ("a slice beyond the count", ["--shard", "4/4", games], 2, "--shard"),
        ("an unknown format", ["--format", "xml", games], 2, "--format"),
        ("an unknown option", ["--frobnicate", games], 2, "unknown option"),
        ("no input", [], 2, "no input"),
        ("a missing slice to merge", ["--merge", os.path.join(tmp, "missing.pgn")], 1, "cannot read"),
    ]
    for name, args, status, words in cases:
        r = analyse(*args)
        check(r.returncode == status and words in r.stderr.decode(), f"{name}: status {status} and a message")


def second_look(tmp):
    """A move that seems to drop much is judged again on searches N times as long: the positions
    before and after it, and only those; --second-look 1 searches every position once."""
    path = game_file(tmp, "fools.pgn", '[Event "fools"]\n[Result "0-1"]\n\n' + FOOLS_MATE + "\n")
    for effort in (1, 4):
        r = analyse("--nodes", "3000", "--second-look", str(effort), "--format", "jsonl", path)
        rows = [json.loads(line) for line in r.stdout.decode().splitlines() if '"ply":' in line]
        nodes = {row["ply"]: row["nodes"] for row in rows}
        marked = [row["ply"] for row in rows if row.get("mark")]
        check(r.returncode == 0 and marked == [2], f"second look {effort}: 2. g4 alone is marked ({marked})")
        # 2. g4 lets Qh4# come: the search before it spends its whole (longer) budget, the one
        # after it finds the mate at once; the others keep to one budget.
        check(nodes[2] == 3000 * effort and nodes[3] < 3000 and all(nodes[p] <= 3000 for p in (0, 1)),
              f"second look {effort}: only the blunder's positions are searched {effort} times as long ({nodes})")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        games = collection(tmp)
        whole, parts = shards_and_jobs(tmp, games)
        array_job(tmp, games, whole, parts)
        affinity(tmp, games)
        resume(tmp, games, whole)
        jsonl(tmp, games)
        input_notes(tmp)
        book_and_openings(tmp)
        several_lines(tmp)
        bad_input(tmp)
        inputs_that_end(tmp)
        player_report(tmp)
        second_look(tmp)
        replay_messages(tmp)
        full_output(tmp)
        caller_mistakes(tmp, games)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
