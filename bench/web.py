#!/usr/bin/python3
"""Measures the web build of nomi: the WebAssembly program under Node against the native Release
build, their runs taking turns, on 20,000 random names, on a name of 64 MiB and on no input at
all, which is mostly Node's own start; the size of each file of the page, raw and gzipped; the
time from loading the page to its first prompt in headless Chromium; and what the steps that the
page's program tells of its list cost: 20,000 random names pasted into the page, timed until the
program waits again, with the steps and without them, their runs taking turns; and the page on a
phone over a slow network, as Lighthouse's mobile audit simulates it, served locally without
compression.

usage: /usr/bin/python3 bench/web.py [--runs N] [--loads N] [--only SECTION]... [--page DIR]...
  --runs N        timed runs of each workload under Node and natively, and of the paste into
                  each page, of which the median and the range are shown (default 5)
  --loads N       loads of each page, each a fresh one, timed to the first prompt (default 5)
  --only SECTION  node (under Node against native), page (the page's size and first prompt),
                  steps (the paste with and without the steps) or phone (Lighthouse's mobile
                  audit, --runs times); given again, several of them. Without it, all four
  --page DIR      the folder of a page built already, whose size and first prompt the page
                  section measures instead of build/web/pagina/; given again, each of them,
                  their loads taking turns (another commit's page, say, against this one's)

Needs what bench/bench.py needs to build the native program, Debian's Emscripten, Node, gzip,
chromium, chromium-driver and python3-selenium. The native program is built as bench.py builds
it, in build/bench/, where the inputs go too; the web build is the web preset's, in build/web/,
and the page without the steps the same preset's with NOMI_PAGE_STEPS off, in
build/web-senza-passi/. Lighthouse comes from the npm registry, at the version that LIGHTHOUSE
names, installed in build/lighthouse/, and runs Debian's Chromium. It checks no bound: it prints the figures, and whether the time under
Node keeps within twice the native time.
"""
import argparse
import functools
import hashlib
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import bench  # bench/bench.py, beside this file: its builds, inputs and timing
from bench import MiB, ROOT, WORK, spread, timed
from selenium import webdriver  # Debian's python3-selenium
from selenium.webdriver.chrome.service import Service

WEB = ROOT / "build" / "web"
NODE = ["node", str(WEB / "nomi.js")]
PAGE = WEB / "pagina"
# The web preset's build with the steps off, configured as the preset is but for that option.
WITHOUT_STEPS = ROOT / "build" / "web-senza-passi"
SECTIONS = ("node", "page", "steps", "phone")
LIGHTHOUSE = "lighthouse@12.2.3"  # the version whose mobile audit the figures come from
LIGHTHOUSE_FOLDER = ROOT / "build" / "lighthouse"
# What each audit gives: the score of each category, 0 to 1, and the times, in seconds.
CATEGORIES = ("performance", "accessibility", "best-practices")
TIMES = {"first-contentful-paint": "first contentful paint", "largest-contentful-paint": "largest contentful paint",
         "speed-index": "speed index", "total-blocking-time": "total blocking time"}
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
# The page keeps its program's instance to itself: the WebAssembly memory of each instance that the
# document makes is kept as it is made, to be read after a paste. It only grows, so its size then is
# the most that the run took.
MEMORY_HOOK = """
window.nomiMemorie = [];
{
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function (...args) {
    return instantiate.apply(this, args).then((result) => {
      for (const value of Object.values((result.instance || result).exports)) {
        if (value instanceof WebAssembly.Memory) window.nomiMemorie.push(value);
      }
      return result;
    });
  };
}
"""
PASTED = 20_000  # the names pasted into the page, each an answer "1 NAME"
# A paste into the terminal, as the browser tests make it, which xterm.js takes as the user's; then
# the same poll as for the first prompt, for the program's next wait with nothing left to read. It
# gives the ms from the paste to that wait, and the poll's last step. The program reads the pasted
# answers one after the other without letting the page's other work in, so the poll runs when the
# page is next free once the program waits, after any work queued before it, such as the
# player's turn at the new steps.
PASTE = """
const [text, done] = arguments;
const start = performance.now();
const data = new DataTransfer();
data.setData('text/plain', text);
document.querySelector('.xterm-helper-textarea').dispatchEvent(
    new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
let before = performance.now();
const timer = setInterval(() => {
  const now = performance.now();
  if (nomiPagina.inAttesa()) {
    clearInterval(timer);
    done([now - start, now - before]);
  }
  before = now;
}, %d);
""" % POLL_MS
# What the page holds once the paste is read: the steps that its history keeps (none without the
# steps) and the WebAssembly memory of the run, in bytes.
AFTER_PASTE = """
const memory = window.nomiMemorie[window.nomiMemorie.length - 1];
return [nomiPagina.storia.presente - nomiPagina.storia.primo, memory ? memory.buffer.byteLength : null];
"""


