// The drawing of the list as it stands at the step shown, as on a
// blackboard, in SVG: the pointer testa, a box for each node with its name
// and length, the arrow of each succ, the mark of null, and the pointer
// variables of the operation under way as labelled arrows. The list runs
// down a column; a node that no link of the list leads to, one just made or
// one just taken out, is drawn apart, to the right. Each box and label is
// known from one drawing to the next, by the node's address or the
// variable's name, so that it slides to its new place.
import { testi } from './testi.js';
import { esadecimali, mostra } from './racconto.js';

const svg = 'http://www.w3.org/2000/svg';

// The nodes drawn one by one, as many as a walk is told in full (passiInteri
// in src/pagina.cpp): of those after them, only how many.
export const nodiDisegnati = 100;

// The sizes of the drawing, in pixels.
const colonna = 96; // where the boxes begin: the variables' labels stand to their left
const altezza = 40; // a box's height
const passo = 76; // from one row of boxes to the next
const carattere = 8.6; // a character's width in the drawing's monospace type
const campoSucc = 34; // the succ field's width
const spazioAParte = 120; // from the column's widest box to the nodes drawn apart

// The columns that a text takes in monospace: two for a wide character.
function colonne(testo) {
  let n = 0;
  for (const c of testo) n += /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\uff00-\uff60\u{1f300}-\u{1faff}\u{20000}-\u{3fffd}]/u.test(c) ? 2 : 1;
  return n;
}

// Makes an SVG element with the given attributes.
function crea(tag, attributi = {}, testo = null) {
  const fatto = document.createElementNS(svg, tag);
  for (const [nome, valore] of Object.entries(attributi)) fatto.setAttribute(nome, valore);
  if (testo !== null) fatto.textContent = testo;
  return fatto;
}

// What the style sheet gives the drawing, which a picture of it carries as
// attributes of its own, since an editor of slides reads no style sheet.
// Each is inherited: an element carries those that differ from its parent's.
const aspetto = ['fill', 'stroke', 'stroke-width', 'stroke-dasharray', 'font-family', 'font-size', 'font-weight', 'text-anchor'];

// An address as a debugger shows it.
function esadecimale(indirizzo) {
  return indirizzo === 0 ? 'NULL' : `0x${indirizzo.toString(16).padStart(8, '0')}`;
}


