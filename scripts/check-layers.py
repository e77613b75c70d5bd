#!/usr/bin/env python3
"""Fails when an engine source includes a header of a layer above its own.

The engine's folders form layers, and every include points down or stays in its folder:

    core      <- movegen <- eval  <- search <- tools <- frontend
    core      <- movegen <- book  <---------------------'

core includes nothing outside core; book uses only core and movegen; nothing below the front
end includes a front-end header. tools/ holds the tools that search (the benchmark, the analysis of
games): above the search, below the front end that runs them.

Inside the front end its folders (rooms) form an order of their own, every include again pointing
down or staying in its room:

    output <- engine <- game <- protocol <- the front end's own files (loop, main, webentry)

output/ formats text and knows nothing of the rest; engine/ holds the engine's search, table and
options; game/ the game, its clocks and its searches; protocol/ the console, xboard and UCI. The
tools of the front end (annotator/, datagen/, evaluate/, tune/) sit above engine/ and below the
front end's own files; datagen/ also uses annotator/. A new room must be given its place here.

Two more rules of the same kind: the search's working state (search/state.h) is private to
search/ (nothing else, tests included, includes it), and nothing in the five lower folders
(core/, movegen/, eval/, book/, search/) prints or ends the program: they return what they found
and the front end says it. A folder's subfolders belong to its layer.

And no file includes itself again through the headers it includes (an include loop); in the front
end, where a header and its source are one unit (engine/options.h and .cpp), no unit depends on
itself through others either.

Usage: scripts/check-layers.py [ROOT]   (default: the repository this script is in)
Prints every include that points up and every include loop, and exits 1 when there is one.
"""
import pathlib
import re
import sys

ALLOWED = {
    "core": {"core"},
    "movegen": {"core", "movegen"},
    "eval": {"core", "movegen", "eval"},
    "book": {"core", "movegen", "book"},
    "search": {"core", "movegen", "eval", "search"},
    "tools": {"core", "movegen", "eval", "search", "tools"},
    "frontend": {"core", "movegen", "eval", "book", "search", "tools", "frontend"},
}
# The front end's rooms and the rooms each may include; "" is the front end's own files.
FRONTEND_ORDER = "output <- engine <- game <- protocol <- loop/main"
FRONTEND_ROOMS = {
    "output": set(),
    "engine": {"output"},
    "game": {"output", "engine"},
    "protocol": {"output", "engine", "game"},
    "annotator": {"output", "engine"},
    "datagen": {"output", "engine", "annotator"},
    "evaluate": {"output", "engine"},
    "tune": {"output", "engine"},
    "": {"output", "engine", "game", "protocol", "annotator", "datagen", "evaluate", "tune"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PRIVATE = {"search/state.h": "search"}
SILENT = ("core", "movegen", "eval", "book", "search")
OUTPUT = re.compile(r'\b(printf|fprintf|puts|fputs|putchar|fwrite|cout|cerr|exit|abort)\s*\(|std::cout|std::cerr')
SOURCE_DIRS = list(ALLOWED) + ["tests", "bench", "web"]
SKIPPED = ("node_modules", "corpus")


def sources(root, folder):
    """The .h and .cpp files of a folder and its subfolders, each with its lines."""
    for path in sorted((root / folder).rglob("*")):
        if path.suffix in (".h", ".cpp") and not any(part in SKIPPED for part in path.parts):
            yield path, path.read_text(encoding="utf-8").splitlines()


def frontend_room(path):
    """The room of a front-end file (frontend/ROOM/...), "" for the front end's own files."""
    parts = path.parts
    return parts[1] if len(parts) > 2 else ""


def frontend_problem(where, header):
    """What is wrong with front-end file `where` including front-end header `header`, or None."""
    room = frontend_room(where)
    target = frontend_room(pathlib.PurePosixPath(header))
    if room not in FRONTEND_ROOMS:
        return f"frontend/{room}/ is no room of the front end's order ({FRONTEND_ORDER}): give it its place"
    if target == room or target in FRONTEND_ROOMS[room]:
        return None
    def name(r):
        return f"frontend/{r}/" if r else "the front end's own files"
    return (f"{name(room)} includes {header}, above it in the front end's order "
            f"({FRONTEND_ORDER}): {name(target)} may not be included from {name(room)}")


def frontend_units(includes):
    """The front end's units (a header with its source, named without the extension) and the other
    units each includes."""
    units = {}
    for path, headers in includes.items():
        if not path.startswith("frontend/"):
            continue
        unit = path.rsplit(".", 1)[0]
        units.setdefault(unit, set()).update(
            h.rsplit(".", 1)[0] for h in headers if h.startswith("frontend/") and h.rsplit(".", 1)[0] != unit)
    return units


def include_loops(includes):
    """Every include loop among the files: a list of paths, the first again at the end."""
    loops, state = [], {}
    for start in sorted(includes):
        if state.get(start):
            continue
        # Depth-first, without recursion: a stack of (file, its includes left).
        path, stack = [start], [(start, iter(sorted(includes[start])))]
        state[start] = "open"
        while stack:
            node, left = stack[-1]
            nxt = next(left, None)
            if nxt is None:
                state[node] = "done"
                stack.pop()
                path.pop()
            elif nxt in includes and state.get(nxt) == "open":
                loops.append(path[path.index(nxt):] + [nxt])
            elif nxt in includes and not state.get(nxt):
                state[nxt] = "open"
                path.append(nxt)
                stack.append((nxt, iter(sorted(includes[nxt]))))
    return loops


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = []
    checked = 0
    includes = {}  # every layer's file (its path from the root) and the headers it includes
    for folder in SOURCE_DIRS:
        allowed = ALLOWED.get(folder)
        for path, lines in sources(root, folder):
            where = path.relative_to(root)
            if allowed is not None:
                checked += 1
                includes[where.as_posix()] = set()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if m:
                    header = m.group(1)
                    if allowed is not None:
                        includes[where.as_posix()].add(header)
                    # Inside the front end, an include that points up its order of rooms.
                    if folder == "frontend" and header.startswith("frontend/"):
                        trouble = frontend_problem(where, header)
                        if trouble:
                            problems.append(f"{where}:{number}: {trouble}")
                    # An include that points up, from a layer.
                    target = header.split("/")[0] if "/" in header else folder
                    if allowed is not None and target not in allowed:
                        problems.append(f"{where}:{number}: {folder}/ includes {header}")
                    # The private header, seen from any other folder.
                    if header in PRIVATE and folder != PRIVATE[header]:
                        problems.append(f"{where}:{number}: includes {header}, private to {PRIVATE[header]}/")
                # Printing or exiting in the silent layers (comments aside).
                if folder in SILENT and OUTPUT.search(line.split("//")[0]):
                    problems.append(f"{where}:{number}: {folder}/ prints or exits: {line.strip()}")
    for loop in include_loops(includes):
        problems.append("include loop: " + " -> ".join(loop))
    for loop in include_loops(frontend_units(includes)):
        problems.append("include loop between the front end's units: " + " -> ".join(loop))
    for p in problems:
        print(p)
    if checked == 0:
        print(f"check-layers: no sources found under {root}")
        return 1
    print(f"check-layers: {checked} files, {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
