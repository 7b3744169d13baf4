// Unit tests of the console reads: tokens, whitespace, numbers and the end of input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "dialogo.h"

namespace {

using Console = Dialogo;

TEST_F(Console, NamesAreTokensOverSixWhitespaceBytes) {
    // Only tab, line feed, vertical tab, form feed, carriage return and space
    // separate tokens; the bytes next to them, NUL, other control bytes, NEL
    // and no-break space do not.
    const struct {
        std::string testo;
        std::vector<std::string> nomi;
    } casi[] = {
        {std::string("\t\n\v\f\r a\0\x1c\x85\xa0z\tb", 14), {std::string("a\0\x1c\x85\xa0z", 6), "b"}},
        {"\ba\x0e \x1f!\x7f\xff", {"\ba\x0e", "\x1f!\x7f\xff"}},
        {"\x0e\b\r\b", {"\x0e\b", "\b"}},
        {"12/3 4:5 /: :/", {"12/3", "4:5", "/:", ":/"}},
    };
    for (const auto& caso : casi) {
        Digita(caso.testo);
        for (const std::string& nome : caso.nomi) EXPECT_EQ(LeggiNome(), nome) << caso.testo;
        EXPECT_EQ(LeggiNome(), "") << caso.testo;
        EXPECT_FALSE(SaltaSpazi()) << caso.testo;
    }
}

// Returns a name of the given length whose bytes run through every byte that
// is not whitespace, 250 of them, so that a block of it read twice, left out
// or put in the wrong place shows.
std::string Lungo(std::size_t lunghezza) {
    std::string alfabeto;
    for (int c = 0; c < 256; ++c)
        if (c != ' ' && (c < '\t' || c > '\r')) alfabeto.push_back(static_cast<char>(c));
    std::string nome(lunghezza, '\0');
    for (std::size_t i = 0; i < lunghezza; ++i) nome[i] = alfabeto[i % alfabeto.size()];
    return nome;
}

TEST_F(Console, LongNamesAreReadByteForByte) {
    // Lengths on either side of the sizes that a reader might gather bytes in:
    // the name's first 4 KiB, and each block of 1 MiB after them.
    constexpr std::size_t inizio = 4096;
    constexpr std::size_t blocco = std::size_t{1} << 20;
    for (const std::size_t lunghezza :
         {inizio - 1, inizio, inizio + 1, std::size_t{10000}, std::size_t{65536}, blocco - 1, blocco, blocco + 1,
          inizio + blocco - 1, inizio + blocco, inizio + blocco + 1, inizio + 2 * blocco + 1, inizio + 3 * blocco - 1,
          inizio + 4 * blocco}) {
        const std::string atteso = Lungo(lunghezza);
        Digita(" \n" + atteso + "\tcoda");
        const std::string nome = LeggiNome();
        const auto diversi = std::mismatch(nome.begin(), nome.end(), atteso.begin(), atteso.end());
        EXPECT_TRUE(nome == atteso) << "a name of " << lunghezza << " bytes came back with " << nome.size()
                                    << ", the first wrong byte at " << (diversi.first - nome.begin());
        const std::string resto = Resto();
        EXPECT_TRUE(resto == "\tcoda") << "after a name of " << lunghezza << " bytes, " << resto.size()
                                       << " bytes were left unread";
    }
}

TEST_F(Console, LeggiNumeroReadsA32BitDecimalAndDropsWhatIsNot) {
    const struct {
        std::string testo;
        std::optional<std::int32_t> numero;
        std::string resto;
    } casi[] = {
        {"3\n", 3, "\n"},
        {"+3 x", 3, " x"},
        {" \n 03", 3, ""},
        {"-0", 0, ""},
        {"-17", -17, ""},
        {"2147483647", 2147483647, ""},
        {"-2147483648", -2147483647 - 1, ""},
        {"3abc d", 3, "abc d"},
        {"1Mario", 1, "Mario"},
        {"0x10", 0, "x10"},
        {"12/3", 12, "/3"},
        {"7:", 7, ":"},
        {"-9/", -9, "/"},
        {"2147483648 5", std::nullopt, " 5"},
        {"-2147483649", std::nullopt, ""},
        {"99999999999999999999999abc 5", std::nullopt, " 5"},
        {"abc 5", std::nullopt, " 5"},
        {"/5 6", std::nullopt, " 6"},
        {":5 6", std::nullopt, " 6"},
        {"\b5 6", std::nullopt, " 6"},
        {"\0165 6", std::nullopt, " 6"},
        {"+:5 6", std::nullopt, " 6"},
        {"+-5 5", std::nullopt, " 5"},
        {"- 5", std::nullopt, " 5"},
        {"+", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& caso : casi) {
        Digita(caso.testo);
        EXPECT_EQ(LeggiNumero(), caso.numero) << caso.testo;
        EXPECT_EQ(Resto(), caso.resto) << caso.testo;
    }
}

// Gives EOF once and then more bytes, as a terminal does after Ctrl-D.
class FineEPoi : public std::streambuf {
    int underflow() override {
        if (chiamate_++ == 0) return traits_type::eof();
        setg(altro_, altro_, altro_ + 5);
        return 'A';
    }
    int chiamate_ = 0;                           // how many reads were asked for
    char altro_[5] = {'A', 'n', 'n', 'a', ' '};  // what comes after the end
};

// Fails every read, as a closed or broken descriptor does.
class Guasto : public std::streambuf {
    int underflow() override { throw std::ios_base::failure("read error"); }
};

TEST_F(Console, TheEndOfInputStaysTheEnd) {
    FineEPoi fine;
    std::cin.rdbuf(&fine);
    EXPECT_FALSE(SaltaSpazi());
    EXPECT_EQ(LeggiNome(), "");
    EXPECT_EQ(LeggiNumero(), std::nullopt);
}

TEST_F(Console, AReadErrorEndsTheInput) {
    Guasto guasto;
    std::cin.rdbuf(&guasto);
    EXPECT_FALSE(SaltaSpazi());
    EXPECT_EQ(LeggiNome(), "");
    EXPECT_FALSE(IngressoIntegro());
}

// Gives a few bytes, then fails every read, as a device that breaks down does.
class GuastoDopo : public std::streambuf {
    int underflow() override {
        if (chiamate_++ > 0) throw std::ios_base::failure("read error");
        setg(testo_, testo_, testo_ + 4);
        return 'A';
    }
    int chiamate_ = 0;                      // how many reads were asked for
    char testo_[4] = {'A', 'n', 'n', 'a'};  // what comes before the failure
};

TEST_F(Console, AReadErrorIsToldApartFromTheEnd) {
    std::stringbuf vuoto;
    FineEPoi fine;
    GuastoDopo guastoDopo;
    const struct {
        std::streambuf* ingresso;
        std::string nome;
        bool integro;
    } casi[] = {
        {&vuoto, "", true},
        {&fine, "", true},
        {&guastoDopo, "Anna", false},
    };
    for (const auto& caso : casi) {
        std::cin.rdbuf(caso.ingresso);
        std::cin.clear();
        const std::vector<std::string> letti = {LeggiNome(), LeggiNome()};  // the second finds the input still ended
        EXPECT_EQ(letti, (std::vector<std::string>{caso.nome, ""}));
        EXPECT_TRUE(std::cin.eof()) << caso.nome;
        EXPECT_EQ(IngressoIntegro(), caso.integro) << caso.nome;
    }
}

}  // namespace
