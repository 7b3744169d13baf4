#!/usr/bin/env python3
"""Runs one recorded session against the program and compares every byte.

A case is a pair of files: NAME.in, fed to standard input, and NAME.out, the
exact standard output expected. An optional NAME.status holds the expected
exit status (0 when absent). Standard error must stay empty.

usage: run_session.py [--crlf] CASE -- PROGRAM [ARG...]
  CASE    the case's path without its extension
  --crlf  feed every line feed of NAME.in, and expect every one of NAME.out,
          as carriage return + line feed, as on a platform whose text-mode
          streams translate line ends both ways
"""
import subprocess
import sys
from pathlib import Path


def first_difference(got: bytes, want: bytes) -> str:
    at = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w), min(len(got), len(want)))
    start = max(0, at - 40)
    return (f"output differs at byte {at} (got {len(got)} bytes, want {len(want)})\n"
            f"  got:  {got[start:at + 40]!r}\n"
            f"  want: {want[start:at + 40]!r}")


def main() -> int:
    args = sys.argv[1:]
    crlf = args[0] == "--crlf"
    if crlf:
        args = args[1:]
    case, sep, command = args[0], args[1], args[2:]
    if sep != "--" or not command:
        sys.exit(__doc__)
    case = Path(case)
    feed = case.with_suffix(".in").read_bytes()
    want = case.with_suffix(".out").read_bytes()
    status_file = case.with_suffix(".status")
    want_status = int(status_file.read_text()) if status_file.exists() else 0
    if crlf:
        feed = feed.replace(b"\n", b"\r\n")
        want = want.replace(b"\n", b"\r\n")

    run = subprocess.run(command, input=feed, capture_output=True, timeout=120)

    faults = []
    if run.stdout != want:
        faults.append(first_difference(run.stdout, want))
    if run.returncode != want_status:
        faults.append(f"exit status {run.returncode}, want {want_status}")
    if run.stderr:
        faults.append(f"standard error not empty: {run.stderr[:400]!r}")
    for fault in faults:
        print(f"{case.name}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
