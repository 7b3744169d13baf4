// The sizes that the reader works in. A build may set others, so that short
// inputs reach every edge between a read, the buffer and a block.
#ifndef NOMI_MISURE_H
#define NOMI_MISURE_H

#include <cstddef>

// The reader's buffer: the most that one read of standard input takes. A
// name that ends within half of it is made straight from it.
#ifdef NOMI_MISURA_LETTURA
constexpr std::size_t misuraLettura = NOMI_MISURA_LETTURA;
#else
constexpr std::size_t misuraLettura = std::size_t{64} << 10;
#endif

// A longer name gathers in blocks of this size, each one allocation. A block
// is small beside a long name, so holding one more than the name costs
// little, and large enough that the allocator takes memory from the system
// and gives it back a MiB at a time rather than in many small steps.
#ifdef NOMI_MISURA_BLOCCO
constexpr std::size_t misuraBlocco = NOMI_MISURA_BLOCCO;
#else
constexpr std::size_t misuraBlocco = std::size_t{1} << 20;
#endif

#endif
