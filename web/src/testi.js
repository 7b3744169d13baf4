// The page's own words, in Italian and in English, after the browser's
// language. The program's texts are its own and stay Italian.

const parole = {
  it: {
    titolo: 'nomi: una lista di nomi in un terminale',
    intestazione: 'nomi',
    sottotitolo: 'Il programma gira qui, nel browser: scrivi nel terminale e guarda la lista disegnata in memoria.',
    terminale: 'Terminale',
    disegno: 'La lista in memoria',
    riavvia: 'Riavvia',
    inEsecuzione: 'Il programma è in esecuzione.',
    terminato: (stato) => `Il programma è terminato con stato ${stato}.`,
    interrotto: (stato) => `Il programma è stato interrotto (Ctrl-C): stato ${stato}.`,
    anomalo: 'Il programma è terminato in modo anomalo.',
    seguito: (quanti) => (quanti === 1 ? 'e 1 altro nome' : `e altri ${quanti} nomi`),
    byte: (quanti) => `${quanti} byte`,
    nuovo: 'nuovo',
    listaVuota: 'Lista vuota.',
    lista: (nomi) => `Lista: ${nomi.join(', ')}.`,
    inserito: (nomi) => `Inserito: ${nomi.join(', ')}.`,
    rimosso: (nomi) => `Rimosso: ${nomi.join(', ')}.`,
    aiuto: 'Ctrl-D chiude l’ingresso, Ctrl-C interrompe il programma.',
  },
  en: {
    titolo: 'nomi: a list of names in a terminal',
    intestazione: 'nomi',
    sottotitolo: 'The program runs here, in the browser: type in the terminal and watch the list drawn as it is in memory.',
    terminale: 'Terminal',
    disegno: 'The list in memory',
    riavvia: 'Restart',
    inEsecuzione: 'The program is running.',
    terminato: (stato) => `The program ended with status ${stato}.`,
    interrotto: (stato) => `The program was interrupted (Ctrl-C): status ${stato}.`,
    anomalo: 'The program ended abnormally.',
    seguito: (quanti) => (quanti === 1 ? 'and 1 more name' : `and ${quanti} more names`),
    byte: (quanti) => (quanti === 1 ? '1 byte' : `${quanti} bytes`),
    nuovo: 'new',
    listaVuota: 'Empty list.',
    lista: (nomi) => `List: ${nomi.join(', ')}.`,
    inserito: (nomi) => `Inserted: ${nomi.join(', ')}.`,
    rimosso: (nomi) => `Removed: ${nomi.join(', ')}.`,
    aiuto: 'Ctrl-D ends the input, Ctrl-C interrupts the program.',
  },
};

// The page's language: Italian for an Italian browser, English for any other.
export const lingua = (navigator.language || '').toLowerCase().startsWith('it') ? 'it' : 'en';

export const testi = parole[lingua];