def build_web() -> None:
    """Configures and builds the web preset's program for Node and the page's folder."""
    subprocess.run(["cmake", "--preset", "web"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "web", "--target", "nomi", "pagina"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)


def build_without_steps() -> Path:
    """Configures and builds the page as the web preset does, but with NOMI_PAGE_STEPS off, in a
    folder of its own; returns the page's folder."""
    subprocess.run(["cmake", "--preset", "web", "-B", str(WITHOUT_STEPS), "-DNOMI_PAGE_STEPS=OFF"], cwd=ROOT,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(WITHOUT_STEPS), "-j2", "--target", "pagina"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    return WITHOUT_STEPS / "pagina"


def chromium(profile: str) -> webdriver.Chrome:
    """Headless Chromium with a new profile in the given folder, driven through Debian's
    chromedriver, with the poll for the first prompt put in every document it opens."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in (*CHROMIUM_FLAGS, f"--user-data-dir={profile}"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": POLLER + MEMORY_HOOK})
    return driver


def shown(page: Path) -> str:
    """A page's folder as the figures name it: beneath the project, or whole."""
    return str(page.relative_to(ROOT)) if page.is_relative_to(ROOT) else str(page)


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


def transfer_size(page: Path) -> None:
    """Prints the size of each file of a page's folder, raw and gzipped, and the total."""
    print(f"the page's files ({shown(page)}), bytes raw and gzipped (gzip -9)")
    files = sorted(path for path in page.iterdir() if path.is_file())
    missing = PAGE_FILES - {path.name for path in files}
    if missing:
        sys.exit(f"    the page lacks {', '.join(sorted(missing))}")
    sizes = [(path.stat().st_size, gzipped_size(path)) for path in files]
    for path, (raw, packed) in zip(files, sizes):
        print(f"    {path.name}: {raw:,} raw, {packed:,} gzipped")
    print(f"    in all: {sum(raw for raw, _ in sizes):,} raw, {sum(packed for _, packed in sizes):,} gzipped")


def load(driver: webdriver.Chrome, page: Path) -> tuple:
    """Loads a page from the disk as a new document and waits for its first prompt; returns the
    moment, in ms since the navigation started, and the poll's last step before it."""
    # Away and back, so that each load is a new document read from the disk.
    driver.get("about:blank")
    driver.get((page / "index.html").as_uri())
    return driver.execute_async_script("window.nomiPrimoPrompt.then(arguments[0]);")


def first_prompt(pages: list, loads: int) -> None:
    """Loads each page from the disk in headless Chromium, afresh each time, the pages taking turns
    load by load, and prints the time from the navigation's start to the first prompt."""
    moments, steps = ([[] for _ in pages] for _ in range(2))
    with tempfile.TemporaryDirectory() as profile:
        driver = chromium(profile)
        try:
            # The new browser's first page is the slowest: among several pages, none of them is timed on it.
            if len(pages) > 1:
                load(driver, pages[0])
            for _ in range(loads):
                for i, page in enumerate(pages):
                    moment, step = load(driver, page)
                    moments[i].append(moment / 1000)
                    steps[i].append(step)
        finally:
            driver.quit()
    for page, its_moments, its_steps in zip(pages, moments, steps):
        turns = ", the pages taking turns, after one load untimed" if len(pages) > 1 else ""
        print(f"loading {shown(page)} from the disk to its first prompt, headless Chromium ({loads} loads{turns}):"
              f" {spread(its_moments, 3)}; the poll's last step before each prompt was {min(its_steps):.1f} to"
              f" {max(its_steps):.1f} ms, which bounds how late each moment was taken")
        print(f"    each load in turn, ms: {', '.join(f'{moment * 1000:.0f}' for moment in its_moments)}")


def metrics(driver: webdriver.Chrome) -> dict:
    """Chromium's figures of the page now (DevTools' Performance.getMetrics), by name."""
    figures = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {figure["name"]: figure["value"] for figure in figures}


def paste(page: Path, text: str) -> dict:
    """Opens the page in a new headless Chromium, pastes the text into its terminal once the
    program waits for its first answer, and gives the time until the program waits again with
    nothing left to read (a program that failed would not wait again), the poll's last step
    before it, the JavaScript heap at the wait and after a full garbage collection, the
    WebAssembly memory and the steps that the history keeps."""
    with tempfile.TemporaryDirectory() as profile:
        driver = chromium(profile)
        try:
            driver.execute_cdp_cmd("Performance.enable", {})
            load(driver, page)
            driver.set_script_timeout(600)
            moment, step = driver.execute_async_script(PASTE, text)
            now = metrics(driver)
            kept, memory = driver.execute_script(AFTER_PASTE)
            driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
            collected = metrics(driver)
        finally:
            driver.quit()
    return {"time": moment / 1000, "step": step, "used": now["JSHeapUsedSize"],
            "total": now["JSHeapTotalSize"], "kept": collected["JSHeapUsedSize"], "memory": memory, "steps": kept}


def steps_cost(runs: int, without: Path) -> None:
    """Pastes 20,000 random names into the page with the steps and into the page without them,
    the two taking turns run by run, each run in a new browser, and prints the time from the paste
    to the program's next wait and what the page holds in memory then."""
    # The names of the workload under Node, without its last answers: the paste ends at a wait.
    feed = WORK / "pasted.in"
    feed.parent.mkdir(parents=True, exist_ok=True)
    bench.random_names(PASTED)(feed)
    text = feed.read_text().removesuffix("3\n5\n")
    feed.unlink()
    pages = (("with the steps", PAGE), ("without them", without))
    print(f"{PASTED:,} random names pasted at once into the page ({len(text.encode()):,} bytes), headless"
          f" Chromium, a new one for each run; the time from the paste to the program's next wait")
    results = [[] for _ in pages]
    for _ in range(runs):
        for i, (_, page) in enumerate(pages):
            results[i].append(paste(page, text))
    for (label, page), runs_of in zip(pages, results):
        each = {figure: [run[figure] for run in runs_of] for figure in runs_of[0]}
        heap = {figure: ", ".join(f"{value / MiB:.1f}" for value in each[figure])
                for figure in ("used", "total", "kept")}
        print(f"    {label} ({shown(page)}): {spread(each['time'], 3)} (median and range of {runs}); the poll's last"
              f" step {min(each['step']):.0f} to {max(each['step']):.0f} ms; steps kept {max(each['steps']):,}")
        print(f"        JavaScript heap at the wait (Performance.getMetrics), MiB, each run in turn: used"
              f" {heap['used']}; its size {heap['total']}; used after a full collection {heap['kept']};"
              f" WebAssembly memory {max(each['memory']) / MiB:.0f} MiB")
    with_steps, without_steps = (statistics.median(run["time"] for run in runs_of) for runs_of in results)
    print(f"    with / without the steps: {with_steps / without_steps:.2f} times the median time")


def served(folder: Path):
    """A local server of folder, without compression, in a thread; returns it, serving."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args) -> None:
            """Keeps the requests out of the figures' output."""

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=str(folder)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def middle(values: list) -> str:
    """Scores as their median and the range they span."""
    return f"{statistics.median(values):.2f} ({min(values):.2f} to {max(values):.2f})"


# How Lighthouse slows the phone down: by its default, simulate, which loads the page at full speed
# and computes the times that a slow phone would take; and by devtools, which slows the browser
# down itself (the network by DevTools' throttling, the processor 4 times) and times what it sees.
# simulate counts each request that starts before a paint among what the paint waits for.
THROTTLING = ("simulate", "devtools")


def phone(pages: list, runs: int) -> None:
    """Runs Lighthouse's mobile audit, its default, on each page served locally without compression,
    throttled each way, the pages taking turns run by run, and prints each category's score and
    the times, medians and ranges."""
    cli = LIGHTHOUSE_FOLDER / "node_modules" / "lighthouse" / "cli" / "index.js"
    if not cli.is_file():
        subprocess.run(["npm", "install", "--prefix", str(LIGHTHOUSE_FOLDER), "--no-audit", "--no-fund", LIGHTHOUSE],
                       check=True, stdout=subprocess.DEVNULL)
    figures = {(page, way): {name: [] for name in CATEGORIES + tuple(TIMES)} for page in pages for way in THROTTLING}
    servers = [served(page) for page in pages]
    try:
        for _ in range(runs):
            for (page, way), its_figures in figures.items():
                server = servers[pages.index(page)]
                url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
                report = json.loads(subprocess.run(
                    ["node", str(cli), url, "--output=json", "--output-path=stdout", "--quiet",
                     f"--only-categories={','.join(CATEGORIES)}", f"--throttling-method={way}",
                     "--chrome-flags=--headless=new --no-sandbox --disable-gpu"],
                    env={**os.environ, "CHROME_PATH": "/usr/bin/chromium"}, capture_output=True, text=True,
                    check=True).stdout)
                for name in CATEGORIES:
                    its_figures[name].append(report["categories"][name]["score"])
                for name in TIMES:
                    its_figures[name].append(report["audits"][name]["numericValue"] / 1000)
    finally:
        for server in servers:
            server.shutdown()
    for (page, way), its_figures in figures.items():
        print(f"{shown(page)} served locally without compression, Lighthouse {LIGHTHOUSE.split('@')[1]}'s mobile"
              f" audit (a phone on slow 4G, --throttling-method={way}; {runs} runs, the pages taking turns)")
        for name in CATEGORIES:
            print(f"    {name}: {middle(its_figures[name])}")
        for name, words in TIMES.items():
            print(f"    {words}: {spread(its_figures[name], 2)}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--loads", type=int, default=5)
    parser.add_argument("--only", action="append", choices=SECTIONS)
    parser.add_argument("--page", action="append", type=lambda folder: Path(folder).resolve())
    options = parser.parse_args()
    sections = options.only or SECTIONS
    # Other jobs on a shared machine slow every figure but the sizes: say how busy it was.
    started, average = time.monotonic(), os.getloadavg()[0]
    native = bench.build("libstdc++") if "node" in sections else None
    # Pages named with --page are measured as they were built.
    if "node" in sections or "steps" in sections or (("page" in sections or "phone" in sections) and not options.page):
        build_web()
    without = build_without_steps() if "steps" in sections else None
    for command in (["node", "--version"], ["em++", "--version"], ["/usr/bin/chromium", "--version"]):
        print(subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()[0])
    if "node" in sections:
        against_native(native, options.runs)
    if "page" in sections:
        pages = options.page or [PAGE]
        for page in pages:
            transfer_size(page)
        first_prompt(pages, options.loads)
    if "steps" in sections:
        steps_cost(options.runs, without)
    if "phone" in sections:
        phone(options.page or [PAGE], options.runs)
    print(f"the run took {(time.monotonic() - started) / 60:.0f} minutes; load average over a minute"
          f" {average:.1f} at its start and {os.getloadavg()[0]:.1f} at its end, on {os.cpu_count()} processors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
