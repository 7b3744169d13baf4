// A count of the blocks that the global operator new has handed out and
// operator delete has not yet taken back, in the whole test program, and a
// way to make it refuse large blocks as if memory had run out.
#ifndef NOMI_TESTS_ALLOCAZIONI_H
#define NOMI_TESTS_ALLOCAZIONI_H

#include <cstddef>

std::size_t BlocchiVivi();
void RifiutaOltre(std::size_t massimo);

#endif
