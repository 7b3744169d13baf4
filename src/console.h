// The console dialogue: prompts and lines out, tokens in.
//
// Input is read as tokens separated by whitespace, which is exactly tab, line
// feed, vertical tab, form feed, carriage return and space, whatever the
// locale. Once the input has ended or failed it stays ended; a failed read
// is remembered apart from the end itself.
#ifndef NOMI_CONSOLE_H
#define NOMI_CONSOLE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

void Chiedi(std::string_view domanda);
void ScriviRiga(std::string_view testo, std::string_view seguito = {});
bool SaltaSpazi();
std::string LeggiNome();
std::optional<std::int32_t> LeggiNumero();
bool IngressoIntegro();
bool UscitaIntegra();
void RestituisciResto();

// Where the bytes of the input come from: a read puts at most quanti bytes
// at dove and returns how many it put, 0 at the end of the input, or -1 when
// it failed. It hands over what there is, without waiting to fill the space.
using Fonte = std::ptrdiff_t (*)(char* dove, std::size_t quanti);

// Reads from nuova from now on, as from a new input, with nothing read ahead
// and no end met. Until it is called, the input is standard input.
void LeggiDa(Fonte nuova);

#endif
