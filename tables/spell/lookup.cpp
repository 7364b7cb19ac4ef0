#include "tables/spell/lookup.hpp"

namespace zedul::tables {

const SpellCap* cap_of(const SpellFamily& family, std::int16_t selector)
{
    for (const SpellCap& cap : family.caps) {
        if (cap.selector == selector) {
            return &cap;
        }
    }
    return nullptr;
}

SpellAttack look_up_spell(const SpellFamily& family, int armour, std::int16_t roll, std::int16_t selector)
{
    const SpellTable& table = family.tables.at(static_cast<std::size_t>(armour - 1));
    const SpellCap* cap = cap_of(family, selector);
    // Only a cap that changes the roll counts as applied (under selector 1
    // a roll of 91 reads as 91 all the same).
    if (cap && (roll <= cap->threshold || roll == cap->replacement)) {
        cap = nullptr;
    }
    const std::int16_t read = cap ? cap->replacement : roll;
    const std::size_t at = row_of(family.bands, table, read);
    const SpellHit& row = table.rows[at];
    return {&family, &table, roll, cap, read, row.hits, row.code, band_of_row(family.bands, table, at)};
}

}  // namespace zedul::tables
