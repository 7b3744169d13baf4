// The system's calls as the tests play them, in place of the program's own:
// the input is what a test types, handed over a piece at a time, and what the
// program writes is kept in room set aside beforehand. Each call can be cut
// short, interrupted by a signal, made to fail or to take nothing, as a test
// asks.
#ifndef NOMI_TESTS_FINTA_H
#define NOMI_TESTS_FINTA_H

#include <cstddef>
#include <limits>
#include <string>

#include "piattaforma.h"

// The most bytes that a call takes when a test sets no limit.
constexpr std::size_t senzaLimite = std::numeric_limits<std::size_t>::max();

// What the test types, and how much of it has been handed over.
struct Battuta {
    std::string testo;                // the bytes of the input
    std::size_t passo = senzaLimite;  // the most that one read hands over
    bool guasto = false;              // whether the input ends in a failed read rather than its end
    bool interrotta = false;          // whether each read is interrupted by a signal once before it is served
    std::size_t dato = 0;             // how many bytes have been handed over
    std::size_t fini = 0;             // how many times its end has been given
    std::size_t letture = 0;          // how many reads were served
    bool appena = false;              // whether the last read was interrupted
};

// What the program wrote on one channel, and how its writes go there.
struct Schermo {
    std::string testo;                // what went out, within the room set aside
    bool traboccato = false;          // whether something that went out did not fit
    std::size_t scritture = 0;        // the calls that wrote something
    std::size_t passo = senzaLimite;  // the most that one call takes
    bool interrotta = false;          // whether each write is interrupted by a signal once before it goes through
    std::size_t guasta = 0;           // the number of the call that fails, counting every call; 0 for none
    std::size_t vuota = 0;            // the number of the call that takes nothing, counting every call; 0 for none
    std::size_t chiamate = 0;         // every call, interrupted and failed ones included
    bool appena = false;              // whether the last call was interrupted
};

// The input being typed, and the two channels the program writes on.
extern Battuta battuta;
extern Schermo uscita;
extern Schermo errore;

// Makes testo the whole input from here on: its bytes, handed over at most
// passo at a time, then the end of the input, or a failed read when guasto.
// Whatever the program read of the input before is dropped.
void Digita(std::string testo, std::size_t passo = senzaLimite, bool guasto = false);

// Empties both channels and lets their writes go through whole.
void Pulisci();

#endif
