// The entry points of the four failure tables: what befalls a combatant
// whose blow, shot, moving manoeuvre or spell went badly wrong. The caller
// makes the roll and passes it in, with a selector that shifts it (all but
// tmm). Each prints its box's header line, a blank line and the row, and
// runs the row's follow-on critical below it.
#pragma once

#include <cstdint>

#include "tables/failure/lookup.hpp"

namespace zedul {

// Melee weapon failure.
void tmm(std::int16_t t);
// Missile weapon failure.
void tml(std::int16_t t, std::int16_t a);
// Moving manoeuvre failure.
void tmo(std::int16_t t, std::int16_t a);
// Spell failure.
void tmi(std::int16_t t, std::int16_t a);

namespace tables {

// The common procedure behind the entry points.
void run_failure(const FailureTable& table, std::int16_t t, std::int16_t a);

}  // namespace tables
}  // namespace zedul
