// The history of the list: each step that the program tells as it takes
// it, kept in the order taken and grouped by operation, and the list as it
// stood at any step kept, which a step back undoes and a step forward does
// again. What is kept is bounded: the last passiTenuti steps, the oldest
// operations going first; a walk past 100 nodes comes already summarised
// from the program, as its last move with the count of those passed over.
import { funzioneDi } from './sorgente.js';

const decodifica = new TextDecoder('utf-8');

// The fewest steps kept: past half as many again, the oldest go, down to
// this many, so that a paste of thousands of names keeps only the last ones.
export const passiTenuti = 20000;

// The name as the page holds it: its first bytes, as text, and its length.
function nomeDi(byte, lunghezza) {
  return { byte, lunghezza, testo: decodifica.decode(byte), intero: byte.length === lunghezza };
}

// The pointer variable or link that an assignment names on its left.
function sinistra(testo) {
  return testo.split(' = ')[0].trim();
}

// Makes an empty history.
export function creaStoria() {
  // The list at the shown step: testa's node, and every node alive, by address.
  const vista = { testa: 0, nodi: new Map() };
  // testa as the program holds it now; each node's succ now is its succPresente.
  const vistaPresente = { testa: 0 };
  // The present as the program holds it: each node alive, by its address and by its succ's.
  const nodi = new Map();
  const diSucc = new Map();
  let dovTesta = null;
  const variabili = new Map();
  // The steps kept, from the index tolti on, and the operations that they belong to.
  let passi = [];
  let tolti = 0;
  const operazioni = [];
  let nuovaOperazione = true;
  // How many steps the view has done, counting those no longer kept.
  let posizione = 0;

  // What a place set by a step is: testa, a node's succ, or, as null, a pointer variable.
  function padroneDi(dove, inTesta) {
    if (inTesta) {
      dovTesta = dove;
      return { testa: true };
    }
    if (diSucc.has(dove)) return { nodo: nodi.get(diSucc.get(dove)) };
    return null;
  }

  // The node that a link leads to, by the place of the link.
  function legameDi(dove, aTesta) {
    if (aTesta || dove === dovTesta) return { testa: true };
    const nodo = nodi.get(diSucc.get(dove));
    return nodo === undefined ? null : { nodo };
  }

  // Does a step to the view.
  function fai(passo) {
    if (passo.genere === 'fatto') vista.nodi.set(passo.nodo.indirizzo, passo.nodo);
    else if (passo.genere === 'rilascio') vista.nodi.delete(passo.nodo.indirizzo);
    else if (passo.genere === 'collegamento') {
      if (passo.di.testa) vista.testa = passo.dopo;
      else passo.di.nodo.succ = passo.dopo;
    }
  }

  // Undoes a step on the view.
  function disfai(passo) {
    if (passo.genere === 'fatto') vista.nodi.delete(passo.nodo.indirizzo);
    else if (passo.genere === 'rilascio') vista.nodi.set(passo.nodo.indirizzo, passo.nodo);
    else if (passo.genere === 'collegamento') {
      if (passo.di.testa) vista.testa = passo.prima;
      else passo.di.nodo.succ = passo.prima;
    }
  }

  // Brings the view to step p, within what is kept.
  function vaiA(p) {
    const meta = Math.max(tolti, Math.min(p, tolti + passi.length));
    while (posizione < meta) fai(passi[posizione++ - tolti]);
    while (posizione > meta) disfai(passi[--posizione - tolti]);
    return posizione;
  }

  // Drops the oldest steps past the bound, bringing the view past them first.
  function limita() {
    if (passi.length <= passiTenuti * 1.5) return;
    let via = passi.length - passiTenuti;
    // Whole operations go where they can.
    const intera = operazioni.find((op) => op.fine - tolti >= via);
    if (intera !== undefined && intera.fine - tolti < passi.length) via = intera.fine - tolti;
    if (posizione < tolti + via) vaiA(tolti + via);
    passi = passi.slice(via);
    tolti += via;
    const finite = operazioni.findIndex((op) => op.fine > tolti);
    operazioni.splice(0, finite < 0 ? operazioni.length : finite);
    if (operazioni.length > 0) operazioni[0].inizio = Math.max(operazioni[0].inizio, tolti);
  }

  // Keeps a step of the present, in the operation under way.
  function tieni(passo) {
    if (nuovaOperazione) {
      operazioni.push({ inizio: tolti + passi.length, fine: tolti + passi.length, funzione: passo.funzione });
      nuovaOperazione = false;
    }
    passi.push(passo);
    operazioni[operazioni.length - 1].fine = tolti + passi.length;
    limita();
  }

  return {
    vista,

    // Tells whether the program's present holds a node at this address.
    conosce: (indirizzo) => nodi.has(indirizzo),

    // The operation under way has ended: the next step begins another.
    chiudi() {
      nuovaOperazione = true;
      variabili.clear();
    },

    // Takes a step as the program tells it.
    registra(detto) {
      const passo = { riga: detto.riga, testo: detto.testo, funzione: funzioneDi(detto.riga), saltati: detto.saltati };
      const nome = sinistra(detto.testo);
      if (detto.tipo === 'nome') {
        passo.genere = 'nome';
        passo.nome = nomeDi(detto.nome, detto.lunghezza);
      } else if (detto.tipo === 'rilascio') {
        passo.genere = 'rilascio';
        passo.variabile = detto.testo.replace('delete ', '');
        const indirizzo = variabili.get(passo.variabile);
        passo.nodo = nodi.get(indirizzo);
        // A statement that releases no node known is kept as its words alone.
        if (passo.nodo === undefined) passo.genere = 'testo';
        else {
          nodi.delete(indirizzo);
          diSucc.delete(passo.nodo.succDove);
        }
      } else if (detto.tipo === 'legame') {
        passo.genere = 'variabile';
        passo.variabile = nome;
        passo.legame = legameDi(detto.valore, detto.aTesta);
        variabili.set(nome, passo.legame);
      } else {
        const di = padroneDi(detto.dove, detto.inTesta);
        let valore = detto.valore;
        if (valore !== 0 && !nodi.has(valore)) {
          const nodo = { indirizzo: valore, nome: nomeDi(detto.nome, detto.lunghezza), succ: 0, succPresente: 0, succDove: detto.succ };
          nodi.set(valore, nodo);
          diSucc.set(detto.succ, valore);
          passo.genere = 'fatto';
          passo.nodo = nodo;
        }
        if (di !== null) {
          passo.genere = 'collegamento';
          passo.di = di;
          passo.prima = di.testa ? vistaPresente.testa : di.nodo.succPresente;
          passo.dopo = valore;
          if (di.testa) vistaPresente.testa = valore;
          else di.nodo.succPresente = valore;
        } else {
          passo.genere ??= 'variabile';
          passo.variabile = nome;
          passo.valore = valore;
          variabili.set(nome, valore);
        }
      }
      tieni(passo);
    },

    vaiA,

    // The first step kept, the present, and the view's step.
    get primo() {
      return tolti;
    },
    get presente() {
      return tolti + passi.length;
    },
    get posizione() {
      return posizione;
    },

    // The step at index p, if kept.
    passo: (p) => (p >= tolti && p < tolti + passi.length ? passi[p - tolti] : undefined),

    // The operation that step p belongs to (the one that it ends, at an operation's end).
    operazioneDi(p) {
      for (let i = operazioni.length - 1; i >= 0; i -= 1) {
        if (operazioni[i].inizio < p || (operazioni[i].inizio === p && p === tolti)) return operazioni[i];
      }
      return operazioni[0];
    },

    operazioni,

    // The list at the view's step, from testa down the succ links, and the
    // nodes that no link of it leads to, drawn apart.
    catena() {
      const inLista = [];
      const visti = new Set();
      for (let a = vista.testa; a !== 0 && !visti.has(a); a = vista.nodi.get(a)?.succ ?? 0) {
        visti.add(a);
        const nodo = vista.nodi.get(a);
        if (nodo === undefined) break;
        inLista.push(nodo);
      }
      const aParte = [...vista.nodi.values()].filter((nodo) => !visti.has(nodo.indirizzo));
      return { inLista, aParte };
    },

    // Empties the history, for a new run.
    azzera() {
      vista.testa = 0;
      vista.nodi.clear();
      nodi.clear();
      diSucc.clear();
      variabili.clear();
      passi = [];
      tolti = 0;
      operazioni.length = 0;
      nuovaOperazione = true;
      posizione = 0;
      vistaPresente.testa = 0;
    },
  };
}
