// Runs the whole program on sessions that reach every place where it takes
// memory, making each of its allocations fail in turn: wherever memory runs
// out, the program must end right there, with what it wrote so far exact, its
// list in order, one line on standard error for each thing that went wrong
// and status 1.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "allocazioni.h"
#include "dialogo.h"
#include "lista.h"
#include "misure.h"
#include "testi.h"

int nomi_main();

namespace {

// How the program's surroundings fail it besides memory.
struct Guasti {
    bool lettura = false;       // whether the input ends in a failed read rather than its end
    std::size_t scrittura = 0;  // the number of the write that fails; 0 for none
};

// How one whole run of the program went.
struct Esito {
    int stato = 0;                // the exit status
    std::string uscita;           // standard output
    std::size_t allocazioni = 0;  // the allocations it asked for
    std::size_t trattenuti = 0;   // the blocks still held once it returned
};

// What the whole run of the session under test wrote, of which a run that
// memory ends must have written the start.
std::string attesa;

// Tells whether the list's names never decrease along its chain.
bool Ordinata() {
    for (const Nodo* nodo = testa; nodo != nullptr && nodo->succ != nullptr; nodo = nodo->succ)
        if (nodo->nome > nodo->succ->nome) return false;
    return true;
}

// Writes on the test's own standard error how a run that is ending went:
// whether its output is the start of attesa, whether its list is in order,
// and what it wrote on its standard error. It is called at exit, since the
// program ends from inside the allocation that failed.
void Referta() {
    const std::string& scritta = uscita.testo;
    const bool esatta = !uscita.traboccato && attesa.compare(0, scritta.size(), scritta) == 0;
    const std::string referto = std::string(esatta ? "uscita esatta\n" : "uscita diversa\n") +
                                (Ordinata() ? "lista in ordine\n" : "lista fuori ordine\n") + errore.testo;
    static_cast<void>(std::fwrite(referto.data(), 1, referto.size(), stderr));
}

// What Referta writes for a run that ended soundly with the lines righe.
::testing::Matcher<const std::string&> Referto(const std::string& righe) {
    return ::testing::Matcher<const std::string&>("uscita esatta\nlista in ordine\n" + righe);
}

class Memoria : public Dialogo {
protected:
    // Types ingresso and makes reads and writes fail as guasti says.
    static void Prepara(const std::string& ingresso, Guasti guasti) {
        Digita(ingresso, senzaLimite, guasti.lettura);
        Pulisci();
        uscita.guasta = guasti.scrittura;
    }

    // Runs the program on ingresso to its end, then empties the list it left.
    static Esito Esegui(const std::string& ingresso, Guasti guasti) {
        Prepara(ingresso, guasti);
        Esito esito;
        const std::size_t vivi = BlocchiVivi();
        const std::size_t prima = Allocazioni();
        esito.stato = nomi_main();
        esito.allocazioni = Allocazioni() - prima;
        const std::size_t scritto = uscita.testo.size();
        SvuotaLista();
        esito.trattenuti = BlocchiVivi() - vivi;
        esito.uscita = uscita.testo.substr(0, scritto);
        return esito;
    }

    // Runs the program on ingresso with its rifiutata-th allocation refused;
    // it is to end there, and Referta tells how.
    static void EseguiSenza(const std::string& ingresso, Guasti guasti, std::size_t rifiutata) {
        Prepara(ingresso, guasti);
        RifiutaLa(Allocazioni() + rifiutata);
        ASSERT_EQ(std::atexit(Referta), 0);
        nomi_main();
    }

    // Expects the program, with its rifiutata-th allocation refused, to end
    // right there with status 1 and righe on its standard error. (The
    // complexity that clang-tidy counts here is that of GoogleTest's macro.)
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    static void FiniscaLi(const std::string& ingresso, Guasti guasti, std::size_t rifiutata, const std::string& righe) {
        EXPECT_EXIT(EseguiSenza(ingresso, guasti, rifiutata), ::testing::ExitedWithCode(1), Referto(righe));
    }
};

TEST_F(Memoria, EveryAllocationThatFailsEndsTheProgramThere) {
    // Names too long to be kept inside a string itself, a name longer than
    // the reader's buffer and one longer than a block, deleted by typing it,
    // the list emptied and filled again, and an input that ends at a prompt.
    const std::string lungo(misuraLettura / 2 + misuraLettura / 8, 'L');
    const std::string enorme(misuraBlocco + 100, 'E');
    const std::string sessioni[] = {
        "1 Rossi 1 Bianchi 3 2 Verdi 5",
        "1 Bartolomeo-Massimiliano 1 Alfa 3 2 Alfa 4 1 Gamma-Gamma-Gamma-Gamma 3 5",
        "1 Beta 1 " + lungo + " 3 2 " + lungo + " 1 " + enorme + " 3 5",
        "1 Cristoforo-Colombo-da-Genova 2",
    };
    for (const std::string& sessione : sessioni) {
        SCOPED_TRACE(sessione.substr(0, 40));
        const Esito intero = Esegui(sessione, {});
        ASSERT_EQ(intero.stato, 0);
        ASSERT_EQ(intero.trattenuti, 0U);
        attesa = intero.uscita;
        for (std::size_t rifiutata = 1; rifiutata <= intero.allocazioni; ++rifiutata) {
            SCOPED_TRACE("allocation " + std::to_string(rifiutata) + " of " + std::to_string(intero.allocazioni));
            FiniscaLi(sessione, {}, rifiutata, testi::memoriaEsaurita);
        }
    }
}

TEST_F(Memoria, EachThingThatWentWrongGetsItsLineInOneOrder) {
    // The new node refused once the name has been read to the end of the
    // input, which a failed read may end, and after the first write failed.
    using testi::ingressoPerso, testi::uscitaPersa, testi::memoriaEsaurita;
    const std::string sessione = "1 Bartolomeo-Massimiliano";
    const struct {
        Guasti guasti;
        std::string righe;
    } casi[] = {
        {{false, 0}, memoriaEsaurita},
        {{true, 0}, ingressoPerso + memoriaEsaurita},
        {{false, 1}, uscitaPersa + memoriaEsaurita},
        {{true, 1}, ingressoPerso + uscitaPersa + memoriaEsaurita},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.righe);
        const Esito intero = Esegui(sessione, caso.guasti);
        attesa = intero.uscita;
        FiniscaLi(sessione, caso.guasti, intero.allocazioni, caso.righe);
    }
}

}  // namespace
