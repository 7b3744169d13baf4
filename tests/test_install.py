"""The README's install and uninstall, run as its commands stand against the build under test.

The uninstall must take back every file and folder that the installs put in place and nothing
else: not a folder that was there before, not a file of the user's, not a file whose name is the
first half of the prefix, whose path holds a blank, a semicolon and square brackets; and a package
built from the same build folder in between, whose staged install rewrites CMake's own list of
installed files, must not mislead it. Nor may an install that failed part way, or one under a
relative DESTDIR, a prefix that climbs out of a symbolic link or a build folder copied elsewhere
escape it; a file of the user's that a failed install did not get to replace stays; a prefix that
the record cannot hold is refused before anything is placed; and a record that the uninstall
cannot use makes it fail before it removes anything.
"""
import os
import re
import shlex
import shutil
import subprocess
from pathlib import Path
from typing import NamedTuple

import pytest

ROOT = Path(__file__).resolve().parent.parent
INSTALL_SECTION = (ROOT / "README.md").read_text().split("\n## Install\n", 1)[1].split("\n## ", 1)[0]

pytestmark = pytest.mark.not_in("cross", "web", reason="the README installs a program built for this system")

# What the README says an install into ~/.local puts in place.
INSTALLED = {".local/bin/nomi", ".local/share/man/man1/nomi.1.gz", ".local/share/man/it/man1/nomi.1.gz",
             ".local/share/doc/nomi/LICENSE", ".local/share/doc/nomi/NEWS"}
# The home's name: a blank, which splits a command's words, and a semicolon and square brackets,
# which CMake's lists and globs read, must all stand as they are.
HOME = "my home;[1]"
# What a file of the user's holds.
USERS_OWN = b"the user's own\n"
# The files that the install places in the documents' folder, whichever they are.
DOCUMENTS = sorted(path for path in INSTALLED if path.startswith(".local/share/doc/nomi/"))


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
    # The prefix given to the install in place of ~/.local, as a word of the shell, and the folder
    # under the home where the install truly lands.
    prefix: str = "~/.local"
    lands: str = ".local"
    # Symbolic links under the home, each (NAME, TARGET), made before the install.
    links: tuple = ()
    # Files of the user's under the home before the install, which must stay as they are unless the
    # install itself removes them.
    own: tuple = ()
    # A fault that strace injects into each call of the first install that names a file of the user's,
    # and that stops it there.
    stops: str = ""
    # Words of the message with which the first install refuses the prefix, having placed nothing.
    refused: str = ""
    # When the build folder is copied elsewhere, its record with it, for the README's commands to run
    # from the copy: "before" the installs, or "after" them, the original then losing its record as
    # if it were gone.
    copied: str = ""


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
    # The system follows the link, then its "..": the files land beside the link's target, and the
    # user's own program, where the prefix's text would put them, stays.
    "a prefix with .. after a symbolic link": Case(["deep/real"], 1, [], prefix="~/link/../.local",
                                                   lands="deep/.local", links=(("link", "deep/real"),),
                                                   own=(".local/bin/nomi",)),
    # A record of one path to a line cannot hold this prefix, which would read as the user's file.
    "a prefix holding a line feed": Case([], 1, [], prefix="~/notes$'\\n'.local", own=("notes",),
                                         refused="line feed"),
    "a build folder copied, the original gone": Case([], 1, [], copied="after"),
    "installed from a copy of the build folder": Case([], 1, [], copied="before"),
    # The disk fills in the documents' folder, where files of the user's stand that the install
    # would have replaced: it stops at the first, which CMake removes before it writes in its place.
    "a disk full where files of the user's stand": Case([], 1, [], own=tuple(DOCUMENTS),
                                                        stops="openat:error=ENOSPC"),
    "Ctrl-C as the install was to replace a file of the user's": Case([], 1, [], own=tuple(DOCUMENTS),
                                                                      stops="unlink:signal=INT:error=EINTR"),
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
    for name, target in case.links:
        (home / name).symlink_to(target)
    for own in map(home.joinpath, case.own):
        own.parent.mkdir(parents=True, exist_ok=True)
        own.write_bytes(USERS_OWN)
    before = tree(place)
    if case.blocked:
        (home / case.blocked).write_bytes(USERS_OWN)
    environment = dict(os.environ, HOME="", DESTDIR=case.destdir) if case.destdir else dict(os.environ, HOME=str(home))
    landed = {str(case.lands / Path(path).relative_to(".local")) for path in INSTALLED}

    def run(command: list, fails: bool = False) -> str:
        result = subprocess.run(command, cwd=place, env=environment, capture_output=True, text=True)
        assert (result.returncode != 0) == fails, \
            f"{command} {'succeeded' if fails else 'failed'}:\n{result.stdout}{result.stderr}"
        return result.stdout + result.stderr

    def readme(start: str, folder: Path, fails: bool = False, under: tuple = ()) -> str:
        command = readme_command(start).replace("build/release", shlex.quote(str(folder)))
        return run([*under, "bash", "-c", command.replace("~/.local", case.prefix)], fails)

    def copy() -> Path:
        """A copy of the build folder, beside the original, as a user may copy one."""
        shutil.copytree(build, tmp_path / "copy", symlinks=True, ignore=shutil.ignore_patterns("Testing"))
        return tmp_path / "copy"

    commands = copy() if case.copied == "before" else build
    # The install's script names the original's list, wherever it runs from.
    manifest = build / "install_manifest.txt"
    removed = set()  # the user's files that the install itself removed, as strace saw
    for number in range(case.installs):
        failing = number == 0 and bool(case.blocked or case.stops or case.refused)
        if case.blocked and number == 1:
            (home / case.blocked).unlink()
        log = tmp_path / "strace.log"
        under = ("strace", "-f", "-qq", "-o", str(log), "-e", f"inject={case.stops}",
                 *[word for own in case.own for word in ("-P", str(home / own))]) if case.stops and failing else ()
        said = readme("cmake --install build/release", commands, fails=failing, under=under)
        if under:
            # CMake removes a file before it writes the one that takes its place.
            removed |= set(re.findall(r'unlink\("(.*)"\) = 0', log.read_text()))
        if case.refused and failing:
            assert case.refused in said, f"the install refused the prefix without saying why:\n{said}"
            assert tree(place) == before, "the install put something in place before it refused the prefix"
            continue
        if failing:
            assert set(tree(home)) & landed, "the install failed before it put anything in place"
            continue
        assert set(tree(home)) >= landed, "the install did not put in place what the README says"
        installed = manifest.read_text()
        # A package that cpack makes from the same build folder, through an install of its own.
        run(["cpack", "-G", "TGZ", "-B", str(tmp_path / "package"), "--config", str(build / "CPackConfig.cmake")])
        assert manifest.read_text() != installed, "the package's staged install left CMake's list as it was"
    for added in case.added:
        (home / added).write_bytes(USERS_OWN)
    if case.copied == "after":
        commands = copy()
        (build / "install_record.txt").unlink()
    staged = tree(tmp_path / "package")
    readme("cmake --build build/release --target uninstall", commands)
    assert tree(tmp_path / "package") == staged, "the uninstall took what cpack staged for the package"

    want = {path: content for path, content in before.items() if str(place / path) not in removed}
    blocking = [case.blocked] if case.blocked and case.installs == 1 else []
    for added in map(home.joinpath, case.added + blocking):
        want.update({str(folder.relative_to(place)): None for folder in added.parents if place in folder.parents})
        want[str(added.relative_to(place))] = USERS_OWN
    after = tree(place)
    assert set(after) == set(want), f"left behind: {sorted(set(after) - set(want))}, " \
                                    f"removed: {sorted(set(want) - set(after))}"
    assert after == want, "a file that the install did not put there was changed"


