// The entry points of the five critical strike tables: impact (cim), slash
// (cta), puncture (cpu), heavy blow (cpe) and grapple (cpr). Each rolls 1
// to 100, shifts the roll by the severity code and prints one row into the
// caller's box; a row's follow-on critical rolls and prints below it.
#pragma once

#include <cstdint>

#include "tables/critical/lookup.hpp"

namespace zedul {

void cim(std::int16_t c);
void cta(std::int16_t c);
void cpu(std::int16_t c);
void cpe(std::int16_t c);
void cpr(std::int16_t c);

namespace tables {

// The common procedure behind the entry points: the consultation resolved
// with tiro's rolls (a plain roll, the lookup, then any follow-on critical
// with its own roll), and every step's row printed in order.
void run_critical(Critical kind, std::int16_t c);

}  // namespace tables
}  // namespace zedul
