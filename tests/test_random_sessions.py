"""Sessions checked byte for byte against a model of the program written here.

The model is written from the program's rules, not from its code: the list is a
sorted multiset of byte strings, and the model derives the whole transcript
from it. Hypothesis makes the sessions and, on a failure, shrinks the input.
"""
import bisect
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest
from hypothesis import given
from hypothesis import strategies as st

from harness import (CTRL_Z, EMPTY, FOOTER, HEADER, INSERT, MENU, MISSING, RECORDED, RECORDED_FOR_WINDOWS, REMOVE,
                     REMOVED, WHITESPACE, Program, faults, first_difference, recording)

END = 5

pytestmark = pytest.mark.not_in("wine", reason="thousands of starts of the program take hours under Wine")


class Feed:
    """Standard input as the program reads it: whitespace-separated tokens."""

    def __init__(self, data: bytes):
        self.data, self.at = data, 0

    def peek(self):
        """The next byte, or None at the end."""
        return self.data[self.at] if self.at < len(self.data) else None

    def skip_blanks(self) -> None:
        """Passes over whitespace."""
        while self.peek() is not None and self.peek() in WHITESPACE:
            self.at += 1

    def rest_of_token(self) -> bytes:
        """Takes bytes up to the next whitespace or the end."""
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
        significant = digits.lstrip(b"0")
        # Beyond ten significant digits no number fits, however long the run of digits.
        value = sign * int(significant or b"0") if digits and len(significant) <= 10 else None
        if value is None or not -2**31 <= value < 2**31:
            self.rest_of_token()
            return 0
        return value


def model(data: bytes) -> bytes:
    """The exact standard output of a session fed with data."""
    feed, names, out = Feed(data), [], bytearray()

    def empty_list() -> None:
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
            out.extend(HEADER + b"".join(name + b"\n" for name in names) + FOOTER)
        elif choice == 4:
            empty_list()
        elif choice == END:
            empty_list()
            return bytes(out)


def model_of_recording(case: Path) -> tuple:
    """The output and the exit status of a recorded session. A session fed through a pipe and read
    to its end ends with status 0 whatever its input: only a failed read or write, or memory
    refused, make it 1. The Windows build reads its input as text, which ends at a Ctrl-Z byte, and
    gives back each line end that the harness turns into CR LF as it was."""
    data = case.read_bytes()
    if case in RECORDED_FOR_WINDOWS:
        data = data.split(CTRL_Z)[0]
    return model(data), 0


def disagreement(nomi: Program, data: bytes) -> list:
    """How the program departs from the model on data; empty when they agree."""
    want = model(data)
    # A sound session ends in well under a second even when sanitized, but a shared machine may
    # stall it for many; a hang still shows within a minute. Endless output breaks its pipe.
    return faults(nomi.run(data, limit=len(want) + 4096, timeout=60), want)


# Making sessions.

ORDINARY = bytes(b for b in range(256) if b not in WHITESPACE)


def tokens(low: int, high: int) -> st.SearchStrategy:
    """Tokens of ordinary bytes, zero and 128 to 255 included, whitespace never."""
    return st.lists(st.sampled_from(ORDINARY), min_size=low, max_size=high).map(bytes)


# Longer than the blocks a name is read in, and than one and a half of them.
LONG_NAMES = st.builds(lambda pattern, size: (pattern * size)[:size], tokens(1, 3), st.integers(4090, 9000))


# Spaces in Unicode and in some locales, but ordinary bytes here, in UTF-8.
NO_BREAK_SPACE, IDEOGRAPHIC_SPACE = "\u00a0".encode(), "\u3000".encode()


@st.composite
def name_pools(draw) -> list:
    """A few names for one session, chosen to meet again and to nearly meet:
    prefixes of one another, case variants, zero bytes, high bytes, digits, spaces beyond ASCII."""
    stem = draw(st.sampled_from([b"Anna", b"anna", b"Zoe", b"alba", b"10", b"9", b"007", b"\xc3\xa8", b"\x00",
                                 b"\xff", NO_BREAK_SPACE, IDEOGRAPHIC_SPACE]))
    variants = [stem, stem[:-1] or b"\x00", stem + b"lisa", stem.upper(), stem.lower(), stem + b"\x00"]
    extra = draw(st.lists(st.one_of(tokens(1, 6), LONG_NAMES), max_size=2))
    return variants + extra


