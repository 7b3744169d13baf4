#!/usr/bin/env python3
"""Builds nomi in Release with GNU's C++ library and with LLVM's, and measures it on five
workloads: wall time, processor time, peak memory, the read and write system calls it makes and
the instructions it runs, and the address space that a long name needs; then checks the bounds
that the program is built to hold.

usage: bench/bench.py [--runs N] [--against PROGRAM]
  --runs N             timed runs of each workload, of which the median is shown (default 5)
  --against PROGRAM    also time another build of nomi on every workload, its runs taking
                       turns with this one's, and show how this one's times compare with it

Needs cmake, g++, clang++ with libc++, strace, valgrind and GNU time. Everything it makes goes
in build/bench/ and build/bench-libcxx/. It exits with status 1 when a bound does not hold.
"""
import argparse
import random
import re
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path
from typing import Dict, NamedTuple

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
from harness import PROMPTS, blocks, huge_name  # noqa: E402  (the tests' texts and inputs)

WORK = ROOT / "build" / "bench"  # the GNU build, and every input written
MiB = 1 << 20

# The builds of this source, each named for the C++ library it links and made in a directory of
# its own with these settings beyond a Release build of the program alone.
BUILDS = {
    "libstdc++": (WORK, ["-DCMAKE_CXX_COMPILER=g++"]),
    "libc++": (ROOT / "build" / "bench-libcxx",
               ["-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_CXX_FLAGS=-stdlib=libc++",
                "-DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++"]),
}
OTHER = "other"  # the build given with --against
# Which build's times are set against which: LLVM's library against GNU's, and this
# program against the other build.
COMPARED = (("libc++", "libstdc++"), ("libstdc++", OTHER))


def build(library: str) -> Path:
    """Configures and builds the optimised program alone with the given library; returns it."""
    directory, settings = BUILDS[library]
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(directory), "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF", "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=" + str(directory), *settings],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(directory), "-j2", "--target", "nomi"],
                   check=True, stdout=subprocess.DEVNULL)
    program = directory / "nomi"
    # A directory configured earlier with another compiler would keep it: say so rather than
    # measure the wrong library under this one's name.
    linked = subprocess.run(["ldd", str(program)], check=True, capture_output=True, text=True).stdout
    if f"{library}.so" not in linked:
        sys.exit(f"{program} does not link {library}; remove {directory} and run again")
    return program


def random_names(path: Path) -> None:
    """20,000 random names of 5 to 12 letters inserted, then the list printed."""
    pick = random.Random(20000)
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    names = ("".join(pick.choices(letters, k=pick.randint(5, 12))) for _ in range(20_000))
    path.write_text("".join(f"1 {name}\n" for name in names) + "3\n5\n")


def one_name(size: int):
    """One name of the given size inserted, printed, then reported as it is removed at the end."""
    def write(path: Path) -> None:
        with path.open("wb") as out:
            for block in blocks(huge_name(size, b"1 ", b"\n3\n5\n")):
                out.write(block)
    return write


def out_of_range_choices(count: int):
    """Choices that each bring the menu back: out of range, signed, padded, overflowing, words."""
    kinds = ["0", "6", "-1", "+9", "0007", "-0", "99999999999", "-2147483649", "cinque", "2147483648"]

    def write(path: Path) -> None:
        path.write_text("\n".join(kinds[i % len(kinds)] for i in range(count)) + "\n5\n")
    return write


def nothing(path: Path) -> None:
    """No input at all: the program starts, shows the menu, and ends as at choice 5."""
    path.write_bytes(b"")


def ascending(count: int):
    """Names inserted in ascending order, so that each one walks the whole list to its end."""
    def write(path: Path) -> None:
        path.write_text("".join(f"1 {i:05d}\n" for i in range(count)) + "5\n")
    return write


class Times(NamedTuple):
    wall: float  # median wall time, seconds
    cpu: float   # median processor time, user and system, seconds
    peak: int    # largest peak resident memory, bytes