# Records that the uninstall cannot use, each with the line that it must name; FOLDER stands for
# the folder of the files that the earlier lines name.
UNUSABLE = {
    "a line that names no absolute path": ("file FOLDER/nomi\nfile my home/.local/bin/nomi\n",
                                           "my home/.local/bin/nomi"),
    # As when writing the record stopped part way through a path, which names another file.
    "a last line cut short": ("file FOLDER/nomi\nfile FOLDER/no", "FOLDER/no"),
}


@pytest.mark.parametrize("record, named", UNUSABLE.values(), ids=UNUSABLE.keys())
def test_uninstall_fails_on_a_record_it_cannot_use(build: Path, tmp_path: Path, record: str, named: str) -> None:
    """A line of the record that the uninstall cannot use makes it fail, naming the line, before it
    removes any file."""
    for name in ("nomi", "no"):
        (tmp_path / name).write_bytes(USERS_OWN)
    (build / "install_record.txt").write_text(record.replace("FOLDER", str(tmp_path)))
    result = subprocess.run(["cmake", "--build", str(build), "--target", "uninstall"], capture_output=True, text=True,
                            timeout=60)
    assert result.returncode != 0, f"the uninstall passed over a record it could not use:\n{result.stdout}"
    said = result.stdout + result.stderr
    assert named.replace("FOLDER", str(tmp_path)) in said, f"the uninstall did not name the line:\n{said}"
    assert tree(tmp_path) == {"nomi": USERS_OWN, "no": USERS_OWN}, "the uninstall removed a file before it failed"
