// Unit tests of the console: tokens, whitespace, numbers and the end of input
// on the way in; prompts, lines and the writes they take on the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "allocazioni.h"
#include "console.h"
#include "dialogo.h"
#include "misure.h"

namespace {

using Console = Dialogo;

// The reads of a table's inputs hand over all of it at once, or a few
// bytes at a time, as a pipe may, so that tokens, numbers and blanks are
// split between reads.
class ConsoleAPezzi : public Dialogo, public ::testing::WithParamInterface<std::size_t> {};

INSTANTIATE_TEST_SUITE_P(Letture, ConsoleAPezzi, ::testing::Values(senzaLimite, 1, 3),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return info.param == senzaLimite ? std::string("Intera")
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

// Reads the name that follows prima in testo, handed over passo bytes at a
// time, and checks it against atteso and what follows it against resto.
void LeggeIlNome(const std::string& prima, const std::string& atteso, const std::string& dopo, std::size_t passo,
                 const std::string& resto) {
    Digita(prima + atteso + dopo, passo);
    const std::string nome = LeggiNome();
    const auto diversi = std::mismatch(nome.begin(), nome.end(), atteso.begin(), atteso.end());
    EXPECT_TRUE(nome == atteso) << "a name of " << atteso.size() << " bytes after " << prima.size() << ", handed over "
                                << passo << " at a time, came back with " << nome.size() << ", the first wrong byte at "
                                << (diversi.first - nome.begin());
    EXPECT_EQ(Resto(), resto) << "after a name of " << atteso.size() << " bytes";
}

TEST_F(Console, LongNamesAreReadByteForByte) {
    // Lengths on either side of the sizes that the reader gathers bytes in:
    // half its buffer and the whole of it, and each block, handed over whole
    // or in pieces that fall across both.
    constexpr std::size_t lettura = misuraLettura;
    constexpr std::size_t blocco = misuraBlocco;
    for (const std::size_t passo : {senzaLimite, lettura / 16 + 1, lettura / 64 + 3}) {
        for (const std::size_t lunghezza :
             {lettura / 2 - 1, lettura / 2, lettura / 2 + 1, lettura - 1, lettura, lettura + 1, blocco - 1, blocco,
              blocco + 1, blocco + lettura / 2 + 1, 2 * blocco + 1, 3 * blocco - 1, 4 * blocco, 4 * blocco + 1})
            LeggeIlNome(" \n", Lungo(lunghezza), "\tcoda", passo, "coda ");
    }
}

TEST_P(ConsoleAPezzi, ANameEndingWhereAReadEndsIsWhole) {
    // Once a long name's first bytes are handed to the blocks, the next read
    // starts afresh at the front of the buffer; the name may end right there,
    // at a blank or at the end of the input, whether the reads fill the
    // buffer or come a few bytes at a time.
    for (std::size_t lunghezza = misuraLettura / 2 - 2; lunghezza <= 2 * misuraLettura + 2; ++lunghezza) {
        // Every length near a multiple of half the buffer, after the two bytes in front.
        const std::size_t dentro = (lunghezza + 2) % (misuraLettura / 2);
        if (dentro > 3 && dentro < misuraLettura / 2 - 3) continue;
        const std::string nome = Lungo(lunghezza);
        LeggeIlNome(" \n", nome, " 1 Zed", GetParam(), "1 Zed ");
        LeggeIlNome(" \n", nome, "", GetParam(), "");
    }
}

// Returns how many allocations a copy of testo takes.
std::size_t AllocazioniDiUnaCopia(const std::string& testo) {
    const std::size_t prima = Allocazioni();
    const std::string copia(testo.data(), testo.size());
    return Allocazioni() - prima;
}

TEST_F(Console, ANameThatFitsInTheBufferTakesNoBlock) {
    // Only a name longer than half the buffer gathers in blocks: a shorter
    // one is made straight from the buffer, in the name's own allocation.
    for (const std::size_t lunghezza : {std::size_t{5}, misuraLettura / 4, misuraLettura / 2}) {
        const std::string atteso = Lungo(lunghezza);
        Digita(atteso + " coda");
        const std::size_t prima = Allocazioni();
        const std::string nome = LeggiNome();
        const std::size_t perLeggere = Allocazioni() - prima;
        EXPECT_EQ(perLeggere, AllocazioniDiUnaCopia(nome)) << "a name of " << lunghezza << " bytes";
        EXPECT_EQ(nome, atteso);
    }
}

// Returns the size of the block that a copy of testo takes.
std::size_t BloccoDiUnaCopia(const std::string& testo) {
    BloccoMaggiore();
    const std::string copia(testo.data(), testo.size());
    return BloccoMaggiore();
}

TEST_F(Console, ALongNameIsMadeAtItsExactSizeAtOnce) {
    // A name gathered in blocks is made in a string of its own size from the
    // start: one grown as the blocks join it would double its room time after
    // time, up to nearly twice the name, and hold the old room beside the new
    // each time, which a name near the memory's limit cannot afford. The
    // lengths lie past a power of two times the block, where a doubling
    // string would not come out at the name's size.
    for (const std::size_t lunghezza : {2 * misuraBlocco + 1, 3 * misuraBlocco - 1}) {
        const std::string atteso = Lungo(lunghezza);
        Digita(atteso + " coda");
        BloccoMaggiore();
        const std::string nome = LeggiNome();
        const std::size_t perLeggere = BloccoMaggiore();
        EXPECT_EQ(perLeggere, BloccoDiUnaCopia(nome))
            << "the largest block read in a name of " << lunghezza << " bytes, against that of a copy";
        EXPECT_TRUE(nome == atteso) << "a name of " << lunghezza << " bytes";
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
        Digita(caso.testo, senzaLimite, caso.guasto);
        // The name, then what every read gives once the input has ended.
        const std::string nome = LeggiNome();
        const std::string dopo = LeggiNome();
        const bool altro = SaltaSpazi();
        const std::optional<std::int32_t> numero = LeggiNumero();
        EXPECT_EQ(std::make_tuple(nome, dopo, altro, numero, ChiudiIngresso()),
                  std::make_tuple(caso.nome, std::string(), false, std::optional<std::int32_t>(), !caso.guasto))
            << caso.testo << (caso.guasto ? ", then a failed read" : ", then the end");
    }
}

TEST_F(Console, AReadThatASignalInterruptsIsMadeAgain) {
    Digita(" Anna\n 3 ");
    battuta.interrotta = true;
    EXPECT_EQ(LeggiNome(), "Anna");
    EXPECT_EQ(LeggiNumero(), 3);
    EXPECT_EQ(LeggiNome(), "");
    EXPECT_TRUE(ChiudiIngresso());
}

TEST_F(Console, EachPromptAndLineGoesOutWholeInOneWrite) {
    // A prompt, a line in two parts and a line alone, with the system's
    // writes taking all, cutting each one short, being interrupted once
    // each, failing once at the prompt or midway through a line, or taking
    // nothing once: what a failed write did not take is lost, the next text
    // goes out, and the failure is told. A write that takes nothing fails
    // too, since writing again might take nothing forever.
    const std::string tutto = "Nome da inserire: Nome eliminato: Anna\nLista vuota\n";
    const struct {
        const char* come;
        std::size_t passo;
        std::size_t guasta;
        std::size_t vuota;
        std::size_t scritture;
        std::string testo;  // what went out
        bool interrotta;
        bool integra;
    } casi[] = {
        {"whole", senzaLimite, 0, 0, 3, tutto, false, true},
        {"a byte at a time", 1, 0, 0, tutto.size(), tutto, false, true},
        {"cut short", 7, 0, 0, 3 + 3 + 2, tutto, false, true},
        {"interrupted", senzaLimite, 0, 0, 3, tutto, true, true},
        {"failing at the prompt", senzaLimite, 1, 0, 2, "Nome eliminato: Anna\nLista vuota\n", false, false},
        {"failing midway", 7, 5, 0, 3 + 1 + 2,
         "Nome da inserire: Nome el"
         "Lista vuota\n",
         false, false},
        {"taking nothing midway", 7, 0, 5, 3 + 1 + 2,
         "Nome da inserire: Nome el"
         "Lista vuota\n",
         false, false},
    };
    for (const auto& caso : casi) {
        Pulisci();
        uscita.passo = caso.passo;
        uscita.interrotta = caso.interrotta;
        uscita.guasta = caso.guasta;
        uscita.vuota = caso.vuota;
        Chiedi("Nome da inserire: ");
        ScriviRiga("Nome eliminato: ", "Anna");
        ScriviRiga("Lista vuota");
        EXPECT_EQ(uscita.testo, caso.testo) << caso.come;
        EXPECT_EQ(uscita.scritture, caso.scritture) << caso.come;
        EXPECT_EQ(ChiudiUscita(), caso.integra) << caso.come;
        EXPECT_TRUE(ChiudiUscita()) << caso.come << ": a failure is told once";
    }
}

}  // namespace