// Makes the drawing inside radice, with its text alternative inside alternativa.
export function creaDisegno(radice, alternativa) {
  const tavola = crea('svg', { class: 'tavola', role: 'img' });
  const frecce = crea('g', { class: 'frecce' });
  const scatole = crea('g', { class: 'scatole' });
  const etichette = crea('g', { class: 'etichette' });
  const definizioni = crea('defs');
  const punta = crea('marker', { id: 'punta', viewBox: '0 0 10 10', refX: '9', refY: '5', markerWidth: '7', markerHeight: '7', orient: 'auto-start-reverse' });
  punta.append(crea('path', { d: 'M0,0 L10,5 L0,10 z', class: 'punta' }));
  definizioni.append(punta);
  tavola.append(definizioni, frecce, scatole, etichette);
  radice.replaceChildren(tavola);

  // The boxes and labels drawn, by node address and by variable name.
  let disegnate = new Map();
  let variabiliDisegnate = new Map();
  let indirizzi = false;

  // Puts g at (x, y), sliding there unless motion is to be reduced.
  function sposta(g, x, y) {
    g.style.transform = `translate(${x}px, ${y}px)`;
  }

  // Makes or reuses the box of a node.
  function scatolaDi(nodo, larghezza) {
    let g = disegnate.get(nodo.indirizzo);
    if (g === undefined || g.nodo !== nodo) {
      // An address released may be taken again by another node.
      g?.remove();
      g = crea('g', { class: 'nodo' });
      g.append(crea('rect', { class: 'corpo', height: altezza }), crea('text', { class: 'nome', y: 25, x: 10 }),
        crea('text', { class: 'lunghezza', y: 25 }), crea('line', { class: 'divisione', y1: 0, y2: altezza }),
        crea('circle', { class: 'punto', cy: altezza / 2, r: 4 }), crea('text', { class: 'indirizzo', y: altezza + 13, x: 0 }),
        crea('title'));
      g.nodo = nodo;
      g.querySelector('.nome').textContent = mostra(nodo.nome);
      g.querySelector('.lunghezza').textContent = testi.byte(nodo.nome.lunghezza);
      g.querySelector('title').textContent = `${mostra(nodo.nome)}: ${esadecimali(nodo.nome)}`;
    }
    g.querySelector('.corpo').setAttribute('width', larghezza);
    g.querySelector('.lunghezza').setAttribute('x', larghezza - campoSucc - 8);
    g.querySelector('.divisione').setAttribute('x1', larghezza - campoSucc);
    g.querySelector('.divisione').setAttribute('x2', larghezza - campoSucc);
    g.querySelector('.punto').setAttribute('cx', larghezza - campoSucc / 2);
    g.querySelector('.indirizzo').textContent = indirizzi ? `${esadecimale(nodo.indirizzo)} → ${esadecimale(nodo.succ)}` : '';
    return g;
  }

  // The width of a node's box.
  function larghezzaDi(nodo) {
    const nome = colonne(mostra(nodo.nome)) * carattere;
    const lunghezza = colonne(testi.byte(nodo.nome.lunghezza)) * carattere * 0.8;
    return Math.max(150, Math.ceil(20 + nome + 14 + lunghezza + 8 + campoSucc));
  }

  // An arrow from (x1, y1) to (x2, y2), straight down or curving round.
  function freccia(x1, y1, x2, y2, classe) {
    const d = Math.abs(x1 - x2) < 1 ? `M${x1},${y1} L${x2},${y2}` : `M${x1},${y1} C${x1},${y1 + 40} ${x2 + 60},${y2} ${x2},${y2}`;
    frecce.append(crea('path', { d, class: classe, 'marker-end': 'url(#punta)' }));
  }

  // The earth sign of null under the point (x, y).
  function nullo(x, y, classe = 'nullo') {
    const g = crea('g', { class: classe });
    g.append(crea('line', { x1: x, y1: y, x2: x, y2: y + 16 }), crea('line', { x1: x - 14, y1: y + 16, x2: x + 14, y2: y + 16 }),
      crea('line', { x1: x - 9, y1: y + 21, x2: x + 9, y2: y + 21 }), crea('line', { x1: x - 4, y1: y + 26, x2: x + 4, y2: y + 26 }),
      crea('text', { x: x + 18, y: y + 24, class: 'parola-nullo' }, 'NULL'));
    frecce.append(g);
  }

  return {
    // Shows or hides each pointer's value, as a debugger would.
    set indirizzi(si) {
      indirizzi = si;
    },

    // Draws the list: the nodes in list order, those apart, each variable
    // with what it points to, the node that the step touches marked and the
    // one just made marked new. Returns the place of the node touched, for
    // the caller to keep it in view.
    disegna({ inLista, aParte, testa, variabili, toccato, nuovo }) {
      const mostrati = inLista.slice(0, nodiDisegnati);
      const altri = inLista.length - mostrati.length;
      const larghezza = Math.max(150, ...mostrati.map(larghezzaDi));
      const xSucc = colonna + larghezza - campoSucc / 2;
      const posti = new Map();
      const nuove = new Map();
      frecce.replaceChildren();

      // testa: a pointer alone, whose field stands where the nodes' succ fields do.
      const gTesta = disegnate.get('testa') ?? crea('g', { class: 'testa' });
      if (!gTesta.firstChild) {
        gTesta.append(crea('text', { class: 'parola-testa', x: -8, y: 25, 'text-anchor': 'end' }, 'testa'),
          crea('rect', { class: 'corpo', width: campoSucc, height: altezza }), crea('circle', { class: 'punto', cx: campoSucc / 2, cy: altezza / 2, r: 4 }),
          crea('text', { class: 'indirizzo', y: altezza + 13, x: 0 }));
      }
      gTesta.querySelector('.indirizzo').textContent = indirizzi ? esadecimale(testa) : '';
      sposta(gTesta, xSucc - campoSucc / 2, 0);
      nuove.set('testa', gTesta);

      mostrati.forEach((nodo, i) => {
        const g = scatolaDi(nodo, larghezza);
        const y = (i + 1) * passo;
        sposta(g, colonna, y);
        posti.set(nodo.indirizzo, { x: colonna, y, larghezza });
        nuove.set(nodo.indirizzo, g);
      });
      let fondo = (mostrati.length + 1) * passo;
      if (altri > 0) {
        const g = disegnate.get('seguito') ?? crea('g', { class: 'seguito' });
        if (!g.firstChild) g.append(crea('rect', { class: 'corpo', height: altezza }), crea('text', { class: 'nome', x: 10, y: 25 }));
        g.firstChild.setAttribute('width', larghezza);
        g.lastChild.textContent = testi.seguito(altri);
        sposta(g, colonna, fondo);
        nuove.set('seguito', g);
        fondo += passo;
      }
      // Each node apart beside the row of the node that its succ leads to, or of the end.
      const xAParte = colonna + larghezza + spazioAParte;
      aParte.forEach((nodo, i) => {
        const larga = larghezzaDi(nodo);
        const g = scatolaDi(nodo, larga);
        const dopo = posti.get(nodo.succ);
        const y = (dopo ? dopo.y : fondo) - passo / 2 + i * 8;
        sposta(g, xAParte, y);
        posti.set(nodo.indirizzo, { x: xAParte, y, larghezza: larga });
        nuove.set(nodo.indirizzo, g);
      });

      // The arrows: testa's, each succ of the column's, and those of the nodes apart.
      const versoDi = (indirizzo, x1, y1) => {
        const verso = posti.get(indirizzo);
        if (indirizzo === 0) return false;
        if (verso === undefined) freccia(x1, y1, xSucc, fondo - passo, 'freccia');
        else if (verso.x === colonna && x1 === xSucc) freccia(x1, y1, x1, verso.y - 2, 'freccia');
        else freccia(x1, y1, verso.x + verso.larghezza + 2, verso.y + altezza / 2, 'freccia storta');
        return true;
      };
      if (!versoDi(testa, xSucc, altezza / 2)) nullo(xSucc, altezza / 2 + 8);
      mostrati.forEach((nodo, i) => {
        const y = (i + 1) * passo + altezza / 2;
        if (!versoDi(nodo.succ, xSucc, y)) nullo(xSucc, y + 8);
      });
      for (const nodo of aParte) {
        const posto = posti.get(nodo.indirizzo);
        const x = posto.x + posto.larghezza - campoSucc / 2;
        if (!versoDi(nodo.succ, x, posto.y + altezza / 2)) nullo(x, posto.y + altezza / 2 + 8, 'nullo a-parte');
      }

      // The variables: each a label left of the node or link that it points to.
      const perPosto = new Map();
      for (const [nome, valore] of variabili) {
        let x;
        let y;
        if (nome === 'legame') {
          const di = valore.testa ? { x: xSucc - campoSucc / 2, y: 0, larghezza: campoSucc } : posti.get(valore.nodo.indirizzo);
          if (di === undefined) continue;
          x = di.x + di.larghezza + 14;
          y = di.y + altezza / 2;
        } else {
          const posto = posti.get(valore) ?? (valore !== 0 && altri > 0 ? { x: colonna, y: fondo - passo } : undefined);
          if (posto === undefined) continue;
          x = posto.x - 6;
          y = posto.y + altezza / 2;
        }
        const chiave = `${x},${y}`;
        const gia = perPosto.get(chiave) ?? 0;
        perPosto.set(chiave, gia + 1);
        let g = variabiliDisegnate.get(nome);
        if (g === undefined) {
          g = crea('g', { class: 'variabile' });
          g.append(crea('text', { class: 'parola-variabile' }), crea('path', { class: 'freccia-variabile', 'marker-end': 'url(#punta)' }));
        }
        const aDestra = nome === 'legame';
        const testo = g.firstChild;
        testo.textContent = indirizzi ? `${nome} ${nome === 'legame' ? '' : esadecimale(valore)}`.trim() : nome;
        testo.setAttribute('text-anchor', aDestra ? 'start' : 'end');
        testo.setAttribute('x', aDestra ? 26 : -26);
        testo.setAttribute('y', 5);
        g.lastChild.setAttribute('d', aDestra ? 'M24,0 L2,0' : 'M-24,0 L-2,0');
        sposta(g, x, y + gia * 16 - 6);
        variabiliDisegnate.set(nome, g);
      }
      for (const [nome, g] of variabiliDisegnate) {
        if (!variabili.has(nome)) {
          g.remove();
          variabiliDisegnate.delete(nome);
        }
      }

      for (const [chiave, g] of nuove) {
        g.classList.toggle('toccato', chiave === toccato);
        g.classList.toggle('nuovo', chiave === nuovo);
        g.classList.toggle('a-parte', aParte.some((nodo) => nodo.indirizzo === chiave));
        if (g.parentNode !== scatole) scatole.append(g);
      }
      for (const [chiave, g] of disegnate) if (!nuove.has(chiave)) g.remove();
      for (const g of variabiliDisegnate.values()) if (g.parentNode !== etichette) etichette.append(g);
      disegnate = nuove;

      const larghezzaTutta = xAParte + (aParte.length > 0 ? Math.max(...aParte.map(larghezzaDi)) + 20 : 0);
      tavola.setAttribute('width', Math.max(larghezzaTutta, colonna + larghezza + 120));
      tavola.setAttribute('height', fondo + 40);

      const nomi = mostrati.map((nodo) => mostra(nodo.nome));
      if (altri > 0) nomi.push(testi.seguito(altri));
      alternativa.textContent = nomi.length === 0 ? testi.listaVuota : testi.lista(nomi);
      return posti.get(toccato) ?? null;
    },

    // The drawing as it stands, as an SVG document of its own: each box and
    // label at the place that it is going to, the look that the page gives
    // it written on it, on white, with the list's text as its title.
    immagine() {
      const copia = tavola.cloneNode(true);
      const originali = [tavola, ...tavola.querySelectorAll('*')];
      [copia, ...copia.querySelectorAll('*')].forEach((fatto, i) => {
        const originale = originali[i];
        if (!(originale instanceof SVGGraphicsElement)) return;
        const stile = getComputedStyle(originale);
        const sopra = originale === tavola ? null : getComputedStyle(originale.parentNode);
        for (const nome of aspetto) {
          const valore = stile.getPropertyValue(nome);
          if (valore !== sopra?.getPropertyValue(nome)) fatto.setAttribute(nome, valore);
        }
        if (originale.style.transform) {
          const dove = new DOMMatrixReadOnly(originale.style.transform);
          fatto.setAttribute('transform', `translate(${dove.e} ${dove.f})`);
        }
        fatto.removeAttribute('style');
      });
      copia.removeAttribute('role');
      // A margin, for the strokes on the drawing's edges.
      const larga = Number(tavola.getAttribute('width')) + 16;
      const alta = Number(tavola.getAttribute('height')) + 16;
      copia.setAttribute('width', larga);
      copia.setAttribute('height', alta);
      copia.setAttribute('viewBox', `-8 -8 ${larga} ${alta}`);
      copia.prepend(crea('title', {}, alternativa.textContent), crea('rect', { x: -8, y: -8, width: larga, height: alta, fill: '#ffffff' }));
      return `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(copia)}\n`;
    },

    // Empties the drawing, for a new run.
    azzera() {
      disegnate = new Map();
      variabiliDisegnate = new Map();
      scatole.replaceChildren();
      etichette.replaceChildren();
      frecce.replaceChildren();
    },
  };
}
