// The source of the list's operations, src/lista.cpp as it was built: the
// build bundles the file's text, so the lines shown are those that the
// program's steps name.
import testo from '../../src/lista.cpp';

// The file's lines; line n is righe[n - 1].
export const righe = testo.split('\n');

// Each function of the file, from the line of its name to that of its closing brace.
export const funzioni = [];
righe.forEach((riga, i) => {
  const trovata = /^(?:[\w:*&<> ]+ )?(\w+)\([^;]*\)\s*\{/.exec(riga);
  if (trovata !== null && !riga.startsWith(' ')) funzioni.push({ nome: trovata[1], da: i + 1, a: i + 1 });
  else if (riga === '}' && funzioni.length > 0) funzioni[funzioni.length - 1].a = i + 1;
});

// The function that holds line riga.
export function funzioneDi(riga) {
  return funzioni.find((f) => riga >= f.da && riga <= f.a) ?? null;
}
