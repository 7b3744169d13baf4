// The page: it starts the program in its terminal beside the drawing of its
// list, keeps the steps that the program tells and plays them, tells when
// the program has ended and with which status, and starts it again.
import { creaTerminale } from './terminale.js';
import { creaDisegno } from './disegno.js';
import { creaStoria } from './storia.js';
import { creaLettore } from './lettore.js';
import { lingua, testi } from './testi.js';
import { byteDi, byteMassimi, collegamento, leggiCollegamento } from './collegamento.js';

// The program's choice prompt, its own text: each operation ends where it is written.
const richiestaScelta = 'Inserisci la tua scelta ';
const decodifica = new TextDecoder('utf-8');

// The status of a program ended by Ctrl-C, as a shell gives it: 128 and SIGINT's 2.
const statoInterruzione = 130;

// What the status line carries for a program that aborted, which leaves no status.
const statoAnomalo = 'anomalo';

const stato = document.getElementById('stato');
const riavvia = document.getElementById('riavvia');
const avviso = document.getElementById('avviso');

// Puts the page's own words in place, in its language.
function traduci() {
  document.documentElement.lang = lingua;
  document.title = testi.titolo;
  for (const dove of document.querySelectorAll('[data-testo]')) {
    const [gruppo, chiave] = dove.dataset.testo.split('.');
    dove.textContent = chiave === undefined ? testi[gruppo] : testi[gruppo][chiave];
  }
  for (const dove of document.querySelectorAll('[data-etichetta]')) {
    const [gruppo, chiave] = dove.dataset.etichetta.split('.');
    dove.setAttribute('aria-label', testi[gruppo][chiave]);
    dove.title = testi[gruppo][chiave];
  }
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
const disegno = creaDisegno(document.getElementById('disegno'), document.getElementById('lista-testo'));
const storia = creaStoria();
const comandi = {};
for (const nome of ['suona', 'indietro', 'avanti', 'inizio', 'fine', 'velocita', 'salta', 'indirizzi', 'presente']) {
  comandi[nome] = document.getElementById(nome);
}
// Motion is reduced where the user asks for it: the steps play all the same, without sliding.
const lettore = creaLettore(storia, disegno, {
  parole: document.getElementById('parole'),
  annuncio: document.getElementById('annuncio'),
  sorgente: document.getElementById('sorgente'),
  titoloSorgente: document.getElementById('titolo-sorgente'),
  storiaRange: document.getElementById('storia'),
  posizione: document.getElementById('posizione'),
  contenitore: document.getElementById('disegno'),
  inAttesa: () => terminale.inAttesa(),
  comandi,
});

// The steps that came since the player last heard: it hears of them once the program stops.
let passiNuovi = false;

// What the program wrote since it last asked for a choice, the start of it,
// and whether any step came with it; null before its first question.
let dallaScelta = null;

// Keeps a step that the program tells, and has the player play it.
function passo(detto) {
  if (dallaScelta !== null) dallaScelta.passi = true;
  storia.registra(detto);
  if (passiNuovi) return;
  passiNuovi = true;
  setTimeout(() => {
    passiNuovi = false;
    lettore.nuoviPassi();
  });
}

// The line that opens and closes the menu, in the program's own text.
const bordoMenu = '------------';

// Shows what the program writes; the choice prompt ends the operation under
// way. An answer that took no step is read out here: a choice outside the
// menu, after which the menu comes at once, or the emptying of an empty
// list, which writes a line before it.
function scrivi(canale, bytes) {
  terminale.scrivi(canale, bytes);
  if (canale !== 1) return;
  if (bytes.length !== richiestaScelta.length || decodifica.decode(bytes) !== richiestaScelta) {
    if (dallaScelta !== null && dallaScelta.uscita.length < 100) dallaScelta.uscita += decodifica.decode(bytes);
    return;
  }
  storia.chiudi();
  if (dallaScelta !== null && !dallaScelta.passi) {
    lettore.annuncia(dallaScelta.uscita.split(bordoMenu)[0].trim() === '' ? testi.passi.sceltaFuori : testi.passi.giaVuota);
  }
  dallaScelta = { uscita: '', passi: false };
}

// Which run is the page's: the calls of an instance left behind by Ctrl-C or a restart go nowhere.
let corsa = 0;

// Ends the current run with status fine: its instance, if still waiting, is
// left to wait for ever. The terminal's cursor goes, and the keyboard's focus
// moves to the restart button, the one thing left to do.
function concludi(fine) {
  corsa += 1;
  terminale.ferma();
  terminale.nascondiCursore();
  mostraStato(fine);
  riavvia.focus();
}

// Starts the program anew, with an empty list and a clear terminal, and
// types testo into it, a line at each of its reads.
function avvia(testo = '') {
  corsa += 1;
  const questa = corsa;
  const attuale = () => questa === corsa;
  dallaScelta = null;
  terminale.azzera();
  storia.azzera();
  disegno.azzera();
  lettore.azzera();
  mostraStato(null);
  const modulo = {
    // An instance left behind waits for ever: its promise is never kept.
    nomiLeggi: (quanti) => (attuale() ? terminale.leggi(quanti) : new Promise(() => {})),
    nomiScrivi: (canale, bytes) => attuale() && scrivi(canale, bytes),
    nomiPasso: (detto) => attuale() && passo(detto),
    nomiConosce: (indirizzo) => storia.conosce(indirizzo),
    nomiInAttesa: () => terminale.inCoda(),
    onExit: (fine) => attuale() && concludi(fine),
    // An abort, a fault in the WebAssembly, ends the run too, with no status.
    onAbort: () => attuale() && concludi(statoAnomalo),
    print: (testo) => console.log(testo),
    printErr: (testo) => console.error(testo),
  };
  CreaNomi(modulo);
  terminale.digita(testo);
}

// Starts the program with what the page's address holds after its '#', or,
// where that is no text that a link can hold, says so and types nothing.
function avviaDalCollegamento() {
  const frammento = location.hash.slice(1);
  const letto = frammento === '' ? { testo: '' } : leggiCollegamento(frammento);
  if (letto.errore === 'codifica') avviso.textContent = testi.collegamento.codifica;
  else if (letto.errore === 'lungo') avviso.textContent = testi.collegamento.lungo(byteMassimi);
  else avviso.textContent = letto.testo === '' ? '' : testi.collegamento.scritto;
  avvia(letto.testo ?? '');
  terminale.focus();
}

// Puts what was typed in this run into the page's address, and copies the
// address; past what a link holds, the address stays as it was.
async function condividi() {
  const scritto = terminale.digitato;
  const indirizzo = collegamento(location.href, scritto);
  if (indirizzo === null) {
    avviso.textContent = testi.collegamento.troppo(byteDi(scritto), byteMassimi);
    return;
  }
  history.replaceState(null, '', indirizzo);
  try {
    await navigator.clipboard.writeText(indirizzo);
    avviso.textContent = testi.collegamento.copiato;
  } catch {
    // A browser may keep the clipboard from a page, as one opened from the disk.
    avviso.textContent = testi.collegamento.nellaBarra;
  }
}

// Emscripten ends a run by throwing its ExitStatus out of the program's last
// wait, where nothing catches it; the page has learnt of the end from onExit.
window.addEventListener('unhandledrejection', (evento) => {
  if (evento.reason?.name === 'ExitStatus') evento.preventDefault();
});

// Saves the drawing, as it stands at the step shown, as nomi.svg.
function salva() {
  const file = URL.createObjectURL(new Blob([disegno.immagine()], { type: 'image/svg+xml' }));
  const scarica = document.createElement('a');
  scarica.href = file;
  scarica.download = 'nomi.svg';
  scarica.click();
  // The download reads the file after the click has returned.
  setTimeout(() => URL.revokeObjectURL(file), 60000);
}

riavvia.addEventListener('click', () => {
  avviso.textContent = '';
  avvia();
  terminale.focus();
});
document.getElementById('condividi').addEventListener('click', condividi);
document.getElementById('salva').addEventListener('click', salva);
// A link opened in the page's own tab changes only the fragment: the page starts again with it.
window.addEventListener('hashchange', avviaDalCollegamento);

window.nomiPagina = {
  terminale: terminale.terminale,
  inAttesa: () => terminale.inAttesa(),
  fermo: () => !passiNuovi && lettore.fermo(),
  storia,
};

avviaDalCollegamento();
