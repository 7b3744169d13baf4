"""What a release says of itself, and the time that a build of it records.

NEWS and the Debian package's changelog tell the same releases, newest first, in the same words,
the newest being the project's version. The source's time, which the packages record and the
manual pages give as their date, is SOURCE_DATE_EPOCH, else the time that a release tarball
carries, else the last commit's in a clone whose top is the source folder, and never the time of
some other repository that the source lies in. A packager's first configure, with Arch's flags,
gives the Python tests a Python that has pytest, even where another python3 comes first on the
PATH, and keeps the flags' level of _FORTIFY_SOURCE without calling -D_FORTIFY_SOURCE=3 refused.
"""
import os
import re
import subprocess
import sys
import time
from pathlib import Path
from typing import NamedTuple, Optional

import pytest

from harness import VERSION

ROOT = Path(__file__).resolve().parent.parent

pytestmark = pytest.mark.not_in("cross", "web", reason="the release's files are the same in every build; the native "
                                                       "one checks them")


def releases(text: str, heading: str, end: str) -> list:
    """Each release that text tells of, in its order, as its version and the words said of it,
    each list item's mark left out."""
    found = []
    for match in re.finditer(heading, text, re.M):
        body = re.split(f"{heading}|{end}", text[match.end():], maxsplit=1, flags=re.M)[0]
        found.append((match.group(1), re.sub(r"^\s*[-*]\s", " ", body, flags=re.M).split()))
    return found


def test_news_and_the_debian_changelog_tell_the_same_releases():
    news = releases((ROOT / "NEWS").read_text(), r"^\* nomi (\S+)$", r"\Z")
    changelog_text = (ROOT / "cmake" / "debian" / "changelog").read_text().replace("@PROJECT_VERSION@", VERSION)
    changelog = releases(changelog_text, r"^nomi \((\S+)\) .*$", r"^ -- ")
    assert [version for version, _ in news] == [version for version, _ in changelog]
    assert news and news[0][0] == VERSION, "NEWS does not begin with the project's version"
    for (version, said), (_, logged) in zip(news, changelog):
        assert said == logged, f"NEWS and the Debian changelog say different things of {version}"


# The times that each place holds in the cases below.
CARRIED, OWN_COMMIT, OTHER_COMMIT, EPOCH = 1700000000, 1600000000, 1500000000, 1400000000
# A clone's cmake/source-time.txt holds git archive's placeholder, a tarball's the commit's time.
PLACEHOLDER = "$Format:%ct$\n"


class Case(NamedTuple):
    """A source folder, where it lies, and the time that a build of it must take."""
    carries: bool                 # whether it carries a release tarball's time
    repository: Optional[str]     # "own" where it is a repository's top, "other" where it lies inside one
    epoch: bool                   # whether SOURCE_DATE_EPOCH is set
    origin: str                   # whence the time comes
    time: str                     # the time taken, "" where none is found


CASES = {
    "a tarball": Case(True, None, False, "tarball", str(CARRIED)),
    "a tarball unpacked inside another repository": Case(True, "other", False, "tarball", str(CARRIED)),
    "a tarball kept in a repository of its own": Case(True, "own", False, "tarball", str(CARRIED)),
    "a clone": Case(False, "own", False, "commit", str(OWN_COMMIT)),
    "a copy inside another repository": Case(False, "other", False, "none", ""),
    "a copy alone": Case(False, None, False, "none", ""),
    "SOURCE_DATE_EPOCH set for a tarball in a repository": Case(True, "own", True, "SOURCE_DATE_EPOCH", str(EPOCH)),
}


def git_environment() -> dict:
    """The environment without the settings of any repository or user of the machine."""
    environment = {name: value for name, value in os.environ.items()
                   if not name.startswith("GIT_") and name != "SOURCE_DATE_EPOCH"}
    return dict(environment, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL=os.devnull)


def commit(folder: Path, when: int) -> None:
    """Makes folder a git repository with one commit of all it holds, made at when."""
    environment = dict(git_environment(), GIT_AUTHOR_DATE=f"@{when} +0000", GIT_COMMITTER_DATE=f"@{when} +0000")
    for command in (["init", "-q"], ["add", "-A"], ["commit", "-q", "--allow-empty", "-m", "a commit"]):
        subprocess.run(["git", "-C", str(folder), "-c", "user.name=nomi", "-c", "user.email=nomi@example.org",
                        *command], env=environment, check=True)


