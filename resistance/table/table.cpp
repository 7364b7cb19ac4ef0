/*
 * Works out a resistance roll without touching the console. tres builds the table from the level
 * steps, resistance_result compares a roll with the entry less the bonus, and resistance_roll does
 * both and keeps the intermediate values, which the two text functions then put into words.
 */
#include "resistance/table/table.hpp"

#include <cstdlib>

namespace zedul {

namespace {

// Points by which each level stands above level 1.
constexpr std::array<std::int16_t, highest_level> step = {0, 5, 10, 15, 20, 23, 26, 29, 32, 35, 37, 39, 41, 43, 45};

}  // namespace

void tres(ResistanceTable& l)
{
    for (int ld = 0; ld < highest_level; ++ld) {
        for (int la = 0; la < highest_level; ++la) {
            // Spell 3 against victim 2 gives 50 + 10 - 5 = 55; the extremes are 95 and 5.
            l[ld][la] = static_cast<std::int16_t>(50 + step[la] - step[ld]);
        }
    }
}

ResistanceResult resistance_result(std::int16_t entry, std::int16_t b, std::int16_t t)
{
    // In long, because an entry of 95 less a bonus of -32768 is 32863, too much for 16 bits.
    const long r = static_cast<long>(entry) - b;
    // A roll equal to the target resists, with margin 0; the margin is never negative.
    if (t < r) {
        return {false, r - t};
    }
    return {true, t - r};
}

ResistanceRoll resistance_roll(int la, int ld, std::int16_t b, std::int16_t t)
{
    ResistanceTable tr{};
    tres(tr);
    // The indexes are not checked, so both levels must already be within 1 to 15.
    const std::int16_t entry = tr[static_cast<std::size_t>(ld - 1)][static_cast<std::size_t>(la - 1)];
    return {la, ld, b, entry, static_cast<long>(entry) - b, t, resistance_result(entry, b, t)};
}

// The words are appended one after another: GCC 12 at -O3 takes a
// literal put before a new string for an overlapping copy and warns.
std::string resistance_working(const ResistanceRoll& r)
{
    std::string text = "Incantesimo di livello ";
    text += std::to_string(r.spell_level);
    text += ", vittima di livello ";
    text += std::to_string(r.victim_level);
    text += ": tabella ";
    text += std::to_string(r.entry);
    text += ", bonus ";
    // The sign is written apart from the digits, so that a bonus of 0 reads "+0".
    text += r.bonus < 0 ? "-" : "+";
    text += std::to_string(std::labs(r.bonus));
    text += ", soglia ";
    text += std::to_string(r.target);
    return text;
}

std::string resistance_outcome(const ResistanceRoll& r)
{
    std::string text = "Tiro ";
    text += std::to_string(r.roll);
    text += " contro ";
    text += std::to_string(r.target);
    text += ": tiro resistenza ";
    text += r.result.resisted ? "riuscito" : "fallito";
    text += " di ";
    text += std::to_string(r.result.margin);
    text += ".";
    return text;
}

}  // namespace zedul
