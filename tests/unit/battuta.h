// Input typed by a test in place of standard input: a string, handed over
// as a terminal or a pipe would, a piece at a time.
#ifndef NOMI_TESTS_BATTUTA_H
#define NOMI_TESTS_BATTUTA_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "console.h"

// What the test types, and how much of it has been handed over.
struct Battuta {
    std::string testo;        // the bytes of the input
    std::size_t passo = 0;    // the most that one read hands over
    bool guasto = false;      // whether the input ends in a failed read rather than its end
    std::size_t dato = 0;     // how many bytes have been handed over
    std::size_t fini = 0;     // how many times its end has been given
    std::size_t letture = 0;  // how many reads were served
};

// The input being typed.
inline Battuta battuta;

// Serves one read of the input typed. Asked again after its end, it hands
// over its bytes once more, as a terminal does after Ctrl-D, and then ends
// for good.
inline std::ptrdiff_t Servi(char* dove, std::size_t quanti) {
    Battuta& b = battuta;
    ++b.letture;
    if (b.dato == b.testo.size()) {
        if (++b.fini == 1) b.dato = 0;
        return b.guasto ? -1 : 0;
    }
    const std::size_t pezzo = std::min({quanti, b.passo, b.testo.size() - b.dato});
    std::memcpy(dove, b.testo.data() + b.dato, pezzo);
    b.dato += pezzo;
    return static_cast<std::ptrdiff_t>(pezzo);
}

// Makes testo the whole input from here on: its bytes, handed over at most
// passo at a time, then the end of the input, or a failed read when
// guasto.
inline void Digita(std::string testo, std::size_t passo = std::numeric_limits<std::size_t>::max(),
                   bool guasto = false) {
    battuta = {std::move(testo), passo, guasto};
    LeggiDa(Servi);
}

#endif
