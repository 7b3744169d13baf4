"""What the README and the manual pages show the program doing is what it does.

The README's sample session and the manual pages' examples, as man shows them
and as the Windows ZIP has them, are run against the built program; the
messages they quote for standard error are the ones the other tests hold the
program to. The Windows READMEs' commands are typed into Command Prompt under
Wine. A text changed in the program and not in its documents, or the other
way round, fails here.
"""
import functools
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from harness import LOST_INPUT, LOST_OUTPUT, MENU, NO_MEMORY, PROMPTS, SESSIONS, VERSION, Program

ROOT = Path(__file__).resolve().parent.parent
README = (ROOT / "README.md").read_text()
WINDOWS_READMES = ["README-windows.txt.in", "LEGGIMI-windows.txt.in"]
MANUAL_PAGES = ["nomi.1.in", "nomi.it.1.in"]
# The folder that the ZIP unpacks into, in which its manual's examples run.
ZIP_FOLDER = f"nomi-{VERSION}-win64"

# The documents show the output of a native build; the Windows README's commands need Wine.
native = pytest.mark.not_in("cross", reason="the documents show the output of a build for this system")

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


@functools.lru_cache(maxsize=None)
def windows_rendering(page: str) -> tuple:
    """The manual page's lines as the Windows ZIP has them, its version filled in as the build
    does, rendered by the ZIP's own script."""
    with tempfile.TemporaryDirectory() as folder:
        configured, text = Path(folder) / "nomi.1", Path(folder) / "MANUAL.txt"
        configured.write_bytes((ROOT / "docs" / page).read_bytes().replace(b"@PROJECT_VERSION@", VERSION.encode()))
        subprocess.run([shutil.which("cmake") or "cmake", f"-Dgroff={shutil.which('groff') or 'groff'}",
                        f"-Dpage={configured}", f"-Dtext={text}", "-P",
                        str(ROOT / "cmake" / "render-manual.cmake")], check=True)
        return tuple(text.read_bytes().decode("utf-8-sig").split("\r\n"))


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


def command_prompt_runs(lines) -> list:
    """Each `nomi < FILE` run of a Command Prompt transcript in the lines, in the ZIP's folder: the
    file's bytes, as `type FILE` showed them before, and the output shown below the command up to
    the next prompt, without the empty line that Command Prompt writes before each prompt."""
    prompt = re.compile(rf"( *)C:\\{re.escape(ZIP_FOLDER)}>(.*)")
    prompts = [at for at, line in enumerate(lines) if prompt.match(line)]
    files, runs = {}, []
    for at, after in zip(prompts, prompts[1:] + [len(lines)]):
        indent, command = prompt.match(lines[at]).groups()
        if not command:
            continue
        shown = [line[len(indent):] for line in lines[at + 1:after]]
        assert shown and shown[-1] == "", f"no empty line before the prompt that follows {command!r}"
        shown.pop()
        typed = re.fullmatch(r"type (\S+)", command)
        given = re.fullmatch(r"nomi < (\S+)", command)
        assert typed or given, f"a command this test cannot run: {command!r}"
        if typed:
            files[typed.group(1)] = "".join(line + "\n" for line in shown).encode()
        else:
            runs.append((files[given.group(1)], shown))
    return runs


@native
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


@native
@pytest.mark.parametrize("page", MANUAL_PAGES)
def test_manual_examples(nomi, page):
    examples = cat_e_examples(rendered(page))
    assert len(examples) >= 2, f"{page}: examples not found"
    for feed, shown in examples:
        run = nomi.run(feed)
        # cat -e marks each line end with a $; the output is plain ASCII.
        assert run.stdout.decode().replace("\n", "$\n") == shown, f"{page}: the example fed {feed!r}"
        assert (run.returncode, run.stderr) == (0, b"")


@native
@pytest.mark.parametrize("page", MANUAL_PAGES)
def test_windows_manual_examples(nomi, page):
    # The ZIP's manual shows each run as a Command Prompt shows it, its input first typed out.
    runs = command_prompt_runs(windows_rendering(page))
    assert len(runs) >= 2, f"{page}: examples not found"
    for feed, shown in runs:
        run = nomi.run(feed)
        # The blank after each prompt does not show at a line's end.
        written = [line.rstrip() for line in run.stdout.decode().splitlines()]
        assert written == [line.rstrip() for line in shown], f"{page}: the example fed {feed!r}"
        assert (run.returncode, run.stderr) == (0, b"")


