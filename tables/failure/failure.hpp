// The four failure tables: what befalls a combatant whose blow, shot,
// moving manoeuvre or spell went badly wrong. The caller makes the roll
// and passes it in, with a selector that shifts it (all but tmm).
#pragma once

#include <cstdint>
#include <string_view>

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

// Opens a failure box: the header line, given whole without its line
// break ("┌─── Title: ───┐"), then a blank outcome line.
void print_failure_head(std::string_view header);

}  // namespace tables
}  // namespace zedul
