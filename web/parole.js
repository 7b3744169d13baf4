// Writes the page with its words in it, in English, as the script would put
// them: so they show as soon as the page does, before its script has come
// and run, and the script only changes them for an Italian browser. Each
// element that the script fills by data-testo gets its text, each that it
// labels by data-etichetta its aria-label and title; a key that testi.js
// lacks stops the build.
//
//   node web/parole.js index.html OUT
import { readFileSync, writeFileSync } from 'node:fs';
import { parole } from './src/testi.js';

const [ingresso, uscita] = process.argv.slice(2);
const testi = parole.en;

// The text as HTML, in an element or in an attribute's quotes.
function html(testo) {
  return testo.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// The words that a key such as passi.storia names.
function parola(chiave) {
  const trovata = chiave.split('.').reduce((gruppo, nome) => gruppo?.[nome], testi);
  if (typeof trovata !== 'string') throw new Error(`testi.js has no words for ${chiave}`);
  return html(trovata);
}

const pagina = readFileSync(ingresso, 'utf8')
  .replace(/<title>[^<]*<\/title>/, `<title>${html(testi.titolo)}</title>`)
  .replace(/(<(\w+)[^>]*\sdata-testo="([^"]+)"[^>]*>)(<\/\2>)/g, (_, apre, tag, chiave, chiude) => apre + parola(chiave) + chiude)
  .replace(/\sdata-etichetta="([^"]+)"/g, (tutto, chiave) => `${tutto} aria-label="${parola(chiave)}" title="${parola(chiave)}"`);
writeFileSync(uscita, pagina);
