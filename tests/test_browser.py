"""The web page in headless Chromium: its terminal, its drawing of the list and its status line.

Selenium drives Debian's own Chromium and chromedriver, where Playwright would download a browser
from npm, which fails here, and the suite is pytest already. Each case opens the built page anew,
from the disk and from a local server, and after each one the browser's console holds no error and
no request left the page's folder or the server.
"""
import functools
import http.server
import json
import re
import shutil
import tempfile
import threading
from itertools import takewhile
from pathlib import Path
from urllib.parse import quote, unquote
from xml.etree import ElementTree

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.wait import WebDriverWait

from harness import CHOOSE, EMPTY, FOOTER, INSERT, MENU, PROMPTS, REMOVED, SESSIONS, recording

WAIT = 60  # seconds the page may take to start or to answer; generous for loaded machines

FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-extensions"]

# Recorded sessions of plain lines, each a name or answers separated by single spaces, which end
# with choice 5: a keyboard types them, and every answer meets a prompt of its own.
TYPED = ["sample", "ordered_insertion", "duplicates", "clear_and_continue", "empty_list"]

# The terminal's text as the user sees it, up to the cursor, once it has shown all that it was given
# to write: rows that wrap joined, trailing blanks dropped except on the cursor's row, where a
# prompt's last space matters.
SCREEN = """
const done = arguments[arguments.length - 1];
nomiPagina.terminale.write('', () => {
const buffer = nomiPagina.terminale.buffer.active;
const last = buffer.baseY + buffer.cursorY;
let text = '';
for (let y = 0; y <= last; y++) {
    const row = buffer.getLine(y);
    const wraps = y < last && buffer.getLine(y + 1).isWrapped;
    text += y === last ? row.translateToString(false, 0, buffer.cursorX) : row.translateToString(!wraps);
    if (y < last && !wraps) text += '\\n';
}
done(text);
});
"""

# The drawing: each node in the list's column, top to bottom where it goes (a box may be sliding
# there), as the text that it shows, [name, length, just inserted]; the length is the number that
# its text begins with.
DRAWING = """
const y = g => new DOMMatrixReadOnly(g.style.transform).f;
return [...document.querySelectorAll('#disegno g.nodo:not(.a-parte)')].sort((a, b) => y(a) - y(b)).map(nodo => [
    nodo.querySelector('.nome').textContent, parseInt(nodo.querySelector('.lunghezza').textContent),
    nodo.classList.contains('nuovo')]);
"""

# A paste into the terminal, which xterm.js takes as the user's.
PASTE = """
const data = new DataTransfer();
data.setData('text/plain', arguments[0]);
document.querySelector('.xterm-helper-textarea').dispatchEvent(
    new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
"""


@pytest.fixture(params=["file", "served"])
def origin(request: pytest.FixtureRequest) -> str:
    """Where each case opens the page from: the disk, or a local server."""
    return request.param


@pytest.fixture(scope="module")
def folder(request: pytest.FixtureRequest) -> Path:
    """The built page's folder, which --page names; without it the module fails."""
    page = request.config.option.page
    if not page:
        pytest.fail("--page names the built page's folder, build/web/pagina", pytrace=False)
    folder = Path(page).resolve()
    assert (folder / "index.html").is_file(), f"no page in {folder}: the web build makes it"
    return folder


@pytest.fixture(scope="module")
def server(folder: Path):
    """The origin of a local server of the page's folder, in a thread."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args) -> None:
            """Keeps the requests out of the test's output."""

    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=str(folder)))
    thread = threading.Thread(target=httpd.serve_forever, daemon=True)
    thread.start()
    yield f"http://127.0.0.1:{httpd.server_address[1]}"
    httpd.shutdown()
    thread.join()


@pytest.fixture(scope="module")
def browsers(request: pytest.FixtureRequest):
    """A Chromium per language, started on first use and reused by the cases in that language; the
    browser and its driver are those that --chromium and --chromedriver name, else those on the PATH."""
    started = {}
    driver_program = request.config.option.chromedriver or shutil.which("chromedriver")
    assert driver_program, "no chromedriver: --chromedriver names it"

    def browser(language: str, instance: int = 0) -> webdriver.Chrome:
        """The Chromium whose user speaks language; another instance is another browser."""
        if (language, instance) not in started:
            options = webdriver.ChromeOptions()
            if request.config.option.chromium:
                options.binary_location = request.config.option.chromium
            profile = tempfile.TemporaryDirectory()
            for flag in FLAGS + [f"--user-data-dir={profile.name}", f"--lang={language}"]:
                options.add_argument(flag)
            options.add_experimental_option("prefs", {"intl.accept_languages": language})
            options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
            driver = webdriver.Chrome(service=Service(driver_program), options=options)
            driver.set_script_timeout(WAIT)
            started[language, instance] = (driver, profile)
        return started[language, instance][0]

    yield browser
    for driver, profile in started.values():
        driver.quit()
        profile.cleanup()


