// The drawing of the list as the program holds it, as on a blackboard: the
// pointer testa, a box for each node with its name and the arrow of its succ,
// and the mark of null at the end. A node is known from one drawing to the
// next by its address, so that the drawing can mark the node just inserted
// where it went in, and show the one removed leaving.
import { testi } from './testi.js';

const decodifica = new TextDecoder('utf-8');

// How long a node removed stays on show as it leaves, in milliseconds.
const durataUscita = 1200;

// Makes an element of tag with the given class and text.
function elemento(tag, classe, testo = '') {
  const fatto = document.createElement(tag);
  fatto.className = classe;
  fatto.textContent = testo;
  return fatto;
}

// Makes a box: a field of text beside a succ field, whose dot an arrow leaves.
function scatola(classe, campo) {
  const fatta = elemento('div', classe);
  fatta.append(campo, elemento('span', 'succ'));
  return fatta;
}

// The name as drawn: its first bytes, marked when the program has more of them.
function nomeMostrato(nodo) {
  const nome = decodifica.decode(nodo.inizio);
  return nodo.lunghezza > nodo.inizio.length ? `${nome}…` : nome;
}

// Makes the box of a node.
function scatolaNodo(nodo, nome) {
  const campo = elemento('span', 'campo');
  campo.append(elemento('span', 'nome', nome), elemento('span', 'lunghezza', testi.byte(nodo.lunghezza)));
  const fatta = scatola('nodo', campo);
  fatta.dataset.nome = nome;
  fatta.dataset.lunghezza = String(nodo.lunghezza);
  return fatta;
}

// Makes the drawing inside radice, its text alternative inside alternativa,
// and tells each change inside annuncio, a live region.
export function creaDisegno(radice, alternativa, annuncio) {
  const testa = scatola('testa', elemento('span', 'campo', 'testa'));
  const seguito = scatola('seguito', elemento('span', 'campo'));
  seguito.id = 'seguito';
  const nullo = elemento('div', 'nullo', 'NULL');

  // The boxes drawn, by node: the address, and the name in case an address freed is taken again.
  let scatole = new Map();
  let totaleDisegnato = 0;
  let inSospeso = null;

  // The key that tells one node, whose name is drawn as nome, from another.
  function chiave(nodo, nome) {
    return `${nodo.nodo}:${nodo.lunghezza}:${nome}`;
  }

  // Shows the box of a node removed leaving, then takes it away.
  function congeda(vecchia) {
    vecchia.classList.remove('nodo', 'nuovo');
    vecchia.classList.add('uscente');
    setTimeout(() => vecchia.remove(), durataUscita);
  }

  // Puts each box in list order, leaving those that leave where they stand:
  // a new box goes straight after the one before it in the list.
  function ordina(inOrdine) {
    let dopo = testa.nextSibling;
    for (const fatta of [...inOrdine, seguito, nullo]) {
      if (fatta.parentNode === radice) {
        while (dopo !== null && dopo !== fatta && dopo.classList.contains('uscente')) dopo = dopo.nextSibling;
      }
      if (fatta !== dopo) radice.insertBefore(fatta, dopo);
      else dopo = dopo.nextSibling;
    }
  }

  // Redraws the list from nodi, the first of its totale nodes.
  function disegna(nodi, totale) {
    // Of the first nodes alone, one that comes into view may be an old one
    // moving up, and one that goes out of view may be moving down.
    const inserimenti = totaleDisegnato <= scatole.size || totale > totaleDisegnato;
    const rimozioni = totale <= nodi.length || totale < totaleDisegnato;
    const nuove = new Map();
    const inseriti = [];
    const rimossi = [];
    const inOrdine = nodi.map((nodo) => {
      const nome = nomeMostrato(nodo);
      const k = chiave(nodo, nome);
      let fatta = scatole.get(k);
      if (fatta === undefined) {
        fatta = scatolaNodo(nodo, nome);
        fatta.classList.toggle('nuovo', inserimenti);
        if (inserimenti) inseriti.push(fatta.dataset.nome);
      } else fatta.classList.remove('nuovo');
      nuove.set(k, fatta);
      return fatta;
    });
    for (const [k, vecchia] of scatole) {
      if (nuove.has(k)) continue;
      if (rimozioni) {
        rimossi.push(vecchia.dataset.nome);
        congeda(vecchia);
      } else vecchia.remove();
    }
    annuncia(inseriti, rimossi, totale);
    scatole = nuove;
    totaleDisegnato = totale;
    ordina(inOrdine);
    const altri = totale - nodi.length;
    seguito.hidden = altri === 0;
    seguito.firstChild.textContent = testi.seguito(altri);
    const nomi = inOrdine.map((fatta) => fatta.dataset.nome);
    if (altri > 0) nomi.push(testi.seguito(altri));
    alternativa.textContent = nomi.length === 0 ? testi.listaVuota : testi.lista(nomi);
  }

  // Tells what changed, and nothing when nothing did: the whole list stays in alternativa.
  function annuncia(inseriti, rimossi, totale) {
    const parti = [];
    if (inseriti.length > 0) parti.push(testi.inserito(inseriti));
    if (rimossi.length > 0) parti.push(testi.rimosso(rimossi));
    if (rimossi.length > 0 && totale === 0) parti.push(testi.listaVuota);
    annuncio.textContent = parti.join(' ');
  }

  // Draws whatever drawing was put off.
  function recupera() {
    if (inSospeso === null) return;
    const { nodi, totale } = inSospeso;
    inSospeso = null;
    disegna(nodi, totale);
  }

  // Empties the drawing, for the first run and each new one.
  function azzera() {
    inSospeso = null;
    scatole = new Map();
    totaleDisegnato = 0;
    radice.replaceChildren(testa, seguito, nullo);
    disegna([], 0);
  }

  azzera();

  return {
    // Draws the list now, or, when the program goes straight on, once it stops.
    aggiorna(nodi, totale, dopo) {
      if (!dopo) {
        inSospeso = null;
        disegna(nodi, totale);
        return;
      }
      if (inSospeso === null) setTimeout(recupera);
      inSospeso = { nodi, totale };
    },

    recupera,
    azzera,
  };
}
