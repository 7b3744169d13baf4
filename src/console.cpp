// The console dialogue: prompts and lines out, tokens in.
#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <list>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Reads standard input through the system's own call, which hands over what
// there is: a line from a terminal, what a pipe holds, the next bytes of a
// file. The C and C++ libraries' reads tell a failed read from the end only on
// some platforms, and some wait to fill their whole count. A read that a
// signal interrupts is made again. On Windows the call keeps the text mode:
// CR LF comes in as LF, and a Ctrl-Z byte ends the input.
std::ptrdiff_t LeggiDescrittore(char* dove, std::size_t quanti) {
    for (;;) {
#ifdef _WIN32
        const int letti = _read(0, dove, static_cast<unsigned>(quanti));
#else
        const ssize_t letti = read(0, dove, quanti);
#endif
        if (letti >= 0 || errno != EINTR) return letti;
    }
}

// Whitespace is these six bytes and no others: every other byte, the zero
// byte and the bytes from 128 up included, belongs to a token.
bool Spazio(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Tells whether c is a decimal digit.
bool Cifra(int c) { return c >= '0' && c <= '9'; }

// How the input stands: it may hand over more, it has ended, or a read
// failed, which ends it too.
enum class Stato { aperto, finito, guasto };

// The input as the reads bring it. The bytes from presi to fine are read and
// not yet taken; a token that runs on past fine waits at the front of the
// buffer for the rest of it, until it fills half the buffer.
constexpr std::size_t misuraLettura = std::size_t{64} << 10;
char lettura[misuraLettura];
char* presi = lettura;           // the next byte to take
char* fine = lettura;            // the end of what was read
Stato stato = Stato::aperto;     // whether more can come
Fonte fonte = LeggiDescrittore;  // where it comes from

// Reads more of the input behind the bytes not yet taken, which move to the
// front of the buffer first; false when nothing came. Once the input has ended
// or failed, nothing more is read from it.
bool Leggi() {
    if (stato != Stato::aperto) return false;
    const std::size_t attesi = fine - presi;
    if (presi != lettura) std::memmove(lettura, presi, attesi);
    presi = lettura;
    fine = lettura + attesi;
    const std::ptrdiff_t letti = fonte(fine, misuraLettura - attesi);
    if (letti <= 0) {
        stato = letti == 0 ? Stato::finito : Stato::guasto;
        return false;
    }
    fine += letti;
    return true;
}

// The next byte of the input, left where it is, or EOF at the end.
int Guarda() { return presi != fine || Leggi() ? static_cast<unsigned char>(*presi) : EOF; }

// Takes the byte that Guarda has just shown.
void Prendi() { ++presi; }

// Takes the token that stands at the front of the input and returns its last
// bytes, which stay valid until the next read. Before them, a token longer
// than half the buffer goes to versa in the pieces that filled it.
template <typename Versa>
std::string_view PrendiToken(Versa versa) {
    std::ptrdiff_t visti = 0;  // how many bytes from presi on are known to belong to the token
    for (;;) {
        visti = std::find_if(presi + visti, fine, Spazio) - presi;
        if (presi + visti != fine) break;  // a blank ends the token
        if (visti > static_cast<std::ptrdiff_t>(misuraLettura / 2)) {
            versa(std::string_view(presi, visti));
            presi = fine;
            visti = 0;
        }
        if (!Leggi()) break;  // and so does the end of the input
    }
    const std::string_view coda(presi, visti);
    presi += visti;
    return coda;
}

// Drops the rest of the token that stands here.
void ScartaToken() {
    PrendiToken([](std::string_view) {});
}

// A long name gathers in blocks of this size, each one allocation. A block
// is small beside a long name, so holding one more than the name costs
// little, and large enough that the allocator takes memory from the system
// and gives it back a MiB at a time rather than in many small steps.
constexpr std::size_t misuraBlocco = std::size_t{1} << 20;

// A block of a long name's bytes. Its bytes are left unset when it is made:
// only those copied in are ever read.
class Blocco {
public:
    Blocco() {}  // NOLINT(modernize-use-equals-default,cppcoreguidelines-pro-type-member-init)

    // Returns where its bytes are.
    char* Byte() { return byte_; }

private:
    char byte_[misuraBlocco];  // the bytes
};

// The bytes of a name too long for the buffer, gathered as they come. Each
// block is one allocation, links and bytes together, so that nothing else
// of the gathering lies among the blocks on the heap.
class Raccolta {
public:
    // Tells whether nothing has been gathered.
    [[nodiscard]] bool Vuota() const { return blocchi_.empty(); }

    // Adds parte at the end of what was gathered.
    void Aggiungi(std::string_view parte) {
        while (!parte.empty()) {
            if (pieno_ == misuraBlocco) {
                blocchi_.emplace_back();
                pieno_ = 0;
            }
            const std::size_t quanti = std::min(parte.size(), misuraBlocco - pieno_);
            std::memcpy(blocchi_.back().Byte() + pieno_, parte.data(), quanti);
            pieno_ += quanti;
            parte.remove_prefix(quanti);
        }
    }

    // Makes the name of what was gathered, at its exact size. Each block goes
    // as soon as its bytes are in the name, and it is always the last one
    // allocated: glibc maps some blocks apart, which go back to the system at
    // once, and carves the others from the top of its heap, which it gives
    // back only from the top down. So the name and the blocks still to copy
    // together hold little more than the name.
    std::string Componi() {
        std::string nome;
        nome.reserve((blocchi_.size() - 1) * misuraBlocco + pieno_);
        // The front block's bytes join the name, and the last block's move
        // into its place, so that the last block can go. Once the two meet,
        // the blocks left hold the rest of the name back to front, its last
        // bytes in the front block.
        std::size_t ultimo = pieno_;  // how many bytes the last block holds
        auto primo = blocchi_.begin();
        // restanti counts the blocks from primo to the end still in their places.
        for (std::size_t restanti = blocchi_.size(); restanti > 1; restanti -= 2, ++primo) {
            nome.append(primo->Byte(), misuraBlocco);
            std::memcpy(primo->Byte(), blocchi_.back().Byte(), ultimo);
            blocchi_.pop_back();
            ultimo = misuraBlocco;
        }
        while (!blocchi_.empty()) {
            nome.append(blocchi_.back().Byte(), blocchi_.size() == 1 ? pieno_ : misuraBlocco);
            blocchi_.pop_back();
        }
        return nome;
    }

private:
    std::list<Blocco> blocchi_;         // the blocks, in the order filled
    std::size_t pieno_ = misuraBlocco;  // how many bytes the last block holds
};

}  // namespace

