// The web page's platform, the whole of what the program does differently
// there: it reads and writes the page's terminal, ends the page's run, and
// tells the page each step of the list's operations, for it to play them.
//
// A step carries the line and the text of its statement in src/lista.cpp,
// and what it set: a pointer variable or a link, known by its place in
// memory, and the node that it now leads to, with its address, which tells
// one node from another, and its name's first bytes and length.
//
// A walk is told node by node for its first passiInteri moves (none while
// many lines typed wait to be read); the moves after those are only
// counted, and the page is told of the last one with the count of those
// passed over, before anything else happens. So a search
// through a list of thousands costs the page no more than one through a
// hundred; a print tells each node as it writes it, and emptying tells three
// steps a node, no more than their output costs.
#include "pagina.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "lista.h"
#include "passi.h"
#include "piattaforma.h"

namespace {

// The moves of a walk told one by one: the drawing shows as many nodes.
constexpr int passiInteri = 100;

// Past this many lines typed and not read yet, nobody will watch the
// operations that they ask for, since the page goes straight to the last of
// them: a walk is told at its last move alone, with the count of the others.
constexpr int righeGuardate = 10;

// The moves of a walk told one by one now: passiInteri, or none while the
// page has more lines waiting than righeGuardate.
int passiDetti = passiInteri;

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

// The kinds of step, as the page numbers them.
enum Tipo : std::uint32_t { puntatore, legame, rilascio, letto };

// One step as the page is handed it, among others in a batch: words of 32
// bits, which the page reads straight from memory, then the name's first
// bytes.
struct Racconto {
    std::uint32_t riga;         // the line of its statement
    std::uintptr_t testo;       // the statement's text
    std::uint32_t misuraTesto;  // its length
    Tipo tipo;                  // what it did
    std::uintptr_t dove;        // the pointer or link that it set
    std::uint32_t inTesta;      // whether that is testa
    std::uintptr_t valore;      // what it now holds
    std::uint32_t aTesta;       // whether that is testa's place
    std::uintptr_t succ;        // for a node, the place of its succ
    std::uint32_t lunghezza;    // for a node or a name read, the name's length
    std::uint32_t misura;       // how many of the name's first bytes follow
    std::uint32_t saltati;      // the moves of its walk passed over before it
    char nome[byteMostrati];    // the name's first bytes
};
static_assert(sizeof(Racconto) == 12 * 4 + byteMostrati, "the page reads a step as 12 words, then the name's bytes");

// Hands the page the quanti steps of a batch, in the order taken. A step's
// text is decoded once, the first time that the page meets it; a node's
// name, only when the page does not know the node yet.
// clang-format off
EM_JS(void, PassiPagina, (const Racconto* lotto, std::size_t quanti), {
    const testi = Module.nomiTesti || (Module.nomiTesti = new Map());
    const tipi = ['puntatore', 'legame', 'rilascio', 'nome'];
    for (let i = 0; i < quanti; i += 1) {
        const inizio = lotto + i * 96;
        const p = inizio >> 2;
        let parole = testi.get(HEAPU32[p + 1]);
        if (parole === undefined) {
            parole = new TextDecoder().decode(HEAPU8.subarray(HEAPU32[p + 1], HEAPU32[p + 1] + HEAPU32[p + 2]));
            testi.set(HEAPU32[p + 1], parole);
        }
        const tipo = tipi[HEAPU32[p + 3]];
        const valore = HEAPU32[p + 6];
        const nuovo = tipo === 'nome' || (valore !== 0 && !Module.nomiConosce(valore));
        Module.nomiPasso({riga: HEAPU32[p], testo: parole, tipo, dove: HEAPU32[p + 4], inTesta: HEAPU32[p + 5] !== 0,
                          valore, aTesta: HEAPU32[p + 7] !== 0, succ: HEAPU32[p + 8], lunghezza: HEAPU32[p + 9],
                          nome: nuovo ? HEAPU8.slice(inizio + 48, inizio + 48 + HEAPU32[p + 10]) : null,
                          saltati: HEAPU32[p + 11]});
    }
});
// clang-format on

// One step as it is taken.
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

}  // namespace

Contati contati;

