"""Standard input closed, empty or unreadable; standard output closed, full or a pipe nobody
reads; an address-space limit smaller than a name. Each case checks the output, the one
`nomi: ` line on standard error where there is one, and the exit status. Last, where a
program that ends leaves the offset of a file it was reading."""
import resource
import signal
from typing import NamedTuple, Optional

import pytest

from harness import (CLOSED, DIRECTORY, EMPTY, FOOTER, FULL, HEADER, INSERT, LONG_DIALOGUE, LOST_INPUT, LOST_OUTPUT,
                     MENU, NO_MEMORY, NULL, PIPE, REMOVE, REMOVED, UNREAD, File, Program, Stalled, Stream, check,
                     huge_name)

# Under an emulator only the cases marked emulated run: it may stand between the program and its
# descriptors, but it passes on a read or a write that fails, and an allocation beyond a limit.
BETWEEN = "the emulator stands between the program and its descriptors"
LISTED = HEADER + b"Alfa\nBeta\n" + FOOTER
MEMORY_LIMIT = 64 << 20


class Case(NamedTuple):
    """One way for the program's surroundings to fail it, and how it must end."""
    stdin: object            # bytes, a File, a Stalled pipe or a Stream, or CLOSED, NULL or DIRECTORY
    stdout: str              # PIPE, CLOSED, FULL or UNREAD
    out: Optional[bytes]     # the whole output; None where it goes nowhere it can be read
    err: bytes               # standard error
    status: int              # the exit status, or minus the signal that ends the program
    memory: int = 0          # a memory limit, when there is one
    limit: int = resource.RLIMIT_AS  # which limit that is: of the address space, or of the data (ulimit -d)
    emulated: bool = False   # the case holds under an emulator too


CASES = {
    # The end of the input is a clean end; a read that fails is owned up to once the dialogue is over.
    "input empty": Case(NULL, PIPE, MENU + EMPTY, b"", 0),
    "input closed": Case(CLOSED, PIPE, MENU + EMPTY, LOST_INPUT, 1),
    "input a directory": Case(DIRECTORY, PIPE, MENU + EMPTY, LOST_INPUT, 1, emulated=True),
    "input failing after two names": Case(
        Stalled(b"1 Beta 1 Alfa "), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + REMOVED + b"Alfa\n" + REMOVED + b"Beta\n" + EMPTY, LOST_INPUT, 1),
    "input unreadable and output full": Case(DIRECTORY, FULL, None, LOST_INPUT + LOST_OUTPUT, 1, emulated=True),
    "output closed": Case(File(LONG_DIALOGUE), CLOSED, None, LOST_OUTPUT, 1),
    "output full": Case(File(LONG_DIALOGUE), FULL, None, LOST_OUTPUT, 1, emulated=True),
    "output to a pipe nobody reads": Case(NULL, UNREAD, None, b"", -signal.SIGPIPE),
    "name beyond memory while inserting": Case(
        Stream(huge_name(4 * MEMORY_LIMIT, b"1 Alfa 1 Beta 3 1 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + INSERT, NO_MEMORY, 1, MEMORY_LIMIT),
    "name beyond memory while removing": Case(
        Stream(huge_name(4 * MEMORY_LIMIT, b"1 Beta 1 Alfa 3 2 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + REMOVE, NO_MEMORY, 1, MEMORY_LIMIT),
    "name beyond a data limit": Case(
        Stream(huge_name(4 * MEMORY_LIMIT, b"1 Alfa 1 Beta 3 1 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + INSERT, NO_MEMORY, 1, MEMORY_LIMIT, resource.RLIMIT_DATA,
        emulated=True),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_fault(nomi: Program, case: Case) -> None:
    """The program ends as it should when its surroundings fail it."""
    if nomi.cross and not case.emulated:
        pytest.skip(f"cross build: {BETWEEN}")
    if case.memory and nomi.sanitized:
        pytest.skip("AddressSanitizer reserves far more address space than the limit")
    limits = {case.limit: case.memory} if case.memory else None
    if limits and nomi.cross and nomi.run(b"5", limits=limits).returncode != 0:
        pytest.skip("cross build: the emulator does not start within the limit")
    result = nomi.run(case.stdin, stdout=case.stdout, limits=limits)
    check(result, None if case.out is None else nomi.lines(case.out), case.status, nomi.lines(case.err))
    if isinstance(case.stdin, File):
        assert result.offset == len(case.stdin.data), "the dialogue stopped before the end of its input"


# (input from a file, what a later reader of the same open file finds there)
LEFT_OVER = {
    "line end after the final choice": (b"1 Anna 5\nresto della riga\naltra\n", b"\nresto della riga\naltra\n"),
    "bytes that follow the choice's digits": (b"1 Anna 3 05xyz tail", b"xyz tail"),
    "choice 5 at the very end": (b"1 Anna 5", b""),
    "input ended while a name was asked for": (b"1 Anna\n1", b""),
}


@pytest.mark.not_in("cross", reason=BETWEEN)
@pytest.mark.parametrize("feed, rest", LEFT_OVER.values(), ids=LEFT_OVER.keys())
def test_input_left_after_the_last_byte_used(nomi: Program, feed: bytes, rest: bytes) -> None:
    """A program that reads the same open file next goes on just past the last byte this one took."""
    result = nomi.run(File(feed))
    check(result, None, 0)
    assert feed[result.offset:] == rest
