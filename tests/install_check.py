#!/usr/bin/env python3
"""Installs the engine into a temporary prefix and checks what an installation must do.

Usage: install_check.py CMAKE BUILD_DIR CONFIGURED_BOOK_DIR
- `cmake --install` puts torvo in bin/ (and the book, when one was made, in share/torvo/);
- `torvo --version` and `torvo --help` print the version and the usage;
- the opening book is found in the working directory first, then beside the program, then in
  the installation's share/torvo folder (also when a UCI GUI names it by its bare file name);
  without any, the start-up says so.
"""
import os
import shutil
import subprocess
import sys
import tempfile

START_KEY = bytes.fromhex("463b96181691fc9c")
# Polyglot move fields: from-file/rank in bits 6-11, to-file/rank in bits 0-5.
MOVES = {"e2e4": 0x031C, "d2d4": 0x02DB, "g1f3": 0x0195}
MISSING = "# ERROR: libro de aperturas TorvoBook.bin no encontrado."


def one_move_book(path, move):
    with open(path, "wb") as f:
        f.write(START_KEY + MOVES[move].to_bytes(2, "big") + (1).to_bytes(2, "big") + bytes(4))


def book_answer(program, cwd):
    out = subprocess.run([program], input=b"book\nadios\n", cwd=cwd, capture_output=True,
                         timeout=60).stdout.decode("latin-1")
    for line in out.splitlines():
        if MISSING in line:
            return "missing"
        if "Bookmove: " in line:
            return line.split("Bookmove: ")[1].strip()
    return out


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    cmake, build, configured = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []

    def check(condition, what):
        print(("ok   " if condition else "FAILED ") + what)
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "prefix")
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, "bin", "torvo")
        share = os.path.join(prefix, "share", "torvo")
        check(os.access(program, os.X_OK), "torvo is installed in bin/")

        version = subprocess.run([program, "--version"], capture_output=True, timeout=30)
        check(version.returncode == 0 and version.stdout.decode().strip() == "Torvo Chess 1.2.1 ZQ",
              "--version prints the version")
        usage = subprocess.run([program, "--help"], capture_output=True, timeout=30)
        check(usage.returncode == 0 and usage.stdout.decode().startswith("Usage: torvo "),
              "--help prints the usage")

        empty = os.path.join(tmp, "empty")
        os.makedirs(empty)
        os.makedirs(share, exist_ok=True)
        one_move_book(os.path.join(share, "TorvoBook.bin"), "e2e4")
        check(book_answer(program, empty) == "e2e4", "the book in share/torvo is found")
        # A GUI that sends the advertised default name back keeps the installed book.
        uci = subprocess.run([program, "uci"], cwd=empty, capture_output=True, timeout=60,
                             input=b"uci\nsetoption name BookFile value TorvoBook.bin\nbook\nquit\n"
                             ).stdout.decode("latin-1")
        check("not found" not in uci and "info string book e2e4 100" in uci,
              "BookFile with the bare default name finds the installed book")
        one_move_book(os.path.join(prefix, "bin", "TorvoBook.bin"), "d2d4")
        check(book_answer(program, empty) == "d2d4", "a book beside the program comes before it")
        one_move_book(os.path.join(empty, "TorvoBook.bin"), "g1f3")
        check(book_answer(program, empty) == "g1f3", "a book in the working directory comes first")

        for path in (os.path.join(share, "TorvoBook.bin"), os.path.join(prefix, "bin", "TorvoBook.bin"),
                     os.path.join(empty, "TorvoBook.bin")):
            os.remove(path)
        # The folder the build was configured to install into is the last place looked at.
        if not os.path.exists(os.path.join(configured, "TorvoBook.bin")):
            check(book_answer(program, empty) == "missing", "without a book the start-up says so")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
