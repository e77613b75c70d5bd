"""The engine driven through pipes, as a GUI drives it: lines sent to its standard input, and
its output read line by line on a thread of its own, each line with the time it arrived.
Shared by the tests that hold a conversation with the engine while it searches, with the loop
that runs their cases (run_cases)."""
import os
import queue
import signal
import subprocess
import tempfile
import threading
import time

START_WAIT = 60.0  # the first start of a wrapped engine (qemu, wine) can be slow


class EnginePipe:
    def __init__(self, command, workdir):
        self.command = command
        # What the engine (or the wrapper running it) says on its error stream, shown when it
        # ends unasked.
        self.errors = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(command, cwd=workdir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.errors)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put((time.monotonic(), raw.decode("latin-1").rstrip("\r\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        """Sends one line; returns the time it was sent."""
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()
        return time.monotonic()

    def _next(self, deadline):
        """(arrival, line) of the next line before the deadline, (None, None) when there is none;
        the line is None when the engine ended."""
        left = deadline - time.monotonic()
        if left <= 0:
            return None, None
        try:
            return self.lines.get(timeout=left)
        except queue.Empty:
            return None, None

    def wait_timed(self, predicate, timeout, what):
        """(arrival time, line) of the first line satisfying predicate; fails after timeout."""
        deadline = time.monotonic() + timeout
        while True:
            arrived, line = self._next(deadline)
            if arrived is None:
                if time.monotonic() >= deadline:
                    raise AssertionError(f"timed out after {timeout}s waiting for {what}; "
                                         f"last lines: {self.seen[-8:]}")
                continue
            if line is None:
                raise AssertionError(f"engine ended (exit status {self.exit_status()}) while waiting "
                                     f"for {what}; last lines: {self.seen[-8:]}; "
                                     f"its error stream ended with: {self.error_tail()}")
            self.seen.append(line)
            if predicate(line):
                return arrived, line

    def wait_for(self, predicate, timeout, what):
        """The first line satisfying predicate; fails after timeout."""
        return self.wait_timed(predicate, timeout, what)[1]

    def collect_until(self, predicate, timeout, what):
        """Every line up to and including the first one satisfying predicate."""
        got = []

        def keep(line):
            got.append(line)
            return predicate(line)

        self.wait_for(keep, timeout, what)
        return got

    def drain(self, seconds):
        """The lines printed during the next few seconds."""
        got = []
        deadline = time.monotonic() + seconds
        while True:
            arrived, line = self._next(deadline)
            if arrived is None or line is None:
                return got
            self.seen.append(line)
            got.append(line)

    def quiet_for(self, seconds, forbidden):
        """Fails when a line starting with `forbidden` arrives within the next seconds."""
        for line in self.drain(seconds):
            if line.startswith(forbidden):
                raise AssertionError(f"unexpected line: {line}")

    def exit_status(self):
        """The engine's exit status once it has ended (waiting a moment for it), else None."""
        try:
            return self.proc.wait(timeout=2.0)
        except subprocess.TimeoutExpired:
            return None

    def error_tail(self, lines=6):
        """The last lines of the error stream."""
        self.errors.seek(0)
        return self.errors.read().decode("latin-1").splitlines()[-lines:]

    def ended_by_wine(self):
        """Whether the engine ran under wine and wine, not the engine, ended it: by SIGKILL, which
        a Windows program cannot send itself (wine's server sends it to a process it takes for
        finished, seen on a loaded machine), or before the program printed its first line (wine
        failing to start it, seen once in a while when many wine processes start together). Such
        an end says nothing about the engine."""
        if "wine" not in os.path.basename(self.command[0]):
            return False
        status = self.exit_status()
        return status == -signal.SIGKILL or (status not in (None, 0) and not self.seen)

    def close(self, farewell="quit"):
        try:
            self.send(farewell)
            self.proc.wait(timeout=START_WAIT)
        except Exception:
            self.proc.kill()
            self.proc.wait()
        self.errors.close()
        if getattr(self, "workdir_holder", None) is not None:
            self.workdir_holder.cleanup()


def bad_book_files(folder, command):
    """(what, path) of files a book option may name that are no book: a device that reads without
    end, a FIFO that no one writes to, a directory, made in folder where needed. The engine must
    refuse each at once, as it refuses a missing book. A Windows program under wine sees the
    Unix devices and FIFOs through wine's emulation, not as Linux shows them: it gets only the
    directory."""
    directory = os.path.join(folder, "a-folder.bin")
    os.makedirs(directory, exist_ok=True)
    files = [("a directory", directory)]
    if "wine" not in os.path.basename(command[0]):
        fifo = os.path.join(folder, "a-fifo.bin")
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        files += [("/dev/zero", "/dev/zero"), ("a FIFO", fifo)]
    return files


def run_cases(cases, start, share_engine=False, label=lambda case: case.__name__):
    """Runs every case(engine) with an engine from start(case), printing ok or FAILED per case,
    and returns the exit status (1 when any case failed). With share_engine the cases share one
    engine for as long as they pass; otherwise each case gets a fresh one. A case whose engine
    wine ended (EnginePipe.ended_by_wine) runs once more."""
    failed = 0
    engine = None
    try:
        for case in cases:
            for attempt in (1, 2):
                if engine is None:
                    engine = start(case)
                try:
                    case(engine)
                    print(f"ok   {label(case)}")
                    if not share_engine:
                        engine.close()
                        engine = None
                    break
                except AssertionError as e:
                    again = attempt == 1 and engine.ended_by_wine()
                    if again:
                        print(f"note {label(case)}: wine ended the engine ({e}); running it again")
                    else:
                        failed += 1
                        print(f"FAILED {label(case)}: {e}")
                    engine.close()
                    engine = None
                    if not again:
                        break
    finally:
        if engine is not None:
            engine.close()
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0
