// The resistance table of a spell's victim, a resistance roll's result and
// its words. No console: the page takes them as the console's dialog does.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zedul {

inline constexpr int lowest_level = 1;
inline constexpr int highest_level = 15;

// Row: victim level - 1; column: spell level - 1.
using ResistanceTable = std::array<std::array<std::int16_t, highest_level>, highest_level>;

// tres ("tabella resistenza"): fills the resistance table. Every entry is
// 50 + step(spell level) - step(victim level): 5 points a level up to
// level 5, 3 up to level 10, 2 up to level 15.
void tres(ResistanceTable& l);

// The result box of one resistance roll: the margin by which the roll t
// beat or missed the target r, as the middle line shows it.
struct ResistanceResult {
    bool resisted;
    long margin;  // wide: a 16-bit bonus never makes it wrap
};
ResistanceResult resistance_result(std::int16_t entry, std::int16_t b, std::int16_t t);

// One resistance roll worked out, for a front end that shows its steps:
// the levels and the bonus, the table's entry for the two levels, the
// target (the entry less the bonus), the roll and what it came to.
struct ResistanceRoll {
    int spell_level;
    int victim_level;
    std::int16_t bonus;
    std::int16_t entry;
    long target;
    std::int16_t roll;
    ResistanceResult result;
};
// la and ld are levels, 1 to 15; t is the roll.
ResistanceRoll resistance_roll(int la, int ld, std::int16_t b, std::int16_t t);

// Its words: "Incantesimo di livello 3, vittima di livello 2: tabella 55,
// bonus +5, soglia 50", then "Tiro 40 contro 50: tiro resistenza fallito di 10."
std::string resistance_working(const ResistanceRoll& roll);
std::string resistance_outcome(const ResistanceRoll& roll);

// The middle line of the result box, bars included.
std::string result_line(const ResistanceResult& result);

}  // namespace zedul
