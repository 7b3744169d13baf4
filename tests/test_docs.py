"""What the README and the manual pages show the program doing is what it does.

The README's sample session and the manual pages' examples are run against
the built program; the messages they quote for standard error are the ones
the other tests hold the program to. A text changed in the program and not in
its documents, or the other way round, fails here.
"""
import os
import re
import subprocess
from pathlib import Path

import pytest

from harness import LOST_INPUT, LOST_OUTPUT, MENU, NO_MEMORY, PROMPTS

ROOT = Path(__file__).resolve().parent.parent
README = (ROOT / "README.md").read_text()
WINDOWS_README = "README-windows.txt.in"
MANUAL_PAGES = ["nomi.1.in", "nomi.it.1.in"]

pytestmark = pytest.mark.not_in("cross", reason="the documents show the output of a build for this system")

# What the program writes on standard error, each a line of its own.
ERROR_LINES = {line.decode().rstrip("\n") for line in (LOST_INPUT, LOST_OUTPUT, NO_MEMORY)}


def readme_transcript() -> list:
    """The lines of the README's sample session, each "(menu)" line standing
    for the menu lines shown in full at its start."""
    section = README.split("## A session", 1)[1]
    lines = section.split("```text\n", 1)[1].split("```", 1)[0].splitlines()
    menu = lines[:lines.index("------------", 2) + 1]
    return [shown for line in lines for shown in (menu if line == "(menu)" else [line])]


def rendered(page: str) -> list:
    """The manual page's lines as man shows them, wide enough that nothing wraps."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200")
    env.pop("MAN_KEEP_FORMATTING", None)
    shown = subprocess.run(["man", "-l", str(ROOT / "docs" / page)], env=env,
                           capture_output=True, text=True, check=True).stdout
    return shown.splitlines()


def printf_argument(format_text: str) -> bytes:
    """The bytes printf writes for a format that holds no conversions."""
    escapes = {"n": "\n", "t": "\t", "\\": "\\"}
    unknown = set(re.findall(r"\\(.)", format_text)) - set(escapes)
    assert not unknown, f"escapes this test cannot read: {unknown}"
    return re.sub(r"\\(.)", lambda m: escapes[m.group(1)], format_text).encode()


def cat_e_examples(lines: list) -> list:
    """Each `$ printf '...' | nomi | cat -e` example: its input, and the output
    shown below it up to the first empty line, without the block's indent."""
    examples = []
    for at, line in enumerate(lines):
        command = re.fullmatch(r"( *)\$ printf '(.*)' \| nomi \| cat -e", line)
        if not command:
            continue
        indent = len(command.group(1))
        shown = []
        for below in lines[at + 1:]:
            if not below.strip():
                break
            assert below.startswith(" " * indent), f"output line out of its block: {below!r}"
            shown.append(below[indent:])
        examples.append((printf_argument(command.group(2)), "\n".join(shown) + "\n"))
    return examples


def test_readme_session(nomi):
    typed, written = [], []
    for line in readme_transcript():
        # At a terminal the rest of a line that begins with a prompt is what the user typed.
        prompt = next((p for p in map(bytes.decode, PROMPTS) if line.startswith(p) and len(line) > len(p)), None)
        if prompt:
            typed.append(line[len(prompt):] + "\n")
            written.append(prompt)
        else:
            written.append(line + "\n")
    assert len(typed) >= 5, "the README's session has lost its answers"

    run = nomi.run("".join(typed).encode())

    assert run.stdout.decode() == "".join(written)
    assert (run.returncode, run.stderr) == (0, b"")


@pytest.mark.parametrize("page", MANUAL_PAGES)
def test_manual_examples(nomi, page):
    examples = cat_e_examples(rendered(page))
    assert len(examples) >= 2, f"{page}: examples not found"
    for feed, shown in examples:
        run = nomi.run(feed)
        # cat -e marks each line end with a $; the output is plain ASCII.
        assert run.stdout.decode().replace("\n", "$\n") == shown, f"{page}: the example fed {feed!r}"
        assert (run.returncode, run.stderr) == (0, b"")


def test_readme_run_is_the_manuals_example():
    # The README shows a run's command and sends the reader to the manual for its output.
    shown = re.findall(r"^    printf '(.*)' \| build/release/nomi$", README, re.M)
    assert len(shown) == 1, "the README's piped run is not found"
    for page in MANUAL_PAGES:
        feeds = [feed for feed, _ in cat_e_examples(rendered(page))]
        assert printf_argument(shown[0]) in feeds, f"{page}: no example is the README's run"


def quoted_error_lines() -> dict:
    """The `nomi: ...` lines that the README and each manual page show, by document."""
    quoted = {"README.md": set(re.findall(r"`(nomi: [^`]+)`", README))}
    for page in MANUAL_PAGES:
        quoted[page] = {line.strip() for line in rendered(page) if line.strip().startswith("nomi: ")}
    windows = (ROOT / "docs" / WINDOWS_README).read_text().splitlines()
    quoted[WINDOWS_README] = {line.strip() for line in windows if line.strip().startswith("nomi: ")}
    return quoted


def test_error_lines_are_the_programs():
    # Running out of memory, a read error and a write error, in each document, and no other.
    documents = ["README.md", WINDOWS_README] + MANUAL_PAGES
    assert quoted_error_lines() == {document: ERROR_LINES for document in documents}


def test_windows_readme_menu_is_the_programs():
    # The ZIP's README shows each choice of the menu as the program writes it, its English beside it.
    text = (ROOT / "docs" / WINDOWS_README).read_text()
    shown = re.findall(r"^  (\d\. \S.*?)(?: {2,}.*)?$", text, re.M)
    assert shown == [line for line in MENU.decode().splitlines() if line[:1].isdigit()]


def test_package_names_carry_the_version():
    version = re.search(r"project\(nomi VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
    named = re.findall(r"nomi_(\S+?)_[a-z0-9]+\.deb|nomi-(\S+?)-win64", README)
    assert named, "the README names no package"
    assert {deb or zip for deb, zip in named} == {version}
