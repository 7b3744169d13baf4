// The console dialogue: prompts and lines out, tokens in.
#include "console.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>
#include <list>
#include <string>
#include <string_view>

namespace {

// Whitespace is these six bytes and no others: every other byte, the zero
// byte and the bytes from 128 up included, belongs to a token.
bool Spazio(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Tells whether c is a decimal digit.
bool Cifra(int c) { return c >= '0' && c <= '9'; }

// The next byte of standard input, left where it is, or EOF. Inline, as it
// runs once for every byte of a name.
inline int Guarda() {
    // The stream's state remembers the end, so that nothing is read after it.
    if (!std::cin.good()) return EOF;
    int c = EOF;
    std::ios_base::iostate finale = std::ios_base::eofbit;  // how the input ends, if it ends here
    try {
        c = std::cin.rdbuf()->sgetc();
    } catch (const std::ios_base::failure&) {
        // A stream buffer reports a failed read this way. The input ends
        // here too, but as a failure that the program owns up to at its end.
        finale |= std::ios_base::badbit;
    }
    if (c == EOF) std::cin.setstate(finale);
    return c;
}

// Takes the byte that Guarda has just shown.
void Prendi() { std::cin.rdbuf()->sbumpc(); }

// Takes the rest of the token that stands here, handing each byte to uso.
template <typename Uso>
void PrendiToken(Uso uso) {
    for (int c = Guarda(); c != EOF && !Spazio(c); c = Guarda()) {
        uso(static_cast<char>(c));
        Prendi();
    }
}

// Drops the rest of the token that stands here.
void ScartaToken() {
    PrendiToken([](char) {});
}

// A long name gathers in blocks of this size, each one allocation. A block
// is small beside a long name, so holding one more than the name costs
// little, and large enough that the allocator takes memory from the system
// and gives it back a MiB at a time rather than in many small steps.
constexpr std::size_t misuraBlocco = std::size_t{1} << 20;
using Blocco = std::array<char, misuraBlocco>;

// Makes the name of inizio's bytes, then the blocks', the last block holding
// pieno of them, at its exact size. Each block goes as soon as its bytes are
// in the name, and it is always the last one allocated: glibc maps some
// blocks apart, which go back to the system at once, and carves the others
// from the top of its heap, which it gives back only from the top down. So
// the name and the blocks still to copy together hold little more than the
// name, and a fresh allocation gets memory only as it is written.
std::string Componi(std::string_view inizio, std::list<Blocco>& blocchi, std::size_t pieno) {
    std::string nome;
    nome.reserve(inizio.size() + (blocchi.size() - 1) * misuraBlocco + pieno);
    nome.append(inizio);
    // The front block's bytes join the name, and the last block moves into
    // its place and goes. Once the two meet, the blocks left hold the rest
    // of the name back to front, the last of its bytes in the front block.
    // Moving a whole block moves no unset byte: a new block starts zeroed.
    auto primo = blocchi.begin();
    while (primo != blocchi.end() && primo != std::prev(blocchi.end())) {
        nome.append(primo->data(), misuraBlocco);
        *primo = blocchi.back();
        blocchi.pop_back();
        ++primo;
    }
    while (!blocchi.empty()) {
        nome.append(blocchi.back().data(), blocchi.size() == 1 ? pieno : misuraBlocco);
        blocchi.pop_back();
    }
    return nome;
}

}  // namespace

// Writes a prompt and flushes it, so that it shows before the program waits.
void Chiedi(std::string_view domanda) { std::cout << domanda << std::flush; }

// Writes one whole line, testo then seguito, and flushes it at its end.
void ScriviRiga(std::string_view testo, std::string_view seguito) {
    std::cout << testo << seguito << '\n' << std::flush;
}

// Skips whitespace, line ends included; true when a token follows.
bool SaltaSpazi() {
    while (Spazio(Guarda())) Prendi();
    return Guarda() != EOF;
}

// Reads one token as a name; empty when the input has no token left.
std::string LeggiNome() {
    SaltaSpazi();
    char inizio[4096];                 // the first bytes: a short name needs no more
    std::list<Blocco> blocchi;         // the bytes that follow, in the order read
    char* posto = std::begin(inizio);  // where the next byte goes
    char* fine = std::end(inizio);     // the end of the space that posto is in
    PrendiToken([&](char c) {
        if (posto == fine) {
            posto = blocchi.emplace_back().data();
            fine = posto + misuraBlocco;
        }
        *posto++ = c;
    });
    if (blocchi.empty()) return std::string(std::begin(inizio), posto);
    return Componi(std::string_view(inizio, sizeof inizio), blocchi, misuraBlocco - (fine - posto));
}

// Reads a decimal number: at most one sign, then digits up to the first byte
// that is not one, which stays in the input. Without a digit, or out of the
// range of a 32-bit integer, there is no number, and the rest of the token
// is dropped so that the next read starts afresh.
std::optional<std::int32_t> LeggiNumero() {
    SaltaSpazi();
    const bool negativo = Guarda() == '-';
    if (negativo || Guarda() == '+') Prendi();
    const long long limite = negativo ? -static_cast<long long>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
    bool cifre = false;
    long long valore = 0;  // held at limite + 1 once past it, however many digits follow
    for (int c = Guarda(); Cifra(c); c = Guarda()) {
        cifre = true;
        valore = std::min(valore * 10 + (c - '0'), limite + 1);
        Prendi();
    }
    if (!cifre || valore > limite) {
        ScartaToken();
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negativo ? -valore : valore);
}

// Tells whether every read of standard input worked; the end of the input
// is no failure, a read that the system refused is.
bool IngressoIntegro() { return !std::cin.bad(); }

// Flushes standard output; true when everything written has gone out.
bool UscitaIntegra() { return static_cast<bool>(std::cout.flush()); }

// Leaves standard input's file offset just past the last byte the program
// took, rather than wherever its stream read ahead to, so that whatever reads
// the same file next starts there. Input that cannot seek, such as a pipe or
// a terminal, stays as it is. Not on Windows: there a text-mode read drops
// the CR of each CR LF, so the stream cannot tell how many bytes of the file
// the rest of its buffer came from, and a seek could skip bytes never taken.
void RestituisciResto() {
#ifndef _WIN32
    std::streambuf* const ingresso = std::cin.rdbuf();
    const std::streampos qui = ingresso->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (qui != std::streampos(-1)) ingresso->pubseekpos(qui, std::ios_base::in);
#endif
}
