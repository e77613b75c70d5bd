"""The SPRT statistics of bench/sprt_stats.py on records whose figures are worked out by hand."""
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench"))
import sprt_stats as st  # noqa: E402


class Statistics(unittest.TestCase):
    def test_logistic_curve_and_its_inverse(self):
        # 400 points: ten times the odds; 0: an even score.
        for elo, score in ((0, 0.5), (400, 10 / 11), (-400, 1 / 11), (190.848, 0.75)):
            self.assertAlmostEqual(st.expected_score(elo), score, places=5)
            self.assertAlmostEqual(st.elo_of_score(score), elo, places=2)
        self.assertEqual(st.elo_of_score(1.0), math.inf)
        self.assertEqual(st.elo_of_score(0.0), -math.inf)

    def test_bounds_of_five_percent_errors(self):
        low, high = st.bounds(0.05, 0.05)
        self.assertAlmostEqual(high, math.log(19), places=9)  # 2.944...
        self.assertAlmostEqual(low, -math.log(19), places=9)

    def test_even_trinomial_record(self):
        # 60 wins, 80 draws, 60 losses: mean 0.5, variance 120 * 0.25 / 200 = 0.15.
        # s0 = 0.5, s1 = 1 / (1 + 10^(-5/400)) = 0.507195 (d = 0.0071950), so
        # LLR = 200 * d * (1 - 0.5 - 0.507195) / 0.3 = -200 d^2 / 0.3 = -0.034512.
        value = st.llr([60, 80, 60], 0, 5, st.GAME_SCORES)
        self.assertAlmostEqual(value, -0.034512, places=5)
        low, elo, high = st.elo_estimate([60, 80, 60], st.GAME_SCORES)
        self.assertAlmostEqual(elo, 0.0, places=9)
        self.assertAlmostEqual(high, -low, places=9)  # symmetric about 0 at an even score

    def test_pentanomial_record(self):
        # Pairs: 10 x 0.5 points, 20 x 1, 10 x 1.5 (fractions 0.25, 0.5, 0.75): mean 0.5,
        # variance 20 * 0.0625 / 40 = 0.03125. Elo interval: 1.96 * sqrt(0.03125 / 40) = 0.054784,
        # so the score lies in 0.5 +- 0.054784, Elo +-38.21.
        counts = [0, 10, 20, 10, 0]
        low, elo, high = st.elo_estimate(counts)
        self.assertAlmostEqual(elo, 0.0, places=9)
        self.assertAlmostEqual(high, 38.21, places=1)
        self.assertAlmostEqual(low, -38.21, places=1)
        # The same record shifted by one pair won outright is above H0's mean: the LLR rises.
        self.assertGreater(st.llr([0, 10, 20, 10, 1], 0, 5), st.llr(counts, 0, 5))

    def test_decisions(self):
        # A clear winner: 30 pairs of 1.5 points, 10 of 1 (mean 0.6875, variance 0.01171875).
        # LLR = 40 * d * (1.375 - 1.007195) / 0.0234375 = 40 * 0.007195 * 0.367805 / 0.0234375.
        winner = [0, 0, 10, 30, 0]
        d = st.expected_score(5) - 0.5
        self.assertAlmostEqual(st.llr(winner, 0, 5), 40 * d * 0.367805 / 0.0234375, places=3)
        self.assertEqual(st.decision(st.llr(winner, 0, 5), 0.05, 0.05), "H1")
        # Its mirror image is rejected; a record without variation decides nothing.
        self.assertEqual(st.decision(st.llr(winner[::-1], 0, 5), 0.05, 0.05), "H0")
        self.assertEqual(st.llr([0, 0, 7, 0, 0], 0, 5), 0.0)
        self.assertIsNone(st.decision(0.0, 0.05, 0.05))


if __name__ == "__main__":
    unittest.main()
