#!/usr/bin/env python3
"""The evaluation network's files through the program, on every build.

Usage: network_file.py ENGINE [WRAPPER...]
- `torvo evaluate --net FILE FEN...` prints, for networks of random weights made by
  scripts/network/make-initial-net.py (both activations), the integers that the format's
  definition gives, computed here in Python: the same on the native, 32-bit and Windows builds,
  whichever vector instructions each uses;
- `torvo evaluate` without --net uses the embedded network: the committed eval/network/default.tnn;
- `torvo evaluate --linear` prints the strong search's linear evaluation: the same for a position
  and its mirror image with the colours swapped, and refused together with --net;
- a quit right after a search with helper threads ends the program cleanly while the helpers
  finish their nodes on the network in use (the sanitizers' build catches a helper reading it
  after the program's end has destroyed it);
- a missing, truncated or corrupt file is refused with its reason (exit status 1), by
  `torvo evaluate --net` and by the EvalFile option under UCI (info string) and xboard (# line),
  and the network in use stays.
Every case prints ok or FAILED; the exit status is 1 when any case failed.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_pipe import START_WAIT, EnginePipe  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAKE_NET = os.path.join(ROOT, "scripts", "network", "make-initial-net.py")
EMBEDDED = os.path.join(ROOT, "eval", "network", "default.tnn")
SLOW_FACTOR = float(os.environ.get("TORVO_SLOW_FACTOR", "1"))
ANSWER_WAIT = 20.0 * SLOW_FACTOR

FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "4k3/8/8/8/8/8/8/QQQ1K3 b - - 0 1",
    "6k1/8/8/8/8/8/8/6K1 w - - 0 1",
]
QUEENS_UP = "4k3/8/8/8/8/8/8/QQQ1K3 b - - 0 1"
PIECES = "PNBRQK"


def read_network(path):
    data = open(path, "rb").read()
    (_version, inputs, n, activation, qa, qb, scale, _reserved) = struct.unpack_from("<IIIIiiiI", data, 8)
    offset = 40
    weights = struct.unpack_from(f"<{inputs * n}h", data, offset)
    offset += 2 * inputs * n
    biases = struct.unpack_from(f"<{n}h", data, offset)
    offset += 2 * n
    output = struct.unpack_from(f"<{2 * n}h", data, offset)
    offset += 4 * n
    (bias,) = struct.unpack_from("<i", data, offset)
    return n, activation, qa, qb, scale, weights, biases, output, bias


def truncated_division(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def evaluation(net, fen):
    """The format's definition: 16-bit accumulators, the activation, 64-bit integers."""
    n, activation, qa, qb, scale, weights, biases, output, bias = net
    placement, side = fen.split()[:2]
    stm = 0 if side == "w" else 1
    pieces = []
    for rank_index, row in enumerate(placement.split("/")):
        file = 0
        for ch in row:
            if ch.isdigit():
                file += int(ch)
                continue
            colour = 0 if ch.isupper() else 1
            pieces.append((colour, PIECES.index(ch.upper()) + 1, 8 * (7 - rank_index) + file))
            file += 1
    acc = []
    for p in (0, 1):
        values = list(biases)
        for c, t, s in pieces:
            feature = ((0 if c == p else 6) + t - 1) * 64 + (s if p == 0 else s ^ 56)
            for j in range(n):
                values[j] = (values[j] + weights[feature * n + j] + 32768) % 65536 - 32768
        acc.append(values)

    def act(x):
        x = min(max(x, 0), qa)
        return x * x if activation == 1 else x

    v = sum(output[j] * act(acc[stm][j]) + output[n + j] * act(acc[1 - stm][j]) for j in range(n))
    total = truncated_division(v, qa) + bias if activation == 1 else v + bias
    return truncated_division(total * scale, qa * qb)


def make_network(folder, name, *options):
    path = os.path.join(folder, name)
    subprocess.run([sys.executable, MAKE_NET, *options, path], check=True)
    return path


