// A test fixture that puts the standard streams on strings, so that a test
// types the input and reads back what was written.
#ifndef NOMI_TESTS_DIALOGO_H
#define NOMI_TESTS_DIALOGO_H

#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

// Standard input and output on strings for the length of one test.
class Dialogo : public ::testing::Test {
protected:
    void SetUp() override {
        vecchioIngresso_ = std::cin.rdbuf(&ingresso_);
        vecchiaUscita_ = std::cout.rdbuf(&uscita_);
        std::cin.clear();
    }

    void TearDown() override {
        std::cin.rdbuf(vecchioIngresso_);
        std::cout.rdbuf(vecchiaUscita_);
        std::cin.clear();
    }

    // Replaces what is left of standard input.
    void Digita(const std::string& testo) {
        ingresso_.str(testo);
        std::cin.clear();
    }

    // Returns what was written since the last call.
    std::string Uscita() {
        std::string testo = uscita_.str();
        uscita_.str("");
        return testo;
    }

    // Returns what is still unread on standard input.
    std::string Resto() {
        return std::string(std::istreambuf_iterator<char>(&ingresso_), std::istreambuf_iterator<char>());
    }

private:
    std::stringbuf ingresso_;                    // what the test types
    std::stringbuf uscita_;                      // what the code under test writes
    std::streambuf* vecchioIngresso_ = nullptr;  // standard input's own buffer, put back at the end
    std::streambuf* vecchiaUscita_ = nullptr;    // standard output's own buffer, put back at the end
};

#endif
