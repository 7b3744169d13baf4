// The console dialogue: prompts and lines out, tokens in.
//
// Standard input is read through the system's own call, which hands over
// what there is: a line from a terminal, what a pipe holds, the next bytes of
// a file. The C and C++ libraries' reads tell a failed read from the end only
// on some platforms, and some wait to fill their whole count. Output goes out
// through the system's call too, each text in one call where it can: the C
// and C++ streams cut a long line wherever their buffers end, and cost more
// than the rest of the dialogue.
#include "console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <list>
#include <new>

#include "misure.h"
#include "piattaforma.h"

namespace {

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
char lettura[misuraLettura];
char* presi = lettura;        // the next byte to take
char* fine = lettura;         // the end of what was read
Stato stato = Stato::aperto;  // whether more can come

// What Guarda shows at the end of the input.
constexpr int nessuno = -1;

// Whether a prompt or a line failed to go out whole.
bool uscitaGuasta = false;

// Reads more of the input behind the bytes not yet taken, which move to the
// front of the buffer first; false when nothing came. A read that a signal
// interrupts is made again. Once the input has ended or failed, nothing more
// is read from it.
bool Leggi() {
    if (stato != Stato::aperto) return false;
    const std::size_t attesi = fine - presi;
    if (presi != lettura) std::memmove(lettura, presi, attesi);
    presi = lettura;
    fine = lettura + attesi;
    std::ptrdiff_t letti = 0;
    do letti = LeggiIngresso(fine, misuraLettura - attesi);
    while (letti < 0 && errno == EINTR);
    if (letti <= 0) {
        stato = letti == 0 ? Stato::finito : Stato::guasto;
        return false;
    }
    fine += letti;
    return true;
}

// The next byte of the input, left where it is, or nessuno at the end.
int Guarda() { return presi != fine || Leggi() ? static_cast<unsigned char>(*presi) : nessuno; }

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

// Fails as an allocation does when memory cannot be had: through the
// new-handler, which the program has end it, or else with std::bad_alloc.
[[noreturn]] void Esaurita() {
    if (const std::new_handler gestore = std::get_new_handler()) gestore();
    throw std::bad_alloc();
}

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

    // Returns how many bytes were gathered: every block full but the last.
    [[nodiscard]] std::size_t Lunghezza() const { return Vuota() ? 0 : (blocchi_.size() - 1) * misuraBlocco + pieno_; }

    // Adds parte at the end of what was gathered. A name longer than a string
    // can hold is as far beyond reach as one that memory cannot hold.
    void Aggiungi(std::string_view parte) {
        if (parte.size() > std::string().max_size() - Lunghezza()) Esaurita();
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
        nome.reserve(Lunghezza());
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

// Sends the pieces of one text out on canale, in one call where the
// platform can take them together: after a write cut short the rest goes on,
// and a write that a signal interrupts is made again. False when a write
// failed, and the rest of the text was lost with it.
bool Invia(Canale canale, std::array<std::string_view, 3> pezzi) {
    std::string_view* primo = pezzi.data();  // the first piece not yet wholly out
    std::string_view* const ultimo = primo + pezzi.size();
    for (;;) {
        // Pieces with nothing left in them are passed over, so that a write
        // is made only while there is something to write.
        while (primo != ultimo && primo->empty()) ++primo;
        if (primo == ultimo) return true;
        const std::ptrdiff_t scritti = ScriviPezzi(canale, primo, ultimo - primo);
        if (scritti < 0 && errno == EINTR) continue;
        if (scritti <= 0) return false;  // a write that takes nothing would be made forever
        auto andati = static_cast<std::size_t>(scritti);
        for (; primo != ultimo && andati >= primo->size(); ++primo) andati -= primo->size();
        if (primo != ultimo) primo->remove_prefix(andati);
    }
}

}  // namespace

// Writes a prompt, which goes out at once, so that it shows before the program waits.
void Chiedi(std::string_view domanda) {
    if (!Invia(Canale::uscita, {domanda})) uscitaGuasta = true;
}

// Writes one whole line, testo then seguito, which goes out at its end.
void ScriviRiga(std::string_view testo, std::string_view seguito) {
    if (!Invia(Canale::uscita, {testo, seguito, "\n"})) uscitaGuasta = true;
}

// Writes one line on standard error. A line that cannot go out there has
// nowhere else to go.
void Segnala(std::string_view riga) { Invia(Canale::errore, {riga, "\n"}); }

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

// Gives standard input back the bytes read ahead and not taken, so that
// whatever reads the same file next starts just past the last byte the
// program took, and tells whether every read worked: the end of the input is
// no failure, a read that the system refused is. The reader then starts
// afresh, as a dialogue run again would.
bool ChiudiIngresso() {
    if (fine != presi) ArretraIngresso(fine - presi);
    const bool integro = stato != Stato::guasto;
    presi = fine = lettura;
    stato = Stato::aperto;
    return integro;
}

// Tells whether every prompt and line went out whole since the last call.
bool ChiudiUscita() {
    const bool integra = !uscitaGuasta;
    uscitaGuasta = false;
    return integra;
}
