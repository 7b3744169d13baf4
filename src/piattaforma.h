// The system's own calls, the only place where one platform differs from
// another: a read of standard input, a gathering write, a move of standard
// input's offset, and the end of the program. src/piattaforma.cpp makes them
// on POSIX and Windows, src/pagina.cpp in the web page.
#ifndef NOMI_PIATTAFORMA_H
#define NOMI_PIATTAFORMA_H

#include <cstddef>
#include <string_view>

// The channels that the program writes on.
enum class Canale { uscita, errore };

// Reads at most quanti bytes of standard input into dove, handing over what
// there is without waiting to fill the space, but waiting for something to
// come even where standard input was left non-blocking. Returns how many
// bytes came, 0 at the end of the input, or -1 when the read failed, with
// errno telling why.
std::ptrdiff_t LeggiIngresso(char* dove, std::size_t quanti);

// Writes the quanti pieces from pezzi on canale, one after the other, in a
// single call where the platform has one for them, waiting for room where the
// channel was left non-blocking. Returns how many bytes went out, which may
// be fewer than the pieces hold, or -1 when the write failed, with errno
// telling why.
std::ptrdiff_t ScriviPezzi(Canale canale, const std::string_view* pezzi, std::size_t quanti);

// Moves standard input's offset back by quanti bytes, where the input can
// seek and its bytes came in as they stand.
void ArretraIngresso(std::size_t quanti);

// Ends the program with stato, as std::exit does, from wherever it is called.
[[noreturn]] void Esci(int stato);

#endif