def source_time(source: Path, environment: dict) -> tuple:
    """The time that a build of source takes, and whence, as cmake/source-time.cmake finds them."""
    run = subprocess.run(["cmake", f"-Dsource={source}", "-P", str(ROOT / "cmake" / "source-time.cmake")],
                         env=environment, capture_output=True, text=True, check=True)
    found, origin = run.stdout.rstrip("\n").split(" ")
    return origin, found


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_source_time(tmp_path: Path, case: Case) -> None:
    source = (tmp_path / "other" if case.repository == "other" else tmp_path) / f"nomi-{VERSION}"
    (source / "cmake").mkdir(parents=True)
    (source / "cmake" / "source-time.txt").write_text(f"# a comment\n{CARRIED}\n" if case.carries else PLACEHOLDER)
    if case.repository == "own":
        commit(source, OWN_COMMIT)
    elif case.repository == "other":
        commit(tmp_path / "other", OTHER_COMMIT)
    environment = dict(git_environment(), SOURCE_DATE_EPOCH=str(EPOCH)) if case.epoch else git_environment()

    assert source_time(source, environment) == (case.origin, case.time)


def test_manual_pages_carry_the_source_date(request: pytest.FixtureRequest) -> None:
    """Both manual pages give the source's time as their date."""
    folder = Path(request.config.option.build_folder or ROOT / "build" / "default")
    # Git answers in a clone that another user owns only when told to trust it, as where the suite
    # runs as a user other than the clone's; without an answer the clone would seem to carry no
    # time. The trust is given to this question alone, beside any settings of the environment's.
    given = int(os.environ.get("GIT_CONFIG_COUNT", "0"))
    trusted = dict(os.environ, GIT_CONFIG_COUNT=str(given + 1),
                   **{f"GIT_CONFIG_KEY_{given}": "safe.directory", f"GIT_CONFIG_VALUE_{given}": str(ROOT)})
    origin, found = source_time(ROOT, trusted)
    if origin == "none":
        pytest.fail("this source carries no time, so its build took the time of its configure: run the suite "
                    "in a clone, from a release tarball, or with SOURCE_DATE_EPOCH set", pytrace=False)
    date = time.strftime("%Y-%m-%d", time.gmtime(int(found)))
    for page in ("man/man1/nomi.1", "man/it/man1/nomi.1"):
        heading = next(line for line in (folder / page).read_text().splitlines() if line.startswith(".TH "))
        assert heading.split()[3] == date, f"{page}'s date is not the source's ({origin}): configure again"


class Configured(NamedTuple):
    """A build folder and what its configure printed."""
    folder: Path
    output: str


@pytest.fixture(scope="module")
def packagers_configure(tmp_path_factory: pytest.TempPathFactory) -> Configured:
    """The source configured as a packager first configures it, with Arch's flags and build type None,
    and with a python3 first on the PATH that lacks pytest, as a venv, conda or a pyenv shim may."""
    if subprocess.run(["/usr/bin/python3", "-c", "import pytest, hypothesis, pexpect"]).returncode:
        pytest.fail("/usr/bin/python3, which configure falls back on, lacks pytest, Hypothesis or pexpect",
                    pytrace=False)
    folder = tmp_path_factory.mktemp("packager")
    shims = folder / "shims"
    shims.mkdir()
    # Python without its site folders, which hold pytest.
    (shims / "python3").write_text(f'#!/bin/sh\nexec "{sys.executable}" -S "$@"\n')
    (shims / "python3").chmod(0o755)
    environment = {name: value for name, value in os.environ.items() if not name.startswith(("CXX", "CPP"))}
    environment.update(PATH=f"{shims}{os.pathsep}{os.environ['PATH']}", CXXFLAGS="-Wp,-D_FORTIFY_SOURCE=2")
    run = subprocess.run(["cmake", "-S", str(ROOT), "-B", str(folder / "build"), "-DCMAKE_BUILD_TYPE=None",
                          "-DBUILD_TESTING=ON"], env=environment, capture_output=True, text=True, check=True)
    return Configured(folder / "build", run.stdout + run.stderr)


def test_a_packagers_first_configure_gives_the_tests_a_python_with_pytest(packagers_configure: Configured) -> None:
    """Every Python test runs with the Python that has pytest, not with the first python3 on the PATH."""
    tests = (packagers_configure.folder / "tests" / "CTestTestfile.cmake").read_text()
    pythons = set(re.findall(r'^add_test\(\S+ "([^"]+)" "-B" "-m" "pytest"', tests, re.M))
    assert pythons == {"/usr/bin/python3"}, f"the Python tests run by {pythons or 'no Python'}"


def test_a_packagers_fortify_level_stands_and_is_not_called_refused(packagers_configure: Configured) -> None:
    """Configure says that the flags' own _FORTIFY_SOURCE level stands, and calls no option refused for it."""
    output = packagers_configure.output
    assert "_FORTIFY_SOURCE stays at the level that the compile flags set" in output
    # Nor is an option named that only another compiler would take.
    left_out = re.findall(r"^-- Options left out, which this toolchain refuses.*$", output, re.M)
    for option in ("-D_FORTIFY_SOURCE=3", "-fdebug-default-version=4"):
        assert not any(option in line for line in left_out), f"configure called {option} refused: {left_out}"
