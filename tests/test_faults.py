"""Standard input closed, empty or unreadable; standard output closed, full, a pipe nobody
reads, or a file past its size limit, with the signal that a POSIX system sends for those two left
as it is or ignored; a memory limit smaller than a name, and a name longer than a 32-bit program
can hold; descriptors left non-blocking. Each case checks the output, the `nomi: ` lines on
standard error where there are any, and the exit status. Then real memory limits swept in small
steps, and where a program that ends leaves the offset of a file it was reading, at its start and
past the offsets that 32 bits can hold."""
import os
import re
import resource
import signal
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import NamedTuple, Optional

import pytest

from harness import (CLOSED, DIRECTORY, EMPTY, FILE, FOOTER, FULL, HEADER, INSERT, LONG_DIALOGUE, LOST_INPUT,
                     LOST_OUTPUT, MENU, NO_MEMORY, NULL, PIPE, PROMPTS, REMOVE, REMOVED, UNREAD, File, Program, Reset,
                     Result, Stream, Trickle, check, faults, huge_name)

# Under Wine only the cases marked emulated run: it stands between the program and its
# descriptors, but it passes on a read or a write that fails, and an allocation beyond a limit.
# qemu-user runs the program on the system's own descriptors.
BETWEEN = "Wine stands between the program and its descriptors"
LISTED = HEADER + b"Alfa\nBeta\n" + FOOTER
MEMORY_LIMIT = 64 << 20
# Under Node the system's limits hold Node as a whole, which the program cannot tell from itself.
UNDER_NODE = "a limit on the address space or the data holds Node, whose V8 reserves far more than the limit"


class Case(NamedTuple):
    """One way for the program's surroundings to fail it, and how it must end."""
    stdin: object            # bytes, a File, a Reset connection or a Stream, or CLOSED, NULL or DIRECTORY
    stdout: str              # PIPE, CLOSED, FULL or UNREAD
    out: Optional[bytes]     # the whole output; None where it goes nowhere it can be read
    err: bytes               # standard error
    status: int              # the exit status, or minus the signal that ends the program
    memory: int = 0          # a memory limit, when there is one
    limit: int = resource.RLIMIT_AS  # which limit that is: of the address space, or of the data (ulimit -d)
    emulated: bool = False   # the case holds under Wine too
    bits: int = 0            # the width of the addresses that the case is for, when it is for one