@pytest.fixture
def opener(browsers, folder: Path, server: str, origin: str):
    """Opens the page anew in a language, from the disk or from the server; after the case, the
    console must hold no error and every request must have stayed in the page's folder or on the
    server (a data: URL holds its bytes and fetches nothing)."""
    address = folder.as_uri() + "/" if origin == "file" else server + "/"
    opened = []

    def open_page(language: str = "it", played: bool = False, fragment: str = "", instance: int = 0) -> webdriver.Chrome:
        """The browser, showing the page started anew, with fragment after its address's '#', and
        waiting for the first answer, or the answer to what the fragment typed; unless played, the
        page shows each operation's end at once rather than play its steps."""
        driver = browsers(language, instance)
        for log in ("browser", "performance"):
            driver.get_log(log)
        # A page opened at another fragment of the address that it shows would only change fragments.
        driver.get("about:blank")
        driver.get(address + "index.html" + ("#" + fragment if fragment else ""))
        opened.append(driver)
        wait_for_input(driver)
        if not played:
            driver.find_element(By.ID, "salta").click()
        return driver

    yield open_page
    for driver in opened:
        errors = [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        assert not errors, f"errors on the console: {errors}"
        requested = [json.loads(entry["message"])["message"] for entry in driver.get_log("performance")]
        # The browser's own pages, as its new tab, are no document of the page's.
        urls = [message["params"]["request"]["url"] for message in requested
                if message["method"] == "Network.requestWillBeSent"
                and message["params"].get("documentURL", "").startswith(address)]
        assert urls, "the performance log shows no request, not even the page's"
        foreign = [url for url in urls if not url.startswith((address, "data:"))]
        assert not foreign, f"requests outside {address}: {foreign}"


def wait_for_input(driver: webdriver.Chrome) -> None:
    """Waits until the program waits for a line with none pending, or has ended."""
    WebDriverWait(driver, WAIT).until(lambda driver: driver.execute_script(
        "return window.nomiPagina !== undefined && (nomiPagina.inAttesa() || "
        "document.querySelector('#stato').hasAttribute('data-stato'))"))


def status(driver: webdriver.Chrome) -> str:
    """The status that the page shows once the program has ended."""
    WebDriverWait(driver, WAIT).until(lambda driver: driver.find_element(By.ID, "stato").get_attribute("data-stato"))
    return driver.find_element(By.ID, "stato").get_attribute("data-stato")


def keys(driver: webdriver.Chrome, *typed: str) -> None:
    """Types keys into the terminal, then waits for the program to want more or to end."""
    ActionChains(driver).send_keys_to_element(driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea"),
                                              *typed).perform()
    wait_for_input(driver)


def control(driver: webdriver.Chrome, letter: str) -> None:
    """Types Ctrl and a letter into the terminal, then waits as keys does."""
    textarea = driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")
    ActionChains(driver).key_down(Keys.CONTROL, textarea).send_keys(letter).key_up(Keys.CONTROL).perform()
    wait_for_input(driver)


def paste(driver: webdriver.Chrome, text: str) -> None:
    """Pastes text into the terminal, then waits as keys does."""
    driver.execute_script(PASTE, text)
    wait_for_input(driver)


def screen(driver: webdriver.Chrome) -> str:
    """The terminal's text, each row that does not wrap ending in a line feed."""
    return driver.execute_async_script(SCREEN)


def settled(driver: webdriver.Chrome) -> None:
    """Waits until the drawing shows the program's present, with no step left to play."""
    WebDriverWait(driver, WAIT).until(lambda driver: driver.execute_script("return nomiPagina.fermo()"))


def drawing(driver: webdriver.Chrome) -> list:
    """The drawn list at the present, as [name, length, just inserted] for each node."""
    settled(driver)
    return driver.execute_script(DRAWING)


def echoed(out: bytes, typed: list) -> str:
    """The screen of a session whose output was out, where each entry of typed, a list of lines,
    was typed at a wait: its echo follows the prompt that waited, which follows one prompt for
    each answer typed before it."""
    ends = [found.end() for found in re.finditer(b"|".join(map(re.escape, PROMPTS)), out)]
    text, shown, answered = b"", 0, 0
    for lines in typed:
        where = ends[answered]
        text += out[shown:where] + b"".join(line + b"\n" for line in lines)
        shown, answered = where, answered + sum(len(line.split()) for line in lines)
    return (text + out[shown:]).decode()


@pytest.mark.parametrize("name", TYPED)
def test_typed_session(opener, name: str) -> None:
    """A recorded session typed a line at a time shows its recorded output, each line echoed
    where it was typed, and ends with its status."""
    case = SESSIONS / f"{name}.in"
    out, want = recording(case)
    lines = case.read_bytes().splitlines()
    driver = opener()
    assert driver.find_element(By.ID, "stato").get_attribute("data-stato") is None, "ended before any answer"
    for line in lines:
        keys(driver, line.decode() + Keys.ENTER)
    assert screen(driver) == echoed(out, [[line] for line in lines])
    assert status(driver) == str(want)


def model(names: list, line: str) -> tuple:
    """The list after an answer line, sorted by bytes with duplicates kept, and where the name that
    it inserted went, if any: in front of a head of the same name, behind equal names further on."""
    choice, _, name = line.partition(" ")
    if choice == "1":
        where = 0 if not names or names[0].encode() >= name.encode() else \
            1 + sum(1 for _ in takewhile(lambda n: n.encode() <= name.encode(), names[1:]))
        return names[:where] + [name] + names[where:], where
    if choice == "2" and name in names:
        names = names.copy()
        names.remove(name)
    return ([] if choice in ("4", "5") else names), None


# Each insertion in its place, a duplicate, removals of a name held and of one not held, the list
# cleared, filled again and ended.
STEPS = ["1 mario", "1 anna", "1 luca", "1 zoe", "1 luca", "3", "2 luca", "2 nessuno", "4", "1 piero", "1 alba",
         "1 alba", "5"]


def test_drawing_follows_the_list(opener) -> None:
    """After each answer the drawing shows the list in order, the node just inserted marked new
    where it went among equal names, and its text alternative names every node; the end leaves it
    empty, with status 0."""
    driver, names = opener(), []
    for line in STEPS:
        keys(driver, line + Keys.ENTER)
        names, where = model(names, line)
        drawn = drawing(driver)
        assert [name for name, _, _ in drawn] == names, f"after {line!r}"
        assert [new for _, _, new in drawn] == [i == where for i in range(len(names))], f"after {line!r}"
        told = driver.find_element(By.ID, "lista-testo").get_attribute("textContent")
        assert told == (f"Lista: {', '.join(names)}." if names else "Lista vuota."), f"after {line!r}"
    assert status(driver) == "0"
    assert drawing(driver) == []


def test_pasted_session(opener) -> None:
    """A recorded session pasted at once shows its recorded output after the echo of all its lines."""
    case = SESSIONS / "answers_on_one_line.in"
    out, want = recording(case)
    driver = opener()
    paste(driver, case.read_text())
    assert screen(driver) == echoed(out, [case.read_bytes().splitlines()])
    assert status(driver) == str(want)


def test_pasted_many_names(opener) -> None:
    """The drawing after a paste of many answers holds the first 100 nodes and tells how many more
    follow; the count goes once the nodes past them move up."""
    names = [f"n{i:03}" for i in range(102)]
    driver = opener()
    paste(driver, "".join(f"1 {name}\n" for name in reversed(names)))
    assert [name for name, _, _ in drawing(driver)] == names[:100]
    more = driver.find_elements(By.CSS_SELECTOR, "#disegno .seguito")
    assert [element.text for element in more] == ["e altri 2 nomi"]
    told = driver.find_element(By.ID, "lista-testo").get_attribute("textContent")
    assert told == f"Lista: {', '.join(names[:100])}, e altri 2 nomi."
    paste(driver, "2 n000\n2 n001\n")
    # The nodes that come into view are no new nodes.
    assert drawing(driver) == [[name, 4, False] for name in names[2:]]
    assert not driver.find_elements(By.CSS_SELECTOR, "#disegno .seguito")
    told = driver.find_element(By.ID, "lista-testo").get_attribute("textContent")
    assert told == f"Lista: {', '.join(names[2:])}."


# A name of 1 MiB, and one whose 48th byte starts a character of two, shortened before it.
LONG_NAMES = [("n" * (1 << 20), "n" * 48 + "…"), ("a" * 47 + "éb", "a" * 47 + "…")]


@pytest.mark.parametrize("name, drawn", LONG_NAMES, ids=["1 MiB", "cut before é"])
def test_pasted_long_name(opener, name: str, drawn: str) -> None:
    """A pasted long name is drawn shortened at a character's start with its whole length, and
    listed whole."""
    driver = opener()
    paste(driver, "1\n" + name + "\n3\n")
    assert [(shown, length) for shown, length, _ in drawing(driver)] == [(drawn, len(name.encode()))]
    listed = (name[-1000:] + "\n" + FOOTER.decode() + MENU.decode())
    assert screen(driver).endswith(listed)
    keys(driver, "5" + Keys.ENTER)
    assert status(driver) == "0"


# Anna typed whole, and typed with Ctrl-D mid-line, which hands "1 An" over without its line end.
@pytest.mark.parametrize("parts", [["1 Anna" + Keys.ENTER], ["1 An", "na" + Keys.ENTER]],
                         ids=["whole", "Ctrl-D mid-line"])
def test_end_of_input(opener, parts: list) -> None:
    """Ctrl-D after some text hands it over, and the program reads on; Ctrl-D on an empty line ends
    the input, and the program ends as at any end of its input."""
    driver = opener()
    for i, part in enumerate(parts):
        if i:
            control(driver, "d")
        keys(driver, part)
    assert drawing(driver) == [["Anna", 4, True]]
    control(driver, "d")
    assert screen(driver).endswith((MENU + REMOVED + b"Anna\n" + EMPTY).decode())
    assert status(driver) == "0"


@pytest.mark.parametrize("interrupted", [True, False], ids=["after Ctrl-C", "while running"])
def test_interrupt_and_restart(opener, interrupted: bool) -> None:
    """Ctrl-C while the program waits ends it with status 130, echoed as ^C; the restart, after
    the end or while the program waits with a line half typed, clears the terminal, the drawing
    and that line, shows a new menu, and a line typed straight after it goes to the new session."""
    driver = opener()
    keys(driver, "1 Anna" + Keys.ENTER, "xyz")
    if interrupted:
        control(driver, "c")
        assert status(driver) == "130"
        assert screen(driver).rstrip("\r\n").endswith(CHOOSE.decode() + "xyz^C")
    textarea = driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")
    ActionChains(driver).click(driver.find_element(By.ID, "riavvia")).send_keys_to_element(
        textarea, "1 Zoe" + Keys.ENTER).perform()
    wait_for_input(driver)
    assert driver.find_element(By.ID, "stato").get_attribute("data-stato") is None
    assert drawing(driver) == [["Zoe", 3, True]]
    shown = screen(driver)
    assert shown.startswith(MENU.decode()) and "xyz" not in shown and "Anna" not in shown, shown
    keys(driver, "5" + Keys.ENTER)
    assert status(driver) == "0"


def test_line_editing_and_byte_order(opener) -> None:
    """Backspace takes back the last character, a whole one beyond ASCII, and a name beyond ASCII
    sorts after every ASCII letter, by its bytes."""
    driver = opener()
    for typed in (["1", Keys.ENTER, "zoex", Keys.BACKSPACE, Keys.ENTER], ["1 Aé", Keys.BACKSPACE, Keys.ENTER],
                  ["1 é", Keys.ENTER], ["1 z", Keys.ENTER]):
        keys(driver, *typed)
    assert [(name, length) for name, length, _ in drawing(driver)] == [("A", 1), ("z", 1), ("zoe", 3), ("é", 2)]
    # The letter taken back leaves the blank that erased it.
    assert INSERT.decode() + "zoe" in [row.rstrip() for row in screen(driver).split("\n")]


# The last character of each range of characters two columns wide in the terminal's Unicode 6
# widths, and the last of the ranges beyond the first plane that it draws otherwise.
WIDE_ENDS = "\u115f\u232a\u303e\ua4cf\ud7a3\ufaff\ufe19\ufe6f\uff60\uffe6\U0001f64f\U0001f9ff\U0002fffd\U0003fffd"


def test_backspace_over_wide_characters(opener) -> None:
    """Backspace erases a character by as many columns as the terminal drew it in, for the last
    character of every wide range, and goes back over the rows that a line of wide characters
    wrapped into, past the column that one of them left empty at a row's end."""
    driver = opener()
    paste(driver, "1\n")
    for wide in WIDE_ENDS:
        paste(driver, "x" + wide)
        keys(driver, Keys.BACKSPACE, Keys.BACKSPACE)
    columns = driver.execute_script("return nomiPagina.terminale.cols")
    # An odd number of columns left on the prompt's row, where the last wide character cannot fit.
    odd = "a" * (1 - (columns - len(INSERT)) % 2)
    paste(driver, odd + "张" * columns)
    keys(driver, *[Keys.BACKSPACE] * (len(odd) + columns))
    paste(driver, "ok\n")
    assert drawing(driver) == [["ok", 2, True]]
    # The blanks that erased the characters stay, at the ends of the rows, as a person sees none.
    assert re.sub(r" +\n", "\n", screen(driver)).endswith(INSERT.decode() + "ok\n" + MENU.decode())


def test_control_characters(opener) -> None:
    """A pasted tab stays in the line, where the program takes it as a blank; other control
    characters, and the escape sequences of keys that edit elsewhere, have no part in it."""
    driver = opener()
    paste(driver, "1\tAn\x01\x1b[Dn\x7fna\x1f\x9b\n")
    assert drawing(driver) == [["Anna", 4, True]]
    # The tab's echo goes on to the next tab stop, at column 32.
    assert screen(driver).startswith(MENU.decode() + "1       Anna\n" + INSERT.decode())


# The page's own words in each language, as its <html lang>: the title, the status line while the
# program runs, the restart button, the empty list's text alternative, and the terminal's name for
# assistive technology.
LANGUAGES = {"it": ("nomi: una lista di nomi in un terminale", "Il programma è in esecuzione.", "Riavvia",
                    "Lista vuota.", "Ingresso del terminale"),
             "en": ("nomi: a list of names in a terminal", "The program is running.", "Restart", "Empty list.",
                    "Terminal input")}


@pytest.mark.parametrize("language", LANGUAGES)
def test_language(opener, language: str) -> None:
    """The page speaks its user's language, Italian or English, in its words and its lang
    attribute; the program's own texts stay Italian."""
    driver = opener(language)
    assert driver.find_element(By.TAG_NAME, "html").get_attribute("lang") == language
    told = driver.find_element(By.ID, "lista-testo").get_attribute("textContent")
    title, running, restart, empty, terminal = LANGUAGES[language]
    assert (driver.title, driver.find_element(By.ID, "stato").text, driver.find_element(By.ID, "riavvia").text) \
        == (title, running, restart)
    assert told == empty
    assert driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea").get_attribute("aria-label") == terminal
    assert screen(driver) == MENU.decode()


# The list's source, whose lines the page marks: each step must mark the line of its statement.
SOURCE = (Path(__file__).resolve().parent.parent / "src" / "lista.cpp").read_text().split("\n")

# The step shown: the number and text of its marked line, the words shown and read out, and the
# drawing; what is read out must be what is shown.
STEP = """
const linea = document.querySelector('#sorgente .corrente');
return [linea ? Number(linea.dataset.riga) : null, linea ? linea.textContent : null,
        document.querySelector('#parole').textContent, document.querySelector('#annuncio').textContent,
        document.querySelector('#posizione').textContent];
"""


def key(driver: webdriver.Chrome, *pressed: str) -> None:
    """Presses keys where the focus is, outside the terminal, and waits for the drawing."""
    ActionChains(driver).send_keys(*pressed).perform()
    WebDriverWait(driver, WAIT).until(lambda driver: driver.execute_script(
        "return new Promise(r => requestAnimationFrame(() => r(true)))"))


def step(driver: webdriver.Chrome) -> tuple:
    """The step shown: its line's number, the statement marked, its words, the drawing, and where
    the timeline says it stands."""
    number, marked, words, told, where = driver.execute_script(STEP)
    # What the player went past to reach the step is read out before its words.
    assert told == words or re.fullmatch(r"Fatto senza mostrarlo passo per passo: [^.]*\. " + re.escape(words), told), \
        "the live region reads out other words than those shown"
    return number, marked, words, tuple(map(tuple, driver.execute_script(DRAWING))), where


def walk(names: list, line: str) -> list:
    """The statements of an operation's steps, in order, as the list's rules have them: insertion
    walks from testa past every name less than or equal to the new one; removal follows the links
    until the name or the end; emptying takes out the head until none is left."""
    key_of = str.encode
    choice, _, name = line.partition(" ")
    if choice == "1":
        steps = ["std::string nome = PASSO(LeggiNome());", "PASSO(nuovo = new Nodo{std::move(nome), nullptr});"]
        if not names or key_of(names[0]) >= key_of(name):
            return steps + ["PASSO(nuovo->succ = testa);", "PASSO(testa = nuovo);"]
        steps.append("PASSO(prec = testa);")
        moves = sum(1 for _ in takewhile(lambda n: key_of(n) <= key_of(name), names[1:]))
        # Past 100 moves, the walk is shown at its last.
        steps += ["PASSO(prec = prec->succ);"] * min(moves, 101)
        return steps + ["PASSO(nuovo->succ = prec->succ);", "PASSO(prec->succ = nuovo);"]
    if choice == "2":
        steps = ["const std::string nome = PASSO(LeggiNome());"]
        if not names:
            return steps
        steps.append("PASSO(legame = &testa);")
        passed = list(takewhile(lambda n: n != name, names))
        steps += ["PASSO(legame = &(*legame)->succ);"] * len(passed)
        return steps + (["PASSO(nodo = legame);", "PASSO(legame = nodo->succ);", "PASSO(delete nodo);"]
                        if len(passed) < len(names) else [])
    if choice == "3":
        return ["PASSO(nodo = testa)"] + ["PASSO(nodo = nodo->succ)"] * len(names)
    if choice == "4":
        return ["PASSO(nodo = legame);", "PASSO(legame = nodo->succ);", "PASSO(delete nodo);"] * len(names)
    return []


# Insertion into the empty list, in front of the head, in front of a head of the same name, after a
# walk, behind the last of several equal names, at the end; removal of the head, of a middle node, of
# the last node, of a name not there, from the empty list; a print, an insertion where a node was
# released, whose address may be taken again; and emptying.
WALKS = ["1 Rossi", "1 Bianchi", "1 Bianchi", "1 Verdi", "1 Anna", "1 Bianchi", "1 Neri", "1 Zeta", "3", "2 Bianchi",
         "2 Neri", "2 Zeta", "2 Gialli", "1 Bruno", "3", "4", "2 Rossi"]


def played(driver: webdriver.Chrome, names: list, line: str) -> list:
    """Goes through the steps of the operation just typed with the keys, from its start to its end,
    checking that they are those of the list's rules, each marking its statement's line, then
    back, checking that the same steps, words and drawing come in reverse; returns the steps."""
    settled(driver)
    driver.execute_script("document.getElementById('inizio').focus()")
    key(driver, Keys.HOME)
    shown = []
    while True:
        key(driver, Keys.ARROW_RIGHT)
        number, marked, words, drawn, where = step(driver)
        if shown and where == shown[-1][4]:
            break
        assert marked == f"{number:>3} {SOURCE[number - 1]}\n", f"line {number} is shown otherwise"
        shown.append((number, marked, words, drawn, where))
    statements, wanted = [SOURCE[number - 1] for number, *_ in shown], walk(names, line)
    assert len(statements) == len(wanted) and all(map(str.__contains__, statements, wanted)), \
        f"{line!r}: the steps marked {statements}, not {wanted}"
    back = []
    for _ in shown[1:]:
        key(driver, Keys.ARROW_LEFT)
        back.append(step(driver))
    assert back == shown[-2::-1], f"going back over {line!r} shows other steps"
    return shown


def test_steps_follow_the_walk(opener) -> None:
    """Each operation's steps are those of the list's rules, forth and back, and the last of them
    leaves the list that the rules make."""
    driver, names = opener(), []
    for line in WALKS:
        keys(driver, line + Keys.ENTER)
        shown = played(driver, names, line)
        after, _ = model(names, line)
        # The list drawn changes at the step that links the new node in or a node out, and only there.
        listed = names
        for number, _, _, drawn, _ in shown:
            statement = SOURCE[number - 1]
            if "testa = nuovo" in statement or "prec->succ = nuovo" in statement:
                listed = after
            elif "legame = nodo->succ" in statement:
                listed = listed[1:] if line == "4" else after
            assert [name for name, *_ in drawn] == listed, f"{line!r}, at {statement.strip()!r}"
        names = after


def test_long_walk(opener) -> None:
    """A walk of more than 100 moves is shown move by move for its first 100, then at its last move,
    whose words say how many were passed over; the pointer is drawn on the count of the nodes past
    those drawn. A walk that nobody watches, while many lines typed wait, is shown at its last move."""
    driver = opener()
    names = [f"n{i:03}" for i in range(103)]
    paste(driver, "".join(f"1 {name}\n" for name in names))
    # While many lines wait, as after this paste, nobody watches a walk: its last move alone is shown.
    settled(driver)
    driver.execute_script("const r = document.getElementById('storia'); r.value = r.min;"
                          "r.dispatchEvent(new Event('input')); document.getElementById('inizio').focus()")
    key(driver, *[Keys.END] * 20, Keys.ARROW_LEFT, Keys.ARROW_LEFT)
    assert step(driver)[2] == ("Prima di questo, 17 passi saltati: un cammino è mostrato passo per passo per le sue "
                               "prime 100 mosse, e solo all’ultima quando molte righe scritte attendono. prec = "
                               "n018, l’ultimo nodo passato. prec->succ è NULL: fine della lista, mi fermo.")
    keys(driver, "1 zz" + Keys.ENTER)
    shown = played(driver, names, "1 zz")
    assert shown[-3][2] == ("Prima di questo, un passo saltato: un cammino è mostrato passo per passo per le sue "
                            "prime 100 mosse, e solo all’ultima quando molte righe scritte attendono. prec = "
                            "n102, l’ultimo nodo passato. prec->succ è NULL: fine della lista, mi fermo.")
    key(driver, Keys.ARROW_LEFT, Keys.ARROW_LEFT)
    # The label prec, its middle within the height of the box that counts the nodes past the cap.
    labels = driver.execute_script("""
        const more = document.querySelector('#disegno .seguito').getBoundingClientRect();
        return [...document.querySelectorAll('#disegno .variabile')].map(v => {
            const box = v.getBoundingClientRect();
            return [v.textContent, more.top <= (box.top + box.bottom) / 2 && (box.top + box.bottom) / 2 <= more.bottom];
        });""")
    assert ["prec", True] in labels, labels


# Steps whose words say the bytes that decide, each as [answers typed, steps back from the present
# to reach the step, the words in the page's Italian].
WORDS = [
    (["1 Rossi", "1 Bianchi"], 2, "nuovo = new Nodo: un nodo per Bianchi (7 byte), ancora fuori dalla lista, con "
     "succ a NULL. Rossi > Bianchi: 'R' (0x52) > 'B' (0x42): la testa non è più piccola, il nuovo nodo va davanti."),
    (["1 Anna", "1 Anna"], 2, "nuovo = new Nodo: un nodo per Anna (4 byte), ancora fuori dalla lista, con succ a "
     "NULL. Anna = Anna: uguale alla testa, va davanti a lei."),
    (["1 Anna", "1 Annalisa"], 2, "prec = Anna, l’ultimo nodo passato. prec->succ è NULL: fine della lista, mi fermo."),
    (["1 Anna", "1 Annalisa", "1 Annamaria"], 2, "prec = Annalisa, l’ultimo nodo passato. prec->succ è NULL: fine "
     "della lista, mi fermo."),
    (["1 Anna", "1 Bruno", "1 Carla", "1 Bea"], 2, "prec = Anna, l’ultimo nodo passato. Il seguente: Bruno > Bea: "
     "'r' (0x72) > 'e' (0x65), mi fermo."),
    (["1 Ada", "1 Anna", "1 Annalisa"], 3, "prec = Ada, l’ultimo nodo passato. Il seguente: Anna è più corto di "
     "Annalisa, avanti."),
    (["1 Anna", "1 Bruno", "1 Carla", "1 Bea"], 0, "prec->succ = nuovo: Bea è nella lista, tra Anna e Bruno."),
    (["1 Anna", "1 Bruno", "2 Bruno"], 4, "legame = testa, che porta a Anna. Anna ≠ Bruno: 'A' (0x41) ≠ 'B' (0x42): "
     "avanti."),
    (["1 Anna", "1 Bruno", "2 Bruno"], 1, "il succ di Anna = nodo->succ: il legame che portava a Bruno ora lo "
     "scavalca e porta a NULL; Bruno è fuori dalla lista."),
    (["1 Anna", "2 Ugo"], 0, "legame = il succ di Anna, che porta a NULL. È NULL: fine della lista, Ugo non c’è."),
    (["1 Èva"], 3, "Letto il nome Èva (4 byte: C3 88 76 61)."),
    (["2 Ugo"], 0, "Il nome da eliminare: Ugo (3 byte: 55 67 6F). La lista è vuota: non c’è niente da eliminare."),
    (["1 " + "a" * 50, "1 " + "a" * 49 + "b"], 3, f"nuovo = new Nodo: un nodo per {'a' * 48}… (50 byte), ancora fuori "
     f"dalla lista, con succ a NULL. {'a' * 48}… ? {'a' * 48}…: i primi 48 byte sono uguali, e la pagina non ne ha "
     "altri: lo dice il passo seguente."),
]


@pytest.mark.parametrize("typed, back, words", WORDS, ids=["bytes", "tie", "end", "prefix end", "stop", "prefix",
                                                           "between", "not equal", "unlinked", "not found",
                                                           "bytes read", "empty list", "held in part"])
def test_words_of_a_step(opener, typed: list, back: int, words: str) -> None:
    """A step's words name the comparison that the program makes next, with the byte that decides
    it or the length, and say what the step did; the live region reads the same words out."""
    driver = opener()
    paste(driver, "".join(line + "\n" for line in typed))
    settled(driver)
    driver.execute_script("document.getElementById('inizio').focus()")
    key(driver, *[Keys.ARROW_LEFT] * back)
    assert step(driver)[2] == words


def test_timeline_and_view(opener, tmp_path: Path) -> None:
    """The timeline taken back to an earlier operation's end draws the list that 3 printed then;
    typing brings it back to the present. The node that a step touches lies inside the drawing's
    visible area, even far down a long list, and with reduced motion nothing slides."""
    driver = opener()
    names = [f"m{i:02}" for i in range(30)]
    paste(driver, "".join(f"1 {name}\n" for name in names) + "3\n")
    settled(driver)
    printed = screen(driver).split("-- Elenco dei nomi: --\n")[-1].split("\n-- Fine elenco --")[0].split("\n")
    end_of_print = driver.execute_script("return nomiPagina.storia.presente")
    keys(driver, "2 m00" + Keys.ENTER)
    settled(driver)
    driver.execute_script("const r = document.getElementById('storia'); r.value = arguments[0];"
                          "r.dispatchEvent(new Event('input'))", end_of_print)
    key(driver)
    assert [name for name, *_ in driver.execute_script(DRAWING)] == printed == names
    assert driver.execute_script("return nomiPagina.storia.posizione") == end_of_print
    keys(driver, "1 zz" + Keys.ENTER)
    assert [name for name, *_ in drawing(driver)] == names[1:] + ["zz"]
    # The last step of the insertion touched m29, the last node but zz, far below the first rows.
    inside = driver.execute_script("""
        const box = document.querySelector('#disegno .toccato').getBoundingClientRect();
        const view = document.querySelector('#disegno').getBoundingClientRect();
        return box.top >= view.top && box.bottom <= view.bottom;""")
    assert inside, "the node touched is outside the drawing's visible area"
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                           {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
    try:
        assert driver.execute_script(
            "return getComputedStyle(document.querySelector('#disegno g.nodo')).transitionDuration") == "0s"
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


def test_keyboard_alone(opener) -> None:
    """With the keyboard alone: Tab leaves the terminal, the arrows and Home then go through the
    steps, the play button plays them on with Space and pauses, and the switch shows the end at
    once; typed answers in the terminal stay the program's, and the timeline comes back to the
    present with them."""
    driver = opener(played=True)
    keys(driver, "1 Anna" + Keys.ENTER)
    settled(driver)
    position = lambda: driver.find_element(By.ID, "posizione").text
    assert position() == "Passo 4 di 4, inserimento"
    ActionChains(driver).send_keys(Keys.TAB).perform()
    assert driver.switch_to.active_element.get_attribute("id") == "riavvia"
    key(driver, Keys.HOME)
    assert position() == "Passo 0 di 4"
    key(driver, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
    assert position() == "Passo 2 di 4, inserimento"
    driver.execute_script("document.getElementById('suona').focus()")
    key(driver, Keys.SPACE)
    assert driver.find_element(By.ID, "suona").get_attribute("aria-label") == "Pausa"
    settled(driver)
    assert position() == "Passo 4 di 4, inserimento"
    assert driver.find_element(By.ID, "suona").get_attribute("aria-label") == "Riproduci"
    key(driver, Keys.ARROW_LEFT)
    assert position() == "Passo 3 di 4, inserimento"
    driver.find_element(By.ID, "salta").click()
    keys(driver, "1 Bea" + Keys.ENTER)
    settled(driver)
    assert position() == "Passo 9 di 9, inserimento"
    assert [name for name, *_ in drawing(driver)] == ["Anna", "Bea"]


def test_tab_order(opener) -> None:
    """Tab goes from the terminal through the page's controls and never stops on an element that is
    hidden from assistive technology, even when the drawing overflows its box."""
    driver = opener()
    paste(driver, "".join(f"1 {'n' * 40}{i:02}\n" for i in range(30)))
    settled(driver)
    assert driver.execute_script("const d = document.getElementById('disegno');"
                                 "return d.scrollHeight > d.clientHeight"), "the drawing does not overflow"
    stops = []
    for _ in range(25):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        stops.append(driver.execute_script(
            "const e = document.activeElement; return [e.id || e.tagName, e.closest('[aria-hidden=\"true\"]') !== null]"))
    assert not [stop for stop, hidden in stops if hidden], stops
    assert {"riavvia", "suona", "storia", "sorgente"} <= {stop for stop, _ in stops}, stops


# Window sizes that the page is read at, each with the fewest columns that its terminal must have: a
# desk, a projector at 150 % (the desk's size shrunk as zoom does), the narrow screens where the
# drawing goes under the terminal, and a phone, whose 30 columns still hold the menu's longest line.
WINDOWS = {"desk": (1440, 900, 40), "projector at 150 %": (960, 600, 40), "narrow": (701, 800, 40),
           "phone": (390, 844, 30)}


@pytest.mark.parametrize("width, height, columns", WINDOWS.values(), ids=WINDOWS.keys())
def test_terminal_fits_its_box(opener, width: int, height: int, columns: int) -> None:
    """At every size the terminal's rows, the prompt's among them, lie inside its box, and it has
    room for a line longer than the menu's."""
    driver = opener()
    driver.set_window_size(width, height)
    try:
        WebDriverWait(driver, WAIT).until(lambda driver: driver.execute_script("""
            const box = document.getElementById('terminale').getBoundingClientRect();
            const rows = document.querySelector('#terminale .xterm-screen').getBoundingClientRect();
            return rows.top >= box.top && rows.bottom <= box.bottom && rows.right <= box.right"""))
        assert driver.execute_script("return nomiPagina.terminale.cols") >= columns
    finally:
        driver.set_window_size(1440, 900)


# How a run ends, and what the status line then says in the page's Italian.
ENDINGS = {
    "choice 5": ("5", "Il programma è terminato con stato 0: tutto è andato bene. Riavvia per ricominciare."),
    "Ctrl-C": ("\x03", "Il programma è stato interrotto (Ctrl-C), con stato 130, senza liberare i suoi nodi: il "
                       "disegno li mostra come li ha lasciati. Riavvia per ricominciare."),
}


@pytest.mark.parametrize("typed, told", ENDINGS.values(), ids=ENDINGS.keys())
def test_end_of_run(opener, typed: str, told: str) -> None:
    """At the end of a run the status line says what its status means and what is left to do, the
    keyboard's focus is on the restart button, and whatever is typed then goes nowhere."""
    driver = opener()
    keys(driver, "1 Anna" + Keys.ENTER, typed + (Keys.ENTER if typed == "5" else ""))
    status(driver)
    assert driver.find_element(By.ID, "stato").text == told
    assert driver.switch_to.active_element.get_attribute("id") == "riavvia"
    shown = screen(driver)
    ActionChains(driver).send_keys_to_element(driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea"),
                                              "1 Bea" + Keys.ENTER).perform()
    assert screen(driver) == shown


# What the page shows of a run: the list read out, the step's place and its words.
SHOWN = """
return ['#lista-testo', '#posizione', '#parole'].map(where => document.querySelector(where).textContent);
"""

# Sessions to share, a line at each prompt: names beyond ASCII, with a removal; and a name that
# would be markup, were it ever written into the page as such.
SHARED = {
    "beyond ASCII": ["1", "Éva", "1", "张伟", "1", "Rossi", "1", "Zoë", "2", "Éva", "3"],
    "markup": ["1", "<b>nomi</b><script>window.entrato=1</script>", "3"],
}

# The most bytes that a link holds, and what the page says of a link, in Italian.
LONGEST = 8192
REPLAYED = "Il programma riceve ciò che il collegamento contiene, riga per riga."


def link_of(driver: webdriver.Chrome) -> str:
    """Presses the button that puts the session into the address, and returns what follows its '#'."""
    before = driver.find_element(By.ID, "avviso").text
    driver.find_element(By.ID, "condividi").click()
    WebDriverWait(driver, WAIT).until(lambda driver: driver.find_element(By.ID, "avviso").text not in ("", before))
    return driver.current_url.partition("#")[2]


@pytest.mark.parametrize("lines", SHARED.values(), ids=SHARED.keys())
def test_link_replays_the_session(opener, lines: list) -> None:
    """A session's link holds what was typed as percent-encoded UTF-8, and opened in another browser
    it gives the same screen, drawing, list and step as the session typed; a name stays text."""
    driver = opener()
    for line in lines:
        paste(driver, line + "\n")
    typed = (screen(driver), drawing(driver), driver.execute_script(SHOWN))
    fragment = link_of(driver)
    assert re.fullmatch(r"[A-Za-z0-9%_.!~*'()-]*", fragment)
    assert unquote(fragment, errors="strict") == "".join(line + "\n" for line in lines)
    again = opener(fragment=fragment, instance=1)
    assert (screen(again), drawing(again), again.execute_script(SHOWN)) == typed
    assert again.find_element(By.ID, "avviso").text == REPLAYED
    assert not again.find_elements(By.CSS_SELECTOR, "body b") and again.execute_script("return window.entrato") is None


def test_longest_link(opener) -> None:
    """A link holds up to its longest input, which replays whole; past it, the button leaves the
    address as it was and says why."""
    names = [f"{i:03}" + "é" * 22 + "a" for i in range(160)]
    text = "".join(f"1\n{name}\n" for name in names)
    last = "1\n" + "z" * (LONGEST - len(text.encode()) - 3) + "\n"
    names.append(last[2:-1])
    assert len((text + last).encode()) == LONGEST
    driver = opener(fragment=quote(text + last))
    settled(driver)
    told = driver.find_element(By.ID, "lista-testo").get_attribute("textContent")
    assert told == "Lista: " + ", ".join(sorted(names, key=str.encode)[:100]) + ", e altri 61 nomi."
    assert unquote(link_of(driver)) == text + last
    address = driver.current_url
    keys(driver, "3" + Keys.ENTER)
    driver.find_element(By.ID, "condividi").click()
    assert driver.find_element(By.ID, "avviso").text == (
        f"Troppo per un collegamento: hai scritto {LONGEST + 2} byte, e un collegamento ne tiene al massimo "
        f"{LONGEST}. L’indirizzo non è cambiato.")
    assert driver.current_url == address


# Links that the page refuses: percent-encoding of no UTF-8, a '%' with no byte, one byte too many.
MALFORMED = {
    "cut character": ("1%0A%C3", "Questo collegamento non è valido: dopo il # non c’è testo UTF-8 codificato con %. "
                                 "Non è stato scritto niente."),
    "bad escape": ("1%0AR%zzossi%0A", "Questo collegamento non è valido: dopo il # non c’è testo UTF-8 codificato "
                                      "con %. Non è stato scritto niente."),
    "past the longest": ("1%0A" + "a" * (LONGEST - 1), f"Questo collegamento non è valido: tiene più di {LONGEST} "
                                                       "byte. Non è stato scritto niente."),
}


@pytest.mark.parametrize("fragment, told", MALFORMED.values(), ids=MALFORMED.keys())
def test_malformed_link(opener, fragment: str, told: str) -> None:
    """A malformed link is refused with its reason, and the program starts with nothing typed."""
    driver = opener(fragment=fragment)
    assert driver.find_element(By.ID, "avviso").text == told
    assert screen(driver) == MENU.decode()
    assert driver.find_element(By.ID, "lista-testo").get_attribute("textContent") == "Lista vuota."


# A script slipped into the page, and a request to another origin, as a page's attacker would try.
FOREIGN = """
const [elsewhere, done] = arguments;
const script = document.createElement('script');
script.textContent = 'window.entrato = 1';
document.body.append(script);
const image = document.createElement('img');
image.setAttribute('onerror', 'window.entrato = 2');
image.src = 'nowhere.png';
document.body.append(image);
fetch(elsewhere).then(() => done('fetched'), () => setTimeout(() => done(window.entrato ?? null), 500));
"""


def test_foreign_script_and_request_refused(opener) -> None:
    """The page runs no script but its own files, and sends no request to another origin."""
    asked = []

    class Elsewhere(http.server.BaseHTTPRequestHandler):
        def do_GET(self) -> None:
            """Counts the request."""
            asked.append(self.path)
            self.send_response(204)
            self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()

        def log_message(self, *args) -> None:
            """Keeps the requests out of the test's output."""

    elsewhere = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Elsewhere)
    threading.Thread(target=elsewhere.serve_forever, daemon=True).start()
    try:
        driver = opener()
        assert driver.execute_async_script(FOREIGN, f"http://127.0.0.1:{elsewhere.server_address[1]}/") is None
        assert asked == []
        refused = [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        assert [message for message in refused if "Content Security Policy" not in message
                and "nowhere.png" not in message and "Failed to fetch" not in message] == []
        assert len([message for message in refused if "Content Security Policy" in message]) >= 3
    finally:
        elsewhere.shutdown()


def test_saved_picture(opener, tmp_path: Path) -> None:
    """The picture saved holds the drawing as it stands: testa, each node's name and length in the
    list's order, an arrow for testa and each succ, and the null mark at the end."""
    driver = opener("en")
    paste(driver, "1\nRossi\n1\nBianchi\n1\nÉva\n1\n张伟\n3\n")
    settled(driver)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(tmp_path)})
    driver.find_element(By.ID, "salva").click()
    saved = tmp_path / "nomi.svg"
    WebDriverWait(driver, WAIT).until(lambda driver: saved.is_file() and saved.read_text().endswith("</svg>\n"))
    root = ElementTree.parse(saved).getroot()
    svg = "{http://www.w3.org/2000/svg}"
    assert root.tag == svg + "svg"
    shown = []

    def read(element: ElementTree.Element, x: float, y: float) -> None:
        """Gathers the texts under element, each with where it stands on the picture."""
        moved = re.fullmatch(r"translate\(([-\d.]+) ([-\d.]+)\)", element.get("transform", "translate(0 0)"))
        x, y = x + float(moved[1]), y + float(moved[2])
        if element.tag == svg + "text" and element.text:
            shown.append((y + float(element.get("y", 0)), x + float(element.get("x", 0)), element.text))
        for child in element:
            read(child, x, y)

    read(root, 0, 0)
    assert [text for _, _, text in sorted(shown)] == ["testa", "Bianchi", "7 bytes", "Rossi", "5 bytes", "Éva",
                                                      "4 bytes", "张伟", "6 bytes", "NULL"]
    assert len(root.findall(f".//{svg}path[@marker-end]")) == 4
    assert root.find(f"{svg}title").text == "List: Bianchi, Rossi, Éva, 张伟."
    # Opened on its own, the picture shows the same words.
    driver.get(saved.as_uri())
    seen = [text.text for text in driver.find_elements(By.TAG_NAME, "text") if text.text]
    assert sorted(seen) == sorted(text for _, _, text in shown)


# Outcomes read out, each as [answers typed at one prompt after another, what the live region says
# at the end, whole, in the page's Italian]: answers that take no step, a name not found, an
# insertion and a removal past the drawn nodes, and a paste of many answers, whose operations the
# player goes past without showing, each of them read out in a few words.
CAPPED = [f"1 n{i:03}" for i in range(102)]
ANNOUNCED = {
    "choice outside": (["7"], "Scelta fuori dal menu: il programma accetta da 1 a 5, e mostra di nuovo il menu."),
    "no number": (["abc"], "Scelta fuori dal menu: il programma accetta da 1 a 5, e mostra di nuovo il menu."),
    "empty emptied": (["4"], "La lista era già vuota: non c’è niente da svuotare."),
    "not found": (["1 Anna", "2 Ugo"], "legame = il succ di Anna, che porta a NULL. È NULL: fine della lista, Ugo "
                                       "non c’è."),
    "inserted past the drawing": ([" ".join(CAPPED), "1 n200"], "prec->succ = nuovo: n200 è nella lista, alla fine, "
                                                                 "dopo n101."),
    "removed past the drawing": ([" ".join(CAPPED), "2 n101"], "delete nodo: la memoria di n101 è rilasciata."),
    "pasted at once": (["\n".join(f"1 n{i:03}" for i in range(120)) + "\n2 nessuno\n3\n4"],
                       "Fatto senza mostrarlo passo per passo: "
                       + "; ".join(f"inserito n{i:03}" for i in range(120))
                       + "; nessuno non c’è; lista scritta. delete nodo: la memoria di n119 è rilasciata."),
}


@pytest.mark.parametrize("answers, told", ANNOUNCED.values(), ids=ANNOUNCED.keys())
def test_outcomes_announced(opener, answers: list, told: str) -> None:
    """Every outcome is read out by the live region, also where no step was taken, where the
    drawing shows no more nodes, and where the player went past the operations."""
    driver = opener()
    for answer in answers:
        paste(driver, answer + "\n")
    settled(driver)
    assert driver.find_element(By.ID, "annuncio").get_attribute("textContent") == told
