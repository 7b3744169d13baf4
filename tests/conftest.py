"""The options that tell the tests which program to run and how it was built, and its fixture."""
import os
import subprocess
import sys
from pathlib import Path

import pytest
from hypothesis import HealthCheck, settings

from harness import Program

ROOT = Path(__file__).resolve().parent.parent

# The exit status of a run in which every case was skipped, which CTest shows as a skipped test in
# a build where that test may skip, and as a failed one elsewhere (may_skip in tests/CMakeLists.txt).
ALL_SKIPPED = 77

# The random sessions, two to an example: a fixed 3000 in CI, so that a run repeats; many more,
# new each time, at will.
settings.register_profile("ci", derandomize=True, max_examples=1500, deadline=None, database=None,
                          suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])
# Under Node, whose every start costs a good part of a second, a fixed 600 sessions.
settings.register_profile("web", settings.get_profile("ci"), max_examples=300)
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
    group.addoption("--web", action="store_true",
                    help="the program is built to WebAssembly and runs under Node, its memory growing to a ceiling")
    group.addoption("--memory-ceiling", type=int, metavar="BYTES",
                    help="the most memory that the program may grow to, in a build that has such a ceiling")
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
    group.addoption("--page", metavar="FOLDER",
                    help="the web page's folder, as the web build makes it, which the browser tests open")
    group.addoption("--chromium", metavar="PATH",
                    help="the Chromium that the browser tests drive (default: the one chromedriver finds)")
    group.addoption("--chromedriver", metavar="PATH",
                    help="the chromedriver that drives it (default: the one on the PATH)")
    group.addoption("--update-golden", action="store_true",
                    help="rewrite each recorded session's NAME.out and NAME.status from the program's output")


def pytest_configure(config: pytest.Config) -> None:
    """Declares the marker that skips a test in the builds where it cannot run."""
    config.addinivalue_line("markers", "not_in(*kinds, reason): skip in a build of any of these kinds, as build_kinds "
                                       "names them")


def build_kinds(options) -> set:
    """The kinds of build that the program under test is, as a skip's reason names them."""
    kinds = {fact for fact in ("cross", "wine", "sanitized", "web") if getattr(options, fact)}
    kinds.add("windows" if options.crlf else "posix")
    kinds.add(f"{options.bits}-bit")
    return kinds


@pytest.fixture(scope="session")
def nomi(request: pytest.FixtureRequest) -> Program:
    """The program under test; nomi.run(stdin) gives its stdout, stderr and returncode."""
    options = request.config.option
    command = options.program or [str(ROOT / "build" / "default" / "nomi")]
    environment = under_locale(Path(options.locale)) if options.locale else None
    return Program(command, crlf=options.crlf, sanitized=options.sanitized, cross=options.cross, wine=options.wine,
                   web=options.web, bits=options.bits, environment=environment, ceiling=options.memory_ceiling)


def under_locale(folder: Path) -> dict:
    """The variables that put the locale compiled into folder in force, once a program of the
    same C library is seen to take it. The C library falls back on the C locale without a
    word when it cannot load the one named, and the runs would then prove nothing."""
    variables = {"LOCPATH": str(folder.parent), "LC_ALL": folder.name}
    probe = ("import locale; locale.setlocale(locale.LC_ALL, ''); "
             "print(locale.strcoll('Zoe', 'alba') > 0, locale.localeconv()['thousands_sep'] != '')")
    taken = subprocess.run([sys.executable, "-c", probe], env=dict(os.environ, **variables), capture_output=True,
                           text=True)
    if taken.stdout.split() != ["True", "True"]:
        pytest.fail(f"the locale in {folder} is not in force, or orders names or writes numbers as C does "
                    f"(removing the folder and configuring again makes it anew): {taken.stdout.strip()} "
                    f"{taken.stderr.strip()}", pytrace=False)
    return variables


def pytest_runtest_setup(item: pytest.Item) -> None:
    """Skips a test marked not_in a kind of build that the build under test is, giving its reason."""
    kinds = build_kinds(item.config.option)
    for marker in item.iter_markers("not_in"):
        held = [kind for kind in marker.args if kind in kinds]
        if held:
            pytest.skip(f"{' and '.join(held)} build: {marker.kwargs['reason']}")


def fail_undeclared_skip(report: pytest.CollectReport | pytest.TestReport, config: pytest.Config) -> None:
    """Turns a skip into a failure unless its reason begins with the kinds of build that this one
    is, as "cross build: ..." or "wine and cross build: ...": a skip that no kind of build
    accounts for would let a case pass without checking anything."""
    if not report.skipped or hasattr(report, "wasxfail"):
        return
    reason = report.longrepr[2].removeprefix("Skipped: ")
    named, declared, _ = reason.partition(" build: ")
    kinds = build_kinds(config.option)
    if declared and set(named.split(" and ")) <= kinds:
        return
    report.outcome = "failed"
    report.longrepr = (f"{report.nodeid} was skipped, and its reason does not begin with a kind of build that this "
                       f"one is ({', '.join(sorted(kinds))}), as in \"cross build: ...\": {reason}")


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item: pytest.Item, call: pytest.CallInfo):
    """Fails a case skipped for no kind of build that this one is."""
    outcome = yield
    fail_undeclared_skip(outcome.get_result(), item.config)


@pytest.hookimpl(hookwrapper=True)
def pytest_make_collect_report(collector: pytest.Collector):
    """Fails a module skipped whole, as it is collected, for no kind of build that this one is."""
    outcome = yield
    fail_undeclared_skip(outcome.get_result(), collector.config)


def pytest_sessionfinish(session: pytest.Session, exitstatus: int) -> None:
    """Ends a run whose every case was skipped with ALL_SKIPPED, so that it shows as skipped."""
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None:  # no report, no count of outcomes
        return
    stats = reporter.stats
    ran = any(stats.get(outcome) for outcome in ("passed", "xfailed", "xpassed"))
    # A module skipped whole while it is collected leaves no case, and pytest's status says so.
    finished = exitstatus in (pytest.ExitCode.OK, pytest.ExitCode.NO_TESTS_COLLECTED)
    if finished and stats.get("skipped") and not ran:
        session.exitstatus = ALL_SKIPPED
