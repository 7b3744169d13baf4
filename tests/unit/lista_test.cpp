// Unit tests of the list and of the console reads, through the standard streams.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "lista.h"

namespace {

using Nomi = std::vector<std::string>;

// Puts the standard streams on strings and starts every test with an empty list.
class Dialogo : public ::testing::Test {
protected:
    void SetUp() override {
        vecchioIngresso_ = std::cin.rdbuf(&ingresso_);
        vecchiaUscita_ = std::cout.rdbuf(&uscita_);
        std::cin.clear();
        Inizializza();
    }

    void TearDown() override {
        SvuotaLista();
        std::cin.rdbuf(vecchioIngresso_);
        std::cout.rdbuf(vecchiaUscita_);
        std::cin.clear();
    }

    // Replaces what is left of standard input.
    void Digita(const std::string& testo) {
        ingresso_.str(testo);
        std::cin.clear();
    }

    // What was written since the last call.
    std::string Uscita() {
        std::string testo = uscita_.str();
        uscita_.str("");
        return testo;
    }

    // What is still unread on standard input.
    std::string Resto() {
        return std::string(std::istreambuf_iterator<char>(&ingresso_), std::istreambuf_iterator<char>());
    }

    // Inserts each name through the dialogue, and forgets what it wrote.
    void Riempi(const Nomi& nomi) {
        for (const std::string& nome : nomi) {
            Digita(nome);
            Inserisci();
        }
        Uscita();
    }

