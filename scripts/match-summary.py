#!/usr/bin/env python3
"""Summarises a match that xboard refereed (see scripts/match.sh).

    scripts/match-summary.py [--games N] [--strict] [--engine NAME] GAMES.pgn XBOARD.debug

Prints the score of the engine (wins/draws/losses, from the PGN), one line per game with its
result and the termination text (the {...} comment that precedes the result at the end of the
game), and the protocol problems found in xboard's debug file:

  - lines the engine sent that begin with "Error" (replies to the optional protocol commands
    listed in BENIGN_UNKNOWN are only noted, unless --strict is given),
  - "Illegal move" from either engine or from xboard (an opponent's "Illegal move" that names
    no move, such as phalanx's answer to "computer", is only noted unless --strict is given),
  - "tellusererror" lines,
  - engines that exited or crashed,
  - games lost on time (flag fell / wins on time / time forfeit), false claims and forfeits,
  - games missing from the PGN or without a result.

Each problem is quoted with the lines the engine received (">first") and sent ("<first") just
before it. Exit status: 0 when no problem was found, 1 otherwise, 2 on bad usage.

In the debug file the engine under test is xboard's "first" engine and the opponent "second".
In the PGN the engine is recognised by NAME (default "Torvo") in the White/Black tags.
"""

import argparse
import re
import sys

# Protocol commands that an engine may legitimately answer with an unknown-command error
# (they are informational only and the engine announces no feature that asks for them).
BENIGN_UNKNOWN = {"computer", "name", "rating", "ics"}

MOVE_WORD = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?|[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8].*|O-O.*)$")
IO_LINE = re.compile(r"^(\d+) ([<>])(first|second)\s*: ?(.*)$")
NEW_GAME = re.compile(r"^New game \((\d+)\)")
CONTEXT_LINES = 10     # engine I/O lines quoted before a problem
MAX_QUOTED = 6         # problems of one kind quoted in full; the rest are only listed


def read_text(path):
    with open(path, "r", encoding="utf-8", errors="replace") as handle:
        return handle.read()


# ---------------------------------------------------------------- PGN

def parse_pgn(text):
    """Returns a list of games: dict(tags, result, termination, plies)."""
    games = []
    tags, movetext = {}, []
    in_moves = False

    def finish():
        if not tags and not "".join(movetext).strip():
            return
        games.append(summarise_game(dict(tags), " ".join(movetext)))

    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            if in_moves:
                finish()
                tags.clear()
                movetext.clear()
                in_moves = False
            match = re.match(r'\[(\w+)\s+"(.*)"\]$', stripped)
            if match:
                tags[match.group(1)] = match.group(2)
        elif stripped:
            in_moves = True
            movetext.append(stripped)
    finish()
    return games


def summarise_game(tags, movetext):
    result = tags.get("Result", "*")
    body = movetext.strip()
    for token in ("1-0", "0-1", "1/2-1/2", "*"):
        if body.endswith(token):
            result = token
            body = body[: -len(token)].rstrip()
            break
    termination = ""
    if body.endswith("}"):
        start = body.rfind("{")
        termination = body[start + 1:-1].strip()
        body = body[:start]
    # Plies: count the moves once comments and move numbers are gone.
    bare = re.sub(r"\{[^}]*\}", " ", body)
    bare = re.sub(r"\([^)]*\)", " ", bare)
    bare = re.sub(r"\d+\.(\.\.)?", " ", bare)
    plies = len([t for t in bare.split() if not t.startswith("$")])
    return {"tags": tags, "result": result, "termination": termination, "plies": plies}


def time_loser(termination):
    """'White'/'Black' when the termination text says that side lost on time, else None."""
    text = termination.lower()
    match = re.search(r"(white|black) wins on time", text)
    if match:
        return "Black" if match.group(1) == "white" else "White"
    match = re.search(r"(white|black)'s flag fell", text)
    if match:
        return match.group(1).capitalize()
    match = re.search(r"(white|black) (?:time forfeit|loses on time|forfeits on time)", text)
    if match:
        return match.group(1).capitalize()
    if "time forfeit" in text or "on time" in text or "flag" in text:
        return "?"
    return None


