// The player of the steps: it shows the list at one step of the history,
// with the words of the step and its line in the source, plays the steps
// of each operation one after another as they come, and lets the user go
// back and forth by the controls, the timeline or the keys.
import { testi } from './testi.js';
import { mostra as mostraNome, racconta } from './racconto.js';
import { righe, funzioneDi } from './sorgente.js';

const t = testi.passi;

// The time between two steps, in milliseconds, at speed 1; speed n takes 1/n of it.
const attesaBase = 2400;

// Past this many operations still to play, the player goes straight to the last one.
const ritardoMassimo = 10;

// The most operations passed over whose outcomes are read out one by one; of the rest, how many.
const esitiDetti = 200;

// Makes the player over storia and disegno, with its controls in the page.
export function creaLettore(storia, disegno, pagina) {
  const { parole, annuncio, sorgente, titoloSorgente, storiaRange, posizione, contenitore, inAttesa } = pagina;
  const { suona, indietro, avanti, inizio, fine, velocita, salta, indirizzi, presente } = pagina.comandi;

  let segue = true; // the view follows the program's present
  let inRiproduzione = false;
  let timer = null;
  let richiesto = false;
  let detto = '';
  // The step up to which every operation's outcome has been read out, or
  // shown; and the outcomes of those passed over, read out with each
  // announcement until the program waits for the user with all shown.
  let annunciato = 0;
  let esiti = [];

  // The pointer variables as they stand at step p, set by the steps of the operation shown.
  function variabiliA(p, op) {
    const variabili = new Map();
    if (op === null) return variabili;
    for (let i = op.inizio; i < p; i += 1) {
      const passo = storia.passo(i);
      if (passo === undefined || passo.variabile === undefined || passo.genere === 'rilascio') continue;
      variabili.set(passo.variabile, passo.legame ?? passo.valore);
    }
    // A pointer to memory released, or to nothing, has no arrow to draw.
    for (const [nome, valore] of variabili) {
      if (valore === 0 || valore === null || (typeof valore === 'number' && !storia.vista.nodi.has(valore))) variabili.delete(nome);
    }
    return variabili;
  }

  // The name that the operation read, if it read one.
  function nomeDi(op, p) {
    if (op === null) return null;
    for (let i = op.inizio; i < Math.min(op.fine, p + 1); i += 1) {
      const passo = storia.passo(i);
      if (passo?.genere === 'nome') return passo.nome;
    }
    return null;
  }

  // The outcome of operation op in a few words: what it inserted, removed, printed or emptied.
  function esito(op) {
    const nome = nomeDi(op, op.fine);
    const x = nome === null ? '' : mostraNome(nome);
    if (op.funzione?.nome === 'Inserisci') return t.esito.inserito(x);
    if (op.funzione?.nome === 'Visualizza') return t.esito.scritta;
    if (op.funzione?.nome === 'Stacca') return t.esito.svuotata;
    for (let i = op.inizio; i < op.fine; i += 1) if (storia.passo(i)?.genere === 'rilascio') return t.esito.eliminato(x);
    return t.esito.assente(x);
  }

  // The outcomes of the operations that ended after step da and before step
  // a, which the player went past without showing their ends.
  function passate(da, a) {
    return storia.operazioni.filter((op) => op.fine > da && op.fine < a).map(esito);
  }

  // What step p - 1 touched: a node's address, or testa.
  function toccatoDa(passo) {
    if (passo === undefined) return null;
    if (passo.genere === 'collegamento') return passo.di.testa ? 'testa' : passo.di.nodo.indirizzo;
    if (passo.genere === 'fatto') return passo.nodo.indirizzo;
    if (passo.legame) return passo.legame.testa ? 'testa' : passo.legame.nodo.indirizzo;
    if (passo.genere === 'variabile') return passo.valore;
    return null;
  }

  // Shows the source of the function that holds line riga, with that line marked.
  function mostraSorgente(riga) {
    const funzione = riga === null ? null : funzioneDi(riga);
    if (funzione === null) {
      sorgente.replaceChildren();
      delete sorgente.dataset.da;
      return;
    }
    if (sorgente.dataset.da !== String(funzione.da)) {
      sorgente.dataset.da = String(funzione.da);
      const linee = [];
      for (let n = funzione.da; n <= funzione.a; n += 1) {
        const linea = document.createElement('span');
        linea.className = 'linea';
        linea.dataset.riga = String(n);
        const numero = document.createElement('span');
        numero.className = 'numero';
        numero.textContent = String(n).padStart(3, ' ');
        linea.append(numero, ` ${righe[n - 1]}\n`);
        linee.push(linea);
      }
      sorgente.replaceChildren(...linee);
    }
    for (const linea of sorgente.children) {
      const corrente = linea.dataset.riga === String(riga);
      linea.classList.toggle('corrente', corrente);
      if (!corrente) linea.removeAttribute('aria-current');
      else {
        linea.setAttribute('aria-current', 'step');
        // The line stays in view in the source's own box, without moving the page.
        const { offsetTop, offsetHeight } = linea;
        if (offsetTop < sorgente.scrollTop || offsetTop + offsetHeight > sorgente.scrollTop + sorgente.clientHeight) {
          sorgente.scrollTop = offsetTop - sorgente.clientHeight / 2;
        }
      }
    }
  }

  // Draws the view at its step, with its words, its line and the timeline.
  function mostra() {
    const p = storia.posizione;
    const passo = storia.passo(p - 1);
    const op = passo === undefined ? null : storia.operazioneDi(p);
    const variabili = variabiliA(p, op);
    const nome = nomeDi(op, p);
    const { inLista, aParte } = storia.catena();
    const nuovo = op?.funzione?.nome === 'Inserisci' ? variabili.get('nuovo') ?? null : null;
    const toccato = toccatoDa(passo);
    const posto = disegno.disegna({ inLista, aParte, testa: storia.vista.testa, variabili, toccato, nuovo });
    if (posto !== null) {
      const { scrollTop, clientHeight, scrollLeft, clientWidth } = contenitore;
      if (posto.y < scrollTop || posto.y + 60 > scrollTop + clientHeight) contenitore.scrollTop = Math.max(0, posto.y - clientHeight / 3);
      // The labels of the variables stand in the 100 pixels left of a box: they come into view with it.
      if (posto.x - 100 < scrollLeft || posto.x + posto.larghezza > scrollLeft + clientWidth) contenitore.scrollLeft = Math.max(0, posto.x - 100);
    }
    const frase = racconta(storia, p, variabili, nome);
    parole.textContent = frase;
    // While steps play on, only each operation's last is read out, so that
    // a reader is not flooded; those that the player went past are read
    // out in a few words, before the step shown.
    const daDire = (!inRiproduzione || p === op?.fine) && frase !== detto;
    const nuovi = p > annunciato ? passate(annunciato, p) : [];
    annunciato = Math.max(annunciato, p);
    esiti.push(...nuovi);
    if (daDire || nuovi.length > 0) {
      const prima = esiti.length === 0 ? '' : t.passate(esiti.slice(0, esitiDetti), esiti.length - esitiDetti);
      annuncio.textContent = [prima, daDire ? frase : ''].filter((parte) => parte !== '').join(' ');
      detto = frase;
    }
    if (p === storia.presente && inAttesa()) esiti = [];
    mostraSorgente(passo?.riga ?? null);
    titoloSorgente.textContent = passo === undefined ? t.sorgente : `${t.sorgente}, ${passo.funzione?.nome ?? ''} (${t.riga(passo.riga)})`;
    storiaRange.min = String(storia.primo);
    storiaRange.max = String(storia.presente);
    storiaRange.value = String(p);
    const tipo = op === null ? '' : t.operazione[op.funzione?.nome] ?? '';
    posizione.textContent = t.posizione(p - storia.primo, storia.presente - storia.primo, tipo);
    storiaRange.setAttribute('aria-valuetext', posizione.textContent);
    suona.textContent = inRiproduzione ? '❚❚' : '▶';
    suona.setAttribute('aria-label', inRiproduzione ? t.pausa : t.suona);
    suona.title = suona.getAttribute('aria-label');
    presente.disabled = p === storia.presente;
  }

  // Draws once before the next frame, however many changes come before it.
  function richiedi() {
    if (richiesto) return;
    richiesto = true;
    requestAnimationFrame(() => {
      richiesto = false;
      mostra();
    });
  }

  // The time between two steps at the speed chosen.
  function attesa() {
    return attesaBase / Number(velocita.value);
  }

  // Stops playing.
  function ferma() {
    inRiproduzione = false;
    clearTimeout(timer);
    timer = null;
  }

  // Plays on from the view's step, one step at a time, up to the present.
  function gioca() {
    clearTimeout(timer);
    timer = null;
    if (!inRiproduzione) return;
    if (storia.posizione >= storia.presente) {
      ferma();
      richiedi();
      return;
    }
    const ultima = storia.operazioni[storia.operazioni.length - 1];
    const indietroDi = storia.operazioni.length - 1 - storia.operazioni.indexOf(storia.operazioneDi(storia.posizione + 1));
    if (segue && indietroDi > ritardoMassimo) storia.vaiA(ultima.inizio);
    else if (salta.checked) storia.vaiA(storia.operazioneDi(storia.posizione + 1).fine);
    else storia.vaiA(storia.posizione + 1);
    richiedi();
    timer = setTimeout(gioca, salta.checked ? 0 : attesa());
  }

  // Starts playing, unless playing already.
  function riproduci() {
    if (inRiproduzione) return;
    inRiproduzione = true;
    timer = setTimeout(gioca, 0);
    richiedi();
  }

  // Goes to step p at the user's word: the playing stops, and the view leaves the present.
  function vai(p) {
    ferma();
    // What the user goes to is read out alone: what went past before was read out then.
    esiti = [];
    storia.vaiA(p);
    segue = storia.posizione === storia.presente;
    richiedi();
  }

  // The start of the operation of the step shown, and the end of the next step's, for Home and End.
  function inizioOperazione() {
    return storia.operazioneDi(storia.posizione)?.inizio ?? storia.primo;
  }
  function fineOperazione() {
    return storia.operazioneDi(storia.posizione + 1)?.fine ?? storia.presente;
  }

  const azioni = {
    suona: () => {
      if (inRiproduzione) ferma();
      else {
        if (storia.posizione >= storia.presente) storia.vaiA(storia.operazioneDi(storia.presente)?.inizio ?? storia.primo);
        riproduci();
      }
      richiedi();
    },
    indietro: () => vai(storia.posizione - 1),
    avanti: () => vai(storia.posizione + 1),
    inizio: () => vai(inizioOperazione()),
    fine: () => vai(fineOperazione()),
    presente: () => {
      segue = true;
      vai(storia.presente);
    },
  };
  for (const [nome, azione] of Object.entries(azioni)) pagina.comandi[nome].addEventListener('click', azione);
  storiaRange.addEventListener('input', () => vai(Number(storiaRange.value)));
  indirizzi.addEventListener('change', () => {
    disegno.indirizzi = indirizzi.checked;
    richiedi();
  });
  salta.addEventListener('change', () => {
    if (salta.checked && segue) vai(storia.presente);
  });

  // The keys, wherever the focus is but in the terminal, which keeps its
  // own, and in a control that uses them itself.
  document.addEventListener('keydown', (evento) => {
    const dove = evento.target;
    if (dove.closest?.('#terminale') || evento.ctrlKey || evento.altKey || evento.metaKey) return;
    if (dove.tagName === 'INPUT' && dove.type === 'range') return;
    const tasto = { ' ': 'suona', ArrowLeft: 'indietro', ArrowRight: 'avanti', Home: 'inizio', End: 'fine' }[evento.key];
    if (tasto === undefined) return;
    // Space keeps its own meaning on a control.
    if (tasto === 'suona' && ['BUTTON', 'INPUT', 'SUMMARY', 'A'].includes(dove.tagName)) return;
    evento.preventDefault();
    azioni[tasto]();
  });

  return {
    // New steps have come from the program: the view goes back to the present and plays them.
    nuoviPassi() {
      if (!segue) {
        segue = true;
        const op = storia.operazioni[storia.operazioni.length - 1];
        storia.vaiA(op === undefined ? storia.presente : op.inizio);
      }
      if (salta.checked) {
        storia.vaiA(storia.presente);
        richiedi();
      } else riproduci();
    },

    // Shows the view again, after a change that is not a step.
    mostra: richiedi,

    // Reads out frase, the outcome of an answer that took no step: the step
    // shown stays as it was read out, and is not read out again over it.
    annuncia(frase) {
      annuncio.textContent = frase;
    },

    // Tells whether the view shows the present, drawn, with nothing left to play.
    fermo: () => !inRiproduzione && !richiesto && storia.posizione === storia.presente,

    // Stops the playing, for a new run.
    azzera() {
      ferma();
      segue = true;
      detto = '';
      annunciato = 0;
      esiti = [];
      richiedi();
    },
  };
}