def main():
    engine = os.path.abspath(sys.argv[1])
    wrapper = sys.argv[2:]
    command = wrapper + [engine]
    folder = tempfile.mkdtemp(prefix="torvo-network-")
    clipped = make_network(folder, "clipped.tnn", "--random", "1", "--hidden", "32", "--activation", "0")
    squared = make_network(folder, "squared.tnn", "--random", "2", "--hidden", "48", "--activation", "1")
    good = open(clipped, "rb").read()

    def fixed_checksum(data):
        return data[:-4] + struct.pack("<I", zlib.crc32(data[:-4]) & 0xFFFFFFFF)

    corrupt = {
        "bad-magic.tnn": (b"TORVONN2" + good[8:], "bad magic"),
        "version.tnn": (fixed_checksum(good[:8] + struct.pack("<I", 2) + good[12:]), "unknown version 2"),
        "truncated.tnn": (good[:-1000], "truncated"),
        "size.tnn": (fixed_checksum(good[:16] + struct.pack("<I", 16) + good[20:]), "wrong size"),
        "checksum.tnn": (good[:-5] + bytes([good[-5] ^ 1]) + good[-4:], "bad checksum"),
    }
    for name, (data, _) in corrupt.items():
        open(os.path.join(folder, name), "wb").write(data)
    missing = os.path.join(folder, "missing.tnn")
    refusals = [(os.path.join(folder, name), reason) for name, (_, reason) in corrupt.items()]
    refusals.append((missing, "cannot be opened"))

    def evaluate(*args):
        return subprocess.run(command + ["evaluate", *args], cwd=folder, capture_output=True, text=True,
                              timeout=120 * SLOW_FACTOR)

    def random_networks():
        for path in (clipped, squared):
            net = read_network(path)
            expected = [str(evaluation(net, fen)) for fen in FENS]
            run = evaluate("--net", path, *FENS)
            assert run.returncode == 0, run.stderr
            assert run.stdout.split() == expected, (path, run.stdout.split(), expected)

    def embedded_network():
        # From standard input, one FEN a line: the integers of the committed network file.
        run = subprocess.run(command + ["evaluate"], cwd=folder, input="\n".join(FENS) + "\n",
                             capture_output=True, text=True, timeout=120 * SLOW_FACTOR)
        assert run.returncode == 0, run.stderr
        net = read_network(EMBEDDED)
        assert run.stdout.split() == [str(evaluation(net, fen)) for fen in FENS], run.stdout
        # Three queens up is winning for whoever has them.
        assert int(run.stdout.split()[FENS.index(QUEENS_UP)]) < -1000, run.stdout

    def mirrored(fen):
        placement, side, castling, ep = fen.split()[:4]
        rows = ["".join(ch.swapcase() for ch in row) for row in reversed(placement.split("/"))]
        castling = "".join(sorted(castling.swapcase(), key="KQkq".index)) if castling != "-" else "-"
        ep = ep if ep == "-" else ep[0] + str(9 - int(ep[1]))
        return f"{'/'.join(rows)} {'b' if side == 'w' else 'w'} {castling} {ep} 0 1"

    def linear_evaluation():
        run = evaluate("--linear", *FENS, *[mirrored(fen) for fen in FENS])
        assert run.returncode == 0, run.stderr
        scores = [int(v) for v in run.stdout.split()]
        assert len(scores) == 2 * len(FENS), run.stdout
        assert scores[: len(FENS)] == scores[len(FENS):], scores
        assert scores[FENS.index(QUEENS_UP)] < -1000, scores
        # Not the network's numbers: the embedded network's differ on these positions.
        assert scores[: len(FENS)] != [int(v) for v in evaluate(*FENS).stdout.split()], scores
        for both in (["--linear", "--net", clipped], ["--net", clipped, "--linear"]):
            run = evaluate(*both, FENS[0])
            assert run.returncode == 2 and run.stdout == "" and "Usage: torvo evaluate" in run.stderr, run

    def quit_after_helpers():
        # The helpers stop after the move goes out: a quit at once meets them still searching.
        for attempt in range(5):
            pipe = EnginePipe(command, folder)
            try:
                pipe.send("uci")
                pipe.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")
                for name, value in (("EvalFile", squared), ("UseNetwork", "true"), ("Threads", "4")):
                    pipe.send(f"setoption name {name} value {value}")
                pipe.send("position fen " + FENS[1])
                pipe.send("go movetime 300")
                pipe.wait_for(lambda l: l.startswith("bestmove "), ANSWER_WAIT, "bestmove")
                pipe.send("quit")
                status = pipe.proc.wait(timeout=ANSWER_WAIT)
                assert status == 0, (attempt, status, pipe.error_tail())
            finally:
                pipe.close()

    def refused_by_evaluate():
        for path, reason in refusals:
            run = evaluate("--net", path, FENS[0])
            assert run.returncode == 1, (path, run.returncode)
            assert f"network file {path} refused: " in run.stderr and reason in run.stderr, run.stderr
            assert run.stdout == "", run.stdout

    def refused_by_uci():
        pipe = EnginePipe(command, folder)
        try:
            pipe.send("uci")
            pipe.wait_for(lambda l: l == "uciok", START_WAIT, "uciok")
            in_use = "<embedded>"
            for path, reason in refusals + [(squared, None)] + refusals[:2]:
                pipe.send(f"setoption name EvalFile value {path}")
                pipe.send("isready")
                lines = pipe.collect_until(lambda l: l == "readyok", ANSWER_WAIT, "readyok")
                said = [l for l in lines if l.startswith("info string")]
                if reason is None:
                    assert said == [], said
                    in_use = path
                else:
                    assert len(said) == 1 and said[0].startswith(f"info string network file {path} refused: "), said
                    assert reason in said[0] and said[0].endswith(f" (the network in use stays {in_use})"), said
            # The network loaded last plays.
            pipe.send("setoption name UseNetwork value true")
            pipe.send("position startpos")
            pipe.send("go depth 4")
            pipe.wait_for(lambda l: l.startswith("bestmove "), ANSWER_WAIT, "bestmove")
        finally:
            pipe.close()

    def refused_by_xboard():
        pipe = EnginePipe(command, folder)
        try:
            pipe.send("xboard")
            pipe.send("protover 2")
            pipe.wait_for(lambda l: "done=1" in l, START_WAIT, "the feature line")
            path, reason = refusals[-1]
            pipe.send(f"option EvalFile={path}")
            line = pipe.wait_for(lambda l: l.startswith("# network file"), ANSWER_WAIT, "the refusal")
            assert line == f"# network file {path} refused: {reason} (the network in use stays <embedded>)", line
        finally:
            pipe.close()

    cases = [
        ("random networks: the format's integers", random_networks),
        ("the embedded network", embedded_network),
        ("the linear evaluation: torvo evaluate --linear", linear_evaluation),
        ("a quit while the helpers finish", quit_after_helpers),
        ("refused files: torvo evaluate", refused_by_evaluate),
        ("refused files: UCI EvalFile", refused_by_uci),
        ("refused files: xboard EvalFile", refused_by_xboard),
    ]
    failed = 0
    for name, case in cases:
        try:
            case()
            print(f"ok   {name}")
        except AssertionError as e:
            failed += 1
            print(f"FAILED {name}: {e}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
