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

  // What waits to be shown behind an erasure, which needs the screen as all
  // that came before it left it; null while nothing waits. A reset of the
  // screen drops it, and the erasure that it waited for.
  let sospese = null;
  let schermate = 0;

  // Shows dati, which the program wrote or the line echoes, behind any erasure still waiting.
  function mostra(dati) {
    if (sospese === null) terminale.write(dati);
    else sospese.push(dati);
  }

  // The erasure of c, the character before the cursor, as the screen shows
  // it: back to its first column, blanks over it, and back again. Its width
  // is the screen's own: two columns where it is the right half of a pair,
  // none where it joined the character before, as a mark does. From the
  // start of a row that the line wrapped into, it stands at the end of the
  // row before, short of the last column if a wide character that did not
  // fit there left it empty; Backspace goes back there the same way.
  function cancellatura(c) {
    const schermo = terminale.buffer.active;
    let y = schermo.baseY + schermo.cursorY;
    let x = schermo.cursorX;
    if (x === 0 && schermo.getLine(y)?.isWrapped) {
      y -= 1;
      x = terminale.cols;
      const ultima = schermo.getLine(y).getCell(x - 1);
      if (ultima.getChars() === '' && ultima.getWidth() === 1) x -= 1;
    }
    const cella = x > 0 ? schermo.getLine(y)?.getCell(x - 1) : undefined;
    if (cella === undefined) return '';
    const larghezza = cella.getWidth() === 0 ? 2 : cella.getChars().startsWith(c) ? 1 : 0;
    const indietro = '\b'.repeat(larghezza);
    return indietro + ' '.repeat(larghezza) + indietro;
  }

  // Erases c, the character before the cursor, once the screen shows all
  // that came before it.
  function cancellaDalloSchermo(c) {
    if (sospese !== null) {
      sospese.push({ cancella: c });
      return;
    }
    sospese = [];
    const schermata = schermate;
    terminale.write('', () => {
      if (schermata !== schermate) return;
      terminale.write(cancellatura(c));
      const dopo = sospese;
      sospese = null;
      for (const parte of dopo) {
        if (parte.cancella !== undefined) cancellaDalloSchermo(parte.cancella);
        else mostra(parte);
      }
    });
  }

  // Takes the last character, a whole one however many bytes it has, off
  // the line, and returns it: null on an empty line.
  function cancella() {
    if (riga === '') return null;
    const caratteri = Array.from(riga);
    const c = caratteri.pop();
    riga = caratteri.join('');
    return c;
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
    mostra('^C\r\n');
    interrompi();
  }

  // Acts on one typed or pasted character, and returns what it echoes.
  function carattere(c) {
    if (c === '\r' || c === '\n') {
      concludiRiga('\n');
      return '\r\n';
    }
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
        mostra(eco);
        interruzione();
        return;
      }
      if (c === '\x7f' || c === '\b') {
        const cancellato = cancella();
        if (cancellato === null) continue;
        mostra(eco);
        eco = '';
        cancellaDalloSchermo(cancellato);
      } else eco += carattere(c);
    }
    mostra(eco);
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
      if (canale === 2) mostra(coloreErrore);
      mostra(bytes);
      if (canale === 2) mostra(coloreNormale);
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
      mostra('\x1b[?25l');
    },

    // Clears the screen and the input for a new run: what was typed, and the
    // old run's pending read, belong to the run that is gone.
    azzera() {
      ferma();
      digitato = '';
      sospese = null;
      schermate += 1;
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