namespace {

// The steps not yet handed to the page: they go in a batch, at the next
// write, read or end, or when the batch is full, since a call out of the
// program costs far more than a step.
Racconto lotto[512];
std::size_t inLotto = 0;

// Hands the page the steps of the batch.
void Consegna() {
    if (inLotto > 0) PassiPagina(lotto, inLotto);
    inLotto = 0;
}

// The place in memory that a pointer holds, as the page reads it.
std::uintptr_t Indirizzo(const void* dove) { return reinterpret_cast<std::uintptr_t>(dove); }

// Puts the step in the batch, with the count of those of its walk passed
// over before it, and a copy of the first bytes of the name that it names.
void Manda(const Mossa& passo, int saltati) {
    static const std::string vuoto;
    const std::string& nome = passo.nome != nullptr ? *passo.nome : passo.nodo != nullptr ? passo.nodo->nome : vuoto;
    Racconto& r = lotto[inLotto];
    r.riga = static_cast<std::uint32_t>(passo.riga);
    r.testo = Indirizzo(passo.testo);
    r.misuraTesto = static_cast<std::uint32_t>(std::strlen(passo.testo));
    r.tipo = passo.tipo;
    r.dove = Indirizzo(passo.dove);
    r.inTesta = passo.dove == &testa ? 1 : 0;
    r.valore = Indirizzo(passo.valore);
    r.aTesta = passo.valore == &testa ? 1 : 0;
    r.succ = Indirizzo(passo.nodo != nullptr ? &passo.nodo->succ : nullptr);
    r.lunghezza = static_cast<std::uint32_t>(nome.size());
    r.misura = static_cast<std::uint32_t>(Mostrati(nome));
    r.saltati = static_cast<std::uint32_t>(saltati);
    std::memcpy(r.nome, nome.data(), r.misura);
    if (++inLotto == std::size(lotto)) Consegna();
}

// Puts the last step held back in the batch, with how many were passed over
// before it, so that nothing else is told before the walk's end. The moves
// counted after the first held back are taken into it first.
void Recupera() {
    if (contati.testo != nullptr) {
        cammino.saltati += contati.quanti;
        cammino.ultimo.valore = contati.valore;
        cammino.ultimo.nodo = cammino.ultimo.tipo == puntatore ? static_cast<const Nodo*>(contati.valore) : nullptr;
        contati = {};
    }
    if (cammino.saltati == 0) return;
    Manda(cammino.ultimo, cammino.saltati - 1);
    cammino.saltati = 0;
}

// Hands the page every step taken so far, before the program writes, reads
// or ends, so that the steps and the text come in the order they were made.
void Racconta() {
    Recupera();
    Consegna();
}

// Tells the page a step, or holds it back where its walk has gone on long.
void Tieni(const Mossa& passo) {
    const bool mossa = passo.tipo == puntatore || passo.tipo == legame;
    const bool seguito = mossa && passo.testo == cammino.testo;  // the same walk goes on
    cammino.passi = seguito ? cammino.passi + 1 : 1;
    cammino.testo = mossa ? passo.testo : nullptr;
    if (mossa && cammino.passi > passiDetti) {
        // Of the moves held back, only where the last one led is kept.
        if (seguito && cammino.saltati > 0) {
            cammino.ultimo.valore = passo.valore;
            cammino.ultimo.nodo = passo.nodo;
        } else {
            Recupera();
            cammino.ultimo = passo;
        }
        ++cammino.saltati;
        // The walk's next moves are counted where they are taken.
        contati.testo = passo.testo;
        contati.valore = passo.valore;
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

// How many lines typed the page's terminal holds, not read yet.
// clang-format off
EM_JS(int, RigheInAttesa, (), {
    return Module.nomiInAttesa();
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
    Tieni({riga, testo, Tipo::puntatore, &puntatore, puntatore, puntatore});
}

void Detto(int riga, const char* testo, const Nodo* const& puntatore) noexcept {
    Tieni({riga, testo, Tipo::puntatore, &puntatore, puntatore, puntatore});
}

// A link is told by its place: the page knows testa's and each node's succ's.
void Detto(int riga, const char* testo, Nodo** const& legame) noexcept {
    Tieni({riga, testo, Tipo::legame, &legame, legame, nullptr});
}

// A name read, for the page to say how it compares.
void Detto(int riga, const char* testo, const std::string& nome) noexcept {
    Tieni({riga, testo, Tipo::letto, nullptr, nullptr, nullptr, &nome});
}

// A node released: the page knows which from the pointer that the statement names.
void Detto(int riga, const char* testo) noexcept { Tieni({riga, testo, Tipo::rilascio, nullptr, nullptr, nullptr}); }

// Hands over what the page's terminal has, once the walk under way is told.
std::ptrdiff_t LeggiIngresso(char* dove, std::size_t quanti) {
    Racconta();
    const int letti = AttendiPagina(dove, quanti);
    passiDetti = RigheInAttesa() > righeGuardate ? 0 : passiInteri;
    return letti;
}

// The page's terminal takes each piece whole, after the walk under way is
// told, so that the steps and the text come in the order they were made.
std::ptrdiff_t ScriviPezzi(Canale canale, const std::string_view* pezzi, std::size_t quanti) {
    Racconta();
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
    Racconta();
    emscripten_force_exit(stato);
}

// Runs the program, then ends it with its status: once it has awaited the
// page, main's return alone would not end it.
int main() { Esci(nomi_main()); }
