"""Standard input closed, empty or unreadable; standard output closed, full or a pipe nobody
reads; an address-space limit smaller than a name. Each case checks the output, the one
`nomi: ` line on standard error where there is one, and the exit status."""
import resource
import signal
from typing import NamedTuple, Optional

import pytest

from harness import (CLOSED, DIRECTORY, EMPTY, FOOTER, FULL, HEADER, INSERT, LONG_DIALOGUE, LOST_OUTPUT, MENU,
                     NO_MEMORY, NULL, PIPE, REMOVE, UNREAD, File, Program, Stream, check, huge_name)

pytestmark = pytest.mark.not_in("cross", reason="the emulator stands between the program and its descriptors")

LISTED = HEADER + b"Alfa\nBeta\n" + FOOTER
MEMORY_LIMIT = 64 << 20


class Case(NamedTuple):
    """One way for the program's surroundings to fail it, and how it must end."""
    stdin: object            # bytes, a File or a Stream, or CLOSED, NULL or DIRECTORY
    stdout: str              # PIPE, CLOSED, FULL or UNREAD
    out: Optional[bytes]     # the whole output; None where it goes nowhere it can be read
    err: bytes               # standard error
    status: int              # the exit status, or minus the signal that ends the program
    memory: int = 0          # an address-space limit, when there is one


CASES = {
    "input closed": Case(CLOSED, PIPE, MENU + EMPTY, b"", 0),
    "input unreadable": Case(DIRECTORY, PIPE, MENU + EMPTY, b"", 0),
    "output closed": Case(File(LONG_DIALOGUE), CLOSED, None, LOST_OUTPUT, 1),
    "output full": Case(File(LONG_DIALOGUE), FULL, None, LOST_OUTPUT, 1),
    "output to a pipe nobody reads": Case(NULL, UNREAD, None, b"", -signal.SIGPIPE),
    "name beyond memory while inserting": Case(
        Stream(huge_name(4 * MEMORY_LIMIT, b"1 Alfa 1 Beta 3 1 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + INSERT, NO_MEMORY, 1, MEMORY_LIMIT),
    "name beyond memory while removing": Case(
        Stream(huge_name(4 * MEMORY_LIMIT, b"1 Beta 1 Alfa 3 2 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + REMOVE, NO_MEMORY, 1, MEMORY_LIMIT),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_fault(nomi: Program, case: Case) -> None:
    """The program ends as it should when its surroundings fail it."""
    if case.memory and nomi.sanitized:
        pytest.skip("AddressSanitizer reserves far more address space than the limit")
    result = nomi.run(case.stdin, stdout=case.stdout, limits={resource.RLIMIT_AS: case.memory} if case.memory else None)
    check(result, case.out, case.status, case.err)
    if isinstance(case.stdin, File):
        assert result.offset == len(case.stdin.data), "the dialogue stopped before the end of its input"
