#!/usr/bin/env python3
"""Talks to the program on a real pseudo-terminal, as a person at a keyboard.

Each answer is typed only once the text that should precede it is on the
screen; a prompt that is not there while the program waits fails the test.

usage: pty_session.py PROGRAM
"""
import os
import pty
import select
import subprocess
import sys
import time

import dialogue

WAIT = 10.0  # seconds a prompt may take to show; generous for loaded machines

# The menu and its prompt as the terminal shows them, each line end as CR LF.
MENU = dialogue.MENU.decode().replace("\n", "\r\n")

# (what must be on the screen, what the user then types); the terminal echoes
# the typing and turns each line feed the program writes into CR LF.
SESSIONS = {
    "insert, print, delete and end": [
        (MENU, "1\r"),
        ("1\r\nNome da inserire: ", "Mario\r"),
        ("Mario\r\n" + MENU, "3\r"),
        ("3\r\n-- Elenco dei nomi: --\r\nMario\r\n-- Fine elenco --\r\n" + MENU, "2\r"),
        ("2\r\nNome da eliminare: ", "Mario\r"),
        ("Mario\r\nNome eliminato: Mario\r\n" + MENU, "7\r"),
        ("7\r\n" + MENU, "1 Anna\r"),
        ("1 Anna\r\nNome da inserire: " + MENU, "5\r"),
        ("5\r\nNome eliminato: Anna\r\nLista vuota\r\n", None),
    ],
    "end of input typed at the name prompt": [
        (MENU, "1\r"),
        ("1\r\nNome da inserire: ", "\x04"),
        (MENU + "Nome eliminato: \r\nLista vuota\r\n", None),
    ],
}


def read_until(master: int, want: bytes, screen: bytearray) -> None:
    """Reads the terminal until screen ends with want, or fails after WAIT seconds."""
    deadline = time.monotonic() + WAIT
    while not screen.endswith(want):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            raise AssertionError(f"waited {WAIT} s for {want!r}; the screen ends with {bytes(screen[-200:])!r}")
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the program has ended and closed the terminal
            chunk = b""
        if not chunk:
            raise AssertionError(f"the terminal closed before {want!r}; it ends with {bytes(screen[-200:])!r}")
        screen += chunk


def converse(program: str, steps) -> None:
    """Runs one session on a fresh terminal and checks that it ends with status 0."""
    master, slave = pty.openpty()
    child = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=subprocess.PIPE, start_new_session=True)
    os.close(slave)
    screen = bytearray()
    try:
        for want, typed in steps:
            read_until(master, want.encode(), screen)
            screen.clear()
            if typed is not None:
                os.write(master, typed.encode())
        status = child.wait(timeout=WAIT)
        errors = child.stderr.read()
        assert status == 0, f"exit status {status}"
        assert not errors, f"standard error not empty: {errors!r}"
    finally:
        child.kill()
        child.wait()
        child.stderr.close()
        os.close(master)


def main() -> int:
    failed = 0
    for name, steps in SESSIONS.items():
        try:
            converse(sys.argv[1], steps)
            print(f"ok: {name}")
        except AssertionError as fault:
            failed += 1
            print(f"FAILED: {name}: {fault}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