def timed(feed: Path, runs: int, programs) -> list:
    """The Times of each program over several runs with output discarded; the programs take
    turns, so that a busy spell of a shared machine falls on all of them alike.

    GNU time forks the program from its own small process: a child forked
    from this script would count the script's memory in its peak."""
    report = WORK / "time.txt"
    walls, cpus, peaks = ([[] for _ in programs] for _ in range(3))
    for _ in range(runs):
        for i, program in enumerate(programs):
            with feed.open("rb") as stdin:
                start = time.perf_counter()
                subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", str(report), str(program)],
                               stdin=stdin, stdout=subprocess.DEVNULL, check=True)
                walls[i].append(time.perf_counter() - start)
            peak, user, system = report.read_text().split()[-3:]
            peaks[i].append(int(peak) * 1024)
            cpus[i].append(float(user) + float(system))
    return [Times(statistics.median(w), statistics.median(c), max(p)) for w, c, p in zip(walls, cpus, peaks)]


def system_calls(feed: Path, program: Path):
    """The calls of read, write and writev (strace -c); the lines and prompts written; and the
    lines longer than the output file's block size, the size a buffered stream would write in."""
    summary, out = WORK / "strace-summary.txt", WORK / "output.txt"
    with feed.open("rb") as stdin, out.open("wb") as stdout:
        subprocess.run(["strace", "-f", "-c", "-e", "trace=read,write,writev", "-o", str(summary), str(program)],
                       stdin=stdin, stdout=stdout, check=True)
    calls = dict.fromkeys(("read", "write", "writev"), 0)
    for fields in map(str.split, summary.read_text().splitlines()):
        if fields and fields[-1] in calls:
            calls[fields[-1]] = int(fields[3])
    buffer = out.stat().st_blksize
    lines = prompts = long_lines = 0
    with out.open("rb") as text:
        for line in text:
            lines += line.endswith(b"\n")
            prompts += sum(line.count(p) for p in PROMPTS)
            long_lines += len(line) > buffer
    out.unlink()
    return calls, lines, prompts, long_lines, buffer


def input_reads(feed: Path, program: Path, through_pipe: bool):
    """The reads of standard input: the sizes asked for, and the bytes each one got."""
    log = WORK / "strace-reads.txt"
    command = ["strace", "-e", "trace=read", "-e", "signal=none", "-o", str(log), str(program)]
    with feed.open("rb") as stdin:
        source = subprocess.Popen(["cat"], stdin=stdin, stdout=subprocess.PIPE) if through_pipe else None
        subprocess.run(command, stdin=source.stdout if source else stdin, stdout=subprocess.DEVNULL, check=True)
        if source:
            source.stdout.close()
            source.wait()
    reads = re.findall(r"^read\(0, .*, (\d+)\)\s+= (\d+)", log.read_text(errors="replace"), re.M)
    return [int(asked) for asked, _ in reads], [int(got) for _, got in reads]


def callgrind(feed: Path, program: Path):
    """Instructions run in all, and calls from the insertion to memcmp, which compares two names."""
    out = WORK / "callgrind.out"
    with feed.open("rb") as stdin:
        subprocess.run(["valgrind", "--tool=callgrind", "--quiet", "--compress-strings=no", "--compress-pos=no",
                        f"--callgrind-out-file={out}", str(program)],
                       stdin=stdin, stdout=subprocess.DEVNULL, check=True)
    instructions = comparisons = 0
    caller = callee = ""
    for line in out.read_text(errors="replace").splitlines():
        if line.startswith("fn="):
            caller = line
        elif line.startswith("cfn="):
            callee = line
        elif line.startswith("calls=") and "Inserisci" in caller and "memcmp" in callee:
            comparisons += int(line.split("=")[1].split()[0])
        elif line.startswith("totals:"):
            instructions = int(line.split()[1])
    out.unlink()
    return instructions, comparisons


def lowest_address_space(feed: Path, program: Path) -> int:
    """The lowest address-space limit (ulimit -v), to 64 KiB, under which the program runs the
    workload whole, found by halving."""
    def whole(limit: int) -> bool:
        def limited() -> None:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        with feed.open("rb") as stdin:
            return subprocess.run([str(program)], stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=limited).returncode == 0
    low, high = 0, 4 << 30
    while high - low > 64 << 10:
        middle = (low + high) // 2
        low, high = (low, middle) if whole(middle) else (middle, high)
    return high


