#!/usr/bin/env python3
"""Figures from the PGN files of matches that scripts/match.sh played.

    bench/match-stats.py score PGN NAME
        The score of the player NAME (its White/Black tag) over all games of PGN: wins, draws,
        losses, points, the score with its 95% error margin and the rating difference that
        score implies, with its margin.

    bench/match-stats.py times PGN ...
        The thinking time of every player over the games of the files: its moves that carry
        xboard's comment {score/depth seconds}, their mean time, the mean time of its moves in
        the first 40 moves of a game, and its mean number of moves a game (book moves and
        moves without a time are not counted).

    bench/match-stats.py table [--anchor NAME=RATING ...] [--prior-draws D] DIR ...
        The strength table of bench/strength.sh. Each DIR holds one pairing: games.pgn and
        pairing.txt (lines "setting=S", "opponent=O", "first=NAME": the setting Torvo played at,
        the opponent's key and Torvo's name in the PGN). Prints one row per pairing (setting,
        opponent, games, wins-draws-losses, score and the rating it implies against the
        opponent's rating), then one row per setting with the rating that fits all its games.

How the figures are computed:
  * The score is the mean of the game results (1, 1/2, 0). Its error margin is 1.96 times the
    standard error of that mean, sqrt(var / n), where var is the variance of the results
    (a normal approximation, as match statistics are usually given).
  * A score s against a player rated R implies R + 400 log10(s / (1 - s)) (the logistic Elo
    curve). A score of 0 or 1 implies no finite rating: the row then shows a bound, the rating
    of s = 1/(2n) (or 1 - 1/(2n)) after "<" (or ">").
  * The fit: every player without an anchor rating (each Torvo setting and any opponent without
    one) gets the rating that makes all the games most likely under the logistic curve
    (maximum likelihood, as rating programs do), the anchors held at their ratings. Each pairing
    also counts D virtual draws (default 1), which keeps a player that won or lost every game
    at a finite rating. The margin of a fitted rating is 1.96 standard errors from the inverse
    of the likelihood's curvature.
"""

import argparse
import math
import os
import re
import sys

# Ratings of the opponents from the CCRL 40/40 list, as bench/strength.md explains.
DEFAULT_ANCHORS = {"fairymax": 1940.0, "phalanx": 2521.0, "glaurung": 2793.0}
C = math.log(10) / 400.0


def results_of(pgn_path, name):
    """Results (1, 0.5, 0) of the player `name` in every finished game of the file."""
    results = []
    tags = {}
    with open(pgn_path, encoding="utf-8", errors="replace") as handle:
        for line in handle:
            match = re.match(r'\[(\w+)\s+"(.*)"\]', line.strip())
            if match:
                tags[match.group(1)] = match.group(2)
                if match.group(1) == "Result":
                    white, black, result = tags.get("White"), tags.get("Black"), match.group(2)
                    if result in ("1-0", "0-1", "1/2-1/2") and name in (white, black):
                        white_points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
                        results.append(white_points if white == name else 1.0 - white_points)
                    tags = {}
    return results


def move_times(paths):
    """Per player: the seconds of its timed moves, and of those among a game's first 40 moves."""
    times = {}
    for path in paths:
        text = open(path, encoding="utf-8", errors="replace").read()
        for number, game in enumerate(re.split(r"(?m)^(?=\[Event )", text)):
            white = re.search(r'^\[White "([^"]*)"\]', game, re.M)
            black = re.search(r'^\[Black "([^"]*)"\]', game, re.M)
            if not white or not black:
                continue
            body = re.sub(r"(?m)^\[.*\]\s*$", "", game)
            # Each move of the game text, then its comment when it has one.
            plies = re.findall(r"(?:\d+\.+\s*)?([A-Za-z][A-Za-z0-9+#=-]*)\s*(\{[^}]*\})?", body)
            ply = 0
            for move, comment in plies:
                if move in ("O",) or not re.match(r"[KQRBNO]|[a-h]", move):
                    continue
                player = (white if ply % 2 == 0 else black).group(1)
                timed = re.match(r"\{[-+]?[\d.]+/\d+ ([\d.]+)\}", comment or "")
                if timed:
                    entry = times.setdefault(player, {"all": [], "early": [], "games": set()})
                    entry["all"].append(float(timed.group(1)))
                    if ply < 80:
                        entry["early"].append(float(timed.group(1)))
                    entry["games"].add((path, number))
                ply += 1
    return times


