"""The trainer against the engine: it reads what `torvo datagen` writes, and the engine's
`torvo evaluate` gives the trainer's own integer evaluation of the networks it writes.

Usage: tests/trainer_engine.py ENGINE
Needs Debian's python3-torch; without it the test is skipped (exit code 77)."""
import os
import subprocess
import sys
import tempfile
import unittest

SKIPPED = 77
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "network"))
from systempython import require  # noqa: E402

if not require("numpy", "torch"):
    print("trainer engine test skipped: torch is not installed (apt-get install python3-torch)")
    sys.exit(SKIPPED)
import numpy as np  # noqa: E402
import torch  # noqa: E402

import datafile as df  # noqa: E402
import features  # noqa: E402
import model  # noqa: E402
import netfile as nf  # noqa: E402
import train  # noqa: E402
from fen import board_fen, parse_fen  # noqa: E402

ENGINE = ""
GAMES = 6


class EngineData(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.data_path = os.path.join(cls.folder.name, "games.dat")
        subprocess.run([ENGINE, "datagen", "--games", str(GAMES), "--jobs", "2", "--output", cls.data_path],
                       check=True, capture_output=True, cwd=cls.folder.name, timeout=120)
        cls.data = df.open_data(cls.data_path)
        cls.positions = df.decode_records(cls.data.records)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def engine_evaluations(self, net_path, fens):
        run = subprocess.run([ENGINE, "evaluate", "--net", net_path], input="\n".join(fens) + "\n",
                             capture_output=True, text=True, check=True, timeout=120)
        return [int(line) for line in run.stdout.split()]

    def test_reads_datagen_files(self):
        self.assertEqual(self.data.games, GAMES)
        self.assertGreater(len(self.data.records), 10 * GAMES)
        # The trainer's game split (a game begins where the ply stops growing) finds the games.
        self.assertEqual(len(np.unique(df.game_ids([self.data]))), GAMES)
        for p in self.positions:
            kings = sorted(c for c in p.board if c & 7 == df.KING)
            self.assertEqual(kings, [df.KING, (df.BLACK << df.COLOUR_SHIFT) | df.KING])
            self.assertIn(p.result, (df.LOSS, df.DRAW, df.WIN))
            # A FEN of the record reads back to the same record.
            back = df.encode_records([parse_fen(board_fen(p))])[0]
            record = df.encode_records([p])[0]
            for name in ("occupancy", "pieces", "flags", "ep", "halfmove"):
                np.testing.assert_array_equal(back[name], record[name])
        scores = self.data.records["score"]
        self.assertTrue(np.any(scores > 0) and np.any(scores < 0))

    def test_engine_evaluates_as_the_trainer(self):
        fens = [board_fen(p) for p in self.positions]
        batch = features.batch_from_records(self.data.records)
        settings = train.Settings(hidden=128, epochs=2, batch_size=64, holdout=0.2, threads=2)
        trained = train.train(self.data.records, df.game_ids([self.data]), settings).quantised
        torch.manual_seed(9)
        squared = model.Network(144, nf.SQUARED_CLIPPED_RELU, nf.DEFAULT_SCALE)
        with torch.no_grad():
            squared.first.weight.normal_(0.0, 0.1)
            squared.output.weight.normal_(0.0, 0.5)
        squared.clip_weights(nf.DEFAULT_QA, nf.DEFAULT_QB)
        networks = {"trained, clipped ReLU": trained,
                    "random, squared clipped ReLU": nf.quantise(squared.to_float_network())}
        for name, net in networks.items():
            with self.subTest(name):
                path = os.path.join(self.folder.name, "net.tnn")
                nf.write_network(path, net)
                ours = nf.evaluate_batch(net, batch)
                self.assertGreater(len(np.unique(ours)), 10)
                self.assertEqual(self.engine_evaluations(path, fens), [int(v) for v in ours])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: trainer_engine.py ENGINE")
    ENGINE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
