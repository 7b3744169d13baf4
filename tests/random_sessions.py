#!/usr/bin/env python3
"""Runs the program on many sessions and checks each against a model of it.

The model below is written from the program's rules, not from its code: the
list is a sorted multiset of byte strings, and the model derives the whole
transcript from it. Every output byte, the exit status (always 0) and an empty
standard error are checked.

usage: random_sessions.py [--sessions N] [--seed S] [--prefixes DIR] -- PROGRAM
  --sessions N    random sessions to run (default 3000)
  --seed S        the seed they are made from (default fixed, so a run repeats)
  --prefixes DIR  instead, cut each DIR/*.in at every byte and run every prefix,
                  after checking that the model gives each recorded DIR/*.out

A failure prints the seed and the shortest input found that still fails.
"""
import argparse
import bisect
import os
import random
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from dialogue import EMPTY, FOOTER, HEADER, INSERT, MENU, MISSING, REMOVE, REMOVED
from verdict import run_faults

WHITESPACE = b"\t\n\v\f\r "
END = 5


class Feed:
    """Standard input as the program reads it: whitespace-separated tokens."""

    def __init__(self, data: bytes):
        self.data, self.at = data, 0

    def peek(self):
        return self.data[self.at] if self.at < len(self.data) else None

    def skip_blanks(self):
        while self.peek() is not None and self.peek() in WHITESPACE:
            self.at += 1

    def rest_of_token(self) -> bytes:
        start = self.at
        while self.peek() is not None and self.peek() not in WHITESPACE:
            self.at += 1
        return self.data[start:self.at]

    def name(self) -> bytes:
        """A name token; the empty name when the input has none left."""
        self.skip_blanks()
        return self.rest_of_token()

    def choice(self) -> int:
        """The menu choice. No input left ends the session as 5 does; a token
        that is no number, or a number beyond 32 bits, is dropped whole and
        counts as 0, which shows the menu again."""
        self.skip_blanks()
        if self.peek() is None:
            return END
        sign = 1
        if self.peek() in b"+-":
            sign = -1 if self.peek() == ord("-") else 1
            self.at += 1
        start = self.at
        while self.peek() is not None and ord("0") <= self.peek() <= ord("9"):
            self.at += 1
        digits = self.data[start:self.at]
        value = sign * int(digits) if digits else None
        if value is None or not -2**31 <= value < 2**31:
            self.rest_of_token()
            return 0
        return value


def model(data: bytes) -> bytes:
    """The exact standard output of a session fed with data."""
    feed, names, out = Feed(data), [], bytearray()

    def empty_list():
        for name in names:
            out.extend(REMOVED + name + b"\n")
        names.clear()
        out.extend(EMPTY)

    while True:
        out.extend(MENU)
        choice = feed.choice()
        if choice == 1:
            out.extend(INSERT)
            bisect.insort(names, feed.name())
        elif choice == 2:
            out.extend(REMOVE)
            name = feed.name()
            if not names:
                out.extend(EMPTY)
            elif name in names:
                names.remove(name)
                out.extend(REMOVED + name + b"\n")
            else:
                out.extend(MISSING)
        elif choice == 3:
            out.extend(HEADER)
            out.extend(b"".join(name + b"\n" for name in names))
            out.extend(FOOTER)
        elif choice == 4:
            empty_list()
        elif choice == END:
            empty_list()
            return bytes(out)


# Making sessions.

def random_bytes(rng: random.Random, low: int, high: int) -> bytes:
    """A token of ordinary bytes: zero and 128-255 included, whitespace never."""
    pool = [b for b in range(256) if b not in WHITESPACE]
    return bytes(rng.choice(pool) for _ in range(rng.randint(low, high)))


def name_pool(rng: random.Random) -> list:
    """A few names for one session, chosen to meet again and to nearly meet:
    prefixes of one another, case variants, zero bytes, high bytes, digits."""
    stem = rng.choice([b"Anna", b"anna", b"Zoe", b"alba", b"10", b"9", b"007", b"\xc3\xa8", b"\x00", b"\xff"])
    pool = [stem, stem[:-1] or b"\x00", stem + b"lisa", stem.upper(), stem.lower(), stem + b"\x00",
            random_bytes(rng, 1, 6), random_bytes(rng, 1, 3)]
    if rng.random() < 0.05:
        # Long enough to fill more than one of the blocks that a name is read in.
        pool.append(random_bytes(rng, 4090, 9000))
    return rng.sample(pool, rng.randint(2, len(pool)))


CHOICES = [b"1"] * 6 + [b"2"] * 4 + [b"3"] * 3 + [b"4", b"5"] + [
    b"0", b"6", b"-1", b"100", b"+3", b"03", b"-0", b"+0001", b"0002",
    b"2147483647", b"-2147483648", b"2147483648", b"-2147483649", b"99999999999",
    b"abc", b"x", b"+", b"-", b"+-5", b"--1", b"\x00", b"\xff", b"3abc", b"12x",
]


def separator(rng: random.Random) -> bytes:
    """What stands between two answers: nothing at times (the two tokens meet),
    mostly a blank or a line end, now and then any run of whitespace."""
    roll = rng.random()
    if roll < 0.08:
        return b""
    if roll < 0.75:
        return rng.choice([b"\n", b" ", b"\r\n"])
    return bytes(rng.choice(WHITESPACE) for _ in range(rng.randint(1, 4)))