def times_report(paths):
    lines = []
    for player, entry in sorted(move_times(paths).items()):
        moves, early = entry["all"], entry["early"]
        lines.append("%-24s %6d timed moves  mean %.3f s  first 40 moves %.3f s  %.1f moves a game"
                     % (player, len(moves), sum(moves) / len(moves), sum(early) / max(len(early), 1),
                        len(moves) / max(len(entry["games"]), 1)))
    return "\n".join(lines) if lines else "no timed moves"


def elo_of(score):
    return 400.0 * math.log10(score / (1.0 - score))


def score_report(results):
    n = len(results)
    wins = sum(1 for r in results if r == 1.0)
    draws = sum(1 for r in results if r == 0.5)
    losses = n - wins - draws
    points = sum(results)
    if n == 0:
        return "no finished games"
    mean = points / n
    var = sum((r - mean) ** 2 for r in results) / n
    margin = 1.96 * math.sqrt(var / n)
    lines = ["games %d: +%d =%d -%d, %.1f points, score %.1f%% +- %.1f%% (95%%)"
             % (n, wins, draws, losses, points, 100 * mean, 100 * margin)]
    if 0 < mean < 1:
        low, high = mean - margin, mean + margin
        lines.append("rating difference %+.0f (95%% interval %s to %s)"
                     % (elo_of(mean), "%+.0f" % elo_of(low) if low > 0 else "-infinity",
                        "%+.0f" % elo_of(high) if high < 1 else "+infinity"))
    else:
        lines.append("rating difference: no finite figure at a score of %.0f%%" % (100 * mean))
    return "\n".join(lines)


def read_pairing(directory):
    meta = {}
    with open(os.path.join(directory, "pairing.txt"), encoding="utf-8") as handle:
        for line in handle:
            if "=" in line:
                key, value = line.strip().split("=", 1)
                meta[key] = value
    results = results_of(os.path.join(directory, "games.pgn"), meta["first"])
    return meta["setting"], meta["opponent"], results, meta.get("tc", "?")


def player_key(setting):
    """The key of a Torvo setting as a player: 'torvo-1600', 'torvo-full', 'torvo-strong-full'."""
    return "torvo-" + setting


def fit(pairings, anchors, prior_draws):
    """Maximum-likelihood ratings of the players without an anchor; returns (ratings, margins)."""
    players = set()
    for a, b, _, _ in pairings:
        players.update((a, b))
    free = sorted(p for p in players if p not in anchors)
    index = {p: i for i, p in enumerate(free)}
    start = sum(anchors.values()) / len(anchors) if anchors else 0.0
    ratings = {p: anchors.get(p, start) for p in players}
    # Newton's method on the log-likelihood; the virtual draws make it strictly concave as
    # long as every free player is linked to an anchor.
    for _ in range(200):
        grad = [0.0] * len(free)
        hess = [[0.0] * len(free) for _ in free]
        for a, b, points, games in pairings:
            n = games + prior_draws
            s = points + prior_draws / 2.0
            p = 1.0 / (1.0 + 10 ** ((ratings[b] - ratings[a]) / 400.0))
            w = n * p * (1 - p) * C * C
            for x, sign in ((a, 1), (b, -1)):
                if x in index:
                    grad[index[x]] += sign * (s - n * p) * C
                    hess[index[x]][index[x]] -= w
            if a in index and b in index:
                hess[index[a]][index[b]] += w
                hess[index[b]][index[a]] += w
        step = solve([[-v for v in row] for row in hess], grad)
        biggest = 0.0
        for p, i in index.items():
            move = max(-400.0, min(400.0, step[i]))
            ratings[p] += move
            biggest = max(biggest, abs(move))
        if biggest < 0.01:
            break
    covariance = invert([[-v for v in row] for row in hess]) if free else []
    margins = {p: 1.96 * math.sqrt(max(covariance[i][i], 0.0)) for p, i in index.items()}
    return ratings, margins


def solve(matrix, vector):
    n = len(vector)
    a = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        if abs(a[col][col]) < 1e-15:
            raise SystemExit("match-stats.py: a player is not linked to any anchored player")
        for r in range(n):
            if r != col:
                f = a[r][col] / a[col][col]
                for c in range(col, n + 1):
                    a[r][c] -= f * a[col][c]
    return [a[i][n] / a[i][i] for i in range(n)]


