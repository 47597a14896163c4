#!/usr/bin/env python3
"""Counts the user-space instructions of one run of triangle_report and of a
static C program that makes nothing but the same eight write calls, with
valgrind's callgrind, and prints both counts and their ratio.

The C baseline is generated from the expected output, so both programs write
the same bytes. Both run with the same environment: glibc's start-up scans
it, so a larger environment raises both counts alike and lowers the ratio;
the figure for an empty environment is printed too.

Usage: bench/startup_cost.py [PROGRAM]   (default: build/release/triangle_report/triangle_report)
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FIXTURE = ROOT / "triangle_report" / "testdata" / "report.txt"
DEFAULT_PROGRAM = ROOT / "build" / "release" / "triangle_report" / "triangle_report"
TARGET_RATIO = 1.25


def baseline_source(report: bytes) -> str:
    calls = []
    for line in report.splitlines(keepends=True):
        literal = "".join(f"\\x{byte:02x}" for byte in line)
        calls.append(f'    write(1, "{literal}", {len(line)});\n')
    return "#include <unistd.h>\nint main(void)\n{\n" + "".join(calls) + "    return 0;\n}\n"


def instructions(program: Path, env: dict, workdir: Path) -> int:
    out = workdir / "callgrind.out"
    result = subprocess.run(
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", str(program)],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    match = re.search(r"Collected : (\d+)", result.stderr)
    if not match:
        sys.exit(f"no instruction count in valgrind's output:\n{result.stderr}")
    return int(match.group(1))


def main() -> None:
    program = Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_PROGRAM
    if not program.exists():
        sys.exit(f"{program} not found; build it first with tools/run, or: cmake --preset release && "
                 "cmake --build --preset release")
    with tempfile.TemporaryDirectory() as tmp:
        workdir = Path(tmp)
        source = workdir / "baseline.c"
        baseline = workdir / "baseline"
        source.write_text(baseline_source(FIXTURE.read_bytes()))
        subprocess.run(["cc", "-O2", "-static", "-o", str(baseline), str(source)], check=True)
        for label, env in (("this environment", dict(os.environ)), ("empty environment", {})):
            base = instructions(baseline, env, workdir)
            ours = instructions(program, env, workdir)
            print(f"{label}: baseline {base:,} instructions, triangle_report {ours:,} "
                  f"({ours - base:+,}), ratio {ours / base:.3f}")
        print(f"target: a ratio of at most {TARGET_RATIO} in a user's environment")


if __name__ == "__main__":
    main()