# ---------------------------------------------------------------- debug file

class Problem:
    def __init__(self, kind, game, index, line, fatal=True):
        self.kind, self.game, self.index, self.line, self.fatal = kind, game, index, line, fatal


def scan_debug(lines, strict, time_ends):
    """Problems found in the debug lines; fills time_ends with {game: index of GameEnds}."""
    problems = []
    game = 0
    for index, line in enumerate(lines):
        match = NEW_GAME.match(line)
        if match:
            game = int(match.group(1))
            continue
        io = IO_LINE.match(line)
        if io:
            direction, who, text = io.group(2), io.group(3), io.group(4)
            if direction != "<":
                continue            # what xboard sent: no problem by itself
            if who == "first" and text.startswith("Error"):
                word = text.rsplit(":", 1)[-1].strip()
                benign = word in BENIGN_UNKNOWN and "unknown command" in text
                problems.append(Problem("engine sent Error", game, index, line,
                                        fatal=strict or not benign))
            if text.startswith("Illegal move"):
                if who == "first":
                    problems.append(Problem("engine says Illegal move", game, index, line))
                else:
                    # Some engines (phalanx) answer unknown commands such as "computer" with
                    # "Illegal move: computer"; only a rejected move counts.
                    word = text.rsplit(":", 1)[-1].strip()
                    problems.append(Problem("opponent says Illegal move", game, index, line,
                                            fatal=strict or bool(MOVE_WORD.match(word))))
            if "tellusererror" in text:
                problems.append(Problem("%s sent tellusererror" % who, game, index, line))
            continue
        # xboard's own remarks
        lower = line.lower()
        if "illegal move" in lower:
            problems.append(Problem("xboard reports an illegal move", game, index, line))
        elif re.search(r"exited|unexpectedly|crash|segmentation|core dumped|killed", lower):
            problems.append(Problem("engine exited or crashed", game, index, line))
        elif line.startswith("GameEnds("):
            if re.search(r"wins on time|flag fell|time forfeit", lower):
                time_ends.setdefault(game, index)    # judged against the PGN by the caller
            elif re.search(r"false .*claim|forfeit", lower):
                kind = "game ended by " + line.split(",", 2)[1].strip()
                if not any(p.game == game and p.kind == kind for p in problems):
                    problems.append(Problem(kind, game, index, line))
    return problems


