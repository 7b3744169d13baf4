// A test fixture that types the input and reads back what was written: the
// input is typed with Digita, and standard output is kept by the system's
// calls that the tests play.
#ifndef NOMI_TESTS_DIALOGO_H
#define NOMI_TESTS_DIALOGO_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "console.h"
#include "finta.h"

// Returns the tokens still unread, each followed by one blank.
inline std::string Resto() {
    std::string resto;
    while (SaltaSpazi()) resto += LeggiNome() + ' ';
    return resto;
}

// An empty input and empty channels at the start of each test.
class Dialogo : public ::testing::Test {
protected:
    void SetUp() override {
        Pulisci();
        Digita("");
        ChiudiUscita();
    }

    // Returns what was written on standard output since the last call.
    static std::string Uscita() {
        std::string testo = uscita.testo;
        uscita.testo.clear();
        return testo;
    }

    // Returns how many reads the input has served since it was typed.
    static std::size_t Letture() { return battuta.letture; }
};

#endif
