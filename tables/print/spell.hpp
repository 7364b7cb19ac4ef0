// The spell attack tables: one per armour type, in two families. Each
// prints the hits that the attack deals as " N Pf", continuing the caller's
// line, and returns the severity code (0 to 5) of the critical that follows.
#pragma once

#include <cstdint>

#include "tables/spell/lookup.hpp"

namespace zedul {

// First family: roll a and cap selector t (1, 2 or 3 caps high rolls at
// 90, 110 or 130; any other value caps nothing).
std::int16_t idp(std::int16_t a, std::int16_t t);  // corazza a piastre
std::int16_t idm(std::int16_t a, std::int16_t t);  // corazza a maglie
std::int16_t idg(std::int16_t a, std::int16_t t);  // cuoio grezzo
std::int16_t idr(std::int16_t a, std::int16_t t);  // cuoio rinforzato
std::int16_t idn(std::int16_t a, std::int16_t t);  // nessuna armatura

// Second family: the roll alone.
std::int16_t irp(std::int16_t a);
std::int16_t irm(std::int16_t a);
std::int16_t irg(std::int16_t a);
std::int16_t irr(std::int16_t a);
std::int16_t irn(std::int16_t a);

}  // namespace zedul
