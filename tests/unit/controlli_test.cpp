// The C++ library's own checks are on in the code as the program is built:
// an access out of bounds in the types that hold and read the names stops
// the program, rather than read or write past them.
#include <gtest/gtest.h>

#include <csignal>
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

// A check stops the program in the library's own way, which a crash of any
// other kind, such as a write through a null pointer or a bare abort(), is
// not. libc++ from 18, in its hardening modes short of debug, runs a trap
// instruction, which writes nothing; the others write a line on standard
// error, matched here without its file, function and condition, which change
// between versions. libc++'s version reads 14000 for 14, 160000 for 16.
#if defined(_LIBCPP_HARDENING_MODE) && _LIBCPP_HARDENING_MODE != _LIBCPP_HARDENING_MODE_DEBUG
// Tells a program ended by a trap instruction: SIGILL on x86, SIGTRAP on ARM.
bool Intrappolato(int stato) { return WIFSIGNALED(stato) && (WTERMSIG(stato) == SIGILL || WTERMSIG(stato) == SIGTRAP); }

TEST_P(ControlliDeathTest, StopsTheProgram) { EXPECT_EXIT(GetParam().fai(), Intrappolato, ""); }
#else
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 15000
constexpr const char* rigaDelControllo = "assertion .* failed";
#elif defined(_LIBCPP_VERSION)
constexpr const char* rigaDelControllo = "_LIBCPP_ASSERT '.*' failed";
#else
constexpr const char* rigaDelControllo = "Assertion '.*' failed";  // libstdc++, MinGW's as well
#endif

TEST_P(ControlliDeathTest, StopsTheProgram) { EXPECT_DEATH(GetParam().fai(), rigaDelControllo); }
#endif

}  // namespace
