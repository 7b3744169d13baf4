// A test fixture that types the input and reads back what was written:
// standard output goes to a string, and the input is typed with Digita.
#ifndef NOMI_TESTS_DIALOGO_H
#define NOMI_TESTS_DIALOGO_H

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>

#include "battuta.h"

// Standard output on a string, and the input typed by the test, for the
// length of one test.
class Dialogo : public ::testing::Test {
protected:
    void SetUp() override {
        vecchiaUscita_ = std::cout.rdbuf(&uscita_);
        Digita("");
    }

    void TearDown() override { std::cout.rdbuf(vecchiaUscita_); }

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
