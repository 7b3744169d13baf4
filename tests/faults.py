#!/usr/bin/env python3
"""Runs the program with standard input closed, empty or unreadable, with
standard output closed, full or a pipe nobody reads, and under an
address-space limit smaller than a name, and checks what it writes, what it
says on standard error and how it ends.

usage: faults.py [--sanitized] PROGRAM
  --sanitized  the program carries AddressSanitizer, which reserves far more
               address space than any limit here: the memory cases are skipped
"""
import os
import resource
import signal
import subprocess
import sys
import tempfile
import threading
from dataclasses import dataclass
from typing import Optional

from dialogue import EMPTY, FOOTER, HEADER, INSERT, MENU, REMOVE
from verdict import report

LISTED = HEADER + b"Alfa\nBeta\n" + FOOTER
LOST_OUTPUT = b"nomi: errore di scrittura, parte del testo e' andata persa\n"
NO_MEMORY = b"nomi: memoria esaurita\n"

# A dialogue longer than one read block, so that reading all of it shows the
# program went on to the end rather than stopping at the first failed write.
LONG_DIALOGUE = b"1 Alfa " + b"3 " * 6000 + b"5"

MEMORY_LIMIT = 64 << 20


@dataclass
class HugeName:
    """Standard input from a pipe: prefix, then a name four times the memory limit."""
    prefix: bytes


@dataclass
class Case:
    name: str
    stdin: object             # "closed", "null", "directory" (every read fails), a file's bytes, or a HugeName
    stdout: str               # "pipe", "closed", "full" or "unread" (a pipe whose reader is gone)
    want_out: Optional[bytes]  # None when standard output goes nowhere it can be read
    want_err: bytes
    want_status: int
    memory_limit: int = 0


CASES = [
    Case("input closed", "closed", "pipe", MENU + EMPTY, b"nomi: errore di lettura, il resto dell'ingresso e' andato perso\n", 1),
    Case("input empty", "null", "pipe", MENU + EMPTY, b"", 0),
    Case("input unreadable", "directory", "pipe", MENU + EMPTY, b"nomi: errore di lettura, il resto dell'ingresso e' andato perso\n", 1),
    Case("output closed", LONG_DIALOGUE, "closed", None, LOST_OUTPUT, 1),
    Case("output full", LONG_DIALOGUE, "full", None, LOST_OUTPUT, 1),
    Case("output to a pipe nobody reads", "null", "unread", None, b"", -signal.SIGPIPE),
    Case("name beyond memory while inserting", HugeName(b"1 Alfa 1 Beta 3 1 "), "pipe",
         MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + INSERT, NO_MEMORY, 1, MEMORY_LIMIT),
    Case("name beyond memory while removing", HugeName(b"1 Beta 1 Alfa 3 2 "), "pipe",
         MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + REMOVE, NO_MEMORY, 1, MEMORY_LIMIT),
]


def feed_huge_name(pipe: int, prefix: bytes, limit: int) -> None:
    """Writes prefix, then a name four times the limit, then choice 5, until the reader goes."""
    block = b"x" * (1 << 20)
    try:
        with open(pipe, "wb") as out:
            out.write(prefix)
            for _ in range(4 * limit // len(block)):
                out.write(block)
            out.write(b" 5")
    except BrokenPipeError:
        pass


def run(case: Case, program: str) -> list:
    """Runs one case and returns what went wrong, if anything."""
    closed = [fd for fd, how in ((0, case.stdin), (1, case.stdout)) if how == "closed"]

    def in_child() -> None:
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if case.memory_limit:
            resource.setrlimit(resource.RLIMIT_AS, (case.memory_limit, case.memory_limit))
        for fd in closed:
            os.closerange(fd, fd + 1)  # quietly, in case the test itself was started without it

    feeder = None
    child_only = []  # descriptors opened for the child alone, closed here once it has them
    with tempfile.TemporaryFile() as dialogue, open("/dev/full", "wb") as full:
        if case.stdin == "null":
            stdin = subprocess.DEVNULL
        elif case.stdin == "directory":
            stdin = os.open(".", os.O_RDONLY | os.O_DIRECTORY)
            child_only.append(stdin)
        elif isinstance(case.stdin, bytes):
            dialogue.write(case.stdin)
            dialogue.seek(0)
            stdin = dialogue
        elif isinstance(case.stdin, HugeName):
            stdin, pipe = os.pipe()
            child_only.append(stdin)
            feeder = threading.Thread(target=feed_huge_name, args=(pipe, case.stdin.prefix, case.memory_limit))
        else:
            stdin = None
        if case.stdout == "unread":
            reader, stdout = os.pipe()
            os.close(reader)
            child_only.append(stdout)
        else:
            stdout = {"pipe": subprocess.PIPE, "full": full, "closed": None}[case.stdout]
        child = subprocess.Popen([program], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                                 preexec_fn=in_child)
        for fd in child_only:
            os.close(fd)
        if feeder:
            feeder.start()
        out, err = child.communicate(timeout=120)
        if feeder:
            feeder.join()
        read = os.lseek(dialogue.fileno(), 0, os.SEEK_CUR)

    faults = []
    if case.want_out is not None and out != case.want_out:
        faults.append(f"standard output {out[-300:]!r}, want {case.want_out[-300:]!r}")
    if err != case.want_err:
        faults.append(f"standard error {err[:300]!r}, want {case.want_err!r}")
    if child.returncode != case.want_status:
        faults.append(f"exit status {child.returncode}, want {case.want_status}")
    if isinstance(case.stdin, bytes) and read != len(case.stdin):
        faults.append(f"read {read} of the {len(case.stdin)} input bytes: the dialogue stopped early")
    return faults


def main() -> int:
    args = sys.argv[1:]
    sanitized = args[:1] == ["--sanitized"]
    if sanitized:
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    failed = 0
    for case in CASES:
        if case.memory_limit and sanitized:
            print(f"skipped: {case.name}")
            continue
        failed += report(case.name, run(case, args[0]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
