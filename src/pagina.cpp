// The list handed to the web page, which draws it beside its terminal: each
// node with its address, which tells the page which node is which from one
// drawing to the next, and its name's first bytes and length.
#include "pagina.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "lista.h"
#include "piattaforma.h"

namespace {

// The nodes drawn one by one: of those after them, the page says only how many.
constexpr std::size_t nodiMostrati = 100;

// The bytes of a name drawn: a longer name is drawn shortened, with its length.
constexpr std::size_t byteMostrati = 48;

// Adds one node to the drawing that the page is being handed.
// clang-format off
EM_JS(void, NodoPagina, (const Nodo* nodo, const char* nome, std::size_t misura, std::size_t lunghezza), {
    Module.nomiNodi.push({nodo, inizio: HEAPU8.slice(nome, nome + misura), lunghezza});
});
// clang-format on

// Hands the page the nodes added since the last drawing, and how many the list holds.
// clang-format off
EM_JS(void, ListaPagina, (std::size_t totale), {
    const nodi = Module.nomiNodi;
    Module.nomiNodi = [];
    Module.nomiLista(nodi, totale);
});
// clang-format on

// The page is shown the list once more as the program ends, after the last
// operation, which empties it.
const int allaFine = std::atexit(MostraLista);

// How many of the name's first bytes are drawn: at most byteMostrati, and
// never part of a character only, so that a name cut short ends in a whole one.
std::size_t Mostrati(const std::string& nome) {
    if (nome.size() <= byteMostrati) return nome.size();
    std::size_t misura = byteMostrati;
    // A byte 10xxxxxx goes on with the character that the bytes before it began.
    while (misura > 0 && (static_cast<unsigned char>(nome[misura]) & 0xC0U) == 0x80U) --misura;
    return misura;
}

}  // namespace

void MostraLista() {
    std::size_t totale = 0;
    for (const Nodo* nodo = testa; nodo != nullptr; nodo = nodo->succ, ++totale) {
        if (totale < nodiMostrati) NodoPagina(nodo, nodo->nome.data(), Mostrati(nodo->nome), nodo->nome.size());
    }
    ListaPagina(totale);
}

// Runs the program, then ends it with its status: once it has awaited the
// page, main's return alone would not end it.
int main() { Esci(nomi_main()); }
