// Runs the whole program on each input, given to it as its standard input.
//
// The program is built into this target unchanged, with its main renamed, and
// the sanitizers judge each run: a crash, an invalid access, undefined
// behaviour, a leak or a run that does not end is a fault. So is any byte of
// standard output or standard error, or an exit status, other than those of a
// small model of the dialogue written here from its rules: whitespace, tokens,
// choices, the sorted names and the texts that the program writes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "finta.h"
#include "lista.h"
#include "testi.h"

int nomi_main();

namespace {

using namespace testi;

// What the model reads at the end of the input.
constexpr int nessuno = -1;

// Tells whether c is whitespace: tab, line feed, vertical tab, form feed,
// carriage return and space, and no other byte.
bool Bianco(int c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

// The input as the model reads it, a byte at a time.
class Ingresso {
public:
    explicit Ingresso(std::string_view dati) : dati_(dati) {}

    // Returns the next byte, unsigned, or nessuno at the end, which has then been reached.
    int Guarda() {
        if (preso_ == dati_.size()) {
            raggiunta_ = true;
            return nessuno;
        }
        return static_cast<unsigned char>(dati_[preso_]);
    }

    // Tells whether the model ever looked past the last byte.
    [[nodiscard]] bool Raggiunta() const { return raggiunta_; }

    // Takes the bytes up to the next whitespace or the end, and returns them.
    std::string_view Token() {
        const std::size_t inizio = preso_;
        for (int c = Guarda(); c != nessuno && !Bianco(c); c = Guarda()) ++preso_;
        return dati_.substr(inizio, preso_ - inizio);
    }

    // Returns the next token, empty when the input has none left.
    std::string_view Nome() {
        while (Bianco(Guarda())) ++preso_;
        return Token();
    }

    // Returns the next choice: 5 at the end of the input, 0 for a token that
    // starts with no number or with one beyond 32 bits, whose rest is dropped.
    std::int64_t Scelta() {
        while (Bianco(Guarda())) ++preso_;
        if (Guarda() == nessuno) return 5;
        const bool meno = Guarda() == '-';
        if (meno || Guarda() == '+') ++preso_;
        const std::size_t inizio = preso_;
        for (int c = Guarda(); c >= '0' && c <= '9'; c = Guarda()) ++preso_;
        std::string_view cifre = dati_.substr(inizio, preso_ - inizio);
        const bool qualcuna = !cifre.empty();
        cifre.remove_prefix(std::min(cifre.find_first_not_of('0'), cifre.size()));
        // Eleven significant digits are beyond 32 bits whatever they are.
        std::int64_t valore = 0;
        if (cifre.size() <= 10) {
            for (const char c : cifre) valore = valore * 10 + (c - '0');
            if (meno) valore = -valore;
        }
        if (!qualcuna || cifre.size() > 10 || valore < -(std::int64_t{1} << 31) || valore >= std::int64_t{1} << 31) {
            Token();
            return 0;
        }
        return valore;
    }

private:
    std::string_view dati_;   // the whole input
    std::size_t preso_ = 0;   // how many of its bytes are taken
    bool raggiunta_ = false;  // whether the end has been looked at
};

// Tells whether name a comes before name b: byte by byte, each byte as an
// unsigned value, a name before every longer name that it begins.
struct PrimaDi {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    }
};

// What the model says a session writes: its texts, each a prompt or a whole
// line, one after the other, and whether it reads up to the end of the input.
struct Sessione {
    std::string testo;              // every text, in order
    std::vector<std::size_t> fini;  // where each text ends in testo
    bool finita = false;            // whether the end of the input was reached
};

// Adds one text, made of its parts, to the session.
void Scrivi(Sessione& sessione, std::string_view testo, std::string_view seguito = {}, std::string_view chiusura = {}) {
    sessione.testo.append(testo).append(seguito).append(chiusura);
    sessione.fini.push_back(sessione.testo.size());
}

// Reports each name in order as removed, then the list empty, and empties it.
void Svuota(Sessione& sessione, std::multiset<std::string, PrimaDi>& nomi) {
    for (const std::string& nome : nomi) Scrivi(sessione, eliminato, nome, "\n");
    nomi.clear();
    Scrivi(sessione, vuota);
}

// Returns the session that the model gives for the input dati.
Sessione Modella(std::string_view dati) {
    Sessione sessione;
    Ingresso ingresso(dati);
    std::multiset<std::string, PrimaDi> nomi;
    for (;;) {
        for (const std::string& riga : menu) Scrivi(sessione, riga);
        switch (ingresso.Scelta()) {
            case 1:
                Scrivi(sessione, chiediNome);
                nomi.emplace(ingresso.Nome());
                break;
            case 2: {
                Scrivi(sessione, chiediEliminare);
                const auto nome = nomi.find(std::string(ingresso.Nome()));
                if (nomi.empty()) {
                    Scrivi(sessione, vuota);
                } else if (nome == nomi.end()) {
                    Scrivi(sessione, inesistente);
                } else {
                    Scrivi(sessione, eliminato, *nome, "\n");
                    nomi.erase(nome);
                }
                break;
            }
            case 3:
                Scrivi(sessione, inizioElenco);
                for (const std::string& nome : nomi) Scrivi(sessione, nome, "\n");
                Scrivi(sessione, fineElenco);
                break;
            case 4: Svuota(sessione, nomi); break;
            case 5:
                Svuota(sessione, nomi);
                sessione.finita = ingresso.Raggiunta();
                return sessione;
            default: break;
        }
    }
}

// Returns a few bytes of testo from da on, quoted, with the bytes that do not
// print as escapes.
std::string Mostra(std::string_view testo, std::size_t da) {
    constexpr std::string_view esadecimali = "0123456789abcdef";
    std::string mostrato = "\"";
    for (const char c : testo.substr(std::min(da, testo.size()), 24)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c >= ' ' && c <= '~' && c != '"' && c != '\\')
            mostrato += c;
        else
            mostrato.append("\\x").append(1, esadecimali[byte >> 4]).append(1, esadecimali[byte & 15]);
    }
    return mostrato + '"';
}

