#!/usr/bin/env python3
"""End-to-end tests of triangle_report: the bytes it writes, the write calls
that carry them, and how it ends when standard output fails or a console
interrupt arrives while a line is blocked.

    python3 run_test.py --program PATH [--emulator WRAPPER] [unittest options]

With --emulator the program is started as [WRAPPER, PATH]; the checks that
need to see the program's own system calls are skipped.
"""

import argparse
import contextlib
import errno
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import dataclasses
from pathlib import Path

EXPECTED = (Path(__file__).parent / "testdata" / "report.txt").read_bytes()
LINES = EXPECTED.splitlines(keepends=True)

# Only a hung or lost process reaches this bound; it keeps every wait finite.
TIMEOUT = 10.0

# The command that starts the program, and whether it runs under an emulator;
# both are set from the command line by main().
COMMAND: list[str] = []
EMULATED = False


def program(*args: str) -> list[str]:
    return [*COMMAND, *args]


def environment(variables: dict[str, str]) -> dict[str, str]:
    """`variables` as the whole environment; under an emulator, the variables
    the emulator needs to find itself and its prefix come along."""
    if not EMULATED:
        return dict(variables)
    kept = {k: v for k, v in os.environ.items() if k in ("PATH", "HOME") or k.startswith("WINE")}
    return {**kept, **variables}


@dataclasses.dataclass
class Result:
    status: int
    stdout: bytes
    stderr: bytes


def describe(status: int) -> str:
    if status < 0:
        return f"killed by {signal.Signals(-status).name}"
    return f"exit status {status}"


def spawn(argv: list[str], *, closed: tuple[int, ...] = (), **popen_args) -> subprocess.Popen:
    """Starts `argv` with the descriptors in `closed` not open at all.

    Python ignores SIGPIPE and a child would inherit that; restore_signals
    puts it back to SIG_DFL, so a program that forgets to ignore it dies as
    it would from a shell (ChildStartTest checks this)."""
    def close_descriptors():
        for fd in closed:
            os.close(fd)

    return subprocess.Popen(argv, restore_signals=True,
                            preexec_fn=close_descriptors if closed else None, **popen_args)


def finish(proc: subprocess.Popen, input: bytes | None = None, waiting_for: str = "") -> Result:
    """Waits a bounded time for `proc` to end; kills it and fails if it does not."""
    try:
        stdout, stderr = proc.communicate(input, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise AssertionError(f"{proc.args[-1]} did not end within {TIMEOUT} s{waiting_for}") from None
    return Result(proc.returncode, stdout or b"", stderr or b"")


def run(argv: list[str], *, input: bytes | None = None, stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE, **spawn_args) -> Result:
    proc = spawn(argv, stdin=subprocess.PIPE if input is not None else stdin,
                 stdout=stdout, stderr=subprocess.PIPE, **spawn_args)
    return finish(proc, input)


def reap(proc: subprocess.Popen) -> None:
    """Kills `proc` if a failed test left it running."""
    if proc.returncode is None:
        proc.kill()
        proc.communicate()


@contextlib.contextmanager
def sigint_blocked():
    """Blocks SIGINT in this thread, so a child spawned meanwhile starts with
    it blocked."""
    previous = signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, previous)


def drain(pipe) -> bytes:
    """Everything in `pipe` now, without waiting for writers that may linger."""
    os.set_blocking(pipe.fileno(), False)
    chunks = []
    with contextlib.suppress(BlockingIOError):
        while chunk := os.read(pipe.fileno(), 65536):
            chunks.append(chunk)
    return b"".join(chunks)


def blocked_writer(pipe) -> int | None:
    """The process that has `pipe` as its standard output and sleeps in a
    pipe write, found by the pipe's inode: under an emulator it need not be
    the child this test started."""
    target = f"pipe:[{os.fstat(pipe.fileno()).st_ino}]"
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        for pid in filter(str.isdigit, os.listdir("/proc")):
            with contextlib.suppress(OSError):
                if os.readlink(f"/proc/{pid}/fd/1") != target:
                    continue
                for task in os.listdir(f"/proc/{pid}/task"):
                    # Kernels name the function pipe_write or anon_pipe_write.
                    if Path(f"/proc/{pid}/task/{task}/wchan").read_text().endswith("pipe_write"):
                        return int(pid)
        time.sleep(0.01)
    return None


class ProgramTestCase(unittest.TestCase):
    maxDiff = None

    def assert_report(self, result: Result, *, status: int = 0, stdout: bytes | None = EXPECTED):
        """Checks how the run ended, that standard error stayed empty and, unless
        `stdout` is None, the exact bytes on standard output."""
        self.assertEqual(describe(result.status), describe(status))
        self.assertEqual(result.stderr, b"", "standard error must stay empty")
        if stdout is not None:
            self.assertEqual(result.stdout.splitlines(keepends=True), stdout.splitlines(keepends=True))

    def assert_output_failure(self, result: Result, error: int):
        """Checks that the run ended with status 1 after naming the failed
        output in one line; under an emulator the reason is the emulated
        system's own text."""
        self.assertEqual(describe(result.status), describe(1))
        reason = ".+" if EMULATED else re.escape(os.strerror(error))
        self.assertRegex(result.stderr.decode(), f"^triangle_report: standard output: {reason}\n$")

    def pipe(self):
        """A pipe as two unbuffered files, closed when the test ends."""
        read_fd, write_fd = os.pipe()
        ends = open(read_fd, "rb", buffering=0), open(write_fd, "wb", buffering=0)
        for end in ends:
            self.addCleanup(end.close)
        return ends


