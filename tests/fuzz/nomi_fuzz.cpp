// Runs the whole program on each input, given to it as its standard input.
//
// The program is built into this target unchanged, with its main renamed, and
// the sanitizers judge each run: a crash, an invalid access, undefined
// behaviour, a leak or a run that does not end is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "finta.h"
#include "lista.h"

int nomi_main();

// The last byte of each input tells how its other bytes come and how the
// writes go: its high four bits, as a power of two, the most that one read
// hands over and, when bit 1 is set, the most that one write takes; bit 2
// interrupts every read and write once, bit 3 makes the fifth write fail,
// and bit 0 ends the input with a failed read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    if (quanti == 0) return 0;
    const std::uint8_t modo = dati[quanti - 1];
    const std::size_t passo = std::size_t{1} << (modo >> 4);
    Digita(std::string(reinterpret_cast<const char*>(dati), quanti - 1), passo, (modo & 1) != 0);
    Pulisci();
    battuta.interrotta = uscita.interrotta = (modo & 4) != 0;
    if ((modo & 2) != 0) uscita.passo = passo;
    if ((modo & 8) != 0) uscita.guasta = 5;
    const int stato = nomi_main();
    // Every input ends the program, by choice 5 or by running out, with the
    // list emptied; a failed read or write is owned up to, and only one that
    // happened.
    const bool guasto =
        (battuta.guasto && battuta.fini > 0) || (uscita.guasta != 0 && uscita.chiamate >= uscita.guasta);
    if (stato != (guasto ? 1 : 0)) std::abort();
    if (testa != nullptr) std::abort();
    return 0;
}
