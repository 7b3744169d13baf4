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

from verdict import report, run_faults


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

    return report(case.name, run_faults(run.stdout, want, run.returncode, want_status, run.stderr))


if __name__ == "__main__":
    sys.exit(main())
