"""How the tests start the program, what it says, what they feed it, and how a run is judged."""
import contextlib
import os
import re
import resource
import selectors
import signal
import socket
import struct
import subprocess
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Iterable, Iterator, Optional, Union

# The dialogue's texts, byte for byte. MENU is the menu block with the choice prompt after it.
CHOOSE = b"Inserisci la tua scelta "
MENU = (b"\n------------\n1. Inserisci un nome\n2. Elimina un nome\n3. Visualizza la lista\n"
        b"4. Svuota la lista\n5. Fine\n------------\n" + CHOOSE)
INSERT = b"Nome da inserire: "
REMOVE = b"Nome da eliminare: "
HEADER = b"-- Elenco dei nomi: --\n"
FOOTER = b"-- Fine elenco --\n"
REMOVED = b"Nome eliminato: "
EMPTY = b"Lista vuota\n"
MISSING = b"Il nome richiesto non esiste\n"
PROMPTS = (CHOOSE, INSERT, REMOVE)
LOST_INPUT = b"nomi: errore di lettura, il resto dell'ingresso e' andato perso\n"
LOST_OUTPUT = b"nomi: errore di scrittura, parte del testo e' andata persa\n"
NO_MEMORY = b"nomi: memoria esaurita\n"
WHITESPACE = b"\t\n\v\f\r "
# The byte that ends the input on Windows, where standard input is a text stream.
CTRL_Z = b"\x1a"

# The recorded sessions: NAME.in, fed to standard input, NAME.out, the exact standard output,
# and NAME.status, the exit status when it is not 0. Those in windows/ belong to the Windows
# build alone.
SESSIONS = Path(__file__).resolve().parent / "sessions"
# The release's version, which stands in the project's CMakeLists.txt alone.
VERSION = re.search(r"project\(nomi VERSION (\S+)", (SESSIONS.parent.parent / "CMakeLists.txt").read_text()).group(1)
RECORDED = sorted(SESSIONS.glob("*.in"))
RECORDED_FOR_WINDOWS = sorted((SESSIONS / "windows").glob("*.in"))


def recording(case: Path) -> tuple:
    """The output and the exit status recorded for a case."""
    status = case.with_suffix(".status")
    return case.with_suffix(".out").read_bytes(), int(status.read_text()) if status.exists() else 0


# Generated inputs. A stream is a sequence of pieces, each bytes or a Repeat, too long
# to hold at once; it is made a block at a time as it is fed or compared.

BLOCK = 1 << 20

# A dialogue longer than one read block: reading all of it shows that the program
# went on to its end rather than stopping at the first failed write.
LONG_DIALOGUE = b"1 Alfa " + b"3 " * 6000 + b"5"