THINKING = re.compile(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s|^tellics ")


def quotable(line, who):
    """Lines worth quoting: what xboard and the engine `who` exchanged, thinking output left out."""
    io = IO_LINE.match(line)
    if io:
        return io.group(3) == who and not THINKING.match(io.group(4))
    return line.startswith("GameEnds") or line.startswith("New game")


def context(lines, index, who="first"):
    """The engine's I/O lines before lines[index], then the line itself and two after."""
    before = []
    probe = index - 1
    while probe >= 0 and len(before) < CONTEXT_LINES:
        if quotable(lines[probe], who):
            before.append(lines[probe])
        probe -= 1
    after = []
    probe = index + 1
    while probe < len(lines) and len(after) < 2:
        if quotable(lines[probe], who):
            after.append(lines[probe])
        probe += 1
    return list(reversed(before)) + [lines[index] + "    <=="] + after


# ---------------------------------------------------------------- report

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pgn")
    parser.add_argument("debug")
    parser.add_argument("--games", type=int, default=0, help="number of games expected")
    parser.add_argument("--engine", default="Torvo", help="name of the engine in the PGN")
    parser.add_argument("--strict", action="store_true",
                        help="count replies to optional commands such as 'computer' as problems")
    args = parser.parse_args()

    try:
        games = parse_pgn(read_text(args.pgn))
    except OSError as error:
        print("cannot read the PGN file: %s" % error)
        games = []
    try:
        debug_lines = read_text(args.debug).splitlines()
    except OSError as error:
        print("cannot read the xboard debug file: %s" % error)
        debug_lines = []

    time_ends = {}
    problems = scan_debug(debug_lines, args.strict, time_ends)
    fatal = 0
    notes = []
    wins = draws = losses = 0
    time_problems = []
    print("Games")
    print("  %3s  %-5s  %-7s  %4s  %5s  %s" % ("no.", "Torvo", "result", "Torvo", "plies",
                                              "termination"))
    for number, game in enumerate(games, 1):
        tags = game["tags"]
        white, black = tags.get("White", "?"), tags.get("Black", "?")
        if args.engine.lower() in white.lower():
            colour = "White"
        elif args.engine.lower() in black.lower():
            colour = "Black"
        else:
            colour = "?"
        result = game["result"]
        if result == "1/2-1/2":
            outcome = "draw"
            draws += 1
        elif (result == "1-0" and colour == "White") or (result == "0-1" and colour == "Black"):
            outcome = "win"
            wins += 1
        elif result in ("1-0", "0-1") and colour != "?":
            outcome = "loss"
            losses += 1
        else:
            outcome = "-"
        termination = game["termination"] or "(no termination comment)"
        print("  %3d  %-5s  %-7s  %4s  %5d  %s" % (number, colour, result, outcome,
                                                  game["plies"], termination))
        if result == "*" or colour == "?":
            fatal += 1
            notes.append("PROBLEM: game %d has no result or no %s player (%s - %s, %s)"
                         % (number, args.engine, white, black, result))
        loser = time_loser(game["termination"])
        if loser:
            if loser == colour or loser == "?":
                fatal += 1
                time_problems.append("PROBLEM: game %d: %s lost on time: {%s}"
                                     % (number, args.engine, game["termination"]))
                if number in time_ends:
                    time_problems += ["      " + quoted
                                      for quoted in context(debug_lines, time_ends[number])]
            else:
                notes.append("note: game %d: the opponent lost on time: {%s}"
                             % (number, game["termination"]))
        lower = game["termination"].lower()
        if re.search(r"false .*claim|forfeit due|illegal|exited|unexpectedly", lower):
            fatal += 1
            notes.append("PROBLEM: game %d ended abnormally: {%s}"
                         % (number, game["termination"]))

    if args.games and len(games) != args.games:
        fatal += 1
        notes.append("PROBLEM: %d game(s) expected, %d in the PGN" % (args.games, len(games)))

    print()
    print("Score of %s: %d wins, %d draws, %d losses (%.1f/%d)"
          % (args.engine, wins, draws, losses, wins + draws / 2.0, len(games)))

    print()
    print("Protocol check of %s (%d lines)" % (args.debug, len(debug_lines)))
    kinds = {}
    for problem in problems:
        kinds.setdefault(problem.kind, []).append(problem)
    for kind, found in kinds.items():
        severe = [p for p in found if p.fatal]
        mild = [p for p in found if not p.fatal]
        if mild:
            texts = sorted({IO_LINE.match(p.line).group(3) + ": " + IO_LINE.match(p.line).group(4)
                            for p in mild})
            print("  note: %d repl%s to commands that are not moves (not a failure): %s"
                  % (len(mild), "y" if len(mild) == 1 else "ies", "; ".join(texts)))
        if not severe:
            continue
        fatal += len(severe)
        print("  PROBLEM: %s: %d time(s)" % (kind, len(severe)))
        for problem in severe[:MAX_QUOTED]:
            who = "second" if kind.startswith("opponent") else "first"
            print("    game %d, debug-file line %d:" % (problem.game, problem.index + 1))
            for quoted in context(debug_lines, problem.index, who):
                print("      " + quoted)
        for problem in severe[MAX_QUOTED:]:
            print("    game %d, line %d: %s" % (problem.game, problem.index + 1, problem.line))
    for line in time_problems + notes:
        print("  " + line)
    if fatal == 0:
        print("  no protocol problems found")
        return 0
    print("  %d problem(s) found" % fatal)
    return 1


if __name__ == "__main__":
    sys.exit(main())
