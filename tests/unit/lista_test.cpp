// Unit tests of the list operations, talking to them through the console.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "allocazioni.h"
#include "dialogo.h"
#include "lista.h"
#include "testi.h"

namespace {

using namespace testi;

using Nomi = std::vector<std::string>;

// Starts every test with an empty list and leaves none behind.
class Lista : public Dialogo {
protected:
    void SetUp() override {
        Dialogo::SetUp();
        Inizializza();
    }

    void TearDown() override {
        // SvuotaLista writes its lines on the output channel after the test's last check; they
        // stay there until the Pulisci of the next SetUp drops them.
        SvuotaLista();
        Dialogo::TearDown();
    }

    // Inserts each name through the dialogue, and forgets what it wrote.
    static void Riempi(const Nomi& nomi) {
        for (const std::string& nome : nomi) {
            // Digita replaces the whole input, so each name stands alone in it. A name holding a
            // blank would go in cut at the blank, since Inserisci takes one token.
            Digita(nome);
            Inserisci();
        }
        Uscita();
    }

    // Runs operazione on a name of 2 MiB while no block over 64 KiB can be
    // had; true when it ran out of memory.
    static bool SenzaMemoria(void (*operazione)()) {
        // Typed before the limit is set, because the 2 MiB text needs a block far over 64 KiB
        // itself; the refusal then falls on operazione alone.
        Digita(std::string(std::size_t{2} << 20, 'n'));
        RifiutaOltre(std::size_t{64} << 10);
        bool esaurita = false;
        try {
            operazione();
        } catch (const std::bad_alloc&) {
            esaurita = true;
        }
        // The limit is lifted on both paths, with or without bad_alloc, so that the vectors and
        // strings the test builds next can be had.
        RifiutaOltre(std::numeric_limits<std::size_t>::max());
        return esaurita;
    }

    // Returns the nodes of the list, in order.
    static std::vector<const Nodo*> Nodi() {
        // The pointers tell nodes apart even when their names are equal, but they hold only while
        // those nodes stay in the list.
        std::vector<const Nodo*> nodi;
        for (const Nodo* nodo = testa; nodo != nullptr; nodo = nodo->succ) nodi.push_back(nodo);
        return nodi;
    }

