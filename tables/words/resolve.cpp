/*
 * Turns rolls from a supplied source into a Resolution that records each step, without printing.
 * Failures and spells read their table with one roll; add_critical then follows the chain for
 * failures and direct criticals alike. When the source yields no roll, stopped is set and the
 * steps already recorded stay in the result.
 */
#include "tables/words/resolve.hpp"

#include <algorithm>
#include <limits>
#include <memory>

namespace zedul::tables {

namespace {

constexpr int roll_min = std::numeric_limits<std::int16_t>::min();
constexpr int roll_max = std::numeric_limits<std::int16_t>::max();

// A sum kept within the rolls the tables take: beyond -32768 and 32767
// every table reads its first or its last row anyway.
std::int16_t clamped(int roll) { return static_cast<std::int16_t>(std::clamp(roll, roll_min, roll_max)); }

}  // namespace

RollSource fixed_dice(std::vector<int> dice)
{
    // List and position are held by shared pointers, so copies of the source draw from one
    // sequence instead of each starting again.
    auto left = std::make_shared<std::vector<int>>(std::move(dice));
    auto next = std::make_shared<std::size_t>(0);
    return [left, next](const RollRequest&) -> std::optional<Roll> {
        if (*next >= left->size()) {
            return std::nullopt;
        }
        const int die = (*left)[(*next)++];
        return Roll{static_cast<std::int16_t>(die), true, {die}};
    };
}

bool add_critical(Resolution& resolution, Critical kind, std::int16_t code, const RollSource& rolls)
{
    // A row calls at most one critical, and the impact table's rows call
    // none, so the chain is short; it is followed as far as the rows go.
    while (kind != Critical::none) {
        // The request carries the resolution as it stands before this strike is added.
        const auto roll = rolls(RollRequest{Dice::plain, 1, 100, resolution, kind, code});
        if (!roll) {
            resolution.stopped = true;
            return false;
        }
        const CriticalStrike strike = look_up_critical(kind, roll->value, code);
        resolution.criticals.push_back({*roll, strike});
        kind = strike.row->follow.table;
        code = strike.row->follow.code;
    }
    return true;
}

Resolution resolve_critical(Critical kind, std::int16_t code, const RollSource& rolls)
{
    Resolution resolution;
    add_critical(resolution, kind, code, rolls);
    return resolution;
}

Resolution resolve_failure_at(const FailureTable& table, const Roll& roll, std::int16_t selector,
                              const RollSource& rolls)
{
    Resolution resolution;
    // Recorded even when the roll falls outside the table; the row is then null and no critical is
    // looked for.
    resolution.failure = FailureStep{roll, look_up_failure(table, roll.value, selector)};
    const Row* row = resolution.failure->failure.row;
    if (row && row->follow) {
        add_critical(resolution, row->follow.table, row->follow.code, rolls);
    }
    return resolution;
}

Resolution resolve_failure(const FailureTable& table, std::int16_t selector, const RollSource& rolls)
{
    Resolution none;
    // Asks for a plain roll but states the full 16-bit range, not 1 to 100.
    const auto roll = rolls(RollRequest{Dice::plain, roll_min, roll_max, none});
    if (!roll) {
        none.stopped = true;
        return none;
    }
    return resolve_failure_at(table, *roll, selector, rolls);
}

Resolution resolve_spell(const SpellFamily& family, int armour, std::int16_t modifier, std::int16_t cap,
                         const RollSource& rolls)
{
    Resolution resolution;
    const auto roll = rolls(RollRequest{Dice::open_ended, roll_min, roll_max, resolution});
    if (!roll) {
        resolution.stopped = true;
        return resolution;
    }
    // Added as int so that the sum cannot overflow 16 bits. A roll of 32000 with modifier 1000 is
    // recorded as 33000, while the table is read at 32767.
    const int modified = int{roll->value} + modifier;
    resolution.spell = SpellStep{*roll, modifier, modified, look_up_spell(family, armour, clamped(modified), cap)};
    return resolution;
}

}  // namespace zedul::tables
