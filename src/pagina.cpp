// The web page's platform, the whole of what the program does differently
// there: it reads and writes the page's terminal, ends the page's run, and
// tells the page each step of the list's operations, for it to play them.
//
// A step carries the line and the text of its statement in src/lista.cpp,
// and what it set: a pointer variable or a link, known by its place in
// memory, and the node that it now leads to, with its address, which tells
// one node from another, and its name's first bytes and length.
//
// A walk is told node by node for its first passiInteri moves; the moves
// after those are only counted, and the page is told of the last one with
// the count of those passed over, before anything else happens. So a search
// through a list of thousands costs the page no more than one through a
// hundred; a print tells each node as it writes it, and emptying tells three
// steps a node, no more than their output costs.
#include "pagina.h"

#include <emscripten.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "lista.h"
#include "passi.h"
#include "piattaforma.h"

namespace {

// The moves of a walk told one by one: the drawing shows as many nodes.
constexpr int passiInteri = 100;

// The bytes of a name that the page is handed: a longer name is drawn cut
// short, with its length.
constexpr std::size_t byteMostrati = 48;

// How many of the name's first bytes the page is handed: at most
// byteMostrati, and never part of a character only, so that a name cut short
// ends in a whole one.
std::size_t Mostrati(const std::string& nome) {
    if (nome.size() <= byteMostrati) return nome.size();
    std::size_t misura = byteMostrati;
    // A byte 10xxxxxx goes on with the character that the bytes before it began.
    while (misura > 0 && (static_cast<unsigned char>(nome[misura]) & 0xC0U) == 0x80U) --misura;
    return misura;
}

// Hands the page one step: the statement's line and text, which one of the
// page's kinds it is, the place that it set, whether that place is testa,
// the value that it put there, whether that value is testa's place, and, for
// a node, its name's first bytes, its length and the place of its succ.
// clang-format off
EM_JS(void, PassoPagina, (int riga, const char* testo, std::size_t misuraTesto, int tipo, const void* dove,
                          bool inTesta, const void* valore, bool aTesta, const char* nome, std::size_t misura,
                          std::size_t lunghezza, const void* succ, int saltati), {
    const testi = Module.nomiTesti || (Module.nomiTesti = new Map());
    let parole = testi.get(testo);
    if (parole === undefined) {
        parole = new TextDecoder().decode(HEAPU8.subarray(testo, testo + misuraTesto));
        testi.set(testo, parole);
    }
    Module.nomiPasso({riga, testo: parole, tipo: ['puntatore', 'legame', 'rilascio', 'nome'][tipo], dove, inTesta, valore,
                      aTesta, nome: tipo !== 3 && Module.nomiConosce(valore) ? null : HEAPU8.slice(nome, nome + misura), lunghezza,
                      succ, saltati});
});
// clang-format on

// The kinds of step, as the page numbers them.
enum Tipo { puntatore, legame, rilascio, letto };

// One step as the page is told of it.
struct Mossa {
    int riga = 0;                       // the line of its statement
    const char* testo = nullptr;        // the statement's text
    Tipo tipo = puntatore;              // what it did
    const void* dove = nullptr;         // the pointer or link that it set
    const void* valore = nullptr;       // what that now holds
    const Nodo* nodo = nullptr;         // the node that it now leads to, if any
    const std::string* nome = nullptr;  // the name read, for a read
};

// The walk under way: the statement whose moves follow one another, how many
// in a row, and the last one held back, if any. Only a pointer's move is
// held back, and only until the next step, write or read: the node that it
// leads to is still there then, since a node is released only by a step.
struct Cammino {
    const char* testo = nullptr;  // the statement of the last step
    int passi = 0;                // how many of its steps in a row
    int saltati = 0;              // of those, how many were held back and not yet told
    Mossa ultimo;                 // the last one held back
};

Cammino cammino;

// Hands the page the step, with the count of those of its walk passed over before it.
void Manda(const Mossa& passo, int saltati) {
    static const std::string vuoto;
    const std::string& nome = passo.nome != nullptr ? *passo.nome : passo.nodo != nullptr ? passo.nodo->nome : vuoto;
    PassoPagina(passo.riga, passo.testo, std::strlen(passo.testo), passo.tipo, passo.dove, passo.dove == &testa,
                passo.valore, passo.valore == &testa, nome.data(), Mostrati(nome), nome.size(),
                passo.nodo != nullptr ? &passo.nodo->succ : nullptr, saltati);
}

// Tells the page the last step held back, with how many were passed over
// before it, so that nothing else is told before the walk's end.
void Recupera() {
    if (cammino.saltati == 0) return;
    Manda(cammino.ultimo, cammino.saltati - 1);
    cammino.saltati = 0;
}

// Tells the page a step, or holds it back where its walk has gone on long.
void Racconta(const Mossa& passo) {
    const bool mossa = passo.tipo == puntatore || passo.tipo == legame;
    cammino.passi = mossa && passo.testo == cammino.testo ? cammino.passi + 1 : 1;
    cammino.testo = mossa ? passo.testo : nullptr;
    if (cammino.passi > passiInteri) {
        cammino.ultimo = passo;
        ++cammino.saltati;
        return;
    }
    Recupera();
    Manda(passo, 0);
}

// Waits, without holding the page up, for the page's terminal to hand over at
// most quanti bytes, and puts them at dove; 0 once the user has ended the
// input. The page gives a line at a time, as a terminal does.
// clang-format off
EM_ASYNC_JS(int, AttendiPagina, (char* dove, std::size_t quanti), {
    const parte = await Module.nomiLeggi(quanti);
    HEAPU8.set(parte, dove);
    return parte.length;
});
// clang-format on

// Hands the page's terminal a copy of the quanti bytes at dove for canale.
// clang-format off
EM_JS(void, ScriviPagina, (int canale, const char* dove, std::size_t quanti), {
    Module.nomiScrivi(canale, HEAPU8.slice(dove, dove + quanti));
});
// clang-format on

}  // namespace