// Ends the run as a finding, saying on standard error what is wrong.
[[noreturn]] void Reperto(const std::string& cosa) {
    std::cerr << "nomi_fuzz: " << cosa << std::endl;
    std::abort();
}

// Returns how many bytes at the front of avuto and atteso are the same.
std::size_t Comuni(std::string_view avuto, std::string_view atteso) {
    return std::mismatch(avuto.begin(), avuto.end(), atteso.begin(), atteso.end()).first - avuto.begin();
}

// Returns where avuto first departs from atteso, with the bytes from there on.
std::string Dove(std::string_view avuto, std::string_view atteso) {
    const std::size_t da = Comuni(avuto, atteso);
    return "at byte " + std::to_string(da) + " of " + std::to_string(avuto.size()) + " (the model's " +
           std::to_string(atteso.size()) + "): got " + Mostra(avuto, da) + ", want " + Mostra(atteso, da);
}

// Ends the run as a finding unless canale wrote atteso.
void Confronta(const char* canale, std::string_view avuto, std::string_view atteso) {
    if (avuto != atteso) Reperto(std::string(canale) + " differs from the model " + Dove(avuto, atteso));
}

// Ends the run as a finding unless standard output is the session's with
// exactly one text cut short, from some byte of it on: once a write has
// failed, what it did not take of its text is lost and the texts after it
// go out whole.
void ConfrontaTroncato(std::string_view avuto, const Sessione& sessione) {
    const std::string_view atteso = sessione.testo;
    // How far the two agree from the front and from the back.
    const std::size_t davanti = Comuni(avuto, atteso);
    const std::size_t dietro =
        std::mismatch(avuto.rbegin(), avuto.rend(), atteso.rbegin(), atteso.rend()).first - avuto.rbegin();
    if (avuto.size() < atteso.size()) {
        const std::size_t perso = atteso.size() - avuto.size();
        std::size_t inizio = 0;  // where the text under test begins
        for (const std::size_t fine : sessione.fini) {
            // The text from inizio to fine loses its last perso bytes.
            if (fine - inizio >= perso && davanti >= fine - perso && dietro >= atteso.size() - fine) return;
            inizio = fine;
        }
    }
    // The bytes up to where the two part from the back.
    const std::size_t prima = std::min({avuto.size() - dietro, atteso.size() - dietro, std::size_t{24}});
    Reperto("a write failed, and standard output is not the model's with one text cut short; it differs " +
            Dove(avuto, atteso) + "; from the back, before byte " + std::to_string(avuto.size() - dietro) + ": got " +
            Mostra(avuto, avuto.size() - dietro - prima) + ", want " + Mostra(atteso, atteso.size() - dietro - prima));
}

}  // namespace

// The last byte of each input tells how its other bytes come and how the
// writes go: its high four bits, as a power of two, the most that one read
// hands over and, when bit 1 is set, the most that one write takes; bit 2
// interrupts every read and write once, bit 3 makes the fifth write fail,
// and bit 0 ends the input with a failed read. None of these changes what
// the dialogue says; a failed write loses the rest of its text, and each
// failure is owned up to.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    if (quanti == 0) return 0;
    const std::uint8_t modo = dati[quanti - 1];
    const std::size_t passo = std::size_t{1} << (modo >> 4);
    const std::string digitato(dati, dati + quanti - 1);
    Digita(digitato, passo, (modo & 1) != 0);
    Pulisci();
    battuta.interrotta = uscita.interrotta = (modo & 4) != 0;
    if ((modo & 2) != 0) uscita.passo = passo;
    if ((modo & 8) != 0) uscita.guasta = 5;
    const int stato = nomi_main();

    const Sessione sessione = Modella(digitato);
    const bool ingressoGuasto = battuta.guasto && sessione.finita;
    const bool uscitaGuasta = uscita.guasta != 0 && uscita.chiamate >= uscita.guasta;
    // Output longer than the room set aside is judged by its status and standard error alone.
    if (sessione.testo.size() <= uscita.testo.capacity()) {
        if (uscitaGuasta)
            ConfrontaTroncato(uscita.testo, sessione);
        else
            Confronta("standard output", uscita.testo, sessione.testo);
    }
    std::string errori;
    if (ingressoGuasto) errori += ingressoPerso;
    if (uscitaGuasta) errori += uscitaPersa;
    Confronta("standard error", errore.testo, errori);
    if (stato != (errori.empty() ? 0 : 1)) Reperto("exit status " + std::to_string(stato));
    if (testa != nullptr) Reperto("names left in the list");
    return 0;
}