class Bounds:
    """Keeps the verdict of every bound checked, printing each one."""

    def __init__(self):
        self.broken = 0

    def check(self, holds: bool, what: str) -> None:
        self.broken += not holds
        print(f"    bound {'holds' if holds else 'BROKEN'}: {what}")


def counts(feed: Path, library: str, program: Path, bounds: Bounds) -> int:
    """Counts one build's system calls on a workload and checks the bounds every workload holds;
    returns its writes."""
    calls, lines, prompts, long_lines, buffer = system_calls(feed, program)
    writes = calls["write"] + calls["writev"]
    print(f"    {library}: writes {writes:,} (write {calls['write']:,}, writev {calls['writev']:,})"
          f" for {lines:,} lines and {prompts:,} prompts")
    bounds.check(writes == lines + prompts,
                 "one write per line and per prompt"
                 + (f", {long_lines} line(s) over {buffer:,} bytes among them" if long_lines else ""))
    for source in ("file", "pipe"):
        asked, got = input_reads(feed, program, source == "pipe")
        print(f"    {library}: reads of standard input from a {source}: {len(got):,}, asking for"
              f" {min(asked):,} to {max(asked):,} bytes; the smallest before the last got {min(got[:-1] or got):,}")
        bounds.check(min(asked) >= 4096 and sum(got) == feed.stat().st_size,
                     f"blocks of at least 4 KiB from a {source}")
    return writes


