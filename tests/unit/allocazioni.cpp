// Replaces the global operator new and operator delete of the test program
// with ones that count the blocks still held, so that a test can tell that
// code gave back every block it took, and that fail when told to.
//
// The basic forms are replaced, and the sized delete that the compiler calls
// when it knows the size; the array and nothrow forms call these by default,
// and the aligned ones serve no name and no node.
#include "allocazioni.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Blocks handed out and not yet returned.
std::atomic<std::size_t> vivi{0};

// The largest block handed out; a larger one is refused.
std::atomic<std::size_t> limite{std::numeric_limits<std::size_t>::max()};

// Allocations asked for since the program started.
std::atomic<std::size_t> chieste{0};

// The size of the largest block asked for since BloccoMaggiore last told it.
std::atomic<std::size_t> maggiore{0};

// The number of the allocation to refuse; 0 refuses none.
std::atomic<std::size_t> rifiutata{0};

}  // namespace

// Returns how many blocks from operator new are still held.
std::size_t BlocchiVivi() { return vivi.load(); }

// Returns how many allocations have been asked for since the program started.
std::size_t Allocazioni() { return chieste.load(); }

// Returns the size of the largest block asked for since the last call, or
// since the program started, and starts looking afresh.
std::size_t BloccoMaggiore() { return maggiore.exchange(0); }

// Makes operator new refuse every block larger than massimo, as it does when
// memory runs out (through the new-handler, if there is one, else by throwing
// std::bad_alloc); the largest size_t lets every block through again.
void RifiutaOltre(std::size_t massimo) { limite = massimo; }

// Makes operator new refuse the allocation that Allocazioni will count as
// numero, whatever its size; 0 refuses none.
void RifiutaLa(std::size_t numero) { rifiutata = numero; }

// Takes a block from malloc, asking the new-handler for room until there is
// some or there is no handler left, as the default operator new does. A
// refused allocation fails at its first try as if malloc had found no room.
void* operator new(std::size_t quanti) {
    bool rifiuta = ++chieste == rifiutata || quanti > limite;
    // A block asked for at the same time in another thread may be the larger.
    std::size_t visto = maggiore;
    while (quanti > visto && !maggiore.compare_exchange_weak(visto, quanti)) continue;
    for (;;) {
        // Raw blocks are what operator new is for.
        void* blocco =
            rifiuta ? nullptr : std::malloc(quanti == 0 ? 1 : quanti);  // NOLINT(cppcoreguidelines-no-malloc)
        if (blocco != nullptr) {
            ++vivi;
            return blocco;
        }
        const std::new_handler gestore = std::get_new_handler();
        if (gestore == nullptr) throw std::bad_alloc();
        gestore();
        rifiuta = false;
    }
}

// Gives a block back to malloc; a null pointer was never counted.
void operator delete(void* blocco) noexcept {
    if (blocco == nullptr) return;
    --vivi;
    std::free(blocco);  // NOLINT(cppcoreguidelines-no-malloc)
}

// Gives a block of a known size back, as the unsized form does.
void operator delete(void* blocco, std::size_t /*quanti*/) noexcept { ::operator delete(blocco); }
