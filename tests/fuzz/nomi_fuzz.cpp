// Runs the whole program on each input, given to it as its standard input.
//
// The program is built into this target unchanged, with its main renamed, and
// the sanitizers judge each run: a crash, an invalid access, undefined
// behaviour, a leak or a run that does not end is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "battuta.h"
#include "lista.h"

int nomi_main();

namespace {

// Takes every byte written and keeps none: a short input can ask for a long
// output (print a long list many times), and nothing here reads it.
class Scarico : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize quanti) override { return quanti; }
};

}  // namespace

// The last byte of each input tells how its other bytes come: in pieces of
// 2 to the power of its high four bits, and ended by a failed read when its
// low bit is set.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    if (quanti == 0) return 0;
    const std::uint8_t modo = dati[quanti - 1];
    Digita(std::string(reinterpret_cast<const char*>(dati), quanti - 1), std::size_t{1} << (modo >> 4),
           (modo & 1) != 0);
    Scarico uscita;
    std::streambuf* const vecchiaUscita = std::cout.rdbuf(&uscita);
    std::streambuf* const vecchioErrore = std::cerr.rdbuf(&uscita);
    const int stato = nomi_main();
    std::cout.rdbuf(vecchiaUscita);
    std::cerr.rdbuf(vecchioErrore);
    // Every input ends the program, by choice 5 or by running out, with the
    // list emptied; a read error is owned up to, and only one that happened.
    if (stato != 0 && !(stato == 1 && battuta.guasto && battuta.fini > 0)) std::abort();
    if (testa != nullptr) std::abort();
    return 0;
}