NUMBERS = st.builds(lambda sign, zeros, value: sign + b"0" * zeros + b"%d" % value,
                    st.sampled_from([b"", b"+", b"-"]), st.integers(0, 3), st.integers(0, 2**40))
# Numbers written in groups of three digits, as in Italy (1.000) or England (1,000): a number
# ends at the separator here, where a reader that followed the locale would take in the groups.
GROUPED = st.builds(lambda sign, head, groups, separator: sign + separator.join([b"%d" % head] + groups),
                    st.sampled_from([b"", b"+", b"-"]), st.integers(1, 999),
                    st.lists(st.integers(0, 999).map(lambda group: b"%03d" % group), min_size=1, max_size=3),
                    st.sampled_from([b".", b","]))
CHOICES = st.one_of(
    st.sampled_from([b"1", b"2", b"3", b"4", b"5"]),
    st.sampled_from([b"0", b"6", b"2147483647", b"-2147483648", b"2147483648", b"-2147483649", b"99999999999"]),
    NUMBERS,
    GROUPED,
    st.sampled_from([b"abc", b"x", b"+", b"-", b"+-5", b"--1", b"\x00", b"\xff", b"3abc", b"12x"]),
    tokens(1, 4),
)

# What stands between two answers: nothing (the two tokens meet), a blank or a line end, or any
# run of whitespace.
SEPARATORS = st.one_of(st.just(b""), st.sampled_from([b"\n", b" ", b"\r\n"]),
                       st.lists(st.sampled_from(WHITESPACE), min_size=1, max_size=4).map(bytes))


@st.composite
def sessions(draw) -> bytes:
    """One session: choices and names in any order, cut off anywhere or followed by text after a 5."""
    names = st.sampled_from(draw(name_pools()))
    parts = []
    for choice in draw(st.lists(CHOICES, max_size=40)):
        parts += [choice, draw(SEPARATORS)]
        if choice in (b"1", b"2") or draw(st.booleans()):
            parts += [draw(names), draw(SEPARATORS)]
    data = b"".join(parts)
    ending = draw(st.sampled_from(["whole", "cut", "after five"]))
    if ending == "cut":
        data = data[:draw(st.integers(0, len(data)))]
    elif ending == "after five":
        data += b"5" + draw(SEPARATORS) + draw(st.sampled_from([b"1 never\n", b"garbage", b""]))
    return data


@given(st.tuples(sessions(), sessions()))
def test_random_session(nomi: Program, pair: tuple) -> None:
    """The program agrees with the model on two sessions that Hypothesis makes, run at once so
    that both cores are busy; the one that passes shrinks to nothing."""
    with ThreadPoolExecutor(max_workers=2) as pool:
        found = [fault for faults_of_one in pool.map(lambda data: disagreement(nomi, data), pair)
                 for fault in faults_of_one]
    assert not found, "\n".join(found)


@pytest.mark.parametrize("case", RECORDED + RECORDED_FOR_WINDOWS, ids=lambda case: case.stem)
def test_model_gives_the_recording(case: Path) -> None:
    """The model gives the recorded output and status of every recorded session, those of the
    Windows build too, so that a recording rewritten from a faulty program fails here."""
    (out, status), (recorded_out, recorded_status) = model_of_recording(case), recording(case)
    assert recorded_out == out, "the recording departs from the model's output: " + first_difference(recorded_out, out)
    assert recorded_status == status, f"recorded exit status {recorded_status}, the model's {status}"


@pytest.mark.parametrize("case", RECORDED, ids=lambda case: case.stem)
def test_recorded_session_cut_anywhere(nomi: Program, case: Path) -> None:
    """Every prefix of a recorded session's input ends by itself with status 0 and the output
    that the model gives for it."""
    data = case.read_bytes()
    cuts = range(len(data) + 1)
    with ThreadPoolExecutor(max_workers=2) as pool:
        found = list(pool.map(lambda cut: disagreement(nomi, data[:cut]), cuts))
    failed = [cut for cut in cuts if found[cut]]
    assert not failed, (f"{len(failed)} prefixes disagree with the model; the first, cut after {failed[0]} bytes "
                        f"({data[:failed[0]]!r}):\n" + "\n".join(found[failed[0]]))
