"""The program on a real pseudo-terminal, as a person at a keyboard sees it.

Each answer is typed only once the text before it is on the screen, so a prompt
that is not shown while the program waits fails the test. The terminal echoes
the typing and turns each line feed that the program writes into CR LF.
"""
import pexpect
import pytest

from harness import MENU, Program

pytestmark = pytest.mark.not_in("wine", reason="under Wine the terminal is Wine's console")

WAIT = 10  # seconds a prompt may take to show; generous for loaded machines
SHOWN = MENU.decode().replace("\n", "\r\n")

# (what must be on the screen, what the user then types); None ends the typing.
SESSIONS = {
    "insert, print, delete and end": [
        (SHOWN, "1\r"),
        ("1\r\nNome da inserire: ", "Mario\r"),
        ("Mario\r\n" + SHOWN, "3\r"),
        ("3\r\n-- Elenco dei nomi: --\r\nMario\r\n-- Fine elenco --\r\n" + SHOWN, "2\r"),
        ("2\r\nNome da eliminare: ", "Mario\r"),
        ("Mario\r\nNome eliminato: Mario\r\n" + SHOWN, "7\r"),
        ("7\r\n" + SHOWN, "1 Anna\r"),
        ("1 Anna\r\nNome da inserire: " + SHOWN, "5\r"),
        ("5\r\nNome eliminato: Anna\r\nLista vuota\r\n", None),
    ],
    "end of input typed at the choice prompt": [
        (SHOWN, "1 Anna\r"),
        ("1 Anna\r\nNome da inserire: " + SHOWN, "\x04"),
        ("Nome eliminato: Anna\r\nLista vuota\r\n", None),
    ],
    "end of input typed at the name prompt": [
        (SHOWN, "1\r"),
        ("1\r\nNome da inserire: ", "\x04"),
        (SHOWN + "Nome eliminato: \r\nLista vuota\r\n", None),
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
        child.close()
        assert child.exitstatus == 0, f"exit status {child.exitstatus}, signal {child.signalstatus}"
    finally:
        child.close(force=True)
