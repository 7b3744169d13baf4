"""The recorded sessions: each NAME.in fed to the program must give exactly NAME.out.

harness.py tells how a case is recorded. Standard error must stay empty.
"""
import re
import shutil
from pathlib import Path

import pytest

from harness import (EMPTY, FOOTER, HEADER, INSERT, MENU, PROMPTS, RECORDED, RECORDED_FOR_WINDOWS, REMOVED, Program,
                     Repeat, Stream, check, recording)


def record(case: Path, out: bytes, status: int) -> None:
    """Writes a case's output and status as recorded files, touching only what changed."""
    files = {case.with_suffix(".out"): out, case.with_suffix(".status"): b"%d\n" % status if status else None}
    for path, data in files.items():
        if data is None:
            path.unlink(missing_ok=True)
        elif not path.exists() or path.read_bytes() != data:
            path.write_bytes(data)


def memcheck(request: pytest.FixtureRequest) -> list:
    """The words that run the program under valgrind's memcheck, when asked for."""
    if not request.config.option.memcheck:
        return []
    for kind in ("sanitized", "cross", "web"):
        if getattr(request.config.option, kind):
            pytest.skip(f"{kind} build: valgrind checks a native program without the sanitizers")
    return [shutil.which("valgrind") or "valgrind", "--quiet", "--error-exitcode=99", "--leak-check=full",
            "--show-leak-kinds=all", "--errors-for-leak-kinds=all"]


@pytest.mark.parametrize("case", RECORDED + RECORDED_FOR_WINDOWS, ids=lambda case: case.stem)
def test_session(nomi: Program, case: Path, request: pytest.FixtureRequest) -> None:
    """The program's output, exit status and standard error on one recorded session."""
    if case.parent.name == "windows" and not nomi.crlf:
        pytest.skip("posix build: a case of the Windows build alone")
    result = nomi.run(nomi.lines(case.read_bytes()), before=memcheck(request))
    if request.config.option.update_golden:
        # A program that could not start, or that failed, is not recorded: every session keeps
        # standard error empty.
        assert not result.stderr, f"nothing recorded: standard error {result.stderr[:400]!r}"
        out = result.stdout.replace(b"\r\n", b"\n") if nomi.crlf else result.stdout
        record(case, out, result.returncode)
        return
    out, status = recording(case)
    check(result, nomi.lines(out), status)


@pytest.mark.parametrize("size", [5000, 1 << 20], ids=["5000 bytes", "1 MiB"])
def test_a_long_name_comes_out_whole(nomi: Program, size: int) -> None:
    """A name longer than any buffer of the writer's, inserted beside a short one, listed and
    reported, comes out byte for byte, in every build: under an emulator too, where the writes
    cannot be counted."""
    name = Repeat(b"n", size)
    lines = nomi.lines
    listed = [lines(HEADER + b"Alfa\n"), name, lines(b"\n" + FOOTER)]
    reported = [lines(REMOVED + b"Alfa\n" + REMOVED), name, lines(b"\n" + EMPTY)]
    result = nomi.run(Stream([b"1 Alfa 1 ", name, b" 3 5"]),
                      expect=[lines(MENU + INSERT + MENU + INSERT + MENU)] + listed + [lines(MENU)] + reported)
    check(result)


def writes(nomi: Program, log: Path, stdin, expect=None) -> int:
    """Runs the program under strace and counts its writes to standard output, after checking the
    output against expect, when given. Its status is not judged: LeakSanitizer, in a sanitized
    build, fails under strace."""
    result = nomi.run(stdin, expect=expect, before=["strace", "-f", "-qq", "-e", "trace=write,writev", "-o", str(log)])
    assert not result.difference, result.difference
    return len(re.findall(rb"^(?:\d+ +)?writev?\(1,", log.read_bytes(), re.M))


def lines_and_prompts(out: bytes) -> int:
    """How many lines and prompts a text holds."""
    return out.count(b"\n") + sum(out.count(prompt) for prompt in PROMPTS)


@pytest.mark.not_in("wine", reason="strace follows Linux programs")
@pytest.mark.parametrize("case", RECORDED, ids=lambda case: case.stem)
def test_one_write_per_line_and_prompt(nomi: Program, case: Path, tmp_path: Path) -> None:
    """Every line and every prompt goes out in a write of its own as soon as it is complete,
    so that a person sees each one before the program waits or goes on."""
    out, _ = recording(case)
    made, want = writes(nomi, tmp_path / "strace.log", case.read_bytes()), lines_and_prompts(out)
    assert made == want, f"{made} writes to standard output for {want} lines and prompts"


@pytest.mark.not_in("wine", reason="strace follows Linux programs")
@pytest.mark.not_in("web", reason="Emscripten's write takes one run of bytes, so a line longer than the 4096 bytes "
                                  "that the pieces are gathered in goes out in a write for each piece")
@pytest.mark.parametrize("size", [1 << 20, 256 << 20], ids=["1 MiB", "256 MiB"])
def test_one_write_for_a_line_of_any_length(nomi: Program, size: int, tmp_path: Path) -> None:
    """A line far longer than any buffer goes out in one write too: a name listed, then reported
    as choice 5 removes it."""
    name = Repeat(b"n", size)
    text = [MENU, INSERT, MENU, HEADER, b"\n", FOOTER, MENU, REMOVED, b"\n", EMPTY]
    made = writes(nomi, tmp_path / "strace.log", Stream([b"1 ", name, b" 3 5"]),
                  expect=text[:4] + [name] + text[4:8] + [name] + text[8:])
    want = sum(map(lines_and_prompts, text))
    assert made == want, f"{made} writes to standard output for {want} lines and prompts"
