// The program's entry: the menu loop.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "console.h"
#include "lista.h"

#ifdef NOMI_PAGINA
#include <emscripten.h>
#endif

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

// Gives standard input back the bytes read ahead, then tells on standard
// error, one line each and always in this order, whatever went wrong on the
// way; returns the exit status. Nothing here needs memory.
int Concludi(bool memoriaBastata) {
    const bool ingressoIntegro = ChiudiIngresso();
    const bool uscitaIntegra = ChiudiUscita();
    const struct {
        bool guasto;
        std::string_view riga;
    } guasti[] = {
        {!ingressoIntegro, "nomi: errore di lettura, il resto dell'ingresso e' andato perso"},
        {!uscitaIntegra, "nomi: errore di scrittura, parte del testo e' andata persa"},
        {!memoriaBastata, "nomi: memoria esaurita"},
    };
    int stato = 0;
    for (const auto& guasto : guasti) {
        if (!guasto.guasto) continue;
        Segnala(guasto.riga);
        stato = 1;
    }
    return stato;
}

// Ends the program at once with status stato. In the web page, once the
// program has waited for the user, Emscripten keeps its runtime alive, and
// neither exit nor main's return would end it: it is made to end, which runs
// the exit handlers and tells the page the status.
[[noreturn]] void Esci(int stato) {
#ifdef NOMI_PAGINA
    emscripten_force_exit(stato);
#else
    std::exit(stato);
#endif
}

// Ends the program where memory has run out, from inside the allocation that
// failed. Throwing std::bad_alloc instead would need memory of its own, which
// a C++ library may be unable to find just then.
[[noreturn]] void MemoriaEsaurita() { Esci(Concludi(false)); }

}  // namespace

// Shows the menu and carries out the user's choices until choice 5 or the end
// of the input, then empties the list and ends, telling whatever went wrong.
int main() {
    std::set_new_handler(MemoriaEsaurita);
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
    const int stato = Concludi(true);
#ifdef NOMI_PAGINA
    Esci(stato);
#endif
    return stato;
}
