#!/usr/bin/env python3
"""Runs one behaviour transcript against a torvo binary.

A transcript is a set of files that share a name in this folder:
  NAME.in    the text fed to the engine's standard input (required)
  NAME.out   the engine's whole expected standard output (required)
  NAME.args  command-line arguments, separated by white space (optional)
  NAME.status  the expected exit status (optional, default 0)
  NAME.mask  regular expressions, one a line (optional): every match, in the expected and in the
             actual output, counts as "~" (for the clock readings of fixed-depth searches); when
             the expression has a group, only the text of the group does

A line "#wait REGEX" in NAME.in is not sent: the input before it is sent, then the runner waits
until a line of the engine's output after the previous wait matches REGEX (as a GUI waits for
the engine's move before it sends more), then goes on. Without such lines the whole input is
written at once.

The engine runs in a fresh empty working directory, so it finds no opening book. Its output must
equal NAME.out exactly, except that Windows line ends (CR LF) count as plain line ends.
Under wine, a run that wine's server ended with SIGKILL is run once more.

Usage:
  run_transcript.py --engine PATH --case DIR/NAME.in [--wrapper PROGRAM] [--timeout SECONDS]
  run_transcript.py --wine-setup --wrapper WINE --wineserver WINESERVER
      starts a wine server for the prefix named by WINEPREFIX and initialises the prefix
  run_transcript.py --wine-cleanup --wineserver WINESERVER
      stops that prefix's wine server
"""

import argparse
import difflib
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def show(data):
    """Text with every line end and tab made visible, for the failure report."""
    text = data.decode("latin-1")
    return text.replace("\t", "\\t").replace("\n", "\\n\n").splitlines(keepends=True)


def mask_match(m):
    if m.re.groups == 0:
        return b"~"
    whole = m.group(0)
    start, end = m.start(1) - m.start(0), m.end(1) - m.start(0)
    return whole[:start] + b"~" + whole[end:]


def run_engine(name, command, stdin_data, timeout):
    """The finished run in a fresh empty working directory, or None after a timeout."""
    with tempfile.TemporaryDirectory(prefix="torvo-transcript-") as workdir:
        try:
            return subprocess.run(command, input=stdin_data, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=workdir, timeout=timeout)
        except subprocess.TimeoutExpired as e:
            print(f"{name}: engine still running after {timeout} s", file=sys.stderr)
            if e.stdout:
                sys.stderr.writelines(show(e.stdout))
            return None


WAIT = b"#wait "


def stepped_input(stdin_data):
    """[(bytes to send, regex to wait for or None), ...] of an input with #wait lines."""
    steps, chunk = [], b""
    for line in stdin_data.splitlines(keepends=True):
        if line.startswith(WAIT):
            steps.append((chunk, re.compile(line[len(WAIT):].rstrip(b"\r\n"), re.MULTILINE)))
            chunk = b""
        else:
            chunk += line
    steps.append((chunk, None))
    return steps


def run_stepped(name, command, steps, timeout):
    """Like run_engine, for input sent in steps: a CompletedProcess, or None after a timeout."""
    deadline = time.monotonic() + timeout
    with tempfile.TemporaryDirectory(prefix="torvo-transcript-") as workdir:
        proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=workdir)
        out, err = bytearray(), bytearray()
        done = threading.Event()

        def collect(stream, into, last):
            for block in iter(lambda: stream.read1(65536), b""):
                into.extend(block)
            if last:
                done.set()

        threading.Thread(target=collect, args=(proc.stdout, out, True), daemon=True).start()
        threading.Thread(target=collect, args=(proc.stderr, err, False), daemon=True).start()
        seen = 0
        try:
            for data, wait in steps:
                if data:
                    proc.stdin.write(data)
                    proc.stdin.flush()
                if wait is None:
                    continue
                while True:
                    found = wait.search(bytes(out), seen)
                    if found:
                        seen = found.end()
                        break
                    if done.is_set() or time.monotonic() > deadline:
                        raise TimeoutError(wait.pattern)
                    time.sleep(0.002)
            proc.stdin.close()
            proc.wait(timeout=max(0.1, deadline - time.monotonic()))
            done.wait(5)
        except (TimeoutError, subprocess.TimeoutExpired, BrokenPipeError) as e:
            proc.kill()
            proc.wait()
            print(f"{name}: no end after {timeout} s (waiting for {e})", file=sys.stderr)
            sys.stderr.writelines(show(bytes(out)))
            return None
        return subprocess.CompletedProcess(command, proc.returncode, bytes(out), bytes(err))