class ChildStartTest(ProgramTestCase):
    """The conditions the other tests rely on, seen from a child's own
    /proc/self/status."""

    def child_signal_sets(self) -> dict[str, set[int]]:
        result = run(["cat", "/proc/self/status"])
        fields = dict(line.split(":", 1) for line in result.stdout.decode().splitlines())
        return {name: {bit + 1 for bit in range(64) if int(fields[name], 16) >> bit & 1}
                for name in ("SigIgn", "SigBlk")}

    def test_sigpipe_is_at_its_default_action_in_a_child(self):
        self.assertNotIn(signal.SIGPIPE, self.child_signal_sets()["SigIgn"])

    def test_sigint_blocked_around_the_spawn_is_blocked_in_the_child(self):
        self.assertNotIn(signal.SIGINT, self.child_signal_sets()["SigBlk"])
        with sigint_blocked():
            blocked = self.child_signal_sets()["SigBlk"]
        self.assertIn(signal.SIGINT, blocked)


class ReportTest(ProgramTestCase):
    """The report is the same whatever the program is given."""

    ARGUMENTS = [
        ["extra"],
        ["--help"],
        ["-", "--", "-v"],
        ["", " ", "3 4 5"],
        ["ünïcødé", "В1", "x" * 10000],
    ]

    ENVIRONMENTS = {
        "empty": {},
        "C locale": {"LANG": "C"},
        "UTF-8 locale": {"LC_ALL": "C.UTF-8"},
        "decimal-comma locales": {"LANG": "de_DE.UTF-8", "LC_NUMERIC": "ru_RU.UTF-8"},
        "unknown and empty locales": {"LC_ALL": "xx_YY.BOGUS", "LC_CTYPE": "", "LANGUAGE": ":"},
        "odd values": {"LANG": "tr_TR.ISO-8859-9", "TZ": ":/nonexistent", "POSIXLY_CORRECT": "1",
                       "COLUMNS": "1"},
    }

    def test_writes_the_report_and_exits_0(self):
        self.assert_report(run(program()))

    def test_writes_the_same_bytes_to_a_regular_file(self):
        with tempfile.TemporaryFile() as file:
            result = run(program(), stdout=file)
            file.seek(0)
            self.assert_report(dataclasses.replace(result, stdout=file.read()))

    def test_arguments_are_ignored(self):
        for args in self.ARGUMENTS:
            with self.subTest(args=[a[:20] for a in args]):
                self.assert_report(run(program(*args)))

    def test_the_environment_is_ignored(self):
        for name, variables in self.ENVIRONMENTS.items():
            with self.subTest(name):
                self.assert_report(run(program(), env=environment(variables)))

    def test_standard_input_is_ignored(self):
        stdin_cases = {
            "data": lambda: {"input": b"3 4 5\n" * 10000},
            "/dev/null": lambda: {"stdin": subprocess.DEVNULL},
            "closed": lambda: {"stdin": None, "closed": (0,)},
            # A program that read its input would wait on this one forever.
            "a pipe that never ends": lambda: {"stdin": self.pipe()[0]},
        }
        for name, case in stdin_cases.items():
            with self.subTest(name):
                self.assert_report(run(program(), **case()))


def pipe_without_reader(test: ProgramTestCase) -> dict:
    read_end, write_end = test.pipe()
    read_end.close()
    return {"stdout": write_end}


def dev_full(test: ProgramTestCase) -> dict:
    full = open("/dev/full", "wb")
    test.addCleanup(full.close)
    return {"stdout": full}


# Standard outputs that take no byte, with the error a write gets from each.
FAILING_OUTPUTS = {
    "closed": (lambda test: {"stdout": None, "closed": (1,)}, errno.EBADF),
    "/dev/full": (dev_full, errno.ENOSPC),
    "a pipe without a reader": (pipe_without_reader, errno.EPIPE),
}


class FailingOutputTest(ProgramTestCase):
    """A standard output that cannot be written: the run goes on, then names
    the failure on standard error and ends with status 1."""

    def test_exits_1_and_names_the_failure_when_every_write_fails(self):
        for name, (case, error) in FAILING_OUTPUTS.items():
            with self.subTest(name):
                self.assert_output_failure(run(program(), **case(self)), error)


