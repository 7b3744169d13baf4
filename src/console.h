// The console dialogue: prompts and lines out, tokens in.
//
// Input is read as tokens separated by whitespace, which is exactly tab, line
// feed, vertical tab, form feed, carriage return and space, whatever the
// locale. Once the input has ended or failed it stays ended; a failed read
// is remembered apart from the end itself. Each prompt and each line goes out
// whole as soon as it is complete; a write that fails is remembered.
#ifndef NOMI_CONSOLE_H
#define NOMI_CONSOLE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

void Chiedi(std::string_view domanda);
void ScriviRiga(std::string_view testo, std::string_view seguito = {});
void Segnala(std::string_view riga);
bool SaltaSpazi();
std::string LeggiNome();
std::optional<std::int32_t> LeggiNumero();
bool ChiudiIngresso();
bool ChiudiUscita();

#endif
