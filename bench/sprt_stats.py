"""The statistics of bench/sprt.py: the sequential probability ratio test of a score.

Results come in game pairs (one opening, colours reversed). A pair scores 0, 0.5, 1, 1.5 or 2
points for the new build; the counts of the five are the pentanomial record. The test weighs
the mean and variance of the pair scores (the normal approximation of the generalised SPRT):

    LLR = N (s1 - s0) (2 m - s0 - s1) / (2 v)

with N pairs of mean score m and variance v (each pair's score as a fraction of its two
points), and s0, s1 the expected scores of Elo differences elo0 and elo1 on the logistic curve.
The test accepts H1 (the change gains elo1) when LLR reaches log((1 - beta) / alpha), and H0
(it gains elo0 at most) when LLR falls to log(beta / (1 - alpha)). Single games (the trinomial
record: losses, draws, wins) go through the same formula with each game as a sample.
"""
import math

PAIR_SCORES = (0.0, 0.25, 0.5, 0.75, 1.0)  # the five pair results as fractions of two points
GAME_SCORES = (0.0, 0.5, 1.0)              # a loss, a draw, a win


def expected_score(elo):
    """The score a side that is elo points stronger expects on the logistic curve."""
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def elo_of_score(score):
    """The Elo difference of a score (a fraction of the points); +-inf at 1 and 0."""
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / score - 1.0)


def bounds(alpha, beta):
    """The lower and upper LLR bounds."""
    return math.log(beta / (1.0 - alpha)), math.log((1.0 - beta) / alpha)


def mean_and_variance(counts, values):
    """Mean and variance of samples taking values[i] counts[i] times."""
    n = sum(counts)
    if n == 0:
        return 0.0, 0.0
    mean = sum(c * x for c, x in zip(counts, values)) / n
    variance = sum(c * (x - mean) ** 2 for c, x in zip(counts, values)) / n
    return mean, variance


def llr(counts, elo0, elo1, values=PAIR_SCORES):
    """The log-likelihood ratio of H1 against H0 for the record counts (pentanomial by
    default; GAME_SCORES as values for the trinomial). 0 while the samples do not vary."""
    n = sum(counts)
    mean, variance = mean_and_variance(counts, values)
    if n == 0 or variance <= 0.0:
        return 0.0
    s0, s1 = expected_score(elo0), expected_score(elo1)
    return n * (s1 - s0) * (2.0 * mean - s0 - s1) / (2.0 * variance)


def elo_estimate(counts, values=PAIR_SCORES):
    """The Elo difference of the mean score with its 95% interval (low, elo, high)."""
    n = sum(counts)
    mean, variance = mean_and_variance(counts, values)
    if n == 0:
        return -math.inf, 0.0, math.inf
    margin = 1.96 * math.sqrt(variance / n)
    return elo_of_score(mean - margin), elo_of_score(mean), elo_of_score(mean + margin)


def decision(value, alpha, beta):
    """'H1' (accept the change), 'H0' (reject it) or None (play on)."""
    low, high = bounds(alpha, beta)
    if value >= high:
        return "H1"
    if value <= low:
        return "H0"
    return None
