// The list of names and its operations.
//
// Names are ordered by std::string's comparison: byte by byte, each byte as an
// unsigned value, the shorter name first when one is a prefix of the other.
// No locale and no case folding take part, and equal names are those with the
// same length and bytes.
//
// Each statement that reads a name, moves a pointer, sets a link, makes a
// node or releases one is a step, written PASSO(...), which the web page is told of to play it.
#include "lista.h"

#include <utility>

#include "console.h"
#include "passi.h"

Nodo* testa = nullptr;

namespace {

// Reports the node that legame leads to as removed, unlinks it and releases it.
void Stacca(Nodo*& legame) {
    Nodo* nodo = nullptr;
    PASSO(nodo = legame);
    ScriviRiga("Nome eliminato: ", nodo->nome);
    PASSO(legame = nodo->succ);
    PASSO(delete nodo);
}

}  // namespace

// Makes the list empty; called once, before any node exists.
void Inizializza() { testa = nullptr; }

// Tells whether the list holds no node.
bool ListaVuota() { return testa == nullptr; }

// Asks for a name and links a new node for it in at its place in the order.
void Inserisci() {
    Chiedi("Nome da inserire: ");
    std::string nome = PASSO(LeggiNome());
    Nodo* nuovo = nullptr;
    PASSO(nuovo = new Nodo{std::move(nome), nullptr});
    // A name equal to the head's goes in front of it, but behind equal names further on.
    if (ListaVuota() || testa->nome >= nuovo->nome) {
        PASSO(nuovo->succ = testa);
        PASSO(testa = nuovo);
        return;
    }
    Nodo* prec = nullptr;
    PASSO(prec = testa);  // the last node passed; the head always is
    while (prec->succ != nullptr && prec->succ->nome <= nuovo->nome) PASSO(prec = prec->succ);
    PASSO(nuovo->succ = prec->succ);
    PASSO(prec->succ = nuovo);
}

// Writes every name, one a line, between a header and a footer.
void Visualizza() {
    ScriviRiga("-- Elenco dei nomi: --");
    const Nodo* nodo = nullptr;
    for (PASSO(nodo = testa); nodo != nullptr; PASSO(nodo = nodo->succ)) ScriviRiga(nodo->nome);
    ScriviRiga("-- Fine elenco --");
}

// Asks for a name and removes the first node that holds it.
void Elimina() {
    Chiedi("Nome da eliminare: ");
    const std::string nome = PASSO(LeggiNome());
    if (ListaVuota()) {
        ScriviRiga("Lista vuota");
        return;
    }
    Nodo** legame = nullptr;
    PASSO(legame = &testa);  // the link that leads to the node under test
    while (*legame != nullptr && (*legame)->nome != nome) PASSO(legame = &(*legame)->succ);
    if (*legame == nullptr)
        ScriviRiga("Il nome richiesto non esiste");
    else
        Stacca(*legame);
}

// Removes every node, reporting each name in order, then reports the list empty.
void SvuotaLista() {
    while (testa != nullptr) Stacca(testa);
    ScriviRiga("Lista vuota");
}