// Writes a prompt and flushes it, so that it shows before the program waits.
void Chiedi(std::string_view domanda) { std::cout << domanda << std::flush; }

// Writes one whole line, testo then seguito, and flushes it at its end.
void ScriviRiga(std::string_view testo, std::string_view seguito) {
    std::cout << testo << seguito << '\n' << std::flush;
}

// Skips whitespace, line ends included; true when a token follows.
bool SaltaSpazi() {
    do {
        presi = std::find_if_not(presi, fine, Spazio);
        if (presi != fine) return true;
    } while (Leggi());
    return false;
}

// Reads one token as a name; empty when the input has no token left.
std::string LeggiNome() {
    SaltaSpazi();
    Raccolta lungo;  // the bytes of a long name before its last ones
    const std::string_view coda = PrendiToken([&lungo](std::string_view parte) { lungo.Aggiungi(parte); });
    if (lungo.Vuota()) return std::string(coda);
    lungo.Aggiungi(coda);
    return lungo.Componi();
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

// Tells whether every read of the input worked; the end of the input is no
// failure, a read that the system refused is.
bool IngressoIntegro() { return stato != Stato::guasto; }

// Flushes standard output; true when everything written has gone out.
bool UscitaIntegra() { return static_cast<bool>(std::cout.flush()); }

// Leaves standard input's file offset just past the last byte the program
// took, rather than wherever its reads had got to, so that whatever reads the
// same file next starts there. Input that cannot seek, such as a pipe or a
// terminal, stays as it is. Not on Windows: there a text-mode read drops the
// CR of each CR LF, so the bytes read ahead do not tell how far back to go.
void RestituisciResto() {
#ifndef _WIN32
    if (fonte == LeggiDescrittore) lseek(0, -static_cast<off_t>(fine - presi), SEEK_CUR);
#endif
}

// Reads from nuova from now on, as from a new input.
void LeggiDa(Fonte nuova) {
    fonte = nuova;
    presi = fine = lettura;
    stato = Stato::aperto;
}