    static Nomi Catena() {
        Nomi nomi;
        for (const Nodo* nodo = testa; nodo != nullptr; nodo = nodo->succ) nomi.push_back(nodo->nome);
        return nomi;
    }

private:
    std::stringbuf ingresso_;
    std::stringbuf uscita_;
    std::streambuf* vecchioIngresso_ = nullptr;
    std::streambuf* vecchiaUscita_ = nullptr;
};

TEST_F(Dialogo, InserisciKeepsNamesInByteOrder) {
    const std::string zero("a\0b", 3);
    const struct {
        Nomi inseriti;
        Nomi attesi;
    } casi[] = {
        {{"Mario"}, {"Mario"}},
        {{"Rossi", "Bianchi", "Verdi"}, {"Bianchi", "Rossi", "Verdi"}},
        {{"alba", "Zoe"}, {"Zoe", "alba"}},
        {{"anna", "Annalisa", "Anna"}, {"Anna", "Annalisa", "anna"}},
        {{"9", "10", "Anna", "007"}, {"007", "10", "9", "Anna"}},
        {{"\x80", "zeta", "\xc3\xa9"}, {"zeta", "\x80", "\xc3\xa9"}},
        {{"ab", zero, "a"}, {"a", zero, "ab"}},
        {{"Anna", "Bruno", "Anna"}, {"Anna", "Anna", "Bruno"}},
    };
    for (const auto& caso : casi) {
        Riempi(caso.inseriti);
        EXPECT_EQ(Catena(), caso.attesi);
        SvuotaLista();
        Uscita();
    }
}

TEST_F(Dialogo, InserisciPutsAnEqualNameBeforeTheHeadButAfterLaterEquals) {
    Riempi({"Anna", "Bruno", "Bruno"});
    const Nodo* primoBruno = testa->succ;
    Riempi({"Anna"});
    EXPECT_EQ(testa->succ->succ, primoBruno);  // the new Anna went in front of the old head
    Riempi({"Bruno"});
    EXPECT_EQ(primoBruno->succ->succ->nome, "Bruno");  // behind both earlier Brunos
    EXPECT_EQ(primoBruno->succ->succ->succ, nullptr);
}

TEST_F(Dialogo, InserisciPromptsAndTakesOneToken) {
    Digita("  Anna Bruno\n");
    Inserisci();
    EXPECT_EQ(Uscita(), "Nome da inserire: ");
    EXPECT_EQ(Catena(), Nomi{"Anna"});
    EXPECT_EQ(testa->succ, nullptr);
    EXPECT_EQ(Resto(), " Bruno\n");
}

TEST_F(Dialogo, InserisciAtTheEndOfInputInsertsTheEmptyNameFirst) {
    Riempi({"Anna"});
    Digita(" \n");
    Inserisci();
    EXPECT_EQ(Catena(), (Nomi{"", "Anna"}));
    Uscita();
    Visualizza();
    EXPECT_EQ(Uscita(), "-- Elenco dei nomi: --\n\nAnna\n-- Fine elenco --\n");
}

TEST_F(Dialogo, VisualizzaWritesEveryNameBetweenHeaderAndFooter) {
    Visualizza();
    EXPECT_EQ(Uscita(), "-- Elenco dei nomi: --\n-- Fine elenco --\n");
    Riempi({"Verdi", "Bianchi"});
    Visualizza();
    Visualizza();
    EXPECT_EQ(Uscita(), "-- Elenco dei nomi: --\nBianchi\nVerdi\n-- Fine elenco --\n"
                        "-- Elenco dei nomi: --\nBianchi\nVerdi\n-- Fine elenco --\n");
    EXPECT_EQ(Catena(), (Nomi{"Bianchi", "Verdi"}));
}

TEST_F(Dialogo, EliminaRemovesTheFirstExactMatch) {
    const struct {
        Nomi prima;
        std::string nome;
        std::string riga;
        Nomi dopo;
    } casi[] = {
        {{}, "Anna", "Lista vuota\n", {}},
        {{"Anna"}, "Anna", "Nome eliminato: Anna\n", {}},
        {{"Anna"}, "Bruno", "Il nome richiesto non esiste\n", {"Anna"}},
        {{"Alfa", "Beta", "Gamma"}, "Alfa", "Nome eliminato: Alfa\n", {"Beta", "Gamma"}},
        {{"Alfa", "Beta", "Gamma"}, "Beta", "Nome eliminato: Beta\n", {"Alfa", "Gamma"}},
        {{"Alfa", "Beta", "Gamma"}, "Gamma", "Nome eliminato: Gamma\n", {"Alfa", "Beta"}},
        {{"Alfa", "Alfa", "Beta"}, "Alfa", "Nome eliminato: Alfa\n", {"Alfa", "Beta"}},
        {{"Alfa"}, "alfa", "Il nome richiesto non esiste\n", {"Alfa"}},
        {{"Alfa"}, "ALFA", "Il nome richiesto non esiste\n", {"Alfa"}},
        {{"Alfa"}, "Alf", "Il nome richiesto non esiste\n", {"Alfa"}},
        {{"Alfa"}, "Alfabeto", "Il nome richiesto non esiste\n", {"Alfa"}},
        {{"\xc3\xa9t\xc3\xa9"}, "\xc3\x89t\xc3\xa9", "Il nome richiesto non esiste\n", {"\xc3\xa9t\xc3\xa9"}},
        {{"\xc3\xa9t\xc3\xa9"}, "\xc3\xa9t\xc3\xa9", "Nome eliminato: \xc3\xa9t\xc3\xa9\n", {}},
    };
    for (const auto& caso : casi) {
        Riempi(caso.prima);
        Digita(caso.nome + "\n");
        Elimina();
        EXPECT_EQ(Uscita(), "Nome da eliminare: " + caso.riga) << caso.nome;
        EXPECT_EQ(Catena(), caso.dopo) << caso.nome;
        SvuotaLista();
        Uscita();
    }
}

TEST_F(Dialogo, EliminaAtTheTailLetsALaterNameFollowThePredecessor) {
    Riempi({"Alfa", "Beta"});
    Digita("Beta");
    Elimina();
    EXPECT_EQ(testa->succ, nullptr);
    Riempi({"Gamma"});
    EXPECT_EQ(Catena(), (Nomi{"Alfa", "Gamma"}));
}

TEST_F(Dialogo, EliminaTakesItsTokenEvenFromAnEmptyList) {
    Digita("5\n3\n");
    Elimina();
    EXPECT_EQ(Uscita(), "Nome da eliminare: Lista vuota\n");
    EXPECT_EQ(Resto(), "\n3\n");
}

TEST_F(Dialogo, EliminaAtTheEndOfInputLooksForTheEmptyName) {
    Riempi({"Anna"});
    Digita("");
    Elimina();
    EXPECT_EQ(Uscita(), "Nome da eliminare: Il nome richiesto non esiste\n");
    Digita("");
    Inserisci();
    Digita("");
    Elimina();
    EXPECT_EQ(Uscita(), "Nome da inserire: Nome da eliminare: Nome eliminato: \n");
    EXPECT_EQ(Catena(), Nomi{"Anna"});
}

TEST_F(Dialogo, SvuotaListaReportsEachNameInOrderThenTheEmptyList) {
    Riempi({"Gamma", "Alfa", "Beta"});
    SvuotaLista();
    EXPECT_EQ(Uscita(), "Nome eliminato: Alfa\nNome eliminato: Beta\nNome eliminato: Gamma\nLista vuota\n");
    EXPECT_TRUE(ListaVuota());
    EXPECT_EQ(testa, nullptr);
    SvuotaLista();
    EXPECT_EQ(Uscita(), "Lista vuota\n");
}

TEST_F(Dialogo, NamesAreTokensOverSixWhitespaceBytes) {
    // Only tab, line feed, vertical tab, form feed, carriage return and space
    // separate tokens; NUL, other control bytes, NEL and no-break space do not.
    Digita(std::string("\t\n\v\f\r a\0\x1c\x85\xa0z\tb", 14));
    EXPECT_EQ(LeggiNome(), std::string("a\0\x1c\x85\xa0z", 6));
    EXPECT_EQ(LeggiNome(), "b");
    EXPECT_EQ(LeggiNome(), "");
    EXPECT_FALSE(SaltaSpazi());
}

TEST_F(Dialogo, LeggiNumeroReadsA32BitDecimalAndDropsWhatIsNot) {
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
        {"2147483648 5", std::nullopt, " 5"},
        {"-2147483649", std::nullopt, ""},
        {"99999999999999999999999abc 5", std::nullopt, " 5"},
        {"abc 5", std::nullopt, " 5"},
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
    int chiamate_ = 0;
    char altro_[5] = {'A', 'n', 'n', 'a', ' '};
};

// Fails every read, as a closed or broken descriptor does.
class Guasto : public std::streambuf {
    int underflow() override { throw std::ios_base::failure("read error"); }
};

TEST_F(Dialogo, TheEndOfInputStaysTheEnd) {
    FineEPoi fine;
    std::cin.rdbuf(&fine);
    EXPECT_FALSE(SaltaSpazi());
    EXPECT_EQ(LeggiNome(), "");
    EXPECT_EQ(LeggiNumero(), std::nullopt);
}

TEST_F(Dialogo, AReadErrorEndsTheInput) {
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
    int chiamate_ = 0;
    char testo_[4] = {'A', 'n', 'n', 'a'};
};

TEST_F(Dialogo, AReadErrorIsToldApartFromTheEnd) {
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
        const Nomi letti = {LeggiNome(), LeggiNome()};  // the second finds the input still ended
        EXPECT_EQ(letti, (Nomi{caso.nome, ""}));
        EXPECT_EQ(std::make_pair(std::cin.eof(), IngressoIntegro()), std::make_pair(true, caso.integro)) << caso.nome;
    }
}

TEST_F(Dialogo, ALongNameIsReadByteForByteAcrossItsBlocks) {
    // Lengths on each side of where a name leaves its first 4 KiB and where
    // each block of 1 MiB ends after that, with one, two, three and four blocks.
    constexpr std::size_t inizio = 4096;
    constexpr std::size_t blocco = std::size_t{1} << 20;
    for (const std::size_t lunghezza :
         {inizio - 1, inizio, inizio + 1, inizio + blocco - 1, inizio + blocco, inizio + blocco + 1,
          inizio + 2 * blocco + 1, inizio + 3 * blocco - 1, inizio + 4 * blocco}) {
        std::string nome(lunghezza, '\0');
        for (std::size_t i = 0; i < lunghezza; ++i) nome[i] = static_cast<char>('!' + (i * 7 + i / 4093) % 94);
        Digita(nome + " Bruno");
        EXPECT_TRUE(LeggiNome() == nome) << lunghezza;  // not EXPECT_EQ, which would print megabytes
        EXPECT_EQ(Resto(), " Bruno") << lunghezza;
    }
}

}  // namespace
