// The words of each step, in the page's language: what the statement did,
// and the comparison that the program makes next, with the bytes that
// decide it, as the walk's rules have it. The comparisons are worked out
// here, from the names as the page holds them; where the page holds only
// the first bytes of a long name and they do not decide, it says so, and the
// next step shows which way the program went.
import { testi } from './testi.js';

const t = testi.passi;

// A byte as the words show it: a printable ASCII character in quotes with its code, or the code alone.
function carattere(b) {
  const esadecimale = `0x${b.toString(16).toUpperCase().padStart(2, '0')}`;
  return b > 0x20 && b < 0x7f ? `'${String.fromCharCode(b)}' (${esadecimale})` : esadecimale;
}

// A name as the words show it: cut short with … where the page holds only its first bytes.
export function mostra(nome) {
  return nome.intero ? nome.testo : `${nome.testo}…`;
}

// Compares two names byte by byte, each byte unsigned, the shorter first
// when one is the other's beginning: the sign (-1, 0, 1, or null where the
// bytes held do not decide), and the words that say why.
export function confronta(a, b) {
  const n = Math.min(a.byte.length, b.byte.length);
  for (let i = 0; i < n; i += 1) {
    if (a.byte[i] !== b.byte[i]) {
      const s = a.byte[i] < b.byte[i] ? '<' : '>';
      return { segno: s === '<' ? -1 : 1, parole: `${mostra(a)} ${s} ${mostra(b)}: ${carattere(a.byte[i])} ${s} ${carattere(b.byte[i])}` };
    }
  }
  if (n < Math.min(a.lunghezza, b.lunghezza)) return { segno: null, parole: `${mostra(a)} ? ${mostra(b)}: ${t.stessi(n)}` };
  if (a.lunghezza === b.lunghezza) return { segno: 0, parole: `${mostra(a)} = ${mostra(b)}` };
  const segno = a.lunghezza < b.lunghezza ? -1 : 1;
  const parole = segno < 0 ? t.corto(mostra(a), mostra(b)) : t.corto(mostra(b), mostra(a));
  return { segno, parole };
}

// The same comparison as the removal's test of equality: = or ≠.
function uguali(a, b) {
  const c = confronta(a, b);
  if (c.segno === 0 || c.segno === null) return c;
  return { segno: c.segno, parole: c.parole.replaceAll(/ [<>] /g, ' ≠ ') };
}

// The name of a node, or NULL for none.
function nomeNodo(vista, indirizzo) {
  const nodo = vista.nodi.get(indirizzo);
  return nodo === undefined ? t.nullo : mostra(nodo.nome);
}

// A link's name: testa, or a node's succ.
function nomeLegame(legame) {
  return legame.testa ? 'testa' : t.succDi(mostra(legame.nodo.nome));
}

// Where a link leads in the view.
function meta(vista, legame) {
  return legame.testa ? vista.testa : legame.nodo.succ;
}

