// The system's own calls on the standard channels: POSIX's, Node's among
// them; or the Microsoft C library's on Windows, where the channels are in
// text mode, so that CR LF comes in as LF and Ctrl-Z ends the input, and each
// line feed goes out as CR LF. The web page has a platform of its own, in
// src/pagina.cpp.

// A file's offsets in 64 bits on 32-bit systems too, so that input read past
// 2 GiB can be given back. The C library reads this name, one of those it
// keeps for itself, before any of its headers.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cppcoreguidelines-macro-usage)
#define _FILE_OFFSET_BITS 64

#include "piattaforma.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// The descriptor of a channel.
int Descrittore(Canale canale) { return canale == Canale::uscita ? 1 : 2; }

// Writes the quanti pieces from pezzi through scrivi, which writes one run of
// bytes, for a platform whose writes take one run at a time: pieces that fit
// in a small buffer go out together from it, and a piece too long for it goes
// out alone from where it lies, so that a long name is never copied.
template <typename Scrivi>
std::ptrdiff_t InUnaVolta(const std::string_view* pezzi, std::size_t quanti, Scrivi scrivi) {
    char insieme[4096];
    std::size_t pieno = 0;
    for (std::size_t i = 0; i < quanti && pezzi[i].size() <= sizeof insieme - pieno; ++i) {
        // An empty piece may have no bytes to point at, and memcpy wants a source even for none.
        if (pezzi[i].empty()) continue;
        std::memcpy(insieme + pieno, pezzi[i].data(), pezzi[i].size());
        pieno += pezzi[i].size();
    }
    if (pieno > 0 || quanti == 0) return scrivi(insieme, pieno);
    // The first piece is too long for the buffer.
    return scrivi(pezzi[0].data(), pezzi[0].size());
}

}  // namespace

#if defined(_WIN32)

std::ptrdiff_t LeggiIngresso(char* dove, std::size_t quanti) {
    return _read(0, dove, static_cast<unsigned>(std::min<std::size_t>(quanti, INT_MAX)));
}

// There is no gathering write.
std::ptrdiff_t ScriviPezzi(Canale canale, const std::string_view* pezzi, std::size_t quanti) {
    return InUnaVolta(pezzi, quanti, [canale](const char* dove, std::size_t misura) {
        return _write(Descrittore(canale), dove, static_cast<unsigned>(std::min<std::size_t>(misura, INT_MAX)));
    });
}

// A text-mode read drops the CR of each CR LF, so the bytes read ahead do not
// tell how far back to go: the offset stays where the reads left it.
void ArretraIngresso(std::size_t /*quanti*/) {}

#else

namespace {

// Makes a read or a write on descrittore, and makes it again each time that
// it fails only because the descriptor, left non-blocking by whoever handed
// it over, could not give or take bytes just then, once it can: so it waits
// as on a blocking descriptor. A wait that a signal cuts short just returns.
// Under Node there is no call that waits for a descriptor, nor one that
// makes it blocking: there the call fails, as on any other error.
template <typename Chiamata>
std::ptrdiff_t QuandoPronto([[maybe_unused]] int descrittore, [[maybe_unused]] short evento, Chiamata chiamata) {
    for (;;) {
        const std::ptrdiff_t fatti = chiamata();
        if (fatti >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return fatti;
#ifdef __EMSCRIPTEN__
        return fatti;
#else
        pollfd attesa{descrittore, evento, 0};
        poll(&attesa, 1, -1);
#endif
    }
}

}  // namespace

std::ptrdiff_t LeggiIngresso(char* dove, std::size_t quanti) {
    return QuandoPronto(0, POLLIN, [=] { return read(0, dove, quanti); });
}

#ifdef __EMSCRIPTEN__

// Emscripten's writev, under Node, writes each piece in a call of its own.
std::ptrdiff_t ScriviPezzi(Canale canale, const std::string_view* pezzi, std::size_t quanti) {
    const int descrittore = Descrittore(canale);
    return InUnaVolta(pezzi, quanti, [descrittore](const char* dove, std::size_t misura) {
        return QuandoPronto(descrittore, POLLOUT, [=] { return write(descrittore, dove, misura); });
    });
}

#else

// Pieces past the few that one text has are left to a further call, as if
// the write had been cut short.
std::ptrdiff_t ScriviPezzi(Canale canale, const std::string_view* pezzi, std::size_t quanti) {
    iovec vettore[4];
    const std::size_t usati = std::min(quanti, std::size(vettore));
    // writev only reads the bytes, but iovec has no const form.
    std::transform(pezzi, pezzi + usati, vettore, [](std::string_view pezzo) {
        return iovec{const_cast<char*>(pezzo.data()), pezzo.size()};  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    });
    const int descrittore = Descrittore(canale);
    return QuandoPronto(descrittore, POLLOUT, [&] { return writev(descrittore, vettore, static_cast<int>(usati)); });
}

#endif

static_assert(sizeof(off_t) >= 8, "a 32-bit offset cannot reach past 2 GiB");

// Input that cannot seek, such as a pipe or a terminal, stays as it is.
void ArretraIngresso(std::size_t quanti) { lseek(0, -static_cast<off_t>(quanti), SEEK_CUR); }

#endif

// Exit ends the program wherever it is called.
void Esci(int stato) { std::exit(stato); }
