// The resistance roll of a spell's victim: its table and its dialog.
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

// The middle line of the result box, bars included.
std::string result_line(const ResistanceResult& result);

// trs ("tiro resistenza"): one resistance roll, from the first prompt to
// the result box. At the end of input it returns early; con::input_ended
// tells so.
void trs();

}  // namespace zedul
