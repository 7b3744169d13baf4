// A count of the blocks that the global operator new has handed out and
// operator delete has not yet taken back, in the whole test program, the
// largest block asked for, and ways to make it refuse blocks as if memory had
// run out.
#ifndef NOMI_TESTS_ALLOCAZIONI_H
#define NOMI_TESTS_ALLOCAZIONI_H

#include <cstddef>

std::size_t BlocchiVivi();
std::size_t Allocazioni();
std::size_t BloccoMaggiore();
void RifiutaOltre(std::size_t massimo);
void RifiutaLa(std::size_t numero);

#endif
