// A count of the blocks that the global operator new has handed out and
// operator delete has not yet taken back, in the whole test program.
#ifndef NOMI_TESTS_ALLOCAZIONI_H
#define NOMI_TESTS_ALLOCAZIONI_H

#include <cstddef>

std::size_t BlocchiVivi();

#endif
