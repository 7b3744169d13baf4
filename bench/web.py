#!/usr/bin/python3
"""Measures the web build of nomi: the WebAssembly program under Node against the native Release
build, their runs taking turns, on 20,000 random names, on a name of 64 MiB and on no input at
all, which is mostly Node's own start; the size of each file of the page, raw and gzipped; and
the time from loading the page to its first prompt in headless Chromium.

usage: /usr/bin/python3 bench/web.py [--runs N] [--loads N]
  --runs N     timed runs of each workload under Node and natively, of which the median and the
               range are shown (default 5)
  --loads N    loads of the page, each a fresh one, timed to the first prompt (default 5)

Needs what bench/bench.py needs to build the native program, Debian's Emscripten, Node, gzip,
chromium, chromium-driver and python3-selenium. The native program is built as bench.py builds
it, in build/bench/, where the inputs go too; the web build is the web preset's, in build/web/.
It checks no bound: it prints the figures, and whether the time under Node keeps within twice
the native time.
"""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import bench  # bench/bench.py, beside this file: its builds, inputs and timing
from bench import MiB, ROOT, WORK, spread, timed
from selenium import webdriver  # Debian's python3-selenium
from selenium.webdriver.chrome.service import Service

WEB = ROOT / "build" / "web"
NODE = ["node", str(WEB / "nomi.js")]
PAGE = WEB / "pagina"
PAGE_FILES = {"index.html", "pagina.js", "pagina.css", "xterm.css", "nomi-pagina.js"}  # all that the page loads
# The workloads of bench.py that are timed here, each named for the file its input is written to.
WORKLOADS = (("20,000 random names, inserted then printed", "random", bench.random_names(20_000)),
             ("one name of 64 MiB, inserted, printed, then removed at the end", "huge-64", bench.one_name(64 * MiB)),
             ("no input: the program starts, shows the menu and ends", "empty", bench.nothing))
AIM = 2  # the time under Node should keep within this many times the native time
CHROMIUM_FLAGS = ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run")
POLL_MS = 2  # the step asked of the page's poll; Chromium may stretch it to 4 ms
# Installed in every document before its own scripts, so that a prompt shown before the load event,
# when Selenium's navigation returns, is seen as early as one shown after it. It polls the page for
# its first wait for input and keeps the moment, in ms since the navigation started, and the poll's
# last step, which bounds how late the moment is taken.
POLLER = """
window.nomiPrimoPrompt = new Promise((resolve) => {
  let before = performance.now();
  const timer = setInterval(() => {
    const now = performance.now();
    if (window.nomiPagina && window.nomiPagina.inAttesa()) {
      clearInterval(timer);
      resolve([now, now - before]);
    }
    before = now;
  }, %d);
});
""" % POLL_MS


def build_web() -> None:
    """Configures and builds the web preset's program for Node and the page's folder."""
    subprocess.run(["cmake", "--preset", "web"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "web", "--target", "nomi", "pagina"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)


def output_digest(command: list, feed: Path) -> str:
    """The SHA-256 of what a command writes on standard output for the given input."""
    with feed.open("rb") as stdin:
        return hashlib.sha256(subprocess.run(command, stdin=stdin, capture_output=True, check=True).stdout).hexdigest()


def against_native(native: Path, runs: int) -> None:
    """Times the program under Node and the native one on each workload, in turns, after checking
    that the two write the same bytes on it."""
    for title, name, make in WORKLOADS:
        feed = WORK / f"{name}.in"
        make(feed)
        print(f"{title}: input {feed.stat().st_size:,} bytes")
        # A program that failed at once would time well: the two must do the same work.
        if output_digest([str(native)], feed) != output_digest(NODE, feed):
            sys.exit(f"    the program under Node and the native one write different output on {feed}")
        native_times, node_times = timed(runs, [(native, feed), (NODE, feed)])
        feed.unlink()
        for label, times in (("native", native_times), ("node", node_times)):
            print(f"    {label}: wall {spread(times.walls, 3)}, processor {spread(times.cpus, 2)}"
                  f" (medians and ranges of {runs}), peak memory {times.peak / MiB:.1f} MiB")
        # No input is there to show how much of each time is Node starting, not to be set against the native start.
        if name != "empty":
            ratio = node_times.wall / native_times.wall
            print(f"    node / native: wall {ratio:.2f}, processor {node_times.cpu / native_times.cpu:.2f};"
                  f" within {AIM} times the native wall time: {'yes' if ratio <= AIM else 'NO'}")


def gzipped_size(path: Path) -> int:
    """The bytes of a file compressed by gzip -9, without its name and time, as a server sends it."""
    return len(subprocess.run(["gzip", "-9", "-n", "-c", str(path)], capture_output=True, check=True).stdout)


def transfer_size() -> None:
    """Prints the size of each file of the page's folder, raw and gzipped, and the total."""
    print(f"the page's files ({PAGE.relative_to(ROOT)}), bytes raw and gzipped (gzip -9)")
    files = sorted(path for path in PAGE.iterdir() if path.is_file())
    missing = PAGE_FILES - {path.name for path in files}
    if missing:
        sys.exit(f"    the page lacks {', '.join(sorted(missing))}")
    sizes = [(path.stat().st_size, gzipped_size(path)) for path in files]
    for path, (raw, packed) in zip(files, sizes):
        print(f"    {path.name}: {raw:,} raw, {packed:,} gzipped")
    print(f"    in all: {sum(raw for raw, _ in sizes):,} raw, {sum(packed for _, packed in sizes):,} gzipped")


def first_prompt(loads: int) -> None:
    """Loads the page from the disk in headless Chromium, afresh each time, and prints the time
    from the navigation's start to the first prompt."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    with tempfile.TemporaryDirectory() as profile:
        for flag in (*CHROMIUM_FLAGS, f"--user-data-dir={profile}"):
            options.add_argument(flag)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            driver.set_script_timeout(60)
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": POLLER})
            moments, steps = [], []
            for _ in range(loads):
                # Away and back, so that each load is a new document read from the disk.
                driver.get("about:blank")
                driver.get((PAGE / "index.html").as_uri())
                moment, step = driver.execute_async_script("window.nomiPrimoPrompt.then(arguments[0]);")
                moments.append(moment / 1000)
                steps.append(step)
        finally:
            driver.quit()
    print(f"loading the page from the disk to its first prompt, headless Chromium ({loads} loads):"
          f" {spread(moments, 3)}; the poll's last step before each prompt was {min(steps):.1f} to"
          f" {max(steps):.1f} ms, which bounds how late each moment was taken")
    print(f"    each load in turn, ms: {', '.join(f'{moment * 1000:.0f}' for moment in moments)}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--loads", type=int, default=5)
    options = parser.parse_args()
    # Other jobs on a shared machine slow every figure but the sizes: say how busy it was.
    started, load = time.monotonic(), os.getloadavg()[0]
    native = bench.build("libstdc++")
    build_web()
    for command in (["node", "--version"], ["em++", "--version"], ["/usr/bin/chromium", "--version"]):
        print(subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()[0])
    against_native(native, options.runs)
    transfer_size()
    first_prompt(options.loads)
    print(f"the run took {(time.monotonic() - started) / 60:.0f} minutes; load average over a minute"
          f" {load:.1f} at its start and {os.getloadavg()[0]:.1f} at its end, on {os.cpu_count()} processors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
