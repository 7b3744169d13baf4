// The C++ library's own checks are on in the code as the program is built:
// an access out of bounds in the types that hold and read the names stops
// the program, rather than read or write past them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

// Each access stays within the object's own bytes, or reads none, so that no
// sanitizer can see it: only the library's checks can stop it.

// Reads a byte of a name past its end, within the string itself, where a
// name this short lies.
void OltreIlNome() {
    const std::string nome = "Anna";
    static_cast<void>(nome[nome.size() + 1]);
}

// Takes more out of a piece to write than it holds.
void OltreIlPezzo() {
    std::string_view pezzo = "Anna";
    pezzo.remove_prefix(pezzo.size() + 1);
}

// An access out of bounds.
struct Accesso {
    const char* nome;  // what it reaches for, as the test's name
    void (*fai)();     // makes it
};

// Shows an access by what it reaches for, where the test's parameter is shown.
void PrintTo(const Accesso& accesso, std::ostream* flusso) { *flusso << accesso.nome; }

class ControlliDeathTest : public ::testing::TestWithParam<Accesso> {};

INSTANTIATE_TEST_SUITE_P(Accessi, ControlliDeathTest,
                         ::testing::Values(Accesso{"ANamesBytePastItsEnd", OltreIlNome},
                                           Accesso{"MoreOfAPieceToWriteThanItHolds", OltreIlPezzo}),
                         [](const ::testing::TestParamInfo<Accesso>& info) { return std::string(info.param.nome); });

TEST_P(ControlliDeathTest, StopsTheProgram) { EXPECT_DEATH(GetParam().fai(), ""); }

}  // namespace
