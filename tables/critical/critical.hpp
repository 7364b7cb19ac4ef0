// The five critical strike tables: impact (cim), slash (cta), puncture
// (cpu), heavy blow (cpe) and grapple (cpr). Each rolls 1 to 100, shifts the
// roll by the severity code and prints one row into the caller's box.
#pragma once

#include <cstdint>

#include "tables/outcome.hpp"

namespace zedul {

void cim(std::int16_t c);
void cta(std::int16_t c);
void cpu(std::int16_t c);
void cpe(std::int16_t c);
void cpr(std::int16_t c);

// Prints the row of a table for a roll t already made (1 to 100, before the
// severity modifier of c), with its follow-on critical if it has one.
void critico(tables::Critical table, std::int16_t t, std::int16_t c);

}  // namespace zedul

namespace zedul::tables {

// Roll modifier of a severity code: t -50, A -20, B -10, C 0, D +10,
// E +20; any other code leaves the roll as it is.
constexpr int severity_modifier(std::int16_t c)
{
    switch (c) {
    case 6: return -50;
    case 1: return -20;
    case 2: return -10;
    case 4: return 10;
    case 5: return 20;
    default: return 0;
    }
}

}  // namespace zedul::tables