def invert(matrix):
    n = len(matrix)
    return [list(col) for col in zip(*[solve(matrix, [1.0 if i == j else 0.0 for i in range(n)])
                                       for j in range(n)])]


def is_setting(name):
    """Whether name is a Torvo setting: full, a rating, either with the prefix strong-."""
    level = name[len("strong-"):] if name.startswith("strong-") else name
    return level == "full" or level.isdigit()


def setting_order(setting):
    strong = setting.startswith("strong-")
    level = setting[len("strong-"):] if strong else setting
    return (strong, 1, 0) if level == "full" else (strong, 0, int(level))


def table(args):
    anchors = dict(DEFAULT_ANCHORS)
    for item in args.anchor or []:
        name, _, value = item.partition("=")
        anchors[name] = float(value)
    rows = []
    controls = set()
    for directory in args.dirs:
        setting, opponent, results, tc = read_pairing(directory)
        if results:
            rows.append((setting, opponent, results))
            controls.add(tc)
    if not rows:
        raise SystemExit("match-stats.py: no finished games found")
    # Merge pairings of the same two players; opponents that are Torvo settings are players too.
    def key_of_opponent(opponent):
        return player_key(opponent) if is_setting(opponent) else opponent
    merged = {}
    for setting, opponent, results in rows:
        pair = (player_key(setting), key_of_opponent(opponent))
        merged.setdefault(pair, []).extend(results)
    pairings = [(a, b, sum(r), len(r)) for (a, b), r in merged.items()]
    used = {a for a, _, _, _ in pairings} | {b for _, b, _, _ in pairings}
    anchors = {k: v for k, v in anchors.items() if k in used}
    if not anchors:
        raise SystemExit("match-stats.py: no pairing has an anchored opponent")
    ratings, margins = fit(pairings, anchors, args.prior_draws)

    print("Time control (minutes:seconds + increment): " + ", ".join(sorted(controls)))
    print("Anchors: " + ", ".join("%s %.0f" % (k, v) for k, v in sorted(anchors.items())))
    print()
    print("| setting | opponent | opponent's rating | games | +/=/- | score | implied rating |")
    print("|---|---|---|---|---|---|---|")
    for (a, b), results in sorted(merged.items(),
                                  key=lambda kv: (setting_order(kv[0][0][6:]), kv[0][1])):
        n = len(results)
        points = sum(results)
        wins = sum(1 for r in results if r == 1.0)
        draws = sum(1 for r in results if r == 0.5)
        opp = ratings[b]
        opp_text = "%.0f%s" % (opp, "" if b in anchors else " (fitted)")
        s = points / n
        if s <= 0:
            implied = "< %.0f" % (opp + elo_of(1.0 / (2 * n)))
        elif s >= 1:
            implied = "> %.0f" % (opp + elo_of(1 - 1.0 / (2 * n)))
        else:
            implied = "%.0f" % (opp + elo_of(s))
        print("| %s | %s | %s | %d | %d/%d/%d | %.1f/%d (%.0f%%) | %s |"
              % (a[6:], b, opp_text, n, wins, draws, n - wins - draws, points, n, 100 * s,
                 implied))
    print()
    print("| player | games | fitted rating | 95% margin |")
    print("|---|---|---|---|")
    free = [p for p in ratings if p not in anchors]
    for p in sorted(free, key=lambda p: (0, setting_order(p[6:])) if p.startswith("torvo-")
                    else (1, (0, 0))):
        games = sum(n for a, b, _, n in pairings if p in (a, b))
        print("| %s | %d | %.0f | +- %.0f |" % (p, games, ratings[p], margins[p]))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p_score = sub.add_parser("score")
    p_score.add_argument("pgn")
    p_score.add_argument("name")
    p_times = sub.add_parser("times")
    p_times.add_argument("pgn", nargs="+")
    p_table = sub.add_parser("table")
    p_table.add_argument("--anchor", action="append",
                         help="NAME=RATING: an opponent's rating held fixed (replaces a default)")
    p_table.add_argument("--prior-draws", type=float, default=1.0)
    p_table.add_argument("dirs", nargs="+")
    args = parser.parse_args()
    if args.command == "score":
        print(score_report(results_of(args.pgn, args.name)))
        return 0
    if args.command == "times":
        print(times_report(args.pgn))
        return 0
    return table(args)


if __name__ == "__main__":
    sys.exit(main())
