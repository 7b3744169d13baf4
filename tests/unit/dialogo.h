// A test fixture that types the input and reads back what was written:
// standard output goes to a string, and the input comes from a string that
// the fixture hands over as a terminal or a pipe would, a piece at a time.
#ifndef NOMI_TESTS_DIALOGO_H
#define NOMI_TESTS_DIALOGO_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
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

// Standard output on a string, and the input typed by the test, for the
// length of one test.
class Dialogo : public ::testing::Test {
protected:
    void SetUp() override {
        vecchiaUscita_ = std::cout.rdbuf(&uscita_);
        Digita("");
    }

    void TearDown() override { std::cout.rdbuf(vecchiaUscita_); }

    // Makes testo the whole input from here on: its bytes, handed over at most
    // passo at a time, then the end of the input, or a failed read when
    // guasto.
    static void Digita(std::string testo, std::size_t passo = std::numeric_limits<std::size_t>::max(),
                       bool guasto = false) {
        battuta = {std::move(testo), passo, guasto};
        LeggiDa(Servi);
    }

    // Returns what was written since the last call.
    std::string Uscita() {
        std::string testo = uscita_.str();
        uscita_.str("");
        return testo;
    }

    // Returns the tokens still unread, each followed by one blank.
    static std::string Resto() {
        std::string resto;
        while (SaltaSpazi()) resto += LeggiNome() + ' ';
        return resto;
    }

    // Returns how many reads the input has served since it was typed.
    static std::size_t Letture() { return battuta.letture; }

private:
    std::stringbuf uscita_;                    // what the code under test writes
    std::streambuf* vecchiaUscita_ = nullptr;  // standard output's own buffer, put back at the end
};

#endif