CASES = {
    # The end of the input is a clean end; a read that fails is owned up to once the dialogue is over.
    "input empty": Case(NULL, PIPE, MENU + EMPTY, b"", 0),
    "input closed": Case(CLOSED, PIPE, MENU + EMPTY, LOST_INPUT, 1),
    "input a directory": Case(DIRECTORY, PIPE, MENU + EMPTY, LOST_INPUT, 1, emulated=True),
    "input failing after two names": Case(
        Reset(b"1 Beta 1 Alfa "), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + REMOVED + b"Alfa\n" + REMOVED + b"Beta\n" + EMPTY, LOST_INPUT, 1),
    "input unreadable and output full": Case(DIRECTORY, FULL, None, LOST_INPUT + LOST_OUTPUT, 1, emulated=True),
    "output closed": Case(File(LONG_DIALOGUE), CLOSED, None, LOST_OUTPUT, 1),
    "output full": Case(File(LONG_DIALOGUE), FULL, None, LOST_OUTPUT, 1, emulated=True),
    "name beyond memory while inserting": Case(
        Stream(huge_name(4 * MEMORY_LIMIT, b"1 Alfa 1 Beta 3 1 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + INSERT, NO_MEMORY, 1, MEMORY_LIMIT),
    "name beyond memory while removing": Case(
        Stream(huge_name(4 * MEMORY_LIMIT, b"1 Beta 1 Alfa 3 2 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + REMOVE, NO_MEMORY, 1, MEMORY_LIMIT),
    "name beyond a data limit": Case(
        Stream(huge_name(4 * MEMORY_LIMIT, b"1 Alfa 1 Beta 3 1 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + INSERT, NO_MEMORY, 1, MEMORY_LIMIT, resource.RLIMIT_DATA,
        emulated=True),
    # Every failure that happened has its line, in one order: input, output, memory.
    "name beyond memory with output full": Case(
        Stream(huge_name(4 * MEMORY_LIMIT)), FULL, None, LOST_OUTPUT + NO_MEMORY, 1, MEMORY_LIMIT),
    # 2 GiB: longer than a string can be with 32-bit addresses, and than the address space holds
    # beside the blocks that the name was read in.
    "name beyond a 32-bit address space": Case(
        Stream(huge_name(2 << 30, b"1 Alfa 1 Beta 3 1 ")), PIPE,
        MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + INSERT, NO_MEMORY, 1, bits=32),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_fault(nomi: Program, case: Case) -> None:
    """The program ends as it should when its surroundings fail it."""
    if nomi.wine and not case.emulated:
        pytest.skip(f"wine build: {BETWEEN}")
    if case.bits and nomi.bits != case.bits:
        pytest.skip(f"{nomi.bits}-bit build: a case for a {case.bits}-bit program")
    if case.memory and nomi.sanitized:
        pytest.skip("sanitized build: AddressSanitizer reserves far more address space than the limit")
    if case.memory and nomi.web:
        pytest.skip(f"web build: {UNDER_NODE}")
    if CLOSED in (case.stdin, case.stdout) and nomi.web:
        pytest.skip("web build: Node opens /dev/null on a standard descriptor that it finds closed, before the "
                    "program starts")
    limits = {case.limit: case.memory} if case.memory else None
    if limits and nomi.cross and nomi.run(b"5", limits=limits).returncode != 0:
        pytest.skip("cross build: the emulator does not start within the limit")
    result = nomi.run(case.stdin, stdout=case.stdout, limits=limits, timeout=600)
    check(result, None if case.out is None else nomi.lines(case.out), case.status, nomi.lines(case.err))
    if isinstance(case.stdin, File):
        assert result.offset == len(case.stdin.data), "the dialogue stopped before the end of its input"


def test_name_beyond_the_memory_ceiling(nomi: Program) -> None:
    """A name larger than the most memory that the program may grow to ends it with the memory
    line and status 1, its output up to the name's prompt exact."""
    if not nomi.ceiling:
        pytest.skip(f"{'windows' if nomi.crlf else 'posix'} build: the program's memory has no ceiling of its own")
    result = nomi.run(Stream(huge_name(nomi.ceiling + (1 << 20), b"1 Alfa 1 Beta 3 1 ")), timeout=600)
    check(result, MENU + INSERT + MENU + INSERT + MENU + LISTED + MENU + INSERT, 1, NO_MEMORY)


def test_output_to_a_pipe_nobody_reads(nomi: Program) -> None:
    """A POSIX system stops the program with SIGPIPE; on Windows, which has no such signal, and
    under Node, which ignores it, the write fails as any other, and the program says so and ends
    with status 1."""
    result = nomi.run(NULL, stdout=UNREAD)
    if nomi.crlf or nomi.web:
        check(result, None, 1, nomi.lines(LOST_OUTPUT))
    else:
        check(result, None, -signal.SIGPIPE)


# Writes that a POSIX system answers with a signal, which stops the program where it stands, with
# no line; a parent may have left the signal ignored, and the write then fails as any other, the
# program carrying on to its end and saying so. (standard output, limits, signals ignored,
# status, standard error)
FILE_LIMIT = 4096
SIGNALLED_WRITES = {
    "file past its size limit": pytest.param(
        FILE, {resource.RLIMIT_FSIZE: FILE_LIMIT}, [], -signal.SIGXFSZ, b"",
        marks=pytest.mark.not_in("web", reason="Node ignores SIGXFSZ, as the case after this one does")),
    "file past its size limit, SIGXFSZ ignored": (
        FILE, {resource.RLIMIT_FSIZE: FILE_LIMIT}, [signal.SIGXFSZ], 1, LOST_OUTPUT),
    "pipe nobody reads, SIGPIPE ignored": (UNREAD, None, [signal.SIGPIPE], 1, LOST_OUTPUT),
}


@pytest.mark.not_in("wine", reason="Windows has neither a file size limit nor these signals")
@pytest.mark.parametrize("stdout, limits, ignored, status, err", SIGNALLED_WRITES.values(),
                         ids=SIGNALLED_WRITES.keys())
def test_write_answered_by_a_signal(nomi: Program, stdout: str, limits, ignored: list, status: int,
                                    err: bytes) -> None:
    """The program ends by the signal, or with the write line once the signal is ignored; a file
    that it wrote holds its output up to the limit."""
    result = nomi.run(File(LONG_DIALOGUE), stdout=stdout, limits=limits, ignored=ignored)
    check(result, None, status, err)
    if stdout == FILE:
        # The file holds the output up to its limit.
        whole = nomi.run(File(LONG_DIALOGUE)).stdout
        assert result.stdout == whole[:FILE_LIMIT]


# Descriptors that a parent left non-blocking, at the other end a writer that types its
# answers a while apart, or a reader that comes late to a line longer than the pipe holds: the
# program waits for them as it would on blocking ones. (stdin, seconds before the output is read, output)
SLOW_NAME = b"n" * 200_000
NON_BLOCKING = {
    "input from a slow writer": (
        Trickle([b"1 Anna\n", b"3\n", b"5\n"]), 0,
        MENU + INSERT + MENU + HEADER + b"Anna\n" + FOOTER + MENU + REMOVED + b"Anna\n" + EMPTY),
    "output to a slow reader": (
        b"1 " + SLOW_NAME + b" 3 5", 1,
        MENU + INSERT + MENU + HEADER + SLOW_NAME + b"\n" + FOOTER + MENU + REMOVED + SLOW_NAME + b"\n" + EMPTY),
}


# The calls of a wait, as strace shows them: each read or write that found its descriptor not
# ready, and each call that asks whether one is ready (poll, select, epoll). A program that
# sleeps until the descriptor is ready makes one of each for every time that it found the pipe
# empty or full, a few here; one that asks again and again makes thousands over the same wait,
# on a busy machine as on a quiet one, where its processor time would shrink with its share of
# the processors.
WAITS = "poll,ppoll,select,pselect6,epoll_wait,epoll_pwait,epoll_pwait2"
WAIT_CALLS = re.compile(rb"= -1 EAGAIN|^(?:\d+ +)?(?:" + WAITS.replace(",", "|").encode() + rb")\(", re.M)
# The program's reads of its standard input, which a log of the run cannot lack.
INPUT_READS = re.compile(rb"^(?:\d+ +)?read\(0,", re.M)
MOST_WAIT_CALLS = 50


@pytest.mark.not_in("wine", reason=BETWEEN)
@pytest.mark.not_in("web", reason="Node has no call that waits for a descriptor or makes it blocking, and "
                                  "Emscripten's poll throws on Node's descriptors")
@pytest.mark.parametrize("stdin, hold, out", NON_BLOCKING.values(), ids=NON_BLOCKING.keys())
def test_non_blocking_descriptors(nomi: Program, stdin, hold: float, out: bytes, tmp_path: Path,
                                  monkeypatch: pytest.MonkeyPatch) -> None:
    """Input that is not there yet and output that finds no room yet are waited for, not failures,
    and waited for asleep."""
    if nomi.sanitized:
        # LeakSanitizer cannot work under strace, and fails the run; the leaks are sought elsewhere.
        monkeypatch.setenv("ASAN_OPTIONS", os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    log = tmp_path / "strace.log"
    result = nomi.run(stdin, nonblocking=True, hold=hold,
                      before=["strace", "-f", "-qq", "-e", f"trace=read,write,writev,{WAITS}", "-o", str(log)])
    check(result, out)
    traced = log.read_bytes()
    assert INPUT_READS.search(traced), "strace saw no read of standard input: the log is not the program's"
    made = len(WAIT_CALLS.findall(traced))
    assert made <= MOST_WAIT_CALLS, f"{made} polls and calls that found nothing ready; a sleeping wait makes a few"


# Channels left non-blocking and not ready when the program comes to them: input that comes only
# well after the program's first read, output to a reader that comes late to a line longer than the
# pipe holds. Natively the program waits for them; Node has no call that waits for a descriptor,
# and there the first call that finds one not ready fails, as on any other error. (stdin, seconds
# before the output is read, the output natively, the output under Node if it can be told, and
# the error line under Node)
LATE_CHANNELS = {
    "input from a late writer": (
        Trickle([b"1 Anna\n5\n"], pause=5), 0, MENU + INSERT + MENU + REMOVED + b"Anna\n" + EMPTY, MENU + EMPTY,
        LOST_INPUT),
    # The input, a file, is always ready.
    "output to a late reader": (File(NON_BLOCKING["output to a slow reader"][0]), 3,
                                NON_BLOCKING["output to a slow reader"][2], None, LOST_OUTPUT),
}


@pytest.mark.not_in("wine", reason=BETWEEN)
@pytest.mark.parametrize("stdin, hold, out, out_under_node, err_under_node", LATE_CHANNELS.values(),
                         ids=LATE_CHANNELS.keys())
def test_late_non_blocking_channels(nomi: Program, stdin, hold: float, out: bytes, out_under_node: Optional[bytes],
                                    err_under_node: bytes) -> None:
    """A channel left non-blocking that is not ready for a while is waited for, or, under Node,
    ends the program soundly, with its line and status 1, rather than stop it."""
    result = nomi.run(stdin, nonblocking=True, hold=hold)
    if nomi.web:
        check(result, out_under_node, 1, err_under_node)
    else:
        check(result, out)


# Memory under a real limit. Running out wherever it may, from the start up to the last byte of
# a long name, the program must end soundly: with the lines of what went wrong, the output so
# far exact and the input given back past the last byte used. The session takes memory for a
# name too long to be kept inside its string, for each node, and for a name read in blocks;
# what follows its 5 stays in the file.
LONG_NAME = b"L" * ((1 << 20) + 100)
SWEPT = b"1 Annalisa-Maria-Rossi 1 Bob 1 " + LONG_NAME + b" 3 5 resto"
SWEPT_OUT = (MENU + INSERT + MENU + INSERT + MENU + INSERT + MENU + HEADER + b"Annalisa-Maria-Rossi\nBob\n" +
             LONG_NAME + b"\n" + FOOTER + MENU + REMOVED + b"Annalisa-Maria-Rossi\n" + REMOVED + b"Bob\n" +
             REMOVED + LONG_NAME + b"\n" + EMPTY)
# Where each token of the session ends: the offset that the program leaves once it has used it.
TOKEN_ENDS = [0] + [token.end() for token in re.finditer(rb"[^\t\n\v\f\r ]+", SWEPT)]
STEP = 8 << 10


def run_limited(nomi: Program, kind: int, limit: int) -> Optional[Result]:
    """The swept session under a limit of the given kind; None when the system could not start
    the program at all."""
    try:
        return nomi.run(File(SWEPT), limits={kind: limit})
    except OSError:  # execve itself found no room
        return None


def unsound(result: Optional[Result]) -> list:
    """What is wrong with an end under a memory limit. Sound ends are: the system's or the dynamic
    loader's failure to start the program, before it writes anything; the whole session; and the
    memory line with the output so far exact, the input used up to the token being read."""
    if result is None or (result.returncode == 127 and not result.stdout and not result.stderr.startswith(b"nomi: ")):
        return []
    if result.returncode == 0:
        found = faults(result, SWEPT_OUT)
        used = TOKEN_ENDS[-2]  # just past the 5
        if result.offset != used:
            found.append(f"input left at byte {result.offset}, not {used}")
        return found
    found = faults(result, None, 1, NO_MEMORY)
    if not SWEPT_OUT.startswith(result.stdout):
        found.append(f"output of {len(result.stdout)} bytes, not the start of the whole session's")
    # Each prompt shown asked for one more token; memory ran out reading or using the last one.
    asked = sum(map(result.stdout.count, PROMPTS))
    if not TOKEN_ENDS[max(asked - 1, 0)] <= result.offset <= TOKEN_ENDS[asked]:
        found.append(f"input left at byte {result.offset}, outside token {asked} "
                     f"({TOKEN_ENDS[max(asked - 1, 0)]} to {TOKEN_ENDS[asked]})")
    return found


def lowest(nomi: Program, kind: int, enough, what: str) -> int:
    """The lowest limit, in steps, under which a run is enough, searching up to 256 MiB, under which
    one must be: a program that never got that far would leave only limits at the search's top to
    judge, and end soundly under every one of them."""
    low, high = 0, 256 << 20
    assert enough(run_limited(nomi, kind, high)), f"no run {what} under {high >> 20} MiB"
    while high - low > STEP:
        middle = (low + high) // 2 // STEP * STEP
        if enough(run_limited(nomi, kind, middle)):
            high = middle
        else:
            low = middle
    return high


@pytest.mark.not_in("cross", reason="the emulator takes memory of its own under the limits")
@pytest.mark.not_in("web", reason=UNDER_NODE)
@pytest.mark.parametrize("kind", [resource.RLIMIT_AS, resource.RLIMIT_DATA], ids=["address space", "data"])
def test_every_memory_limit_ends_soundly(nomi: Program, kind: int) -> None:
    """Limits in steps of 8 KiB, from below the lowest at which the program starts up to above
    the lowest at which the whole session runs, each end judged."""
    if nomi.sanitized:
        pytest.skip("sanitized build: AddressSanitizer reserves far more address space than the limits")
    started = lowest(nomi, kind, lambda result: result is not None and result.stdout, "wrote anything")
    whole = lowest(nomi, kind, lambda result: result is not None and result.returncode == 0, "ended with status 0")
    limits = range(started - 8 * STEP, whole + 8 * STEP, STEP)
    with ThreadPoolExecutor(max_workers=2) as pool:
        judged = list(pool.map(lambda limit: unsound(run_limited(nomi, kind, limit)), limits))
    failed = [f"under {limit >> 10} KiB: " + "; ".join(found) for limit, found in zip(limits, judged) if found]
    print(f"{len(limits)} limits from {limits[0] >> 10} to {limits[-1] >> 10} KiB")
    assert not failed, f"{len(failed)} of {len(limits)} limits end unsoundly:\n" + "\n".join(failed[:20])


# (input from a file, what a later reader of the same open file finds there)
LEFT_OVER = {
    "line end after the final choice": (b"1 Anna 5\nresto della riga\naltra\n", b"\nresto della riga\naltra\n"),
    "bytes that follow the choice's digits": (b"1 Anna 3 05xyz tail", b"xyz tail"),
    "choice 5 at the very end": (b"1 Anna 5", b""),
    "input ended while a name was asked for": (b"1 Anna\n1", b""),
}


# Where the dialogue starts in the file, after a hole: its start, and a few bytes short of the
# offsets past which a signed and an unsigned 32-bit number cannot go, so that it runs on past them.
HOLES = {"at the start": 0, "across 2 GiB": (1 << 31) - 4, "across 4 GiB": (1 << 32) - 4}


@pytest.mark.not_in("wine", reason=BETWEEN)
@pytest.mark.not_in("web", reason="Node has no call that moves a descriptor's offset, so the bytes read ahead "
                                  "are not given back")
@pytest.mark.parametrize("hole", HOLES.values(), ids=HOLES.keys())
@pytest.mark.parametrize("feed, rest", LEFT_OVER.values(), ids=LEFT_OVER.keys())
def test_input_left_after_the_last_byte_used(nomi: Program, feed: bytes, rest: bytes, hole: int) -> None:
    """A program that reads the same open file next goes on just past the last byte this one took."""
    result = nomi.run(File(feed, hole))
    check(result, None, 0)
    assert feed[result.offset:] == rest


@pytest.mark.not_in("wine", reason=BETWEEN)
def test_input_left_after_a_signal(nomi: Program) -> None:
    """A signal ends the program where it stands, with what it read ahead still read: the file's
    offset is then at most one read of 64 KiB past the last byte used. Here the program stands
    in a write, its output held, when SIGTERM comes."""
    feed = b"3 " * 100_000 + b"5"  # token k ends at byte 2k - 1
    result = nomi.run(File(feed), hold=2, stop=1)
    assert result.returncode == -signal.SIGTERM
    asked = result.stdout.count(PROMPTS[0])
    assert 2 * asked - 3 <= result.offset <= 2 * asked - 1 + (64 << 10), \
        f"input left at byte {result.offset} after {asked} choices asked for"