    // Returns the names of the list, in order.
    static Nomi Catena() {
        Nomi nomi;
        for (const Nodo* nodo : Nodi()) nomi.push_back(nodo->nome);
        return nomi;
    }
};

TEST_F(Lista, InserisciKeepsNamesInByteOrder) {
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold just "a".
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
    // Bytes compare as unsigned: 0x7a of "zeta" comes before 0x80, and that before 0xc3. The zero
    // byte counts too, so "a", 0, "b" falls between "a" and "ab".
    for (const auto& caso : casi) {
        Riempi(caso.inseriti);
        EXPECT_EQ(Catena(), caso.attesi);
        SvuotaLista();
        Uscita();
    }
}

TEST_F(Lista, InserisciPutsAnEqualNameBeforeTheHeadButAfterLaterEquals) {
    // Equal names print alike, so only the nodes themselves show where a new one went.
    Riempi({"Anna", "Anna", "Bruno", "Bruno"});
    const std::vector<const Nodo*> prima = Nodi();
    Riempi({"Anna", "Bruno"});
    const std::vector<const Nodo*> dopo = Nodi();
    // Stops the test here if the chain is wrong, since the iterators below need at least two
    // nodes. With A1 A2 B1 B2 before, the chain is now A3 A1 A2 B1 B2 B3, and dropping both ends
    // must give the old four.
    ASSERT_EQ(Catena(), (Nomi{"Anna", "Anna", "Anna", "Bruno", "Bruno", "Bruno"}));
    EXPECT_EQ(dopo.front(), testa);
    EXPECT_EQ(std::vector<const Nodo*>(dopo.begin() + 1, dopo.end() - 1), prima)
        << "the new Anna goes in front of the head, the new Bruno behind every Bruno";
}

TEST_F(Lista, InserisciPromptsAndTakesOneToken) {
    Digita("  Anna Bruno\n");
    Inserisci();
    EXPECT_EQ(Uscita(), chiediNome);
    EXPECT_EQ(Catena(), Nomi{"Anna"});
    EXPECT_EQ(Resto(), "Bruno ");
}

TEST_F(Lista, InserisciAtTheEndOfInputInsertsTheEmptyNameFirst) {
    Riempi({"Anna"});
    // Blanks alone hold no token, so the name read is empty, and an empty name sorts before any
    // other.
    Digita(" \n");
    Inserisci();
    EXPECT_EQ(Catena(), (Nomi{"", "Anna"}));
    Uscita();
    Visualizza();
    EXPECT_EQ(Uscita(), inizioElenco + "\nAnna\n" + fineElenco);
}

TEST_F(Lista, VisualizzaWritesEveryNameBetweenHeaderAndFooter) {
    Visualizza();
    EXPECT_EQ(Uscita(), inizioElenco + fineElenco);
    Riempi({"Verdi", "Bianchi"});
    Visualizza();
    Visualizza();
    const std::string elenco = inizioElenco + "Bianchi\nVerdi\n" + fineElenco;
    EXPECT_EQ(Uscita(), elenco + elenco);
    EXPECT_EQ(Catena(), (Nomi{"Bianchi", "Verdi"}));
}

TEST_F(Lista, EliminaRemovesTheFirstExactMatch) {
    const struct {
        Nomi prima;
        std::string nome;
        std::string riga;
        Nomi dopo;
    } casi[] = {
        {{}, "Anna", vuota, {}},
        {{"Anna"}, "Anna", eliminato + "Anna\n", {}},
        {{"Anna"}, "Bruno", inesistente, {"Anna"}},
        {{"Alfa", "Beta", "Gamma"}, "Alfa", eliminato + "Alfa\n", {"Beta", "Gamma"}},
        {{"Alfa", "Beta", "Gamma"}, "Beta", eliminato + "Beta\n", {"Alfa", "Gamma"}},
        {{"Alfa", "Beta", "Gamma"}, "Gamma", eliminato + "Gamma\n", {"Alfa", "Beta"}},
        {{"Alfa", "Alfa", "Beta"}, "Alfa", eliminato + "Alfa\n", {"Alfa", "Beta"}},
        {{"Alfa"}, "alfa", inesistente, {"Alfa"}},
        {{"Alfa"}, "ALFA", inesistente, {"Alfa"}},
        {{"Alfa"}, "Alf", inesistente, {"Alfa"}},
        {{"Alfa"}, "Alfabeto", inesistente, {"Alfa"}},
        {{"\xc3\xa9t\xc3\xa9"}, "\xc3\x89t\xc3\xa9", inesistente, {"\xc3\xa9t\xc3\xa9"}},
        {{"\xc3\xa9t\xc3\xa9"}, "\xc3\xa9t\xc3\xa9", eliminato + "\xc3\xa9t\xc3\xa9\n", {}},
    };
    // A match needs every byte: "Alf" and "Alfabeto" fail on length, and the capital and small
    // accented letters differ in their second byte alone, 0x89 against 0xa9.
    for (const auto& caso : casi) {
        Riempi(caso.prima);
        Digita(caso.nome + "\n");
        Elimina();
        EXPECT_EQ(Uscita(), chiediEliminare + caso.riga) << caso.nome;
        EXPECT_EQ(Catena(), caso.dopo) << caso.nome;
        SvuotaLista();
        Uscita();
    }
}

TEST_F(Lista, EliminaAtTheTailLetsALaterNameFollowThePredecessor) {
    Riempi({"Alfa", "Beta"});
    Digita("Beta");
    Elimina();
    // The new last node must end the chain; a link left to the removed node would lead the next
    // insertion into freed memory.
    EXPECT_EQ(testa->succ, nullptr);
    Riempi({"Gamma"});
    EXPECT_EQ(Catena(), (Nomi{"Alfa", "Gamma"}));
}

TEST_F(Lista, EliminaTakesItsTokenEvenFromAnEmptyList) {
    // The 5 is taken as the name to delete although there is nothing to delete; left unread, it
    // would be the next token in place of the 3.
    Digita("5\n3\n");
    Elimina();
    EXPECT_EQ(Uscita(), chiediEliminare + vuota);
    EXPECT_EQ(Resto(), "3 ");
}

TEST_F(Lista, EliminaAtTheEndOfInputLooksForTheEmptyName) {
    Riempi({"Anna"});
    Digita("");
    Elimina();
    EXPECT_EQ(Uscita(), chiediEliminare + inesistente);
    Digita("");
    Inserisci();
    Digita("");
    Elimina();
    // The first Uscita has already taken the earlier lines, so this one spans an insertion and a
    // deletion; the empty name leaves just the line's end after eliminato.
    EXPECT_EQ(Uscita(), chiediNome + chiediEliminare + eliminato + "\n");
    EXPECT_EQ(Catena(), Nomi{"Anna"});
}

TEST_F(Lista, SvuotaListaReportsEachNameInOrderThenTheEmptyList) {
    Riempi({"Gamma", "Alfa", "Beta"});
    SvuotaLista();
    EXPECT_EQ(Uscita(), eliminato + "Alfa\n" + eliminato + "Beta\n" + eliminato + "Gamma\n" + vuota);
    EXPECT_TRUE(ListaVuota());
    EXPECT_EQ(testa, nullptr);
    // Emptying an empty list is allowed and writes vuota alone, which TearDown counts on after
    // tests that leave no names.
    SvuotaLista();
    EXPECT_EQ(Uscita(), vuota);
}

TEST_F(Lista, ANameThatMemoryCannotHoldLeavesTheListAsItWas) {
    // A node is linked in only once its name is whole, and the token read to
    // delete a name is no node at all.
    Riempi({"Alfa", "Beta"});
    const std::vector<const Nodo*> nodi = Nodi();
    EXPECT_TRUE(SenzaMemoria(Inserisci));
    // Comparing addresses shows that the very same nodes are still linked in the same order, which
    // equal names would not prove.
    EXPECT_EQ(Nodi(), nodi);
    EXPECT_TRUE(SenzaMemoria(Elimina));
    EXPECT_EQ(Nodi(), nodi);
}

TEST_F(Lista, RemovingNamesGivesBackEveryBlockThatInsertingThemTook) {
    const std::string lungo(100, 'L');  // too long to be kept inside the string itself
    const std::string giro = "Bruno Carla " + lungo + " " + lungo + " ";
    // Both rounds are typed at once, four tokens each: three to insert and one to delete. Typing
    // between the counts would change the blocks held by the input itself.
    Digita(giro + giro);
    // The first round lets any buffer that the reading keeps for later settle;
    // the second one is counted.
    std::size_t vuota = 0;
    std::size_t due = 0;
    std::size_t tre = 0;
    // Inside this test, this count and vuota hide the texts of the same names that the other tests
    // compare with.
    std::size_t eliminato = 0;
    std::size_t svuotata = 0;
    // Each round starts from an empty list and overwrites the counts of the one before. What the
    // operations write takes no block, as it goes into room set aside beforehand.
    for (int volta = 0; volta < 2; ++volta) {
        vuota = BlocchiVivi();
        Inserisci();
        Inserisci();
        due = BlocchiVivi();
        Inserisci();
        tre = BlocchiVivi();
        Elimina();
        eliminato = BlocchiVivi();
        SvuotaLista();
        svuotata = BlocchiVivi();
    }
    // At least, not exactly, since how many blocks a node and its string take is up to the
    // library.
    EXPECT_GE(due - vuota, 2U) << "a node for each name";
    EXPECT_GE(tre - due, 2U) << "a node and the bytes of the long name";
    EXPECT_EQ(eliminato, due) << "Elimina gives back what Inserisci took";
    EXPECT_EQ(svuotata, vuota) << "SvuotaLista gives back what Inserisci took";
}

}  // namespace
