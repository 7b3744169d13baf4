"""Inputs too big to keep in a test's memory, streamed in, with the output compared as it comes."""
import resource
from typing import Iterator, NamedTuple, Optional

import pytest

from harness import EMPTY, FOOTER, HEADER, INSERT, MENU, REMOVE, REMOVED, Program, Repeat, Stream, check

pytestmark = pytest.mark.not_in("cross", "sanitized", "web", reason="these cases measure the optimised native program")


class Case(NamedTuple):
    """A big session, its output, and the bounds it must keep within."""
    feed: object                  # the input's pieces
    want: object                  # the output's pieces
    peak: Optional[int] = None    # the most resident memory it may take, in bytes
    stack: Optional[int] = None   # a stack limit, in bytes
    space: Optional[int] = None   # an address-space limit, in bytes, under which it must run whole


# Beyond the bytes of the names it holds, the program takes a few MiB: its code, its
# buffers, and at most one of the blocks that a long name is read in.
FEW_MIB = 8 << 20


def one_name(size: int, typed_again: bool) -> Case:
    """A name of size bytes inserted and listed, then deleted by typing it and the list listed once
    more when typed_again, else reported by choice 5: in its bytes plus a few MiB of resident
    memory, or in twice them while the stored name and the typed one are both held; and in twice
    or three times them of address space, since each name is made whole while the blocks that it
    was read in are still held."""
    name = Repeat(b"n", size)
    feed, want = [b"1 ", name, b" 3 "], [MENU, INSERT, MENU, HEADER, name, b"\n", FOOTER, MENU]
    if typed_again:
        feed += [b"2 ", name, b" 3 5"]
        want += [REMOVE, REMOVED, name, b"\n", MENU, HEADER, FOOTER, MENU, EMPTY]
    else:
        feed += [b"5"]
        want += [REMOVED, name, b"\n", EMPTY]
    return Case(feed, want, peak=(2 if typed_again else 1) * size + FEW_MIB,
                space=(3 if typed_again else 2) * size + FEW_MIB)


def descending() -> Case:
    """A million names of 8 bytes inserted in descending order, each at the head, then ended by 5,
    on a 256 KiB stack, in about 48 bytes a name (the node, with the name inside it, and the
    allocator's own account of it) plus a few MiB."""
    count = 1_000_000

    def feed() -> Iterator[bytes]:
        yield from (b"1 %08d\n" % i for i in reversed(range(count)))
        yield b"5\n"

    def want() -> Iterator[bytes]:
        yield from (MENU + INSERT for _ in range(count))
        yield MENU
        yield from (REMOVED + b"%08d\n" % i for i in range(count))
        yield EMPTY

    return Case(feed(), want(), peak=48 * count + FEW_MIB, stack=256 << 10)


def discarded() -> Case:
    """768 MiB passed over without being kept, in under 64 MiB: whitespace of every kind, a choice
    of 3 padded with zeros, and a word at the choice prompt."""
    size = 256 << 20
    return Case([Repeat(b" \t\n\v\f\r", size // 6), b"+", Repeat(b"0", size), b"3 ", Repeat(b"x", size), b" 5"],
                [MENU, HEADER, FOOTER, MENU, MENU, EMPTY], peak=64 << 20)


# A name's storage would grow by doubling if it were not made at its exact size: lengths just past
# a power of two, and just short of the next, show it at once.
CASES = {
    "1 GiB name typed again": lambda: one_name(1 << 30, True),
    "128 MiB + 1 name": lambda: one_name((1 << 27) + 1, False),
    "128 MiB + 1 name typed again": lambda: one_name((1 << 27) + 1, True),
    "192 MiB - 1 name": lambda: one_name((3 << 26) - 1, False),
    "192 MiB - 1 name typed again": lambda: one_name((3 << 26) - 1, True),
    "descending": descending,
    "discarded": discarded,
}


@pytest.mark.parametrize("make", CASES.values(), ids=CASES.keys())
def test_big_input(nomi: Program, make) -> None:
    """The program gives every byte of the output within its bounds of memory and stack."""
    case = make()
    limits = {kind: limit for kind, limit in ((resource.RLIMIT_STACK, case.stack), (resource.RLIMIT_AS, case.space))
              if limit}
    result = nomi.run(Stream(case.feed), expect=case.want, peak=True, timeout=600, limits=limits)
    check(result)
    print(f"peak memory {result.peak / (1 << 20):.1f} MiB")
    if case.peak:
        assert result.peak <= case.peak, f"peak memory {result.peak} bytes, over the {case.peak} allowed"