def random_session(rng: random.Random) -> bytes:
    """One session: choices and names in any order, cut off anywhere."""
    names, parts = name_pool(rng), []
    for _ in range(rng.randint(0, 40)):
        choice = rng.choice(CHOICES)
        parts += [choice, separator(rng)]
        if choice in (b"1", b"2") or rng.random() < 0.05:
            parts += [rng.choice(names), separator(rng)]
    data = b"".join(parts)
    ending = rng.random()
    if ending < 0.3:
        data = data[:rng.randint(0, len(data))]
    elif ending < 0.5:
        data += b"5" + separator(rng) + rng.choice([b"1 never\n", b"garbage", b""])
    return data


# Running and reporting.

def read_up_to(stream, limit: int, into: list):
    """Reads a stream to its end or to limit bytes, then closes it: a program
    that writes without end then dies of a broken pipe instead of filling memory."""
    got = bytearray()
    while len(got) <= limit:
        chunk = stream.read1(1 << 16)
        if not chunk:
            break
        got += chunk
    stream.close()
    into.append(bytes(got))


def write_all(stream, data: bytes):
    """Writes data and closes the stream; a program may well end unread input."""
    try:
        stream.write(data)
        stream.close()
    except OSError:
        pass


def execute(program: list, data: bytes, limit: int, timeout: float):
    """Runs the program on data: its status (None if it did not end in time),
    its standard output and its standard error, each cut after limit bytes."""
    process = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = [], []
    threads = [threading.Thread(target=write_all, args=(process.stdin, data)),
               threading.Thread(target=read_up_to, args=(process.stdout, limit, out)),
               threading.Thread(target=read_up_to, args=(process.stderr, limit, err))]
    for thread in threads:
        thread.start()
    try:
        status = process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = None
    for thread in threads:
        thread.join()
    return status, out[0], err[0]


def run(program: list, data: bytes, timeout: float):
    """The program's faults on data against the model's; none means it agrees."""
    want = model(data)
    status, got, errors = execute(program, data, len(want) + 4096, timeout)
    if status is None:
        return [f"did not end within {timeout} s"]
    return run_faults(got, want, status, 0, errors)

def shrink(program: list, data: bytes, timeout: float) -> bytes:
    """The shortest input found, by dropping ever smaller chunks, that still fails."""
    # A sound session ends in well under a second even when sanitized, and a
    # hang must not cost the full timeout at every step.
    timeout = min(timeout, 2)
    chunk = max(1, len(data) // 2)
    while True:
        at = 0
        while at < len(data):
            shorter = data[:at] + data[at + chunk:]
            if run(program, shorter, timeout):
                data = shorter
            else:
                at += chunk
        if chunk == 1:
            return data
        chunk //= 2


def check_all(program: list, feeds: list, timeout: float, origin) -> int:
    """Runs the feeds, several at a time, and stops after the batch that holds
    the first failure: prints where it came from, its faults and its shortest
    failing input."""
    workers = os.cpu_count() or 2
    with ThreadPoolExecutor(max_workers=workers) as pool:
        for start in range(0, len(feeds), 25 * workers):
            batch = feeds[start:start + 25 * workers]
            results = list(pool.map(lambda data: run(program, data, timeout), batch))
            failed = [i for i, faults in enumerate(results) if faults]
            if failed:
                break
        else:
            return 0
    first = start + failed[0]
    print(f"{len(failed)} of {len(batch)} inputs failed in a batch; the first is {origin(first)}")
    for fault in results[failed[0]]:
        print(fault)
    shortest = shrink(program, feeds[first], timeout)
    print(f"shortest failing input ({len(shortest)} bytes): {shortest!r}")
    for fault in run(program, shortest, timeout):
        print(fault)
    return 1


def check_prefixes(program: list, folder: Path, timeout: float) -> int:
    """Every recorded session cut at every byte: each prefix must end by itself,
    with status 0 and the output the model gives for it."""
    # A case with a status of its own depends on more than its input.
    cases = [case for case in sorted(folder.glob("*.in")) if not case.with_suffix(".status").exists()]
    disagree = [case.stem for case in cases if model(case.read_bytes()) != case.with_suffix(".out").read_bytes()]
    if disagree:
        print(f"the model disagrees with the recorded sessions: {', '.join(disagree)}")
        return 1
    feeds, origins = [], []
    for case in cases:
        data = case.read_bytes()
        for cut in range(len(data) + 1):
            feeds.append(data[:cut])
            origins.append(f"{case.name} cut after {cut} bytes")
    status = check_all(program, feeds, timeout, origins.__getitem__)
    print(f"{len(feeds)} prefixes of {len(cases)} sessions: {'failed' if status else 'all agree with the model'}")
    return status


def main() -> int:
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--sessions", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=20240611)
    parser.add_argument("--prefixes", type=Path)
    parser.add_argument("--timeout", type=float, default=10)
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    if args.prefixes:
        return check_prefixes(args.program, args.prefixes, args.timeout)
    feeds = [random_session(random.Random(f"{args.seed}/{i}")) for i in range(args.sessions)]
    status = check_all(args.program, feeds, args.timeout,
                       lambda i: f"session {i} of seed {args.seed} (rerun with --seed {args.seed})")
    print(f"{args.sessions} random sessions of seed {args.seed}: {'failed' if status else 'all agree with the model'}")
    return status


if __name__ == "__main__":
    sys.exit(main())
