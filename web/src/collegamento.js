// A session in a link: what was typed, put after the page's address and a
// '#' as percent-encoded UTF-8, which the page types again when it is opened
// with it. The fragment never leaves the browser, so a link works from the
// disk or from any host and tells no server what it holds.

const codifica = new TextEncoder();

// The most bytes of input that a link holds: a link of them, every byte
// percent-encoded, stays within the 32,768 characters that a browser's
// address and a chat's message take.
export const byteMassimi = 8192;

// How many bytes testo has in UTF-8, as a link holds it.
export function byteDi(testo) {
  return codifica.encode(testo).length;
}

// The address of the page, without a fragment, that holds testo: null if
// testo has more bytes than a link holds.
export function collegamento(indirizzo, testo) {
  if (byteDi(testo) > byteMassimi) return null;
  const pagina = indirizzo.split('#')[0];
  return testo === '' ? pagina : `${pagina}#${encodeURIComponent(testo)}`;
}

// What a link's fragment (after the '#') holds: { testo }, or { errore } as
// 'codifica' for percent-encoding that is not of UTF-8, or 'lungo' for more
// bytes than a link holds. The text is only ever typed: it goes nowhere else.
export function leggiCollegamento(frammento) {
  let testo;
  try {
    testo = decodeURIComponent(frammento);
  } catch {
    return { errore: 'codifica' };
  }
  if (byteDi(testo) > byteMassimi) return { errore: 'lungo' };
  return { testo };
}
