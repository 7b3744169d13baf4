// Runs the whole program on each input, given to it as its standard input.
//
// The program is built into this target unchanged, with its main renamed, and
// the sanitizers judge each run: a crash, an invalid access, undefined
// behaviour, a leak or a run that does not end is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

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

// Turns off the standard streams' sharing with C's once, before any run: the
// program's own call then finds it off already and leaves the buffers set
// below in place, instead of putting the real descriptors back.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::ios_base::sync_with_stdio(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    std::stringbuf ingresso(std::string(reinterpret_cast<const char*>(dati), quanti), std::ios_base::in);
    Scarico uscita;
    std::streambuf* const vecchioIngresso = std::cin.rdbuf(&ingresso);  // also clears the end of the last run
    std::streambuf* const vecchiaUscita = std::cout.rdbuf(&uscita);
    const int stato = nomi_main();
    std::cin.rdbuf(vecchioIngresso);
    std::cout.rdbuf(vecchiaUscita);
    // Every input ends the program, by choice 5 or by running out, with the list emptied.
    if (stato != 0 || testa != nullptr) std::abort();
    return 0;
}
