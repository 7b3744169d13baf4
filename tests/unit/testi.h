// The texts that the program writes, byte for byte, as the unit tests and the
// fuzz target's model expect them: the tests' own copies, kept apart from the
// program's so that a text changed there and not here fails, and written once
// here so that such a change touches one place of the C++ tests.
#ifndef NOMI_TESTS_TESTI_H
#define NOMI_TESTS_TESTI_H

#include <string>

namespace testi {

// The menu block, a text for each line, then the choice prompt.
inline const std::string menu[] = {
    "\n",
    "------------\n",
    "1. Inserisci un nome\n",
    "2. Elimina un nome\n",
    "3. Visualizza la lista\n",
    "4. Svuota la lista\n",
    "5. Fine\n",
    "------------\n",
    "Inserisci la tua scelta ",
};

// The prompts of choices 1 and 2.
inline const std::string chiediNome = "Nome da inserire: ";
inline const std::string chiediEliminare = "Nome da eliminare: ";

// The lines around the printed list.
inline const std::string inizioElenco = "-- Elenco dei nomi: --\n";
inline const std::string fineElenco = "-- Fine elenco --\n";

// What a removal says: eliminato comes before the name removed.
inline const std::string eliminato = "Nome eliminato: ";
inline const std::string vuota = "Lista vuota\n";
inline const std::string inesistente = "Il nome richiesto non esiste\n";

// The lines on standard error, in the order in which they come.
inline const std::string ingressoPerso = "nomi: errore di lettura, il resto dell'ingresso e' andato perso\n";
inline const std::string uscitaPersa = "nomi: errore di scrittura, parte del testo e' andata persa\n";
inline const std::string memoriaEsaurita = "nomi: memoria esaurita\n";

}  // namespace testi

#endif
