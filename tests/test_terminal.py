"""The program on a real pseudo-terminal, as a person at a keyboard sees it.

Each answer is typed only once the text before it is on the screen, so a prompt
that is not shown while the program waits fails the test. The terminal echoes
the typing and turns each line feed that the program writes into CR LF.
"""
import time

import pexpect
import pytest

from harness import EMPTY, FOOTER, HEADER, INSERT, MENU, REMOVE, REMOVED, Program

pytestmark = pytest.mark.not_in("wine", reason="under Wine the terminal is Wine's console")

WAIT = 10  # seconds a prompt may take to show; generous for loaded machines


def screen(*texts: bytes) -> str:
    """Texts joined as the terminal shows them, each line feed as CR LF: the program's, and the
    echo of what the user typed, whose Enter shows as a line end."""
    return b"".join(texts).decode().replace("\n", "\r\n")


# (what must be on the screen, what the user then types); None ends the typing.
SESSIONS = {
    "insert, print, delete and end": [
        (screen(MENU), "1\r"),
        (screen(b"1\n", INSERT), "Mario\r"),
        (screen(b"Mario\n", MENU), "3\r"),
        (screen(b"3\n", HEADER, b"Mario\n", FOOTER, MENU), "2\r"),
        (screen(b"2\n", REMOVE), "Mario\r"),
        (screen(b"Mario\n", REMOVED, b"Mario\n", MENU), "7\r"),
        (screen(b"7\n", MENU), "1 Anna\r"),
        (screen(b"1 Anna\n", INSERT, MENU), "5\r"),
        (screen(b"5\n", REMOVED, b"Anna\n", EMPTY), None),
    ],
    "end of input typed at the choice prompt": [
        (screen(MENU), "1 Anna\r"),
        (screen(b"1 Anna\n", INSERT, MENU), "\x04"),
        (screen(REMOVED, b"Anna\n", EMPTY), None),
    ],
    "end of input typed at the name prompt": [
        (screen(MENU), "1\r"),
        (screen(b"1\n", INSERT), "\x04"),
        (screen(MENU, REMOVED, b"\n", EMPTY), None),
    ],
}


@pytest.mark.parametrize("steps", SESSIONS.values(), ids=SESSIONS.keys())
def test_terminal(nomi: Program, steps: list) -> None:
    """Every text is on the screen, and nothing else, before the next answer is typed; the session
    ends by itself with status 0."""
    child = pexpect.spawn(nomi.command[0], nomi.command[1:], timeout=WAIT)
    try:
        for shown, typed in steps:
            try:
                child.expect_exact(shown)
            except pexpect.TIMEOUT:
                raise AssertionError(f"waited {WAIT} s for {shown!r}; the screen shows {child.before!r}") from None
            assert child.before == b"", f"before {shown!r} the screen showed {child.before!r}"
            if typed is not None:
                child.send(typed)
        child.expect_exact(pexpect.EOF)
        assert child.before == b"", f"after the end the screen showed {child.before!r}"
        # The terminal closes as the program ends, but its process may take a moment more to go, as
        # Node's does.
        deadline = time.monotonic() + WAIT
        while child.isalive() and time.monotonic() < deadline:
            time.sleep(0.01)
        assert not child.isalive(), f"the program closed the terminal, and was still running {WAIT} s later"
        assert child.exitstatus == 0, f"exit status {child.exitstatus}, signal {child.signalstatus}"
    finally:
        child.close(force=True)