// A pointer to a node and one to a node that it may not change are told
// apart, each by the place that it is: a const Nodo* const& bound to a
// Nodo* would be a temporary's place.
void Detto(int riga, const char* testo, Nodo* const& puntatore) noexcept {
    Racconta({riga, testo, Tipo::puntatore, &puntatore, puntatore, puntatore});
}

void Detto(int riga, const char* testo, const Nodo* const& puntatore) noexcept {
    Racconta({riga, testo, Tipo::puntatore, &puntatore, puntatore, puntatore});
}

// A link is told by its place: the page knows testa's and each node's succ's.
void Detto(int riga, const char* testo, Nodo** const& legame) noexcept {
    Racconta({riga, testo, Tipo::legame, &legame, legame, nullptr});
}

// A name read, for the page to say how it compares.
void Detto(int riga, const char* testo, const std::string& nome) noexcept {
    Racconta({riga, testo, Tipo::letto, nullptr, nullptr, nullptr, &nome});
}

// A node released: the page knows which from the pointer that the statement names.
void Detto(int riga, const char* testo) noexcept { Racconta({riga, testo, Tipo::rilascio, nullptr, nullptr, nullptr}); }

// Hands over what the page's terminal has, once the walk under way is told.
std::ptrdiff_t LeggiIngresso(char* dove, std::size_t quanti) {
    Recupera();
    return AttendiPagina(dove, quanti);
}

// The page's terminal takes each piece whole, after the walk under way is
// told, so that the steps and the text come in the order they were made.
std::ptrdiff_t ScriviPezzi(Canale canale, const std::string_view* pezzi, std::size_t quanti) {
    Recupera();
    std::size_t scritti = 0;
    for (std::size_t i = 0; i < quanti; ++i) {
        if (pezzi[i].empty()) continue;
        ScriviPagina(canale == Canale::uscita ? 1 : 2, pezzi[i].data(), pezzi[i].size());
        scritti += pezzi[i].size();
    }
    return static_cast<std::ptrdiff_t>(scritti);
}

// A terminal cannot seek.
void ArretraIngresso(std::size_t /*quanti*/) {}

// Once the program has awaited the page, Emscripten keeps it alive for the
// next wake-up, and exit would only stop the code where it stands: the end is
// forced, which runs the exit handlers and tells the page the status.
void Esci(int stato) {
    Recupera();
    emscripten_force_exit(stato);
}

// Runs the program, then ends it with its status: once it has awaited the
// page, main's return alone would not end it.
int main() { Esci(nomi_main()); }
