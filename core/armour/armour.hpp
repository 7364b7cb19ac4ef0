// The armour panel and the severity letters.
#pragma once

#include <cstdint>

#include "core/data/severity.hpp"

namespace zedul {

// tcor: prints the panel that asks which armour the target wears (codes 1
// to 5) and leaves the cursor behind its prompt. The caller reads the answer.
void tcor();

// What tcri returns for a code that names no severity.
inline constexpr char no_severity = data::no_letter;

// tcri: the letter of a severity code: "/" for 0, "a" to "e" for 1 to 5,
// "t" for 6; no_severity for any other code.
std::int16_t tcri(std::int16_t c);

}  // namespace zedul