@native
def test_readme_run_is_the_manuals_example():
    # The README shows a run's command and sends the reader to the manual for its output.
    shown = re.findall(r"^    printf '(.*)' \| build/release/nomi$", README, re.M)
    assert len(shown) == 1, "the README's piped run is not found"
    for page in MANUAL_PAGES:
        feeds = [feed for feed, _ in cat_e_examples(rendered(page))]
        assert printf_argument(shown[0]) in feeds, f"{page}: no example is the README's run"


@native
def test_readme_shows_the_italian_manual_with_its_accents():
    # In the C locale, all that a minimal Debian has, man writes ASCII and drops the accents; the
    # README's command for the Italian page, run on its source, must keep them whatever the locale.
    command = re.findall(r"^    (.*) build/release/man/it/man1/nomi\.1 +# Italian$", README, re.M)
    assert len(command) == 1, "the README's command for the Italian manual is not found"
    bare = {name: os.environ[name] for name in ("PATH", "HOME") if name in os.environ}
    shown = subprocess.run(["sh", "-c", f'{command[0]} "$1"', "sh", str(ROOT / "docs" / "nomi.it.1.in")],
                           env=dict(bare, LC_ALL="C", MANWIDTH="200"), capture_output=True, check=True).stdout
    assert "Lo stesso nome può comparire".encode() in b" ".join(shown.split())


def windows_texts() -> list:
    """The texts of the Windows ZIP, each a name and its lines: its READMEs and its manual pages."""
    return [(readme, (ROOT / "docs" / readme).read_text().splitlines()) for readme in WINDOWS_READMES] + \
        [(f"{page} for Windows", windows_rendering(page)) for page in MANUAL_PAGES]


def quoted_error_lines() -> dict:
    """The `nomi: ...` lines that each README and each manual page, as man shows it and as the
    Windows ZIP has it, show, by document."""
    quoted = {"README.md": set(re.findall(r"`(nomi: [^`]+)`", README))}
    for document, lines in [(page, rendered(page)) for page in MANUAL_PAGES] + windows_texts():
        quoted[document] = {line.strip() for line in lines if line.strip().startswith("nomi: ")}
    return quoted


@native
def test_error_lines_are_the_programs():
    # Each manual quotes the lines of a read error, a write error and running out of memory; a
    # README may leave them to the manual, but quotes no other.
    for document, lines in quoted_error_lines().items():
        if document.startswith("nomi."):
            assert lines == ERROR_LINES, document
        else:
            assert lines <= ERROR_LINES, document


@native
def test_windows_texts_name_no_file_that_the_zip_lacks():
    # The ZIP holds its files in one folder: a path through another folder, as the source has,
    # names a file that the ZIP's user does not have.
    for document, lines in windows_texts():
        paths = re.findall(r"[\w.-]+/[\w./-]+", "\n".join(lines))
        assert not paths, f"{document} names {paths}"


@native
@pytest.mark.parametrize("readme", WINDOWS_READMES)
def test_windows_readme_menu_is_the_programs(readme):
    # Each README of the ZIP shows each choice of the menu as the program writes it, the English
    # one with its English beside it.
    text = (ROOT / "docs" / readme).read_text()
    shown = re.findall(r"^  (\d\. \S.*?)(?: {2,}.*)?$", text, re.M)
    assert shown == [line for line in MENU.decode().splitlines() if line[:1].isdigit()]


# How the README and the guide name each package, its version in the group.
PACKAGE_NAMES = {"Debian package": r"nomi_(\S+?)_[a-z0-9]+\.deb", "ZIP": r"nomi-(\S+?)-win64",
                 "source tarball": r"nomi-(\S+?)\.tar\.gz"}


@native
def test_package_names_carry_the_version():
    for document in "README.md", "CONTRIBUTING.md":
        text = (ROOT / document).read_text()
        for package, pattern in PACKAGE_NAMES.items():
            assert set(re.findall(pattern, text)) == {VERSION}, f"{document} names the {package} otherwise"


