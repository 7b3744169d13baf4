#!/usr/bin/python3
"""Builds nomi in Release with GNU's C++ library and with LLVM's, and measures it on five
workloads: wall time, processor time, peak memory, the read and write system calls it makes and
the instructions it runs, and the address space that a long name needs; then how its time grows
with the number of names and with their length, and its memory with a name's length and with
the number of names; checks the bounds that the program is built to hold, and draws the growth.

usage: /usr/bin/python3 bench/bench.py [--runs N] [--against PROGRAM]
  --runs N             timed runs of each workload, of which the median and the range are
                       shown (default 5)
  --against PROGRAM    also time another build of nomi on the five workloads, its runs taking
                       turns with this one's, and show how this one's times compare with it

Needs cmake, g++, clang++ with libc++, strace, valgrind, GNU time and Debian's matplotlib.
Everything it builds and every input goes in build/bench/ and build/bench-libcxx/; the charts
go in docs/performance/. It exits with status 1 when a bound does not hold.
"""
import argparse
import os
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
CHARTS = ROOT / "docs" / "performance"  # the charts, which docs/performance.md shows
KiB, MiB = 1 << 10, 1 << 20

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


def random_names(count: int):
    """Random names of 5 to 12 letters inserted, then the list printed; fewer names are the
    first of the same sequence."""
    def write(path: Path) -> None:
        pick = random.Random(20000)
        letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
        names = ("".join(pick.choices(letters, k=pick.randint(5, 12))) for _ in range(count))
        path.write_text("".join(f"1 {name}\n" for name in names) + "3\n5\n")
    return write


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


def ascending(count: int, prefix: int = 0):
    """Names inserted in ascending order, so that each one walks the whole list to its end; each
    name is five digits after the given number of bytes that all the names share."""
    def write(path: Path) -> None:
        shared = "p" * prefix
        path.write_text("".join(f"1 {shared}{i:05d}\n" for i in range(count)) + "5\n")
    return write


def descending(count: int):
    """Names of 8 bytes inserted in descending order, each at the head, then choice 5."""
    def write(path: Path) -> None:
        path.write_text("".join(f"1 {i:08d}\n" for i in reversed(range(count))) + "5\n")
    return write


class Times(NamedTuple):
    walls: tuple  # wall time of each run, seconds
    cpus: tuple   # processor time of each run, user and system, seconds
    peak: int     # largest peak resident memory over the runs, bytes

    @property
    def wall(self) -> float:
        """The median wall time."""
        return statistics.median(self.walls)

    @property
    def cpu(self) -> float:
        """The median processor time."""
        return statistics.median(self.cpus)


def spread(values, digits: int) -> str:
    """Seconds as their median and the range they span."""
    return f"{statistics.median(values):.{digits}f} s ({min(values):.{digits}f} to {max(values):.{digits}f})"


def timed(runs: int, jobs) -> list:
    """The Times of each job, a program (or a command, the list of its words) and its input, over
    several runs with output discarded; the jobs take turns, so that a busy spell of a shared
    machine falls on all of them alike.

    GNU time forks the program from its own small process: a child forked
    from this script would count the script's memory in its peak."""
    report = WORK / "time.txt"
    walls, cpus, peaks = ([[] for _ in jobs] for _ in range(3))
    for _ in range(runs):
        for i, (program, feed) in enumerate(jobs):
            command = [str(word) for word in (program if isinstance(program, list) else [program])]
            with feed.open("rb") as stdin:
                start = time.perf_counter()
                subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", str(report), *command],
                               stdin=stdin, stdout=subprocess.DEVNULL, check=True)
                walls[i].append(time.perf_counter() - start)
            peak, user, system = report.read_text().split()[-3:]
            peaks[i].append(int(peak) * 1024)
            cpus[i].append(float(user) + float(system))
    return [Times(tuple(w), tuple(c), max(p)) for w, c, p in zip(walls, cpus, peaks)]


