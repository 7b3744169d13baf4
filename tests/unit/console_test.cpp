// Unit tests of the console reads: tokens, whitespace, numbers and the end of input.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "console.h"
#include "dialogo.h"

namespace {

using Console = Dialogo;

TEST_F(Console, NamesAreTokensOverSixWhitespaceBytes) {
    // Only tab, line feed, vertical tab, form feed, carriage return and space
    // separate tokens; NUL, other control bytes, NEL and no-break space do not.
    Digita(std::string("\t\n\v\f\r a\0\x1c\x85\xa0z\tb", 14));
    EXPECT_EQ(LeggiNome(), std::string("a\0\x1c\x85\xa0z", 6));
    EXPECT_EQ(LeggiNome(), "b");
    EXPECT_EQ(LeggiNome(), "");
    EXPECT_FALSE(SaltaSpazi());
}

TEST_F(Console, LeggiNumeroReadsA32BitDecimalAndDropsWhatIsNot) {
    const struct {
        std::string testo;
        std::optional<std::int32_t> numero;
        std::string resto;
    } casi[] = {
        {"3\n", 3, "\n"},
        {"+3 x", 3, " x"},
        {" \n 03", 3, ""},
        {"-0", 0, ""},
        {"-17", -17, ""},
        {"2147483647", 2147483647, ""},
        {"-2147483648", -2147483647 - 1, ""},
        {"3abc d", 3, "abc d"},
        {"1Mario", 1, "Mario"},
        {"0x10", 0, "x10"},
        {"2147483648 5", std::nullopt, " 5"},
        {"-2147483649", std::nullopt, ""},
        {"99999999999999999999999abc 5", std::nullopt, " 5"},
        {"abc 5", std::nullopt, " 5"},
        {"+-5 5", std::nullopt, " 5"},
        {"- 5", std::nullopt, " 5"},
        {"+", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& caso : casi) {
        Digita(caso.testo);
        EXPECT_EQ(LeggiNumero(), caso.numero) << caso.testo;
        EXPECT_EQ(Resto(), caso.resto) << caso.testo;
    }
}

// Gives EOF once and then more bytes, as a terminal does after Ctrl-D.
class FineEPoi : public std::streambuf {
    int underflow() override {
        if (chiamate_++ == 0) return traits_type::eof();
        setg(altro_, altro_, altro_ + 5);
        return 'A';
    }
    int chiamate_ = 0;                           // how many reads were asked for
    char altro_[5] = {'A', 'n', 'n', 'a', ' '};  // what comes after the end
};

// Fails every read, as a closed or broken descriptor does.
class Guasto : public std::streambuf {
    int underflow() override { throw std::ios_base::failure("read error"); }
};

TEST_F(Console, TheEndOfInputStaysTheEnd) {
    FineEPoi fine;
    std::cin.rdbuf(&fine);
    EXPECT_FALSE(SaltaSpazi());
    EXPECT_EQ(LeggiNome(), "");
    EXPECT_EQ(LeggiNumero(), std::nullopt);
}

TEST_F(Console, AReadErrorEndsTheInput) {
    Guasto guasto;
    std::cin.rdbuf(&guasto);
    EXPECT_FALSE(SaltaSpazi());
    EXPECT_EQ(LeggiNome(), "");
}

}  // namespace
