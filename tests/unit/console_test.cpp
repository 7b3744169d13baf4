// Unit tests of the console reads: tokens, whitespace, numbers and the end of input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "console.h"
#include "dialogo.h"

namespace {

using Console = Dialogo;

// The reads of a table's inputs hand over all of it at once, or a few
// bytes at a time, as a pipe may, so that tokens, numbers and blanks are
// split between reads.
class ConsoleAPezzi : public Dialogo, public ::testing::WithParamInterface<std::size_t> {};

INSTANTIATE_TEST_SUITE_P(Letture, ConsoleAPezzi, ::testing::Values(std::numeric_limits<std::size_t>::max(), 1, 3),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return info.param == std::numeric_limits<std::size_t>::max()
                                        ? std::string("Intera")
                                        : "APezziDi" + std::to_string(info.param);
                         });

TEST_P(ConsoleAPezzi, NamesAreTokensOverSixWhitespaceBytes) {
    // Only tab, line feed, vertical tab, form feed, carriage return and space
    // separate tokens; the bytes next to them, NUL, other control bytes, NEL
    // and no-break space do not.
    const struct {
        std::string testo;
        std::string nomi;  // each followed by a blank
    } casi[] = {
        {std::string("\t\n\v\f\r a\0\x1c\x85\xa0z\tb", 14), std::string("a\0\x1c\x85\xa0z b ", 9)},
        {"\ba\x0e \x1f!\x7f\xff", "\ba\x0e \x1f!\x7f\xff "},
        {"\x0e\b\r\b", "\x0e\b \b "},
        {"12/3 4:5 /: :/", "12/3 4:5 /: :/ "},
    };
    for (const auto& caso : casi) {
        Digita(caso.testo, GetParam());
        EXPECT_EQ(Resto(), caso.nomi) << caso.testo;
        EXPECT_EQ(LeggiNome(), "") << caso.testo;
    }
}

TEST_F(Console, ATokenEndedByABlankNeedsNoFurtherRead) {
    // A terminal hands over one line a read and then waits for the user: a
    // read that the token did not need would keep its answer from being taken.
    Digita("Anna\n");
    EXPECT_EQ(LeggiNome(), "Anna");
    EXPECT_EQ(Letture(), 1U);
    Digita(" \n 03x\n");
    EXPECT_EQ(LeggiNumero(), 3);
    EXPECT_EQ(Letture(), 1U);
    Digita("cinque\n");
    EXPECT_EQ(LeggiNumero(), std::nullopt);
    EXPECT_EQ(Letture(), 1U);
}

// Returns a name of the given length whose bytes run through every byte that
// is not whitespace, 250 of them, so that a piece of it read twice, left out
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
    // half its buffer and the whole of it, and each block of 1 MiB, handed
    // over whole or in pieces that fall across both.
    constexpr std::size_t lettura = std::size_t{64} << 10;
    constexpr std::size_t blocco = std::size_t{1} << 20;
    for (const std::size_t passo : {std::numeric_limits<std::size_t>::max(), std::size_t{4096}, std::size_t{1000}}) {
        for (const std::size_t lunghezza :
             {lettura / 2 - 1, lettura / 2, lettura / 2 + 1, lettura - 1, lettura, lettura + 1, blocco - 1, blocco,
              blocco + 1, blocco + lettura / 2 + 1, 2 * blocco + 1, 3 * blocco - 1, 4 * blocco, 4 * blocco + 1}) {
            const std::string atteso = Lungo(lunghezza);
            Digita(" \n" + atteso + "\tcoda", passo);
            const std::string nome = LeggiNome();
            const auto diversi = std::mismatch(nome.begin(), nome.end(), atteso.begin(), atteso.end());
            EXPECT_TRUE(nome == atteso) << "a name of " << lunghezza << " bytes, handed over " << passo
                                        << " at a time, came back with " << nome.size() << ", the first wrong byte at "
                                        << (diversi.first - nome.begin());
            EXPECT_EQ(Resto(), "coda ") << "after a name of " << lunghezza << " bytes";
        }
    }
}

TEST_P(ConsoleAPezzi, LeggiNumeroReadsA32BitDecimalAndDropsWhatIsNot) {
    const struct {
        std::string testo;
        std::optional<std::int32_t> numero;
        std::string resto;  // the tokens left, each followed by a blank
    } casi[] = {
        {"3\n", 3, ""},
        {"+3 x", 3, "x "},
        {" \n 03", 3, ""},
        {"-0", 0, ""},
        {"-17", -17, ""},
        {"2147483647", 2147483647, ""},
        {"-2147483648", -2147483647 - 1, ""},
        {"3abc d", 3, "abc d "},
        {"1Mario", 1, "Mario "},
        {"0x10", 0, "x10 "},
        {"12/3", 12, "/3 "},
        {"7:", 7, ": "},
        {"-9/", -9, "/ "},
        {"2147483648 5", std::nullopt, "5 "},
        {"-2147483649", std::nullopt, ""},
        {"99999999999999999999999abc 5", std::nullopt, "5 "},
        {"abc 5", std::nullopt, "5 "},
        {"/5 6", std::nullopt, "6 "},
        {":5 6", std::nullopt, "6 "},
        {"\b5 6", std::nullopt, "6 "},
        {"\0165 6", std::nullopt, "6 "},
        {"+:5 6", std::nullopt, "6 "},
        {"+-5 5", std::nullopt, "5 "},
        {"- 5", std::nullopt, "5 "},
        {"+", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& caso : casi) {
        Digita(caso.testo, GetParam());
        EXPECT_EQ(LeggiNumero(), caso.numero) << caso.testo;
        EXPECT_EQ(Resto(), caso.resto) << caso.testo;
    }
}

TEST_F(Console, TheEndOfInputStaysTheEndAndAFailedReadIsToldApart) {
    // Asked again after its end, the input would give its bytes once more:
    // the reader never asks, as a failed stream never reads again.
    const struct {
        std::string testo;
        bool guasto;
        std::string nome;
    } casi[] = {
        {"", false, ""}, {"", true, ""}, {"Anna", false, "Anna"}, {"Anna", true, "Anna"}, {"  Anna  ", true, "Anna"},
    };
    for (const auto& caso : casi) {
        Digita(caso.testo, std::numeric_limits<std::size_t>::max(), caso.guasto);
        // The name, then what every read gives once the input has ended.
        const std::string nome = LeggiNome();
        const std::string dopo = LeggiNome();
        const bool altro = SaltaSpazi();
        const std::optional<std::int32_t> numero = LeggiNumero();
        EXPECT_EQ(std::make_tuple(nome, dopo, altro, numero, IngressoIntegro()),
                  std::make_tuple(caso.nome, std::string(), false, std::optional<std::int32_t>(), !caso.guasto))
            << caso.testo << (caso.guasto ? ", then a failed read" : ", then the end");
    }
}

}  // namespace
