// The page: it starts the program in its terminal beside the drawing of its
// list, tells when it has ended and with which status, and starts it again.
import { creaTerminale } from './terminale.js';
import { creaDisegno } from './disegno.js';
import { lingua, testi } from './testi.js';

// The status of a program ended by Ctrl-C, as a shell gives it: 128 and SIGINT's 2.
const statoInterruzione = 130;

// What the status line carries for a program that aborted, which leaves no status.
const statoAnomalo = 'anomalo';

const stato = document.getElementById('stato');
const riavvia = document.getElementById('riavvia');

// Puts the page's own words in place, in its language.
function traduci() {
  document.documentElement.lang = lingua;
  document.title = testi.titolo;
  // The mark of a node just inserted is drawn by the style sheet.
  document.documentElement.style.setProperty('--parola-nuovo', JSON.stringify(testi.nuovo));
  for (const dove of document.querySelectorAll('[data-testo]')) dove.textContent = testi[dove.dataset.testo];
}

// Tells on the status line whether the program runs, or with which status it ended.
function mostraStato(fine) {
  if (fine === null) {
    stato.textContent = testi.inEsecuzione;
    stato.removeAttribute('data-stato');
    return;
  }
  if (fine === statoAnomalo) stato.textContent = testi.anomalo;
  else stato.textContent = fine === statoInterruzione ? testi.interrotto(fine) : testi.terminato(fine);
  stato.dataset.stato = String(fine);
}

traduci();
const terminale = creaTerminale(document.getElementById('terminale'), () => concludi(statoInterruzione));
const disegno = creaDisegno(
  document.getElementById('disegno'),
  document.getElementById('lista-testo'),
  document.getElementById('annuncio'),
);

// Which run is the page's: the calls of an instance left behind by Ctrl-C or a restart go nowhere.
let corsa = 0;

// Ends the current run with status fine: its instance, if still waiting, is left to wait for ever.
function concludi(fine) {
  corsa += 1;
  terminale.ferma();
  disegno.recupera();
  mostraStato(fine);
}

// Starts the program anew, with an empty list and a clear terminal.
function avvia() {
  corsa += 1;
  const questa = corsa;
  const attuale = () => questa === corsa;
  terminale.azzera();
  disegno.azzera();
  mostraStato(null);
  const modulo = {
    nomiNodi: [],
    // An instance left behind waits for ever: its promise is never kept.
    nomiLeggi: (quanti) => (attuale() ? terminale.leggi(quanti) : new Promise(() => {})),
    nomiScrivi: (canale, bytes) => attuale() && terminale.scrivi(canale, bytes),
    // When the next read has its line already, the drawing waits for the program to stop.
    nomiLista: (nodi, totale) => attuale() && disegno.aggiorna(nodi, totale, terminale.haPronte()),
    onExit: (fine) => attuale() && concludi(fine),
    // An abort, a fault in the WebAssembly, ends the run too, with no status.
    onAbort: () => attuale() && concludi(statoAnomalo),
    print: (testo) => console.log(testo),
    printErr: (testo) => console.error(testo),
  };
  CreaNomi(modulo);
}

// Emscripten ends a run by throwing its ExitStatus out of the program's last
// wait, where nothing catches it; the page has learnt of the end from onExit.
window.addEventListener('unhandledrejection', (evento) => {
  if (evento.reason?.name === 'ExitStatus') evento.preventDefault();
});

riavvia.addEventListener('click', () => {
  avvia();
  terminale.focus();
});

window.nomiPagina = {
  terminale: terminale.terminale,
  inAttesa: () => terminale.inAttesa(),
};

avvia();
terminale.focus();