@dataclass
class Repeat:
    """A pattern repeated many times: a piece of a stream too long to hold."""
    pattern: bytes  # what is repeated
    times: int      # how many times

    def parts(self) -> Iterator[bytes]:
        """Yields the repeated pattern about a block at a time."""
        per_block = max(1, BLOCK // len(self.pattern))
        for start in range(0, self.times, per_block):
            yield self.pattern * min(per_block, self.times - start)


Piece = Union[bytes, Repeat]


def blocks(pieces: Iterable[Piece]) -> Iterator[bytes]:
    """Yields a stream's bytes in blocks of at least BLOCK, the last aside."""
    pending, size = [], 0
    for piece in pieces:
        for part in piece.parts() if isinstance(piece, Repeat) else (piece,):
            pending.append(part)
            size += len(part)
            if size >= BLOCK:
                yield b"".join(pending)
                pending, size = [], 0
    if pending:
        yield b"".join(pending)


def huge_name(size: int, before: bytes = b"1 ", after: bytes = b" 5") -> list:
    """A stream with one name of size bytes between two pieces of dialogue."""
    return [before, Repeat(b"n", size), after]


# Starting the program.

@dataclass
class File:
    """Standard input from a regular file holding data, which its descriptor stands at first; its
    offset is reported after the run."""
    data: bytes  # the file's contents past the hole
    hole: int = 0  # how many bytes of a hole, which takes no room on disk, stand before data


@dataclass
class Reset:
    """Standard input from a connection that brings data and then breaks: once the data is
    taken, the next read fails, as on a device that breaks down."""
    data: bytes = b""  # what comes before the break


@dataclass
class Trickle:
    """Standard input from a pipe fed a piece at a time, with a pause before each piece, so that
    the program finds the pipe empty while it waits for its next answer."""
    pieces: list         # what is written, piece by piece
    pause: float = 0.3   # seconds before each piece


@dataclass
class Stream:
    """Standard input from a pipe, fed with a generated stream until the program stops reading."""
    pieces: Iterable[Piece]  # the stream, made as it is fed


# Standard input, besides bytes (a pipe), a File and a Stream: no descriptor at all, /dev/null,
# or a directory, from which every read fails.
CLOSED, NULL, DIRECTORY = "closed", "null", "directory"
# Standard output: a pipe read to its end, no descriptor, /dev/full, a pipe whose reader is gone, or a
# regular file, read once the program has ended.
PIPE, FULL, UNREAD, FILE = "pipe", "full", "unread", "file"


@dataclass
class Result:
    """How a run went."""
    stdout: Optional[bytes]        # what was written, when standard output was a pipe read here or a file
    stderr: bytes                  # everything written on standard error
    returncode: int                # the exit status, or minus the signal that ended the program
    difference: str = ""           # against an expected stream: where the output first departed from it
    peak: Optional[int] = None     # peak resident memory in bytes, when asked for
    offset: Optional[int] = None   # for a File input, the file offset the program left, past the hole


class Program:
    """The program under test: its command, and the facts of its build that the tests depend on."""

    def __init__(self, command: list, crlf: bool = False, sanitized: bool = False, cross: bool = False,
                 wine: bool = False, web: bool = False, bits: int = 64, environment: Optional[dict] = None,
                 ceiling: Optional[int] = None):
        self.command = command      # the words that start it, an emulator's first
        self.environment = environment  # variables set for it over this process's environment, read at each start
        self.crlf = crlf            # its text streams turn each line feed into CR LF, both ways
        self.sanitized = sanitized  # built with AddressSanitizer and UndefinedBehaviorSanitizer
        self.cross = cross          # built for another system and run under an emulator
        self.wine = wine            # the emulator is Wine, which stands between it and its descriptors
        self.web = web              # built to WebAssembly and run under Node
        self.bits = bits            # how wide its addresses are
        self.ceiling = ceiling      # the most memory that it may grow to, where it has such a ceiling

    def lines(self, text: bytes) -> bytes:
        """Text with its line ends as this build reads and writes them."""
        return text.replace(b"\n", b"\r\n") if self.crlf else text

    def run(self, stdin: Union[bytes, File, Reset, Stream, Trickle, str] = b"", *, stdout: str = PIPE,
            expect: Optional[Iterable[Piece]] = None, limits: Optional[dict] = None, peak: bool = False,
            before: Iterable[str] = (), limit: Optional[int] = None, nonblocking: bool = False,
            ignored: Iterable[int] = (), hold: float = 0, stop: float = 0, timeout: float = 120) -> Result:
        """Runs the program once and tells how it went.

        expect, a stream, is compared with standard output as it comes instead of keeping it;
        limits maps resource.RLIMIT_* to a limit set in the child; peak asks for peak memory;
        before are words that go in front of the command (a checker such as valgrind); limit
        cuts standard output after that many bytes, so that endless output breaks its pipe;
        nonblocking leaves the program's standard input and output non-blocking, as a careless
        parent may; ignored are signals that the program starts with ignored, as a parent may
        leave them; hold is how many seconds pass before standard output is first read, and
        stop, when given, after how many the program is sent SIGTERM."""
        closed = [fd for fd, how in ((0, stdin), (1, stdout)) if how == CLOSED]
        assert not (peak and closed), "GNU time would open its report on the closed descriptor"
        command = list(before) + self.command
        with contextlib.ExitStack() as stack, contextlib.ExitStack() as child_only:
            if peak:
                # GNU time forks the program from its own small process: a child forked from this
                # one would count the test's memory in its peak.
                usage = stack.enter_context(tempfile.NamedTemporaryFile())
                command = ["/usr/bin/time", "-f", "%M", "-o", usage.name] + command
            child_in = None if stdin == CLOSED else subprocess.PIPE
            child_out = None if stdout == CLOSED else subprocess.PIPE
            if isinstance(stdin, File):
                child_in = stack.enter_context(tempfile.TemporaryFile())
                child_in.seek(stdin.hole)
                child_in.write(stdin.data)
                child_in.seek(stdin.hole)
            elif stdin == NULL:
                child_in = subprocess.DEVNULL
            elif stdin == DIRECTORY:
                child_in = os.open(".", os.O_RDONLY | os.O_DIRECTORY)
                child_only.callback(os.close, child_in)
            elif isinstance(stdin, Reset):
                with socket.create_server(("127.0.0.1", 0)) as listener:
                    ours = stack.enter_context(socket.create_connection(listener.getsockname()))
                    theirs, _ = listener.accept()
                with theirs:
                    theirs.sendall(stdin.data)
                    # A close that lingers for no time resets the connection rather than ending it.
                    theirs.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                child_in = ours.fileno()
            if stdout == FULL:
                child_out = os.open("/dev/full", os.O_WRONLY)
                child_only.callback(os.close, child_out)
            elif stdout == FILE:
                child_out = stack.enter_context(tempfile.TemporaryFile())
            elif stdout == UNREAD:
                reader, writer = os.pipe()
                os.close(reader)
                child_out = writer
                child_only.callback(os.close, writer)

            def in_child() -> None:
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                for kind, value in (limits or {}).items():
                    resource.setrlimit(kind, (value, value))
                for fd in closed:
                    os.close(fd)
                if nonblocking:
                    os.set_blocking(0, False)
                    os.set_blocking(1, False)
                # After Popen has given back the signals that Python ignores for itself.
                for number in ignored:
                    signal.signal(number, signal.SIG_IGN)

            # A child that needs nothing done before it starts is spawned without a copy of this process.
            needed = limits or closed or nonblocking or ignored
            environment = dict(os.environ, **self.environment) if self.environment else None
            with subprocess.Popen(command, stdin=child_in, stdout=child_out, stderr=subprocess.PIPE, env=environment,
                                  preexec_fn=in_child if needed else None) as child:
                child_only.close()  # the child holds its own copies
                if isinstance(stdin, Trickle):
                    feed = _trickled(stdin)
                else:
                    feed = blocks((stdin.pieces if isinstance(stdin, Stream) else [stdin]) if child.stdin else [])
                out, err = _exchange(child, feed, _Output(expect, limit), timeout, hold, stop)
            result = Result(bytes(out.kept) if stdout == PIPE and expect is None else None, bytes(err.kept),
                            child.returncode, out.difference)
            if peak:
                if result.returncode > 128:
                    result.returncode = 128 - result.returncode  # GNU time gives a signal as 128 plus its number
                result.peak = int(Path(usage.name).read_text().split()[-1]) * 1024
            if isinstance(stdin, File):
                result.offset = os.lseek(child_in.fileno(), 0, os.SEEK_CUR) - stdin.hole
            if stdout == FILE:
                child_out.seek(0)
                result.stdout = child_out.read()
            return result


class _Output:
    """What the program writes on one pipe: kept up to a limit, or compared with an expected stream."""

    def __init__(self, expect: Optional[Iterable[Piece]] = None, limit: Optional[int] = None):
        self.kept = bytearray()  # what came, when it is kept
        self.limit = limit  # past this many bytes the pipe is closed, so that endless output ends
        self.expected = blocks(expect) if expect is not None else None
        self.pending = memoryview(b"")  # the expected bytes not yet matched, of the present block
        self.at = 0  # how many bytes matched the expected stream
        self.difference = ""  # where the output first departed from the expected stream

    def take(self, chunk: bytes) -> bool:
        """Takes what came; false once nothing more is wanted."""
        if self.expected is None:
            self.kept += chunk
            return self.limit is None or len(self.kept) <= self.limit
        while chunk and not self.difference:
            if not self.pending:
                self.pending = memoryview(next(self.expected, b""))
            if not self.pending:
                self.difference = f"bytes after the end of the expected output, from byte {self.at}: {chunk[:200]!r}"
                break
            size = min(len(chunk), len(self.pending))
            if chunk[:size] != self.pending[:size]:
                self.difference = first_difference(chunk[:size], bytes(self.pending[:size]), self.at)
            self.at += size
            chunk, self.pending = chunk[size:], self.pending[size:]
        return True

    def end(self) -> None:
        """Notes an output that ended before the expected stream did."""
        if self.expected is not None and not self.difference and (self.pending or next(self.expected, b"")):
            self.difference = f"the output ended after {self.at} bytes, before the expected output did"


def _trickled(trickle: Trickle) -> Iterator[bytes]:
    """Yields the pieces of a trickled input, each after its pause."""
    for piece in trickle.pieces:
        time.sleep(trickle.pause)
        yield piece


def _exchange(child: subprocess.Popen, feed: Iterator[bytes], out: "_Output", timeout: float,
              hold: float = 0, stop: float = 0) -> tuple:
    """Feeds the program, reads its output and its standard error until it ends, and waits for it;
    standard output is first read once hold seconds have passed, and once stop seconds have
    passed, when stop is given, the program is sent SIGTERM. Returns both outputs.

    One thread does it all through a selector: threads, or a wait that polls, would cost each
    short run more than the run itself."""
    err = _Output()
    readers = {child.stdout: out, child.stderr: err}
    held = child.stdout if hold else None  # standard output, while it is not yet read
    selector = selectors.DefaultSelector()
    for pipe in readers:
        if pipe and pipe is not held:
            selector.register(pipe, selectors.EVENT_READ)
    if child.stdin:
        os.set_blocking(child.stdin.fileno(), False)
        selector.register(child.stdin, selectors.EVENT_WRITE)
    block = memoryview(b"")
    start = time.monotonic()
    deadline = start + timeout
    stopping = start + stop if stop else None  # when SIGTERM is due, until it is sent
    while selector.get_map() or held:
        now = time.monotonic()
        if held and now >= start + hold:
            selector.register(held, selectors.EVENT_READ)
            held = None
        if stopping and now >= stopping:
            child.send_signal(signal.SIGTERM)
            stopping = None
        wake = min(moment for moment in (deadline, held and start + hold, stopping) if moment)
        ready = selector.select(max(wake - now, 0))
        if not ready and time.monotonic() >= deadline:
            child.kill()
            child.wait()
            raise AssertionError(f"the program did not end within {timeout} s")
        for key, _ in ready:
            pipe = key.fileobj
            if pipe is child.stdin:
                block = block or memoryview(next(feed, b""))
                try:
                    if block:
                        block = block[os.write(pipe.fileno(), block[:1 << 16]):]
                        continue
                except BlockingIOError:
                    continue
                except BrokenPipeError:  # the program may well end with input unread
                    pass
            else:
                chunk = os.read(pipe.fileno(), 1 << 16)
                if chunk and readers[pipe].take(chunk):
                    continue
            selector.unregister(pipe)
            pipe.close()
    out.end()
    child.wait()
    return out, err


# Judging a run.

def first_difference(got: bytes, want: bytes, offset: int = 0) -> str:
    """Where got first departs from want, with the bytes around it; offset is where both start."""
    at = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w), min(len(got), len(want)))
    start = max(0, at - 40)
    return (f"output differs at byte {offset + at} (got {len(got)} bytes, want {len(want)})\n"
            f"  got:  {got[start:at + 40]!r}\n"
            f"  want: {want[start:at + 40]!r}")


def faults(result: Result, out: Optional[bytes] = None, status: int = 0, err: bytes = b"") -> list:
    """What went wrong in a run: output other than out (unless None), another exit status,
    standard error other than err, or a difference from an expected stream."""
    found = []
    if out is not None and result.stdout != out:
        found.append(first_difference(result.stdout or b"", out))
    if result.difference:
        found.append(result.difference)
    if result.returncode != status:
        found.append(f"exit status {result.returncode}, want {status}")
    if result.stderr != err:
        found.append(f"standard error {result.stderr[:400]!r}, want {err!r}")
    return found


def check(result: Result, out: Optional[bytes] = None, status: int = 0, err: bytes = b"") -> None:
    """Fails the test with every fault of the run, if it has any."""
    found = faults(result, out, status, err)
    assert not found, "\n".join(found)