def workload(title: str, name: str, make, runs: int, bounds: Bounds, programs: Dict[str, Path]):
    """Writes one workload's input and times the programs on it in turns, then counts the system
    calls of each build of this source among them. Returns the Times and the writes of each."""
    feed = WORK / f"{name}.in"
    make(feed)
    print(f"{title}: input {feed.stat().st_size:,} bytes")
    measured = dict(zip(programs, timed(feed, runs, programs.values())))
    for label, times in measured.items():
        print(f"    {label}: wall {times.wall:.3f} s, processor {times.cpu:.2f} s (medians of {runs}),"
              f" peak memory {times.peak / MiB:.1f} MiB")
    for top, bottom in COMPARED:
        if top in measured and bottom in measured:
            print(f"    {top} / {bottom}: wall {measured[top].wall / measured[bottom].wall:.2f},"
                  f" processor {measured[top].cpu / measured[bottom].cpu:.2f}")
    writes = {label: counts(feed, label, program, bounds) for label, program in programs.items() if label in BUILDS}
    feed.unlink()
    return measured, writes


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--against", type=Path)
    options = parser.parse_args()
    runs = options.runs
    built = {library: build(library) for library in BUILDS}
    # Every workload times GNU's build, and the other build beside it when there is one.
    programs = {"libstdc++": built["libstdc++"]}
    if options.against:
        programs[OTHER] = options.against
        print(f"{OTHER}: {options.against}")
    bounds = Bounds()

    workload("20,000 random names, inserted then printed", "random", random_names, runs, bounds, programs)

    for size in (64 * MiB, 128 * MiB, 256 * MiB):
        title = f"one name of {size // MiB} MiB, inserted, printed, then removed at the end"
        # The smallest one is timed with both libraries.
        timed_here = {**programs, "libc++": built["libc++"]} if size == 64 * MiB else programs
        measured, _ = workload(title, f"huge-{size // MiB}", one_name(size), runs, bounds, timed_here)
        print(f"    {measured['libstdc++'].wall / (size / MiB) * 1000:.2f} ms per MiB of name")
        for library in (label for label in measured if label in BUILDS):
            peak = measured[library].peak
            bounds.check(peak < size + 8 * MiB,
                         f"{library}: peak memory the name and {(peak - size) / MiB:.1f} MiB, under 8 MiB")

    for library, program in built.items():
        print(f"{library}: instructions for one name, inserted, printed, then removed at the end")
        per_byte = []
        for size in (4 * MiB, 8 * MiB, 16 * MiB):
            sample = WORK / f"huge-{size // MiB}.in"
            one_name(size)(sample)
            instructions, _ = callgrind(sample, program)
            sample.unlink()
            per_byte.append(instructions / size)
            print(f"    {size // MiB} MiB name: {instructions:,} instructions, {per_byte[-1]:.2f} per byte")
        bounds.check(max(per_byte) < 1.05 * min(per_byte), "instructions linear in the name's length (within 5%)")
        bounds.check(max(per_byte) <= 24, "at most 24 instructions per byte of name")

    # A name is made whole while the blocks it was read in are held: twice its size of address space to
    # insert it, three times to delete it by typing it, besides what the program takes to start.
    size = 50 * MiB
    print(f"address space, the lowest limit under which a name of {size // MiB} MiB runs whole")
    for library, program in built.items():
        samples = {"start": [b"5"], "insert": huge_name(size, b"1 ", b" 3 5"),
                   "delete": huge_name(size, b"1 ", b" 2 ") + huge_name(size, b"", b" 3 5")}
        needs = {}
        for name, pieces in samples.items():
            sample = WORK / f"space-{name}.in"
            with sample.open("wb") as out:
                for block in blocks(pieces):
                    out.write(block)
            needs[name] = lowest_address_space(sample, program)
            sample.unlink()
        insert, delete = ((needs[name] - needs["start"]) / size for name in ("insert", "delete"))
        print(f"    {library}: {needs['start'] / MiB:.1f} MiB to start, then {insert:.2f} times the name to insert it"
              f" and {delete:.2f} times to delete it by typing it")
        bounds.check(insert <= 2 + 8 * MiB / size and delete <= 3 + 8 * MiB / size,
                     f"{library}: address space within 2n and 3n of the name, and 8 MiB")

    _, writes = workload("200,000 choices out of range", "choices", out_of_range_choices(200_000), runs, bounds,
                         programs)
    bounds.check(writes["libstdc++"] == 1_800_010, "exactly 1,800,010 writes: 1,600,009 lines and 200,001 prompts")

    # Each choice out of range is a menu of eight lines and a prompt, so this is what writing
    # costs, beside reading a short token; an empty input is the cost of starting and ending.
    print("instructions for 20,000 choices out of range, and for an empty input")
    samples = {name: WORK / f"{name}.in" for name in ("flood", "empty")}
    out_of_range_choices(20_000)(samples["flood"])
    nothing(samples["empty"])
    flood = {library: {name: callgrind(sample, program)[0] for name, sample in samples.items()}
             for library, program in built.items()}
    for sample in samples.values():
        sample.unlink()
    for library in built:
        print(f"    {library}: {flood[library]['flood']:,} for the choices"
              f" ({flood[library]['flood'] / 20_000:,.0f} a choice), {flood[library]['empty']:,} for an empty input")
        bounds.check(flood[library]["flood"] <= 40_000_000, f"{library}: at most 40 million instructions for the choices")
    # Neither library's stream takes part any more: what is left between the two builds is what
    # g++ and clang make of the program's own code, so the ratio is shown and not bounded.
    print(f"    libc++ / libstdc++: {flood['libc++']['flood'] / flood['libstdc++']['flood']:.2f}")

    # Each name goes last and walks the whole list: ten times the names take up to a hundred times as
    # long, as the walk comes to outweigh the rest of each insertion.
    ascents = {count: workload(f"{count:,} names in ascending order", f"ascending-{count}", ascending(count), runs,
                               bounds, programs)[0]["libstdc++"] for count in (10_000, 100_000)}
    print(f"    100,000 / 10,000 names: wall {ascents[100_000].wall / ascents[10_000].wall:.0f},"
          f" processor {ascents[100_000].cpu / ascents[10_000].cpu:.0f}")
    before = None
    for count in (1_250, 2_500, 5_000):
        sample = WORK / f"ascending-{count}.in"
        ascending(count)(sample)
        instructions, made = callgrind(sample, built["libstdc++"])
        sample.unlink()
        want = count * (count - 1) // 2
        print(f"    {count:,} names: {made:,} name comparisons, n(n-1)/2 = {want:,};"
              f" {instructions:,} instructions in all")
        if before:
            print(f"    instructions added per comparison added: {(instructions - before[0]) / (made - before[1]):.1f}")
        before = instructions, made
        bounds.check(made == want, f"one comparison per node passed, {count:,} names")

    print("all bounds hold" if not bounds.broken else f"{bounds.broken} bound(s) broken")
    return 1 if bounds.broken else 0


if __name__ == "__main__":
    sys.exit(main())
