// The system's calls as the tests play them.
#include "finta.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "console.h"

namespace {

// A channel with room for stanza bytes, set aside before any test counts the
// blocks that the program takes.
Schermo Riservato(std::size_t stanza) noexcept {
    Schermo schermo;
    schermo.testo.reserve(stanza);
    return schermo;
}

// Tells whether a call is to be interrupted: every other one is, when the
// test asks, so that each goes through at its second try. An interrupted call
// fails with EINTR, as a system call that a signal cut into does.
bool Interrotta(bool chiesto, bool& appena) {
    appena = chiesto && !appena;
    if (appena) errno = EINTR;
    return appena;
}

}  // namespace

Battuta battuta;
Schermo uscita = Riservato(std::size_t{16} << 20);
Schermo errore = Riservato(std::size_t{4} << 10);

// Serves one read of the input typed. Asked again after its end, it hands
// over its bytes once more, as a terminal does after Ctrl-D, and then ends
// for good.
std::ptrdiff_t LeggiIngresso(char* dove, std::size_t quanti) {
    Battuta& b = battuta;
    if (Interrotta(b.interrotta, b.appena)) return -1;
    ++b.letture;
    if (b.dato == b.testo.size()) {
        if (++b.fini == 1) b.dato = 0;
        if (b.guasto) errno = EIO;
        return b.guasto ? -1 : 0;
    }
    const std::size_t pezzo = std::min({quanti, b.passo, b.testo.size() - b.dato});
    std::copy_n(b.testo.data() + b.dato, pezzo, dove);
    b.dato += pezzo;
    return static_cast<std::ptrdiff_t>(pezzo);
}

// Keeps what one write takes of the pieces, up to the channel's passo and
// within its room, and counts the call. The call that the test names as
// vuota takes nothing and returns 0.
std::ptrdiff_t ScriviPezzi(Canale canale, const std::string_view* pezzi, std::size_t quanti) {
    Schermo& s = canale == Canale::uscita ? uscita : errore;
    if (++s.chiamate == s.guasta) {
        errno = ENOSPC;
        return -1;
    }
    if (s.chiamate == s.vuota) return 0;
    if (Interrotta(s.interrotta, s.appena)) return -1;
    ++s.scritture;
    std::size_t presi = 0;
    for (std::size_t i = 0; i < quanti && presi < s.passo; ++i) {
        const std::string_view parte = pezzi[i].substr(0, s.passo - presi);
        const std::size_t entra = std::min(parte.size(), s.testo.capacity() - s.testo.size());
        s.testo.append(parte.data(), entra);
        s.traboccato = s.traboccato || entra < parte.size();
        presi += parte.size();
    }
    return static_cast<std::ptrdiff_t>(presi);
}

// Moves back over the bytes handed over, as a file's offset would.
void ArretraIngresso(std::size_t quanti) { battuta.dato -= std::min(quanti, battuta.dato); }

void Esci(int stato) { std::exit(stato); }

void Digita(std::string testo, std::size_t passo, bool guasto) {
    ChiudiIngresso();
    battuta = Battuta{std::move(testo), passo, guasto};
}

// The room set aside goes from the old record to the new one with its bytes.
void Pulisci() {
    for (Schermo* s : {&uscita, &errore}) {
        std::string stanza;
        stanza.swap(s->testo);
        stanza.clear();
        *s = Schermo{};
        s->testo.swap(stanza);
    }
}
