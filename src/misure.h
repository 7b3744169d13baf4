// The sizes that the reader works in. A build may set others, so that short
// inputs reach every edge between a read, the buffer and a block.
#ifndef NOMI_MISURE_H
#define NOMI_MISURE_H

#include <cstddef>

#ifndef NOMI_MISURA_LETTURA
#define NOMI_MISURA_LETTURA 65536
#endif
#ifndef NOMI_MISURA_BLOCCO
#define NOMI_MISURA_BLOCCO 1048576
#endif

// The reader's buffer: the most that one read of standard input takes. A
// name that ends within half of it is made straight from it.
constexpr std::size_t misuraLettura = NOMI_MISURA_LETTURA;

// A longer name gathers in blocks of this size, each one allocation. A block
// is small beside a long name, so holding one more than the name costs
// little, and large enough that the allocator takes memory from the system
// and gives it back a MiB at a time rather than in many small steps.
constexpr std::size_t misuraBlocco = NOMI_MISURA_BLOCCO;

#endif
