// Unit tests of the system's calls themselves, src/piattaforma.cpp in place of
// the tests' stand-in: what one gathering write takes of the pieces of a text,
// on a standard channel that the test points at a pipe for that one call.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "piattaforma.h"

namespace {

// Makes a pipe, its read end first, which takes bytes as they stand.
void Tubo(int (&estremi)[2]) {
#ifdef _WIN32
    const int fatto = _pipe(estremi, 1 << 16, _O_BINARY);
#else
    const int fatto = pipe(estremi);
#endif
    if (fatto != 0) throw std::system_error(errno, std::generic_category(), "pipe");
}

// What one call wrote: the count it returned and the bytes that came out.
struct Scritto {
    std::ptrdiff_t andati;  // the count that the call returned
    std::string byte;       // the bytes that reached the channel
};

// Makes one call of ScriviPezzi with pezzi on canale, whose descriptor points
// at a pipe for that call alone, and returns what it wrote.
Scritto ScriviUnaVolta(Canale canale, const std::vector<std::string_view>& pezzi) {
    const int descrittore = canale == Canale::uscita ? 1 : 2;
    int estremi[2];
    Tubo(estremi);
    // Whatever the test's own output holds back must not land in the pipe.
    if (std::fflush(nullptr) != 0) throw std::system_error(errno, std::generic_category(), "fflush");
    const int salvato = dup(descrittore);
    dup2(estremi[1], descrittore);
    close(estremi[1]);
    Scritto scritto{ScriviPezzi(canale, pezzi.data(), pezzi.size()), {}};
    // Once the channel is back, no descriptor of the pipe's write end is left, and the read ends.
    dup2(salvato, descrittore);
    close(salvato);
    char parte[4096];
    for (std::ptrdiff_t letti = 0; (letti = read(estremi[0], parte, sizeof parte)) > 0;)
        scritto.byte.append(parte, static_cast<std::size_t>(letti));
    close(estremi[0]);
    return scritto;
}

// Returns lunghezza bytes that run through the letters, so that a byte out of
// place shows.
std::string Testo(std::size_t lunghezza) {
    std::string testo(lunghezza, '\0');
    for (std::size_t i = 0; i < lunghezza; ++i) testo[i] = static_cast<char>('a' + i % 26);
    return testo;
}

// Returns the sizes of pezzi, as in 4+0+1.
std::string Misure(const std::vector<std::string_view>& pezzi) {
    std::string misure;
    for (const std::string_view pezzo : pezzi) misure += (misure.empty() ? "" : "+") + std::to_string(pezzo.size());
    return misure;
}

// Checks that one call of ScriviPezzi with pezzi on canale writes the first
// quanti of them, whole and in their order, and tells so.
void ScriveIPrimi(Canale canale, const std::vector<std::string_view>& pezzi, std::size_t quanti) {
    std::string atteso;
    for (std::size_t i = 0; i < quanti; ++i) atteso += pezzi[i];
    const Scritto scritto = ScriviUnaVolta(canale, pezzi);
    const std::string dove = std::string(canale == Canale::uscita ? "standard output" : "standard error") +
                             ", pieces of " + Misure(pezzi) + " bytes";
    EXPECT_EQ(scritto.andati, static_cast<std::ptrdiff_t>(atteso.size())) << dove;
    EXPECT_TRUE(scritto.byte == atteso) << scritto.byte.size() << " bytes came out where " << atteso.size()
                                        << " should have: " << dove;
}

TEST(Piattaforma, OneWriteTakesEveryPieceOrOneTooLongToGather) {
    // POSIX's writev takes the pieces of a text, never more than four, in one
    // call. Windows has no gathering
    // write: its pieces are copied into a buffer of 4096 bytes and go out in
    // one write as long as they fit; a first piece longer than that goes out
    // alone, whole, and a later one that no longer fits waits for the next
    // call.
#ifdef _WIN32
    constexpr bool raccolti = true;
#else
    constexpr bool raccolti = false;
#endif
    const std::string riga = Testo(4095);
    const std::string meta = Testo(2000);
    const std::string resto = Testo(2095);
    const std::string lungo = Testo(4097);
    const std::string quasi = Testo(4091);
    const struct {
        std::vector<std::string_view> pezzi;
        std::size_t suWindows;  // how many of the pieces one write takes where they are gathered in the buffer
    } casi[] = {
        {{"Anna", "", "\n"}, 3},       // a short line, with an empty piece in it
        {{riga, "\n"}, 2},             // a line as long as the buffer
        {{meta, resto, "\n"}, 3},      // and one in three pieces
        {{lungo, "\n"}, 1},            // a first piece longer than the buffer
        {{"Nome: ", quasi, "\n"}, 1},  // a piece that no longer fits after the first
    };
    for (const Canale canale : {Canale::uscita, Canale::errore})
        for (const auto& caso : casi) ScriveIPrimi(canale, caso.pezzi, raccolti ? caso.suWindows : caso.pezzi.size());
}

}  // namespace
