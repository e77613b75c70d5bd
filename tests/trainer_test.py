"""The network trainer (scripts/network/): the data reader, the network file, the integer
evaluation and a training run on positions whose answer is known.

Needs Debian's python3-torch; without it the test is skipped (exit code 77)."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

SKIPPED = 77
NETWORK_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "network")
sys.path.insert(0, NETWORK_DIR)
from systempython import require  # noqa: E402

if not require("numpy", "torch"):
    print("trainer test skipped: torch is not installed (apt-get install python3-torch)")
    sys.exit(SKIPPED)
import numpy as np  # noqa: E402
import torch  # noqa: E402

import datafile as df  # noqa: E402
import features  # noqa: E402
import model  # noqa: E402
import netfile as nf  # noqa: E402
import synthetic  # noqa: E402
import train  # noqa: E402
from fen import parse_fen  # noqa: E402

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
FENS = [
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    "4k3/8/8/8/8/8/8/4K2Q b - - 12 40",
]


def code(colour, piece_type):
    return colour * 8 + piece_type


class DataFileTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "data.bin")

    def tearDown(self):
        self.folder.cleanup()

    def test_bytes_of_a_hand_packed_record(self):
        # White king e1 (4), white pawn a2 (8), black king e8 (60): nibbles K=6, P=1, k=14 in
        # square order, two to a byte with the first in the low nibble.
        board = [0] * 64
        board[4], board[8], board[60] = code(0, df.KING), code(0, df.PAWN), code(1, df.KING)
        position = df.Position(board, df.BLACK, castling=0b1010, ep_file=3, halfmove=300, ply=70000,
                               score=-123, result=df.WIN)
        df.write_data(self.path, df.encode_records([position]), games=9)
        with open(self.path, "rb") as stream:
            data = stream.read()
        header = b"TORVODAT" + struct.pack("<IIQQ", 1, 32, 1, 9)
        occupancy = struct.pack("<Q", (1 << 4) | (1 << 8) | (1 << 60))
        pieces = bytes([0x16, 0x0E]) + bytes(14)
        tail = struct.pack("<hBBBBH", -123, 2, 1 | (0b1010 << 1), 4, 255, 65535)
        self.assertEqual(data, header + occupancy + pieces + tail)

    def test_round_trip_of_every_field(self):
        rng = np.random.default_rng(3)
        boards, side = synthetic.random_boards(rng, 300)
        positions = [
            df.Position(list(boards[i]), int(side[i]), castling=i % 16, ep_file=i % 9 - 1, halfmove=i % 256,
                        ply=i * 250, score=int(rng.integers(-32768, 32768)), result=i % 3)
            for i in range(len(boards))
        ]
        df.write_data(self.path, df.encode_records(positions), games=17)
        data = df.open_data(self.path)
        self.assertEqual((data.games, len(data.records)), (17, 300))
        r = data.records
        np.testing.assert_array_equal(df.unpack_boards(r["occupancy"], r["pieces"]), boards)
        for i, p in enumerate(positions):
            self.assertEqual(
                (int(r["score"][i]), int(r["result"][i]), int(r["flags"][i]) & 1, int(r["flags"][i]) >> 1,
                 int(r["ep"][i]) - 1, int(r["halfmove"][i]), int(r["ply"][i])),
                (p.score, p.result, p.side_to_move, p.castling, p.ep_file, p.halfmove, min(p.ply, 65535)))

    def test_header_refusals_and_trusted_counts(self):
        records = df.encode_records([parse_fen(fen) for fen in FENS])
        good = df.HEADER.pack(df.MAGIC, 1, 32, 5, 1) + records.tobytes()
        cases = [
            ("magic", b"TORVODAX" + good[8:], "magic"),
            ("version", good[:8] + struct.pack("<I", 2) + good[12:], "version 2"),
            ("record size", good[:12] + struct.pack("<I", 16) + good[16:], "record size 16"),
            ("count beyond the file", good[:16] + struct.pack("<Q", 6) + good[24:], "holds 5"),
            ("short header", good[:20], "header"),
        ]
        for name, data, message in cases:
            with self.subTest(name):
                with open(self.path, "wb") as stream:
                    stream.write(data)
                with self.assertRaisesRegex(df.DataFormatError, message):
                    df.open_data(self.path)
        # A killed writer: the counts say 3, two more records follow; only the 3 are read.
        with open(self.path, "wb") as stream:
            stream.write(good[:16] + struct.pack("<QQ", 3, 1) + good[32:])
        self.assertEqual(len(df.open_data(self.path).records), 3)

    def test_features_of_both_sides(self):
        # Black to move; white pawn a2 (8), black knight g8 (62), white king e1 (4), black king e8 (60).
        position = parse_fen("4k1n1/8/8/8/8/8/P7/4K3 b - - 0 1")
        batch = features.batch_from_records(df.encode_records([position, parse_fen("4k1n1/8/8/8/8/8/P7/4K3 w - -")]))
        # Squares in order 4, 8, 60, 62. Black's view (own pieces first, board flipped):
        black = [(6 + 5) * 64 + 60, (6 + 0) * 64 + 48, 5 * 64 + 4, 1 * 64 + 6]
        white = [5 * 64 + 4, 0 * 64 + 8, (6 + 5) * 64 + 60, (6 + 1) * 64 + 62]
        np.testing.assert_array_equal(batch.offsets, [0, 4])
        np.testing.assert_array_equal(batch.stm_indices, black + white)
        np.testing.assert_array_equal(batch.other_indices, white + black)
        self.assertEqual(features.feature_index(df.BLACK, df.WHITE, df.PAWN, 8), 432)

    def test_fen_reader(self):
        p = parse_fen(START_FEN)
        self.assertEqual(p.board[0], code(0, df.ROOK))
        self.assertEqual(p.board[4], code(0, df.KING))
        self.assertEqual(p.board[59], code(1, df.QUEEN))
        self.assertEqual(sum(1 for c in p.board if c), 32)
        self.assertEqual((p.side_to_move, p.castling, p.ep_file), (df.WHITE, 15, -1))
        q = parse_fen(FENS[3])
        self.assertEqual((q.side_to_move, q.ep_file, q.ply), (df.WHITE, 2, 2))
        for bad in ("8/8/8/8/8/8/8 w - -", "9/8/8/8/8/8/8/8 w - -", "8/8/8/8/8/8/8/8 x - -"):
            with self.assertRaises(ValueError):
                parse_fen(bad)


def bitwise_crc32(data):
    """CRC-32 as the format states it: polynomial 0xEDB88320, initial and final xor 0xFFFFFFFF."""
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ (0xEDB88320 if crc & 1 else 0)
    return crc ^ 0xFFFFFFFF


def random_network(seed, hidden=128, activation=nf.CLIPPED_RELU):
    torch.manual_seed(seed)
    net = model.Network(hidden, activation, nf.DEFAULT_SCALE)
    with torch.no_grad():
        net.first.weight.normal_(0.0, 0.1)
        net.first_bias.uniform_(-0.2, 0.8)
        net.output.weight.normal_(0.0, 0.3)
        net.output.bias.fill_(0.05)
    net.clip_weights(nf.DEFAULT_QA, nf.DEFAULT_QB)
    return net


class NetworkFileTest(unittest.TestCase):
    def test_round_trip_header_and_checksum(self):
        quantised = nf.quantise(random_network(1, 144, nf.SQUARED_CLIPPED_RELU).to_float_network(), 255, 64)
        data = nf.network_bytes(quantised)
        self.assertEqual(len(data), 40 + (768 * 144 + 144 + 288) * 2 + 8)
        self.assertEqual(data[:40], b"TORVONN1" + struct.pack("<IIIIiiiI", 1, 768, 144, 1, 255, 64, 400, 0))
        self.assertEqual(struct.unpack("<I", data[-4:])[0], bitwise_crc32(data[:-4]))
        # Feature-major: feature f's weight for neuron j at f * N + j.
        f, j = 300, 7
        self.assertEqual(struct.unpack_from("<h", data, 40 + (f * 144 + j) * 2)[0], quantised.first_weights[f, j])
        back = nf.parse_network(data)
        for name in ("first_weights", "first_biases", "output_weights"):
            np.testing.assert_array_equal(getattr(back, name), getattr(quantised, name))
        self.assertEqual((back.output_bias, back.activation, back.qa, back.qb, back.scale),
                         (quantised.output_bias, 1, 255, 64, 400))

    def test_refusals(self):
        data = nf.network_bytes(nf.quantise(random_network(2).to_float_network()))
        flipped = bytearray(data)
        flipped[1000] ^= 1
        cases = [
            ("payload byte changed", bytes(flipped), "checksum"),
            ("magic", b"TORVONN2" + data[8:], "magic"),
            ("version", data[:8] + struct.pack("<I", 2) + data[12:], "version 2"),
            ("hidden size", data[:16] + struct.pack("<I", 100) + data[20:], "hidden size 100"),
            ("QA", data[:24] + struct.pack("<i", 32768) + data[28:], "QA 32768"),
            ("activation", data[:20] + struct.pack("<I", 2) + data[24:], "activation 2"),
            ("truncated", data[:-10], "bytes"),
        ]
        for name, bad, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(nf.NetworkFormatError, message):
                    nf.parse_network(bad)

    def test_quantisation_limits(self):
        net = random_network(3).to_float_network()
        net.output_weights[5] = 600.0  # 600 * 64 does not fit int16
        with self.assertRaisesRegex(ValueError, "output weights"):
            nf.quantise(net)
        # The trainer's clipping keeps the worst accumulator of 32 features within int16.
        self.assertLessEqual(nf.first_layer_limit(255) * 255 * 33, 32767)
        big = random_network(4)
        with torch.no_grad():
            for parameter in big.parameters():
                parameter.mul_(1000.0)
        big.clip_weights(255, 64)
        quantised = nf.quantise(big.to_float_network(), 255, 64)
        worst = np.abs(quantised.first_biases.astype(np.int64)) + 32 * np.abs(quantised.first_weights).max(axis=0)
        self.assertLessEqual(worst.max(), 32767)


def reference_eval(net, board, side):
    """The integer evaluation written out position by position with Python integers."""
    def accumulate(perspective):
        acc = [int(b) for b in net.first_biases]
        for square, c in enumerate(board):
            if c:
                f = features.feature_index(perspective, c >> 3, c & 7, square)
                acc = [a + int(w) for a, w in zip(acc, net.first_weights[f])]
        return [min(max(a, 0), net.qa) for a in acc]

    hidden = net.hidden
    stm, other = accumulate(side), accumulate(1 - side)
    if net.activation == nf.SQUARED_CLIPPED_RELU:
        stm, other = [a * a for a in stm], [a * a for a in other]
    out = [int(w) for w in net.output_weights]
    v = sum(w * a for w, a in zip(out[:hidden], stm)) + sum(w * a for w, a in zip(out[hidden:], other))
    if net.activation == nf.SQUARED_CLIPPED_RELU:
        v = -(-v // net.qa) if v < 0 else v // net.qa  # toward zero
    total = (v + net.output_bias) * net.scale
    quotient = abs(total) // (net.qa * net.qb)
    return -quotient if total < 0 else quotient


def dequantised_model(quantised):
    """A float model holding exactly the quantised weights (divided back by QA, QB, QA * QB)."""
    net = model.Network(quantised.hidden, quantised.activation, quantised.scale)
    with torch.no_grad():
        net.first.weight.copy_(torch.from_numpy(quantised.first_weights / quantised.qa))
        net.first_bias.copy_(torch.from_numpy(quantised.first_biases / quantised.qa))
        net.output.weight.copy_(torch.from_numpy(quantised.output_weights / quantised.qb).reshape(1, -1))
        net.output.bias.fill_(quantised.output_bias / (quantised.qa * quantised.qb))
    return net.double()


class IntegerEvaluationTest(unittest.TestCase):
    def test_against_the_float_model(self):
        rng = np.random.default_rng(5)
        boards, side = synthetic.random_boards(rng, 2000)
        fen_positions = [parse_fen(fen) for fen in FENS]
        for activation in nf.ACTIVATIONS:
            with self.subTest(activation=activation):
                net = random_network(10 + activation, 128, activation)
                quantised = nf.quantise(net.to_float_network())
                ints = nf.evaluate_boards(quantised, boards, side)
                self.assertGreater(np.abs(ints).max(), 300)  # a network that says something
                batch = features.batch_from_boards(boards, side)
                with torch.no_grad():
                    exact = dequantised_model(quantised)(*model.tensors(batch)).numpy()
                    trained = net.double()(*model.tensors(batch)).numpy()
                # The same function: only the final truncations differ (under a centipawn each).
                self.assertLess(np.abs(ints - exact).max(), 2.0)
                # Rounding the weights costs a few centipawns (an output weight moves by up to
                # 1 / (2 QB) units of 400 cp for each of the 256 activations), not tens.
                self.assertLess(np.abs(ints - trained).mean(), 10.0)
                for p in fen_positions:
                    self.assertEqual(nf.evaluate_position(quantised, p.board, p.side_to_move),
                                     reference_eval(quantised, p.board, p.side_to_move))
                reference = [reference_eval(quantised, boards[i], int(side[i])) for i in range(100)]
                np.testing.assert_array_equal(ints[:100], reference)
                self.assertTrue(np.any(ints[:100] < 0) and np.any(ints[:100] > 0))


class TrainingTest(unittest.TestCase):
    def test_fits_material_balance(self):
        # Scores are the material balance, lambda 0: the loss floor is 0 and the network's
        # integer evaluation should give back the scores.
        records = synthetic.material_records(20000, seed=7, max_others=6)
        games = df.game_ids([df.DataFile("material", 0, records)])
        settings = train.Settings(hidden=128, epochs=12, batch_size=256, lr=0.003, lr_step=5, blend=0.0, threads=1)
        outcome = train.train(records, games, settings)
        first, last = outcome.epochs[0], outcome.epochs[-1]
        self.assertLess(last.holdout_loss, 1e-5)
        self.assertLess(last.holdout_loss, first.holdout_loss / 100)
        evals = nf.evaluate_batch(outcome.quantised, features.batch_from_records(records))
        scores = records["score"].astype(np.int64)
        usual = np.abs(scores) <= 1000  # beyond, the sigmoid leaves little to fit
        error = np.abs(evals - scores)[usual]
        self.assertLess(error.mean(), 15)
        self.assertLess(error.max(), 60)

    def test_sigmoid_scale_fit(self):
        # Results drawn with the chances sigmoid(score / K): the fit gives K back, whatever the
        # scores' spread; the word "fit" chooses it, and a scale must be a positive number.
        rng = np.random.default_rng(3)
        for true_scale, spread in ((166.0, 300.0), (400.0, 800.0)):
            scores = rng.normal(0.0, spread, 200000).round()
            chances = 1.0 / (1.0 + np.exp(-scores / true_scale))
            draws = rng.random(len(scores))
            results = np.where(draws < chances, df.WIN, df.LOSS)
            fitted = model.fit_sigmoid_scale(scores, results)
            self.assertAlmostEqual(fitted / true_scale, 1.0, delta=0.05)
            self.assertEqual(fitted, model.fit_sigmoid_scale(scores, results))
        _, _, settings = train.parse_arguments(["d", "--out", "n", "--sigmoid-scale", "fit"])
        self.assertEqual(settings.sigmoid_scale, train.FIT_SCALE)
        _, _, settings = train.parse_arguments(["d", "--out", "n", "--sigmoid-scale", "250"])
        self.assertEqual(settings.sigmoid_scale, 250.0)
        for word in ("0", "-5", "nan", "inf", "auto"):
            with self.assertRaises(SystemExit), open(os.devnull, "w") as sink:
                stderr, sys.stderr = sys.stderr, sink
                try:
                    train.parse_arguments(["d", "--out", "n", "--sigmoid-scale", word])
                finally:
                    sys.stderr = stderr

    def test_script_is_reproducible(self):
        with tempfile.TemporaryDirectory() as folder:
            data = os.path.join(folder, "data.bin")
            df.write_data(data, synthetic.material_records(3000, seed=8), games=15)
            outputs = []
            for name, seed in (("a", 4), ("b", 4), ("c", 5)):
                out = os.path.join(folder, name + ".tnn")
                run = subprocess.run(
                    [sys.executable, os.path.join(NETWORK_DIR, "train.py"), data, "--out", out, "--hidden", "128",
                     "--epochs", "2", "--batch-size", "512", "--seed", str(seed), "--threads", "2",
                     "--sigmoid-scale", "fit"],
                    capture_output=True, text=True, check=True)
                self.assertRegex(run.stdout, r"sigmoid_scale=fit.*\nsigmoid scale fitted to the training positions: \d+\n")
                self.assertRegex(run.stdout, r"epoch 2: train loss [0-9.e-]+, held-out loss [0-9.e-]+, \d+ positions")
                with open(out, "rb") as stream:
                    outputs.append(stream.read())
                nf.read_network(out)
            self.assertEqual(outputs[0], outputs[1])
            self.assertNotEqual(outputs[0], outputs[2])
            # The evaluation script prints the integer evaluation of each FEN.
            run = subprocess.run([sys.executable, os.path.join(NETWORK_DIR, "evaluate.py"), out] + FENS,
                                 capture_output=True, text=True, check=True)
            net = nf.read_network(out)
            expected = [f"{nf.evaluate_position(net, p.board, p.side_to_move)}\t{fen}"
                        for fen, p in zip(FENS, map(parse_fen, FENS))]
            self.assertEqual(run.stdout.splitlines(), expected)


if __name__ == "__main__":
    unittest.main()
