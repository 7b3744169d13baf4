"""The recorded sessions: each NAME.in fed to the program must give exactly NAME.out.

A case is NAME.in, fed to standard input, and NAME.out, the exact standard output
expected; NAME.status holds the exit status when it is not 0. Standard error must
stay empty. The cases in windows/ belong to the Windows build alone.
"""
import re
import shutil
from pathlib import Path

import pytest

from harness import PROMPTS, Program, check

HERE = Path(__file__).resolve().parent
FOLDER = HERE / "sessions"
CASES = sorted(FOLDER.glob("*.in"))
WINDOWS_CASES = sorted((FOLDER / "windows").glob("*.in"))


def expected(case: Path) -> tuple:
    """The output and the exit status recorded for a case."""
    status = case.with_suffix(".status")
    return case.with_suffix(".out").read_bytes(), int(status.read_text()) if status.exists() else 0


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
    if request.config.option.sanitized or request.config.option.cross:
        pytest.skip("valgrind checks a native program without the sanitizers")
    return [shutil.which("valgrind") or "valgrind", "--quiet", "--error-exitcode=99", "--leak-check=full",
            "--show-leak-kinds=all", "--errors-for-leak-kinds=all"]


@pytest.mark.parametrize("case", CASES + WINDOWS_CASES, ids=lambda case: case.stem)
def test_session(nomi: Program, case: Path, request: pytest.FixtureRequest) -> None:
    """The program's output, exit status and standard error on one recorded session."""
    if case.parent.name == "windows" and not nomi.crlf:
        pytest.skip("a case of the Windows build alone")
    result = nomi.run(nomi.lines(case.read_bytes()), before=memcheck(request))
    if request.config.option.update_golden:
        out = result.stdout.replace(b"\r\n", b"\n") if nomi.crlf else result.stdout
        record(case, out, result.returncode)
        return
    out, status = expected(case)
    check(result, nomi.lines(out), status)


@pytest.mark.not_in("cross", reason="strace follows Linux programs")
@pytest.mark.parametrize("case", CASES, ids=lambda case: case.stem)
def test_one_write_per_line_and_prompt(nomi: Program, case: Path, tmp_path: Path) -> None:
    """Every line and every prompt goes out in a write of its own as soon as it is complete,
    so that a person sees each one before the program waits or goes on."""
    log = tmp_path / "strace.log"
    nomi.run(case.read_bytes(), before=["strace", "-f", "-qq", "-e", "trace=write,writev", "-o", str(log)])
    writes = re.findall(rb"^(?:\d+ +)?writev?\(1,", log.read_bytes(), re.M)
    out, _ = expected(case)
    want = out.count(b"\n") + sum(out.count(prompt) for prompt in PROMPTS)
    assert len(writes) == want, f"{len(writes)} writes to standard output for {want} lines and prompts"
