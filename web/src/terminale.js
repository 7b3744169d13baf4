// The terminal in canonical mode, over xterm.js: what is typed or pasted is
// echoed and gathered into a line, which the program gets once Enter ends
// it, one line per read, as a terminal in cooked mode hands them over.
import { Terminal } from '@xterm/xterm';
import { FitAddon } from '@xterm/addon-fit';
import { testi } from './testi.js';

const codifica = new TextEncoder();

// What the keys that move or edit elsewhere than at the line's end send:
// escape sequences, which a line in canonical mode takes no part of.
const sequenzaDiEscape = /\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/gsu;

// The colours of the terminal: each pair is listed with its contrast in pagina.css.
const tema = {
  background: '#16181d',
  foreground: '#e8e6e3',
  cursor: '#ffd166',
  cursorAccent: '#16181d',
  selectionBackground: '#41506b',
  red: '#ff9a8f',
  brightRed: '#ff9a8f',
};

// The characters two columns wide, as xterm.js's Unicode 6 widths have them.
const larghi = [
  [0x1100, 0x115f], [0x2329, 0x232a], [0x2e80, 0x303e], [0x3040, 0xa4cf], [0xac00, 0xd7a3],
  [0xf900, 0xfaff], [0xfe10, 0xfe19], [0xfe30, 0xfe6f], [0xff00, 0xff60], [0xffe0, 0xffe6],
  [0x1f300, 0x1f64f], [0x1f900, 0x1f9ff], [0x20000, 0x2fffd], [0x30000, 0x3fffd],
];

// How many columns the character c takes on the screen: none for a mark that joins the one before.
function colonne(c) {
  if (/\p{M}/u.test(c)) return 0;
  const punto = c.codePointAt(0);
  return larghi.some(([da, a]) => punto >= da && punto <= a) ? 2 : 1;
}

// Lets Backspace go back from the start of a row to the end of the row
// that wrapped into it, so that a line longer than a row is erased whole.
const indietroOltreIlBordo = '\x1b[?45h';

// Standard error stands out in red; the reset puts the colours back after it.
const coloreErrore = '\x1b[31m';
const coloreNormale = '\x1b[0m';

// Makes the terminal inside contenitore; interrompi is called on Ctrl-C.
export function creaTerminale(contenitore, interrompi) {
  const terminale = new Terminal({
    convertEol: true,
    cursorBlink: true,
    // The program's output is read out too, not only shown.
    screenReaderMode: true,
    fontFamily: 'ui-monospace, "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 15,
    scrollback: 5000,
    theme: tema,
  });
  const adatta = new FitAddon();
  terminale.loadAddon(adatta);
  terminale.open(contenitore);
  // xterm.js names its input in English alone.
  terminale.textarea.setAttribute('aria-label', testi.ingresso);
  terminale.write(indietroOltreIlBordo);
  new ResizeObserver(() => adatta.fit()).observe(contenitore);
  // Tab moves the focus on, out of the terminal, as everywhere else on the page.
  terminale.attachCustomKeyEventHandler((evento) => evento.key !== 'Tab');

  let riga = '';
  const pronte = [];
  let attesa = null;
  let attivo = true;
  // Every line handed over in this run, for a link to hold.
  let digitato = '';
  // The lines of a link still to type, each at the program's next read.
  let daDigitare = [];

  // Hands the program waiting for input the first of the ready parts, as much of it as it asked for.
  function consegna() {
    if (attesa === null || pronte.length === 0) return;
    const parte = pronte[0];
    const data = parte.subarray(0, attesa.quanti);
    if (data.length === parte.length) pronte.shift();
    else pronte[0] = parte.subarray(data.length);
    const { risolvi } = attesa;
    attesa = null;
    risolvi(data);
  }

  // Makes the line typed so far, and then fine, a part ready for the program.
  function concludiRiga(fine) {
    pronte.push(codifica.encode(riga + fine));
    digitato += riga + fine;
    riga = '';
  }

  // Takes the last character, a whole one however many bytes it has, off the line.
  function cancella() {
    if (riga === '') return '';
    const caratteri = Array.from(riga);
    const indietro = '\b'.repeat(colonne(caratteri.pop()));
    riga = caratteri.join('');
    return indietro + ' '.repeat(indietro.length) + indietro;
  }

  // Forgets the input and the program's pending read, and takes no more.
  function ferma() {
    attivo = false;
    attesa = null;
    pronte.length = 0;
    daDigitare = [];
    riga = '';
  }

  // Ends the program at once, as Ctrl-C does in a terminal: the page stops the input.
  function interruzione() {
    terminale.write('^C\r\n');
    interrompi();
  }

  // Acts on one typed or pasted character, and returns what it echoes.
  function carattere(c) {
    if (c === '\r' || c === '\n') {
      concludiRiga('\n');
      return '\r\n';
    }
    if (c === '\x7f' || c === '\b') return cancella();
    if (c === '\x04') {
      // At the start of a line it ends the input: the program reads nothing.
      concludiRiga('');
      return '';
    }
    // Other control characters have no part in a line.
    if ((c < ' ' && c !== '\t') || (c >= '\x7f' && c <= '\x9f')) return '';
    riga += c;
    return c;
  }

  // Takes what the keyboard or a paste sends: the echo goes out in one write.
  function ricevi(dati) {
    if (!attivo) return;
    let eco = '';
    for (const c of dati.replace(sequenzaDiEscape, '')) {
      if (c === '\x03') {
        terminale.write(eco);
        interruzione();
        return;
      }
      eco += carattere(c);
    }
    terminale.write(eco);
    consegna();
  }
  terminale.onData(ricevi);

  return {
    terminale,

    // Waits for the next part of the input, of at most quanti bytes: empty at its end.
    leggi(quanti) {
      return new Promise((risolvi) => {
        attesa = { quanti, risolvi };
        if (pronte.length === 0 && daDigitare.length > 0) ricevi(daDigitare.shift());
        else consegna();
      });
    },

    // Types testo, a line at each read of the program's, as someone typing
    // at each prompt would: the screen shows each line after its prompt.
    digita(testo) {
      daDigitare = testo.match(/[^\n]*\n|[^\n]+$/g) ?? [];
    },

    // Every line that the program was handed in this run, each with its line end.
    get digitato() {
      return digitato;
    },

    // Shows the program's bytes, written on canale 1 (standard output) or 2 (standard error).
    scrivi(canale, bytes) {
      if (canale === 2) terminale.write(coloreErrore);
      terminale.write(bytes);
      if (canale === 2) terminale.write(coloreNormale);
    },

    // How many lines typed wait for the program to read them.
    inCoda() {
      return pronte.length;
    },

    // Tells whether the program waits for input that has not been typed yet.
    inAttesa() {
      return attesa !== null && pronte.length === 0;
    },

    // Takes no more input: the program has ended, and what was typed for it goes.
    ferma,

    // Hides the cursor, where nothing more can be typed; the reset of a new run shows it again.
    nascondiCursore() {
      terminale.write('\x1b[?25l');
    },

    // Clears the screen and the input for a new run: what was typed, and the
    // old run's pending read, belong to the run that is gone.
    azzera() {
      ferma();
      digitato = '';
      terminale.reset();
      terminale.write(indietroOltreIlBordo);
      attivo = true;
    },

    // Puts the keyboard's focus in the terminal.
    focus() {
      terminale.focus();
    },
  };
}
