// The program's entry: the menu loop.
#include <cstdint>
#include <new>
#include <string_view>

#include "console.h"
#include "lista.h"

namespace {

// The choice that ends the program.
constexpr std::int32_t sceltaFine = 5;

// Writes the menu block: an empty line, then the five choices between two rules.
void PresentaMenu() {
    constexpr std::string_view righe[] = {
        "",
        "------------",
        "1. Inserisci un nome",
        "2. Elimina un nome",
        "3. Visualizza la lista",
        "4. Svuota la lista",
        "5. Fine",
        "------------",
    };
    for (const std::string_view riga : righe) ScriviRiga(riga);
}

// Reads the user's choice. The end of the input ends the program as choice 5
// does, and a token that is no number brings the menu back as a number out of
// range does, so that no input can keep the loop going without being read.
std::int32_t LeggiScelta() {
    if (!SaltaSpazi()) return sceltaFine;
    return LeggiNumero().value_or(0);
}

// Reports a failure on standard error as one line and gives the exit status.
int Fallisci(std::string_view riga) {
    Segnala(riga);
    return 1;
}

// Shows the menu and carries out the user's choices until choice 5 or the end
// of the input, then empties the list; false when memory ran out on the way.
bool Dialoga() {
    try {
        Inizializza();
        std::int32_t scelta = 0;
        do {
            PresentaMenu();
            Chiedi("Inserisci la tua scelta ");
            scelta = LeggiScelta();
            switch (scelta) {
                case 1: Inserisci(); break;
                case 2: Elimina(); break;
                case 3: Visualizza(); break;
                case 4: SvuotaLista(); break;
                default: break;  // 5 leaves the loop; any other number shows the menu again
            }
        } while (scelta != sceltaFine);
        SvuotaLista();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

// Runs the dialogue, then tells on standard error and in the exit status
// whatever went wrong on its way.
int main() {
    const bool memoriaBastata = Dialoga();
    const bool ingressoIntegro = ChiudiIngresso();
    const bool uscitaIntegra = ChiudiUscita();
    if (!memoriaBastata) return Fallisci("nomi: memoria esaurita");
    int stato = 0;
    if (!ingressoIntegro) stato = Fallisci("nomi: errore di lettura, il resto dell'ingresso e' andato perso");
    if (!uscitaIntegra) stato = Fallisci("nomi: errore di scrittura, parte del testo e' andata persa");
    return stato;
}
