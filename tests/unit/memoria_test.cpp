// Runs the whole program on sessions that reach every place where it takes
// memory, making each of its allocations fail in turn: wherever memory runs
// out, the program must end with what it wrote so far exact, one line on
// standard error and status 1, the list whole, and nothing else held.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "allocazioni.h"
#include "dialogo.h"
#include "lista.h"
#include "misure.h"

int nomi_main();

namespace {

// How one run of the program went.
struct Esito {
    int stato = 0;                // the exit status
    std::string uscita;           // standard output
    std::string errore;           // standard error
    std::size_t allocazioni = 0;  // the allocations it asked for
    std::size_t trattenuti = 0;   // the blocks still held once the list it left was emptied
};

class Memoria : public Dialogo {
protected:
    // Runs the program on ingresso with its rifiutata-th allocation refused
    // (none when 0), then empties the list it left.
    static Esito Esegui(const std::string& ingresso, std::size_t rifiutata) {
        Digita(ingresso);
        Pulisci();
        Esito esito;
        const std::size_t vivi = BlocchiVivi();
        const std::size_t prima = Allocazioni();
        RifiutaLa(rifiutata == 0 ? 0 : prima + rifiutata);
        esito.stato = nomi_main();
        RifiutaLa(0);
        esito.allocazioni = Allocazioni() - prima;
        const std::size_t scritto = uscita.testo.size();
        EXPECT_TRUE(Ordinata()) << "the list left is out of order";
        SvuotaLista();
        esito.trattenuti = BlocchiVivi() - vivi;
        EXPECT_FALSE(uscita.traboccato || errore.traboccato);
        esito.uscita = uscita.testo.substr(0, scritto);
        esito.errore = errore.testo;
        return esito;
    }

    // Tells whether the list's names never decrease along its chain.
    static bool Ordinata() {
        for (const Nodo* nodo = testa; nodo != nullptr && nodo->succ != nullptr; nodo = nodo->succ)
            if (nodo->nome > nodo->succ->nome) return false;
        return true;
    }
};

// Judges a run whose allocation failed against the whole run: it ended for
// lack of memory with what it wrote so far exact, or carried on without that
// allocation; either way it held nothing once its list was emptied.
void Giudica(const Esito& esito, const Esito& intero) {
    const bool finita = esito.stato == 0;  // whether it carried on to the end
    EXPECT_TRUE(finita || esito.stato == 1) << "exit status " << esito.stato;
    EXPECT_EQ(esito.errore, finita ? "" : "nomi: memoria esaurita\n");
    EXPECT_EQ(esito.uscita, finita ? intero.uscita : intero.uscita.substr(0, esito.uscita.size()));
    EXPECT_EQ(esito.trattenuti, 0U);
}

TEST_F(Memoria, EveryAllocationThatFailsEndsTheProgramSoundly) {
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
        const Esito intero = Esegui(sessione, 0);
        ASSERT_EQ(intero.stato, 0);
        ASSERT_EQ(intero.trattenuti, 0U);
        for (std::size_t rifiutata = 1; rifiutata <= intero.allocazioni; ++rifiutata) {
            SCOPED_TRACE("allocation " + std::to_string(rifiutata) + " of " + std::to_string(intero.allocazioni));
            Giudica(Esegui(sessione, rifiutata), intero);
        }
    }
}

}  // namespace
