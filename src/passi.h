// The steps of the list's operations, told to the web page as they are
// taken, so that it can play them. Each step is a statement of the list's
// code written as PASSO(...): elsewhere it is just that statement, compiled
// as if PASSO were not there; in the page's build it is also told, with its
// line and its own text, after it is done.
#ifndef NOMI_PASSI_H
#define NOMI_PASSI_H

#ifdef NOMI_PASSI

#include <string>
#include <type_traits>

struct Nodo;

// What the page is told of a step, once it is done: the line and text of
// the statement, and what it gave: the pointer or link that an assignment
// set, given by its place in memory, which tells a link from a variable; or
// the name read. None of them throws, so that a step costs no unwinding
// path: with C++ exceptions on, Emscripten sends each call that may throw
// through JavaScript.
void Detto(int riga, const char* testo, Nodo* const& puntatore) noexcept;
void Detto(int riga, const char* testo, const Nodo* const& puntatore) noexcept;
void Detto(int riga, const char* testo, Nodo** const& legame) noexcept;
void Detto(int riga, const char* testo, const std::string& nome) noexcept;
void Detto(int riga, const char* testo) noexcept;

// The walk whose moves are only counted now, not told (src/pagina.cpp says
// when): a move of it costs a comparison and a count here, not a call.
struct Contati {
    const char* testo = nullptr;   // the statement of the walk's moves, or null for none
    int quanti = 0;                // how many of them were counted
    const void* valore = nullptr;  // where the last one led
};
extern Contati contati;

// Takes the step that fare takes, then tells the page of it, or counts it;
// returns what the step gives, as the statement alone would.
template <typename Fare>
decltype(auto) Passo(int riga, const char* testo, Fare fare) {
    if constexpr (std::is_void_v<decltype(fare())>) {
        fare();
        Detto(riga, testo);
    } else {
        decltype(auto) fatto = fare();
        if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(fatto)>>) {
            if (testo == contati.testo) {
                ++contati.quanti;
                contati.valore = fatto;
                return fatto;
            }
        }
        Detto(riga, testo, fatto);
        return fatto;
    }
}

// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): the line and the text of a statement are the preprocessor's to give
#define PASSO(...) Passo(__LINE__, #__VA_ARGS__, [&]() -> decltype(auto) { return __VA_ARGS__; })

#else

// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): the same statement, with nothing told
#define PASSO(...) (__VA_ARGS__)

#endif

#endif
