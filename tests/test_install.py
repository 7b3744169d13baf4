"""The README's install and uninstall, run as its commands stand against the build under test.

The uninstall must take back every file and folder that the installs put in place and nothing
else: not a folder that was there before, not a file of the user's, not a file whose name is the
first half of the prefix, whose path holds a blank, a semicolon and square brackets; and a package
built from the same build folder in between, whose staged install rewrites CMake's own list of
installed files, must not mislead it. Nor may an install that failed part way, or one under a
relative DESTDIR, escape it; and a record that it cannot use makes it fail.
"""
import os
import shlex
import subprocess
from pathlib import Path
from typing import NamedTuple

import pytest

ROOT = Path(__file__).resolve().parent.parent
INSTALL_SECTION = (ROOT / "README.md").read_text().split("\n## Install\n", 1)[1].split("\n## ", 1)[0]

pytestmark = pytest.mark.not_in("cross", reason="the README installs a program built for this system")

# What the README says an install into ~/.local puts in place.
INSTALLED = {".local/bin/nomi", ".local/share/man/man1/nomi.1.gz", ".local/share/man/it/man1/nomi.1.gz",
             ".local/share/doc/nomi/LICENSE", ".local/share/doc/nomi/NEWS"}
# The home's name: a blank, which splits a command's words, and a semicolon and square brackets,
# which CMake's lists and globs read, must all stand as they are.
HOME = "my home;[1]"
# What a file of the user's holds.
USERS_OWN = b"the user's own\n"


def readme_command(start: str) -> str:
    """The one command of the README's Install section that begins with start."""
    found = [line.strip() for line in INSTALL_SECTION.splitlines() if line.startswith("    " + start)]
    assert len(found) == 1, f"{len(found)} commands in the README's Install section begin with {start!r}"
    return found[0]


def tree(folder: Path) -> dict:
    """Every path under folder, relative to it, with a file's bytes, or None for a folder."""
    return {str(path.relative_to(folder)): None if path.is_dir() else path.read_bytes()
            for path in folder.rglob("*")}


class Case(NamedTuple):
    """The home that the README's commands find, and what happens to it around them."""
    before: list    # folders under the home made before the install
    installs: int   # how many times the README's install runs, each that succeeds followed by a package
    added: list     # files of the user's put under the home after the installs
    # A file of the user's where the install must make a folder, so that the first install fails part
    # way; it is taken away before the next install.
    blocked: str = ""
    # A relative DESTDIR for the README's commands, run with HOME empty so that ~/.local stands for
    # /.local and the install lands under the home all the same.
    destdir: str = ""


CASES = {
    # ~/.profile puts ~/.local/bin on the PATH only if it exists, so a user may well make it first.
    "bin folder made before": Case([".local/bin"], 1, []),
    # The second install makes no folder: the first one's stay recorded.
    "nothing there before, installed twice": Case([], 2, []),
    "a file of the user's in a folder the install made": Case([], 1, [".local/share/man/man1/altro.1"]),
    # The program and the manual pages are in place when the install stops at the documents' folder.
    "an install that failed part way": Case([".local/share"], 1, [], blocked=".local/share/doc"),
    "then one that succeeded": Case([".local/share"], 2, [], blocked=".local/share/doc"),
    "a relative DESTDIR": Case([], 1, [], destdir=HOME),
}


@pytest.fixture
def build(request: pytest.FixtureRequest, nomi) -> Path:
    """The build folder under test, its record of installs set aside for the test and given back."""
    folder = Path(request.config.option.build_folder or Path(nomi.command[-1]).parent).resolve()
    record = folder / "install_record.txt"
    kept = record.read_bytes() if record.exists() else None
    record.unlink(missing_ok=True)
    yield folder
    record.unlink(missing_ok=True)
    if kept is not None:
        record.write_bytes(kept)


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_uninstall_takes_back_what_the_install_put(build: Path, tmp_path: Path, case: Case) -> None:
    """In a home whose path holds a blank, a semicolon and square brackets, beside a file named as its path's first word, the README's
    install into ~/.local, a package made, and the README's uninstall leave everything as it was
    but for the user's own files."""
    place = tmp_path / "place"
    home = place / HOME
    home.mkdir(parents=True)
    (place / "my").write_bytes(b"a file that the path split at its blank would name\n")
    for folder in case.before:
        (home / folder).mkdir(parents=True)
    before = tree(place)
    if case.blocked:
        (home / case.blocked).write_bytes(USERS_OWN)
    environment = dict(os.environ, HOME="", DESTDIR=case.destdir) if case.destdir else dict(os.environ, HOME=str(home))

    def run(command: list, fails: bool = False) -> None:
        result = subprocess.run(command, cwd=place, env=environment, capture_output=True, text=True)
        assert (result.returncode != 0) == fails, \
            f"{command} {'succeeded' if fails else 'failed'}:\n{result.stdout}{result.stderr}"

    def readme(start: str, fails: bool = False) -> None:
        run(["bash", "-c", readme_command(start).replace("build/release", shlex.quote(str(build)))], fails)

    manifest = build / "install_manifest.txt"
    for number in range(case.installs):
        failing = case.blocked != "" and number == 0
        if case.blocked and number == 1:
            (home / case.blocked).unlink()
        readme("cmake --install build/release", fails=failing)
        if failing:
            assert set(tree(home)) & INSTALLED, "the install failed before it put anything in place"
            continue
        assert set(tree(home)) >= INSTALLED, "the install did not put in place what the README says"
        installed = manifest.read_text()
        # A package that cpack makes from the same build folder, through an install of its own.
        run(["cpack", "-G", "TGZ", "-B", str(tmp_path / "package"), "--config", str(build / "CPackConfig.cmake")])
        assert manifest.read_text() != installed, "the package's staged install left CMake's list as it was"
    for added in case.added:
        (home / added).write_bytes(USERS_OWN)
    staged = tree(tmp_path / "package")
    readme("cmake --build build/release --target uninstall")
    assert tree(tmp_path / "package") == staged, "the uninstall took what cpack staged for the package"

    want = dict(before)
    blocking = [case.blocked] if case.blocked and case.installs == 1 else []
    for added in map(home.joinpath, case.added + blocking):
        want.update({str(folder.relative_to(place)): None for folder in added.parents if place in folder.parents})
        want[str(added.relative_to(place))] = USERS_OWN
    after = tree(place)
    assert set(after) == set(want), f"left behind: {sorted(set(after) - set(want))}, " \
                                    f"removed: {sorted(set(want) - set(after))}"
    assert after == want, "a file that the install did not put there was changed"


def test_uninstall_fails_on_a_record_it_cannot_use(build: Path) -> None:
    """A line of the record that names no absolute path makes the uninstall fail, naming it."""
    (build / "install_record.txt").write_text("file my home/.local/bin/nomi\n")
    result = subprocess.run(["cmake", "--build", str(build), "--target", "uninstall"], capture_output=True, text=True)
    assert result.returncode != 0, f"the uninstall passed over a record it could not use:\n{result.stdout}"
    assert "my home/.local/bin/nomi" in result.stdout + result.stderr, "the uninstall did not name the line"