def system_calls(feed: Path, program: Path):
    """The calls of read, write and writev (strace -c); the lines and prompts written; and the
    lines longer than the output file's block size, the size a buffered stream would write in."""
    summary, out = WORK / "strace-summary.txt", WORK / "output.txt"
    with feed.open("rb") as stdin, out.open("wb") as stdout:
        subprocess.run(["strace", "-f", "--seccomp-bpf", "-c", "-e", "trace=read,write,writev", "-o", str(summary),
                        str(program)],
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
    """The reads of standard input: the sizes asked for, and the bytes each one got. The program
    stops for strace at its reads alone (seccomp-bpf, which needs -f and so puts the process id
    before each line), not at each of its many writes."""
    log = WORK / "strace-reads.txt"
    command = ["strace", "-f", "--seccomp-bpf", "-e", "trace=read", "-e", "signal=none", "-o", str(log), str(program)]
    with feed.open("rb") as stdin:
        source = subprocess.Popen(["cat"], stdin=stdin, stdout=subprocess.PIPE) if through_pipe else None
        subprocess.run(command, stdin=source.stdout if source else stdin, stdout=subprocess.DEVNULL, check=True)
        if source:
            source.stdout.close()
            source.wait()
    reads = re.findall(r"^\d+ +read\(0, .*, (\d+)\)\s+= (\d+)", log.read_text(errors="replace"), re.M)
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
    measured = dict(zip(programs, timed(runs, [(program, feed) for program in programs.values()])))
    for label, times in measured.items():
        print(f"    {label}: processor {spread(times.cpus, 2)}, wall {spread(times.walls, 3)}"
              f" (medians and ranges of {runs}), peak memory {times.peak / MiB:.1f} MiB")
    for top, bottom in COMPARED:
        if top in measured and bottom in measured:
            print(f"    {top} / {bottom}: wall {measured[top].wall / measured[bottom].wall:.2f},"
                  f" processor {measured[top].cpu / measured[bottom].cpu:.2f}")
    writes = {label: counts(feed, label, program, bounds) for label, program in programs.items() if label in BUILDS}
    feed.unlink()
    return measured, writes


def name_peaks(runs: int, bounds: Bounds, programs: Dict[str, Path], built: Dict[str, Path]) -> Dict[int, int]:
    """Times one name of each power of two from 1 to 256 MiB and checks that its peak memory is
    the name and a few MiB; returns the libstdc++ build's peak at each length."""
    peaks = {}
    for size in (MiB << shift for shift in range(9)):
        title = f"one name of {size // MiB} MiB, inserted, printed, then removed at the end"
        if size < 64 * MiB:
            # The shorter names are there for the growth of the peak alone: one build, no calls counted.
            feed = WORK / f"huge-{size // MiB}.in"
            one_name(size)(feed)
            measured = {"libstdc++": timed(runs, [(built["libstdc++"], feed)])[0]}
            feed.unlink()
            print(f"{title}: libstdc++: processor {spread(measured['libstdc++'].cpus, 2)},"
                  f" peak memory {measured['libstdc++'].peak / MiB:.1f} MiB")
        else:
            # The 64 MiB name is timed with both libraries.
            timed_here = {**programs, "libc++": built["libc++"]} if size == 64 * MiB else programs
            measured, _ = workload(title, f"huge-{size // MiB}", one_name(size), runs, bounds, timed_here)
            print(f"    {measured['libstdc++'].cpu / (size / MiB) * 1000:.2f} ms of processor time per MiB of name")
        for library in (label for label in measured if label in BUILDS):
            peak = measured[library].peak
            bounds.check(peak < size + 8 * MiB,
                         f"{library}: peak memory the name and {(peak - size) / MiB:.1f} MiB, under 8 MiB")
        peaks[size] = measured["libstdc++"].peak
    return peaks


def name_again(program: Path) -> None:
    """Shows the one case where a name peaks above its size and a few MiB: a name of 20 MiB
    inserted once, set against the same name inserted, emptied by choice 4 and inserted again."""
    size = 20 * MiB
    feeds = {"once": WORK / "once.in", "again": WORK / "again.in"}
    for name, pieces in (("once", huge_name(size, b"1 ", b" 5")),
                         ("again", huge_name(size, b"1 ", b" 4 ") + huge_name(size, b"1 ", b" 5"))):
        with feeds[name].open("wb") as out:
            for block in blocks(pieces):
                out.write(block)
    once, again = (times.peak for times in timed(1, [(program, feed) for feed in feeds.values()]))
    for feed in feeds.values():
        feed.unlink()
    print(f"a name of {size // MiB} MiB inserted: peak memory {once / MiB:.1f} MiB; inserted, emptied by choice 4"
          f" and inserted again: {again / MiB:.1f} MiB (libstdc++)")


def memory_per_name(program: Path) -> None:
    """Shows what a short name costs in memory: the peak of a million names of 8 bytes, each
    inserted at the head, set against the peak of an empty input."""
    count = 1_000_000
    feeds = {"names": WORK / "million.in", "empty": WORK / "empty.in"}
    descending(count)(feeds["names"])
    nothing(feeds["empty"])
    names, empty = (times.peak for times in timed(1, [(program, feed) for feed in feeds.values()]))
    for feed in feeds.values():
        feed.unlink()
    print(f"a million names of 8 bytes inserted in descending order, then choice 5: peak memory {names / MiB:.1f} MiB,"
          f" {(names - empty) / count:.1f} bytes a name beyond an empty input's {empty / MiB:.1f} MiB (libstdc++)")


def name_counts(program: Path, bounds: Bounds) -> Dict[str, list]:
    """Counts under callgrind the instructions and the name comparisons of n names in ascending
    and in random order, n doubling from 1,250 to 20,000, and checks that the ascending ones
    make one comparison per node passed; returns (n, instructions) in each order."""
    print("instructions and name comparisons for n names inserted, libstdc++")
    counted = {}
    for order, make in (("ascending", ascending), ("random", random_names)):
        counted[order], before = [], None
        for count in (1_250 << shift for shift in range(5)):
            sample = WORK / f"{order}-{count}.in"
            make(count)(sample)
            instructions, made = callgrind(sample, program)
            sample.unlink()
            pairs = count * (count - 1) // 2
            added = f"; {(instructions - before[0]) / (made - before[1]):.1f} instructions added per comparison added" \
                if before else ""
            print(f"    {count:,} names in {order} order: {instructions:,} instructions, {made:,} name comparisons"
                  f" ({made / pairs:.2f} n(n-1)/2){added}")
            if order == "ascending":
                bounds.check(made == pairs, f"one comparison per node passed, {count:,} names")
            counted[order].append((count, instructions))
            before = instructions, made
    return counted


def shared_prefix(program: Path, runs: int) -> Dict[int, Times]:
    """Times 3,000 names inserted in ascending order that share their first 0 to 20 KiB, the
    lengths taking turns run by run; returns the Times at each length of the prefix."""
    count, lengths = 3_000, (0, 1 * KiB, 2 * KiB, 5 * KiB, 10 * KiB, 20 * KiB)
    feeds = [WORK / f"prefix-{length}.in" for length in lengths]
    for length, feed in zip(lengths, feeds):
        ascending(count, length)(feed)
    measured = dict(zip(lengths, timed(runs, [(program, feed) for feed in feeds])))
    for feed in feeds:
        feed.unlink()
    print(f"{count:,} names in ascending order sharing a prefix, libstdc++ (medians and ranges of {runs}):")
    for length, times in measured.items():
        print(f"    prefix of {length // KiB} KiB: processor {spread(times.cpus, 2)}, wall {spread(times.walls, 3)},"
              f" peak memory {times.peak / MiB:.1f} MiB")
    longest, short = measured[lengths[-1]], measured[0]
    print(f"    {count:,} names sharing a prefix of {lengths[-1] // KiB} KiB: {longest.cpu:.1f} s of processor time,"
          f" against {short.cpu:.2f} s for {count:,} short names, {longest.cpu / short.cpu:.0f} times as long")
    return measured


def draw(counted: Dict[str, list], prefixes: Dict[int, Times], peaks: Dict[int, int], runs: int) -> None:
    """Draws the growth of time with the number of names and with a shared prefix, and of peak
    memory with a name's length, as SVG files that come out byte for byte the same from the same
    figures."""
    # Imported here, so that bench/web.py can take this module's helpers without matplotlib.
    import matplotlib  # Debian's python3-matplotlib
    matplotlib.use("Agg")
    from matplotlib import pyplot
    pyplot.rcParams.update({"svg.hashsalt": "nomi", "svg.fonttype": "none", "font.size": 10})
    CHARTS.mkdir(parents=True, exist_ok=True)

    def save(figure, name: str) -> None:
        figure.tight_layout()
        figure.savefig(CHARTS / name, format="svg", metadata={"Date": None})
        pyplot.close(figure)
        print(f"    drawn: {(CHARTS / name).relative_to(ROOT)}")

    print("charts")
    figure, axes = pyplot.subplots(figsize=(6.4, 4))
    for order, points in counted.items():
        axes.plot([n for n, _ in points], [i / 1e9 for _, i in points], marker="o", label=f"{order} order")
    axes.set(title="Instructions to insert n names (callgrind, libstdc++)", xlabel="names n",
             ylabel="instructions, billions")
    axes.xaxis.set_major_formatter("{x:,.0f}")
    axes.legend()
    axes.grid(alpha=0.3)
    save(figure, "names.svg")

    figure, axes = pyplot.subplots(figsize=(6.4, 4))
    lengths = list(prefixes)
    cpus = [times.cpu for times in prefixes.values()]
    below = [times.cpu - min(times.cpus) for times in prefixes.values()]
    above = [max(times.cpus) - times.cpu for times in prefixes.values()]
    axes.errorbar([length / KiB for length in lengths], cpus, yerr=[below, above], marker="o", capsize=3,
                  label=f"median of {runs} runs, bars from the fastest to the slowest")
    axes.set(title="3,000 names in ascending order sharing a prefix (libstdc++)", xlabel="shared prefix, KiB",
             ylabel="processor time, s")
    axes.set_xticks(range(0, lengths[-1] // KiB + 1, 5))
    axes.set_ylim(bottom=0)
    axes.legend(loc="upper left")
    axes.grid(alpha=0.3)
    save(figure, "prefix.svg")

    figure, axes = pyplot.subplots(figsize=(6.4, 4))
    sizes = [size / MiB for size in peaks]
    axes.plot(sizes, [peak / MiB for peak in peaks.values()], marker="o", label="peak resident memory")
    axes.plot(sizes, sizes, linestyle="--", color="grey", label="the name, y = n")
    axes.plot(sizes, [size + 8 for size in sizes], linestyle=":", color="grey", label="the bound, n + 8 MiB")
    axes.set(title="Peak memory of one name of n MiB (libstdc++)", xlabel="name's length n, MiB",
             ylabel="peak memory, MiB", xscale="log", yscale="log")
    axes.set_xticks(sizes, [f"{size:.0f}" for size in sizes])
    axes.set_yticks(sizes, [f"{size:.0f}" for size in sizes])
    axes.minorticks_off()
    axes.legend()
    axes.grid(alpha=0.3)
    save(figure, "memory.svg")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--against", type=Path)
    options = parser.parse_args()
    runs = options.runs
    # Other jobs on a shared machine slow every figure but the counts: say how busy it was.
    started, load = time.monotonic(), os.getloadavg()[0]
    built = {library: build(library) for library in BUILDS}
    # Every workload times GNU's build, and the other build beside it when there is one.
    programs = {"libstdc++": built["libstdc++"]}
    if options.against:
        programs[OTHER] = options.against
        print(f"{OTHER}: {options.against}")
    bounds = Bounds()

    workload("20,000 random names, inserted then printed", "random", random_names(20_000), runs, bounds, programs)
    peaks = name_peaks(runs, bounds, programs, built)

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
    name_again(built["libstdc++"])
    memory_per_name(built["libstdc++"])
    counted = name_counts(built["libstdc++"], bounds)
    prefixes = shared_prefix(built["libstdc++"], runs)
    draw(counted, prefixes, peaks, runs)

    print(f"the run took {(time.monotonic() - started) / 60:.0f} minutes; load average over a minute"
          f" {load:.1f} at its start and {os.getloadavg()[0]:.1f} at its end, on {os.cpu_count()} processors")
    print("all bounds hold" if not bounds.broken else f"{bounds.broken} bound(s) broken")
    return 1 if bounds.broken else 0


if __name__ == "__main__":
    sys.exit(main())