class BlockedLineTest(ProgramTestCase):
    """A line blocked on a full pipe: a console interrupt ends the run with
    status 2, and a reader that goes away makes the rest of the report fail."""

    # Writes of this size or less to a pipe are atomic: a line that does not
    # fit blocks whole.
    PIPE_SIZE = 4096

    def start_blocked(self, line: int, *, block_sigint: bool = False):
        """Starts the program on a pipe filled so that the lines before `line`
        (0-based) fit and `line` misses by one byte, which a line split into
        pieces would partly get through; with `block_sigint` the program
        inherits SIGINT blocked. Returns the process, the pipe's read end, the
        blocked writer's pid and the filler."""
        read_end, write_end = self.pipe()
        capacity = fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, self.PIPE_SIZE)
        room = len(b"".join(LINES[:line + 1])) - 1
        filler = b"#" * (capacity - room)
        self.assertEqual(write_end.write(filler), len(filler))
        with sigint_blocked() if block_sigint else contextlib.nullcontext():
            proc = spawn(program(), stdin=subprocess.DEVNULL, stdout=write_end,
                         stderr=subprocess.PIPE)
        self.addCleanup(reap, proc)
        write_end.close()
        writer = blocked_writer(read_end)
        if writer is None:
            self.fail(f"no process was blocked writing line {line + 1} within {TIMEOUT} s; "
                      f"the pipe holds {drain(read_end)!r}")
        return proc, read_end, writer, filler

    def test_interrupt_ends_the_run_with_status_2(self):
        for line in (0, 3, 7):
            with self.subTest(line=line + 1):
                # The program must unblock SIGINT itself, as a console
                # interrupt would otherwise stay pending.
                proc, read_end, writer, filler = self.start_blocked(line, block_sigint=True)
                os.kill(writer, signal.SIGINT)
                result = finish(proc, waiting_for=" of SIGINT")
                self.assert_report(result, status=2, stdout=None)
                written = drain(read_end).removeprefix(filler)
                self.assertEqual(written.splitlines(keepends=True), LINES[:line])

    def test_exits_1_when_the_reader_leaves_mid_report(self):
        proc, read_end, _, _ = self.start_blocked(3)
        read_end.close()
        self.assert_output_failure(finish(proc), errno.EPIPE)


class WriteCallTest(ProgramTestCase):
    """Each line reaches standard output in one write call of its own."""

    # Every call that can write to a descriptor, so that a line sent another
    # way is seen too.
    TRACED = "write,writev,pwrite64,pwritev,pwritev2"
    # A pid (from -f), the call and its descriptor, and after "=" the result.
    CALL = re.compile(r"^(?:\d+\s+)?(\w+)\((\d+),.*\)\s+= (-?\d+)", re.MULTILINE)

    def setUp(self):
        if EMULATED:
            self.skipTest("strace would count the emulator's write calls, not the program's")
        if not shutil.which("strace"):
            self.skipTest("strace is not installed")
        probe = run(["strace", "-o", os.devnull, "true"])
        if probe.status != 0:
            self.skipTest(f"strace cannot trace here: {probe.stderr.decode().strip()}")

    def traced(self, **spawn_args) -> tuple[Result, list[tuple[str, int, int]]]:
        """Runs the program under strace; returns the result and the calls
        that wrote to descriptor 1 or 2, as (call, descriptor, result)."""
        with tempfile.TemporaryDirectory() as directory:
            trace = Path(directory, "trace")
            # LeakSanitizer refuses to run under ptrace and would fail a
            # sanitizer build for strace's sake; no other build reads this.
            options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
            result = run(["strace", "-f", "-qq", "-e", f"trace={self.TRACED}", "-s", "0",
                          "-o", str(trace), *program()],
                         env={**os.environ, "ASAN_OPTIONS": options}, **spawn_args)
            calls = [(name, int(fd), int(written))
                     for name, fd, written in self.CALL.findall(trace.read_text())]
        return result, [call for call in calls if call[1] in (1, 2)]

    def test_one_write_per_line_to_fd_1_and_none_to_fd_2(self):
        result, calls = self.traced()
        self.assert_report(result)
        self.assertEqual(calls, [("write", 1, len(line)) for line in LINES])

    def test_every_line_is_tried_once_when_writes_fail(self):
        # No retry, no early stop: eight failed calls, then one diagnostic.
        result, calls = self.traced(**dev_full(self))
        self.assert_output_failure(result, errno.ENOSPC)
        self.assertEqual(calls, [("write", 1, -1)] * len(LINES) + [("write", 2, len(result.stderr))])


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0], allow_abbrev=False,
        epilog="Other arguments go to unittest, e.g. -v or -k PATTERN.")
    parser.add_argument("--program", required=True, help="the triangle_report executable")
    parser.add_argument("--emulator", help="a wrapper that runs the program, e.g. for Wine")
    options, unittest_args = parser.parse_known_args()
    if not os.path.isfile(options.program):
        parser.error(f"no program at {options.program}")

    global COMMAND, EMULATED
    EMULATED = options.emulator is not None
    COMMAND = [options.emulator, options.program] if EMULATED else [options.program]
    unittest.main(argv=[sys.argv[0], *unittest_args])


if __name__ == "__main__":
    main()
