"""The options that tell the tests which program to run and how it was built, and its fixture."""
import os
import subprocess
import sys
from pathlib import Path

import pytest
from hypothesis import HealthCheck, settings

from harness import Program

ROOT = Path(__file__).resolve().parent.parent

# The exit status of a run in which every case was skipped, which CTest shows as a skipped test
# rather than a passed one (SKIP_RETURN_CODE in tests/CMakeLists.txt).
ALL_SKIPPED = 77

# The random sessions, two to an example: a fixed 3000 in CI, so that a run repeats; many more,
# new each time, at will.
settings.register_profile("ci", derandomize=True, max_examples=1500, deadline=None, database=None,
                          suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])
settings.register_profile("long", max_examples=100_000, deadline=None, database=None, print_blob=True,
                          suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])
settings.load_profile("ci")


def pytest_addoption(parser: pytest.Parser) -> None:
    """Adds the options that describe the program under test and the modes of the suite."""
    group = parser.getgroup("nomi")
    group.addoption("--program", action="append", metavar="WORD",
                    help="one word of the command that runs the program, repeated for each word, an emulator's "
                         "first (default: build/default/nomi)")
    group.addoption("--crlf", action="store_true",
                    help="the program reads and writes each line end as CR LF, as Windows' text streams do")
    group.addoption("--sanitized", action="store_true",
                    help="the program carries AddressSanitizer and UndefinedBehaviorSanitizer")
    group.addoption("--cross", action="store_true",
                    help="the program is built for another system and runs under an emulator")
    group.addoption("--wine", action="store_true",
                    help="the emulator is Wine, which stands between the program and the system's descriptors")
    group.addoption("--bits", type=int, default=64, choices=[32, 64],
                    help="how wide the program's addresses are (default: 64)")
    group.addoption("--build-folder", metavar="FOLDER",
                    help="the build folder that made the program, whose install the install tests try "
                         "(default: the program's own folder)")
    group.addoption("--memcheck", action="store_true",
                    help="run the recorded sessions under valgrind's memcheck, where a block held at exit fails")
    group.addoption("--locale", metavar="FOLDER",
                    help="run the program as a user of the locale that localedef compiled into FOLDER "
                         "(LOCPATH its parent, LC_ALL its name), whose collation and numbers differ from C's")
    group.addoption("--update-golden", action="store_true",
                    help="rewrite each recorded session's NAME.out and NAME.status from the program's output")


def pytest_configure(config: pytest.Config) -> None:
    """Declares the marker that skips a test in the builds where it cannot run."""
    config.addinivalue_line("markers", "not_in(*facts, reason): skip in a build that is cross, wine or sanitized")


@pytest.fixture(scope="session")
def nomi(request: pytest.FixtureRequest) -> Program:
    """The program under test; nomi.run(stdin) gives its stdout, stderr and returncode."""
    options = request.config.option
    command = options.program or [str(ROOT / "build" / "default" / "nomi")]
    environment = under_locale(Path(options.locale)) if options.locale else None
    return Program(command, crlf=options.crlf, sanitized=options.sanitized, cross=options.cross, wine=options.wine,
                   bits=options.bits, environment=environment)


def under_locale(folder: Path) -> dict:
    """This process's environment with the locale compiled into folder in force, once a program
    of the same C library is seen to take it. The C library falls back on the C locale without a
    word when it cannot load the one named, and the runs would then prove nothing."""
    environment = dict(os.environ, LOCPATH=str(folder.parent), LC_ALL=folder.name)
    probe = ("import locale; locale.setlocale(locale.LC_ALL, ''); "
             "print(locale.strcoll('Zoe', 'alba') > 0, locale.localeconv()['thousands_sep'] != '')")
    taken = subprocess.run([sys.executable, "-c", probe], env=environment, capture_output=True, text=True)
    if taken.stdout.split() != ["True", "True"]:
        pytest.fail(f"the locale in {folder} is not in force, or orders names or writes numbers as C does "
                    f"(removing the folder and configuring again makes it anew): {taken.stdout.strip()} "
                    f"{taken.stderr.strip()}", pytrace=False)
    return environment


def pytest_runtest_setup(item: pytest.Item) -> None:
    """Skips a test marked not_in a fact that holds for the build under test, giving its reason."""
    options = item.config.option
    for marker in item.iter_markers("not_in"):
        held = [fact for fact in marker.args if getattr(options, fact)]
        if held:
            pytest.skip(f"{' and '.join(held)} build: {marker.kwargs['reason']}")


def pytest_sessionfinish(session: pytest.Session, exitstatus: int) -> None:
    """Ends a run whose every case was skipped with ALL_SKIPPED, so that it shows as skipped."""
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None:  # no report, no count of outcomes
        return
    stats = reporter.stats
    ran = any(stats.get(outcome) for outcome in ("passed", "xfailed", "xpassed"))
    if exitstatus == pytest.ExitCode.OK and stats.get("skipped") and not ran:
        session.exitstatus = ALL_SKIPPED
