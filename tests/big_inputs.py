#!/usr/bin/env python3
"""Runs the program on inputs too big to keep in a test's memory, streaming
the input in and comparing the output as it comes, byte for byte.

usage: big_inputs.py CASE PROGRAM
  huge-name   a name of 1 GiB is inserted, listed, deleted by name, and the
              list listed again; peak memory must stay under 2.2 times the name
  descending  1,000,000 names inserted in descending order, each at the head,
              then choice 5 empties the list, all on a 256 KiB stack
  discarded   256 MiB of every kind of whitespace, a choice of 3 padded with
              256 MiB of zeros and a word of 256 MiB at the choice prompt: all
              passed over without being kept, in under 64 MiB
"""
import os
import resource
import subprocess
import sys
import tempfile
import threading

from dialogue import EMPTY, FOOTER, HEADER, INSERT, MENU, REMOVE, REMOVED
from verdict import ending_faults, first_difference, report

BLOCK = 1 << 20


class Run:
    """A pattern repeated: a piece of a stream too long to hold."""

    def __init__(self, pattern: bytes, times: int):
        self.pattern, self.times = pattern, times

    def parts(self):
        """Yields the run a block at a time."""
        per_block = max(1, BLOCK // len(self.pattern))
        for start in range(0, self.times, per_block):
            yield self.pattern * min(per_block, self.times - start)


def blocks(pieces):
    """Yields the bytes of a stream of pieces (bytes or Runs) in blocks of at least BLOCK, the last aside."""
    pending, size = [], 0
    for piece in pieces:
        for part in piece.parts() if isinstance(piece, Run) else (piece,):
            pending.append(part)
            size += len(part)
            if size >= BLOCK:
                yield b"".join(pending)
                pending, size = [], 0
    if pending:
        yield b"".join(pending)


def huge_name():
    """The session of a 1 GiB name, its expected output, and the peak memory allowed."""
    size = 1 << 30
    name = Run(b"n", size)
    feed = [b"1 ", name, b" 3 2 ", name, b" 3 5"]
    want = [MENU, INSERT, MENU, HEADER, name, b"\n", FOOTER, MENU, REMOVE, REMOVED, name, b"\n",
            MENU, HEADER, FOOTER, MENU, EMPTY]
    return feed, want, int(2.2 * size), None


def descending():
    """The session of a million names at the head, its expected output, and a 256 KiB stack."""
    count = 1_000_000

    def feed():
        for i in reversed(range(count)):
            yield b"1 %07d\n" % i
        yield b"5\n"

    def want():
        for _ in range(count):
            yield MENU + INSERT
        yield MENU
        for i in range(count):
            yield REMOVED + b"%07d\n" % i
        yield EMPTY

    return feed(), want(), None, 256 << 10


def discarded():
    """The session of 768 MiB of input that the program must pass over, and a cap far below it."""
    size = 256 << 20
    feed = [Run(b" \t\n\v\f\r", size // 6), b"+", Run(b"0", size), b"3 ", Run(b"x", size), b" 5"]
    want = [MENU, HEADER, FOOTER, MENU, MENU, EMPTY]
    return feed, want, 64 << 20, None


CASES = {"huge-name": huge_name, "descending": descending, "discarded": discarded}


def compare(out, want) -> str:
    """Reads the whole of out against the stream want; describes the first difference."""
    at = 0
    for expected in blocks(want):
        got = out.read(len(expected))
        if got != expected:
            return first_difference(got, expected, at) + f"\n  ({len(out.read())} more bytes followed)"
        at += len(expected)
    extra = out.read(200)
    return f"{len(extra)}+ bytes after the end of the expected output: {extra!r}" if extra else ""


def feed_input(pipe, feed) -> None:
    """Writes the whole input, stopping quietly if the program stops reading."""
    try:
        for block in blocks(feed):
            pipe.write(block)
        pipe.close()
    except BrokenPipeError:
        pass


def main() -> int:
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        sys.exit(__doc__)
    feed, want, memory_cap, stack = CASES[sys.argv[1]]()

    def in_child() -> None:
        if stack:
            resource.setrlimit(resource.RLIMIT_STACK, (stack, stack))

    with tempfile.TemporaryFile() as err:
        child = subprocess.Popen([sys.argv[2]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err,
                                 preexec_fn=in_child)
        feeder = threading.Thread(target=feed_input, args=(child.stdin, feed))
        feeder.start()
        difference = compare(child.stdout, want)
        feeder.join()
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        errors = err.read(400)

    faults = ([difference] if difference else []) + ending_faults(child.returncode, 0, errors)
    peak = usage.ru_maxrss * 1024  # the program's, or this script's at the fork if that was more
    print(f"peak memory {peak / (1 << 20):.1f} MiB")
    if memory_cap and peak > memory_cap:
        faults.append(f"peak memory {peak} bytes, over the {memory_cap} allowed")
    return report(sys.argv[1], faults)


if __name__ == "__main__":
    sys.exit(main())