// The bytes of a name, in hexadecimal, with … where the page holds only the first.
export function esadecimali(nome) {
  const esa = [...nome.byte].map((b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
  return nome.intero ? esa : `${esa} …`;
}

// The bytes of a short name, for the words that read it; none for a long one.
const byteDetti = 16;
function byteDi(nome) {
  return nome.lunghezza > byteDetti ? '' : esadecimali(nome);
}

// The words of step p - 1, the last one done when the view is at step p,
// with the pointer variables as they then stand and the operation's name;
// after the count of the steps of its walk passed over, if any.
export function racconta(storia, p, variabili, nome) {
  const passo = storia.passo(p - 1);
  if (passo === undefined) return t.nessuno;
  const parole = paroleDi(passo, storia.vista, variabili, nome);
  return passo.saltati > 0 ? `${t.saltati(passo.saltati)} ${parole}` : parole;
}

// What the step did, and the test that follows it.
function paroleDi(passo, vista, variabili, nome) {
  if (passo.genere === 'testo') return passo.testo;
  switch (passo.funzione?.nome) {
    case 'Inserisci':
      return inserimento(passo, vista, variabili);
    case 'Elimina':
      return eliminazione(passo, vista, nome);
    case 'Stacca':
      return stacco(passo, vista);
    case 'Visualizza': {
      const dove = variabili.get('nodo');
      return dove ? t.scrivi(nomeNodo(vista, dove)) : t.fineScrivi;
    }
    default:
      return passo.testo;
  }
}

// The steps of an insertion.
function inserimento(passo, vista, variabili) {
  if (passo.genere === 'nome') return t.letto(mostra(passo.nome), passo.nome.lunghezza, byteDi(passo.nome));
  const nuovo = vista.nodi.get(variabili.get('nuovo'));
  if (passo.genere === 'fatto') {
    const detto = t.fatto(mostra(passo.nodo.nome), passo.nodo.nome.lunghezza);
    const testa = vista.nodi.get(vista.testa);
    if (testa === undefined) return `${detto} ${t.vuota}`;
    const c = confronta(testa.nome, passo.nodo.nome);
    if (c.segno === 0) return `${detto} ${t.pari(c.parole)}`;
    if (c.segno === null) return `${detto} ${c.parole}.`;
    return `${detto} ${c.segno > 0 ? t.davanti(c.parole) : t.cammino(c.parole)}`;
  }
  if (passo.variabile === 'prec') {
    const prec = vista.nodi.get(passo.valore);
    const detto = t.prec(mostra(prec.nome));
    const seguente = vista.nodi.get(prec.succ);
    if (seguente === undefined || nuovo === undefined) return `${detto} ${t.finePrec}`;
    const c = confronta(seguente.nome, nuovo.nome);
    const esito = c.segno === null ? '' : c.segno <= 0 ? t.avantiParola : t.fermo;
    return `${detto} ${t.provaPrec(c.parole, esito)}`;
  }
  if (passo.genere === 'collegamento' && passo.di.testa) {
    const dove = nuovo?.succ ? t.inTesta : t.inVuota;
    return t.testaNuovo(mostra(nuovo.nome), dove);
  }
  if (passo.genere === 'collegamento' && passo.di.nodo === nuovo) return t.nuovoSucc(nomeNodo(vista, passo.dopo));
  if (passo.genere === 'collegamento') {
    const dopo = vista.nodi.get(nuovo.succ);
    const prima = mostra(passo.di.nodo.nome);
    return t.precNuovo(mostra(nuovo.nome), dopo ? t.tra(prima, mostra(dopo.nome)) : t.allaFine(prima));
  }
  return passo.testo;
}

// The steps of a removal's search.
function eliminazione(passo, vista, nome) {
  if (passo.genere === 'nome') {
    const cercato = t.cercato(mostra(passo.nome), passo.nome.lunghezza, byteDi(passo.nome));
    return vista.testa === 0 ? `${cercato} ${t.vuotaNiente}` : cercato;
  }
  const legame = passo.legame;
  if (!legame) return passo.testo;
  const sotto = vista.nodi.get(meta(vista, legame));
  const detto = t.legame(nomeLegame(legame), sotto ? mostra(sotto.nome) : t.nullo);
  if (sotto === undefined) return `${detto} ${t.fineLegame(nome ? mostra(nome) : '?')}`;
  if (nome === null) return detto;
  const c = uguali(sotto.nome, nome);
  const esito = c.segno === 0 ? t.trovato : c.segno === null ? '' : t.avantiParola;
  return `${detto} ${t.provaLegame(c.parole, esito)}`;
}

// The steps that take a node out: found by a removal, or the head when the list is emptied.
function stacco(passo, vista) {
  if (passo.genere === 'rilascio') return t.rilascio(mostra(passo.nodo.nome));
  if (passo.genere === 'collegamento') {
    const tolto = passo.prima;
    return t.scavalca(nomeLegame(passo.di), nomeNodo(vista, tolto), nomeNodo(vista, passo.dopo));
  }
  return t.nodo(nomeNodo(vista, passo.valore));
}