def killed_by_wine(wrapper, result):
    return (wrapper is not None and "wine" in os.path.basename(wrapper)
            and result.returncode == -signal.SIGKILL)


def run_case(engine, case_in, wrapper, timeout):
    base = case_in[: -len(".in")]
    name = os.path.basename(base)
    stdin_data = read_bytes(case_in)
    expected = read_bytes(base + ".out")
    args = []
    if os.path.exists(base + ".args"):
        args = read_bytes(base + ".args").decode("ascii").split()
    expected_status = 0
    if os.path.exists(base + ".status"):
        expected_status = int(read_bytes(base + ".status").decode("ascii").strip())

    command = ([wrapper] if wrapper else []) + [os.path.abspath(engine)] + args
    steps = stepped_input(stdin_data)

    def run():
        if len(steps) == 1:
            return run_engine(name, command, stdin_data, timeout)
        return run_stepped(name, command, steps, timeout)

    result = run()
    if result is None:
        return 1
    if killed_by_wine(wrapper, result):
        # A Windows program cannot send itself SIGKILL: wine's server sends it to a process it
        # takes for finished that has not yet left (seen on a loaded machine after a normal exit).
        # Such a run says nothing about the engine; the case is run once more.
        print(f"{name}: wine killed the process (exit status {result.returncode}); running again")
        result = run()
        if result is None:
            return 1

    actual = result.stdout.replace(b"\r\n", b"\n")
    if os.path.exists(base + ".mask"):
        for pattern in read_bytes(base + ".mask").decode("ascii").splitlines():
            if pattern:
                masker = re.compile(pattern.encode("ascii"), re.MULTILINE)
                expected = masker.sub(mask_match, expected)
                actual = masker.sub(mask_match, actual)
    failed = False
    if actual != expected:
        failed = True
        print(f"{name}: output differs from {os.path.basename(base)}.out "
              f"(line ends shown as \\n, tabs as \\t):")
        sys.stdout.writelines(difflib.unified_diff(show(expected), show(actual),
                                                   "expected", "actual"))
        print()
    if result.returncode != expected_status:
        failed = True
        print(f"{name}: exit status {result.returncode}, expected {expected_status}")
    if result.stderr and failed:
        print("standard error:")
        sys.stdout.write(result.stderr.decode("latin-1"))
    if not failed:
        print(f"{name}: {len(actual)} bytes of output as expected, exit status {result.returncode}")
    return 1 if failed else 0


def wine_setup(wine, wineserver):
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        print("WINEPREFIX is not set", file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(prefix) or ".", exist_ok=True)
    # One persistent wine server for all transcripts, started here with no pipe of ours open, so
    # that no transcript's output pipe stays open in a server that outlives the engine.
    subprocess.run([wineserver, "-p"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    result = subprocess.run([wine, "wineboot", "-i"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=540)
    if result.returncode != 0 or not os.path.isdir(os.path.join(prefix, "drive_c")):
        print(f"wineboot -i failed with status {result.returncode} for {prefix}")
        return 1
    print(f"wine prefix ready: {prefix}")
    return 0


def wine_cleanup(wineserver):
    subprocess.run([wineserver, "-k"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    return 0


def main():
    parser = argparse.ArgumentParser(description="Run a torvo behaviour transcript.")
    parser.add_argument("--engine", help="the torvo binary")
    parser.add_argument("--case", help="the transcript's NAME.in file")
    parser.add_argument("--wrapper", help="program that runs the binary (qemu-i386, wine)")
    parser.add_argument("--timeout", type=float, default=100.0, help="seconds (default 100)")
    parser.add_argument("--wine-setup", action="store_true")
    parser.add_argument("--wine-cleanup", action="store_true")
    parser.add_argument("--wineserver", default="wineserver")
    options = parser.parse_args()

    if options.wine_setup:
        return wine_setup(options.wrapper or "wine", options.wineserver)
    if options.wine_cleanup:
        return wine_cleanup(options.wineserver)
    if not options.engine or not options.case:
        parser.error("--engine and --case are required")
    if not options.case.endswith(".in"):
        parser.error("--case must name a .in file")
    return run_case(options.engine, options.case, options.wrapper, options.timeout)


if __name__ == "__main__":
    sys.exit(main())
