"""Inputs too big to keep in a test's memory, streamed in, with the output compared as it comes."""
import resource
from typing import Iterator, NamedTuple, Optional

import pytest

from harness import EMPTY, FOOTER, HEADER, INSERT, MENU, REMOVE, REMOVED, Program, Repeat, Stream, check

pytestmark = pytest.mark.not_in("cross", "sanitized", reason="these cases measure the optimised native program")


class Case(NamedTuple):
    """A big session, its output, and the bounds it must keep within."""
    feed: object                  # the input's pieces
    want: object                  # the output's pieces
    peak: Optional[int] = None    # the most memory it may take, in bytes
    stack: Optional[int] = None   # a stack limit, in bytes


def huge_name() -> Case:
    """A name of 1 GiB inserted, listed, deleted by name and the list listed again, in 2.2 times its size."""
    size = 1 << 30
    name = Repeat(b"n", size)
    return Case([b"1 ", name, b" 3 2 ", name, b" 3 5"],
                [MENU, INSERT, MENU, HEADER, name, b"\n", FOOTER, MENU, REMOVE, REMOVED, name, b"\n",
                 MENU, HEADER, FOOTER, MENU, EMPTY], peak=int(2.2 * size))


def descending() -> Case:
    """A million names inserted in descending order, each at the head, then ended by 5, on a 256 KiB stack."""
    count = 1_000_000

    def feed() -> Iterator[bytes]:
        yield from (b"1 %07d\n" % i for i in reversed(range(count)))
        yield b"5\n"

    def want() -> Iterator[bytes]:
        yield from (MENU + INSERT for _ in range(count))
        yield MENU
        yield from (REMOVED + b"%07d\n" % i for i in range(count))
        yield EMPTY

    return Case(feed(), want(), stack=256 << 10)


def discarded() -> Case:
    """768 MiB passed over without being kept, in under 64 MiB: whitespace of every kind, a choice
    of 3 padded with zeros, and a word at the choice prompt."""
    size = 256 << 20
    return Case([Repeat(b" \t\n\v\f\r", size // 6), b"+", Repeat(b"0", size), b"3 ", Repeat(b"x", size), b" 5"],
                [MENU, HEADER, FOOTER, MENU, MENU, EMPTY], peak=64 << 20)


@pytest.mark.parametrize("make", [huge_name, descending, discarded], ids=lambda make: make.__name__)
def test_big_input(nomi: Program, make) -> None:
    """The program gives every byte of the output within its bounds of memory and stack."""
    case = make()
    result = nomi.run(Stream(case.feed), expect=case.want, peak=True, timeout=600,
                      limits={resource.RLIMIT_STACK: case.stack} if case.stack else None)
    check(result)
    print(f"peak memory {result.peak / (1 << 20):.1f} MiB")
    if case.peak:
        assert result.peak <= case.peak, f"peak memory {result.peak} bytes, over the {case.peak} allowed"