def windows_readme_commands(readme: str) -> dict:
    """The commands that a README of the ZIP gives: to run the program on a file in Command Prompt
    and in PowerShell, where Command Prompt runs it too, and to show its exit status; and the
    name of the file, which both runs read."""
    text = (ROOT / "docs" / readme).read_text()
    commands = {"file": r"(nomi < \w+\.txt)", "powershell": r'cmd /c "(nomi < \w+\.txt)"',
                "status": r"(echo %errorlevel%)"}
    found = {}
    for name, pattern in commands.items():
        shown = re.findall(rf"^  {pattern}$", text, re.M)
        assert len(shown) == 1, f"{readme} does not give its {name} command once"
        found[name] = shown[0]
    assert found["powershell"] == found["file"], f"{readme} gives PowerShell another file"
    found["answers"] = found["file"].split(" < ")[1]
    return found


@pytest.fixture
def windows_folder(nomi: Program, tmp_path: Path) -> Path:
    """A folder that holds the program as nomi.exe, where Command Prompt is started under Wine."""
    if not nomi.wine:
        pytest.skip("posix build: the Windows README's commands are typed into Command Prompt, under Wine")
    shutil.copy(nomi.command[-1], tmp_path / "nomi.exe")
    return tmp_path


def command_prompt(nomi: Program, folder: Path, words: list, full: bool = False) -> subprocess.CompletedProcess:
    """Runs Command Prompt under Wine in folder with the words after cmd, its output to a device
    that is always full when asked."""
    with open("/dev/full" if full else os.devnull, "wb") as sink:
        return subprocess.run(nomi.command[:-1] + ["cmd"] + words, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=sink if full else subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)


@pytest.mark.parametrize("readme", WINDOWS_READMES)
def test_windows_readme_command_prompt(nomi: Program, windows_folder: Path, readme: str):
    # The README's lines typed in turn, as a batch file runs them: the run on a file, then its
    # status, 0; then the same with the output to a full device, and the status 1. A status of 7
    # set first shows that the one echoed is the program's.
    commands = windows_readme_commands(readme)
    (windows_folder / commands["answers"]).write_bytes(nomi.lines((SESSIONS / "sample.in").read_bytes()))
    lines = ["@echo off", "cmd /c exit 7", commands["file"], commands["status"],
             commands["file"] + r" > Z:\dev\full", commands["status"]]
    (windows_folder / "run.bat").write_bytes("".join(line + "\r\n" for line in lines).encode())
    run = command_prompt(nomi, windows_folder, ["/c", "run.bat"])
    out = nomi.lines((SESSIONS / "sample.out").read_bytes() + b"0\n1\n")
    assert (run.stdout, run.stderr) == (out, nomi.lines(LOST_OUTPUT))


# The files of three sessions, as a Windows user may have them: plain, with a byte order mark,
# and in UTF-16.
FILE_SESSIONS = ["sample", "byte_order_mark", "utf16"]


@pytest.mark.parametrize("readme", WINDOWS_READMES)
@pytest.mark.parametrize("session", FILE_SESSIONS)
def test_windows_readme_powershell(nomi: Program, windows_folder: Path, session: str, readme: str):
    # PowerShell hands the README's quoted command to Command Prompt as one argument, and takes
    # Command Prompt's status, which is the program's, as $LASTEXITCODE: the file is read as a
    # pipe gives it.
    commands = windows_readme_commands(readme)
    inner = commands["powershell"]
    (windows_folder / commands["answers"]).write_bytes(nomi.lines((SESSIONS / f"{session}.in").read_bytes()))
    run = command_prompt(nomi, windows_folder, ["/c", inner])
    assert (run.stdout, run.stderr, run.returncode) == (nomi.lines((SESSIONS / f"{session}.out").read_bytes()), b"", 0)
    if session == "sample":
        failed = command_prompt(nomi, windows_folder, ["/c", inner], full=True)
        assert (failed.stderr, failed.returncode) == (nomi.lines(LOST_OUTPUT), 1)
