// The two families of spell attack tables as data, one table per armour
// type, and the lookup that reads them: given a family, an armour, a roll
// and (first family only) a cap selector, the roll after the cap and the
// row's hits and severity code. Nothing here prints or rolls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "tables/outcome/outcome.hpp"

namespace zedul::tables {

// The roll bands of a family: bands of `width` rolls from `low` up to
// high - 1, and a last row from `high` up. Rolls up to a table's first
// bound fall into its first row.
struct SpellBands {
    std::int16_t low;
    std::int16_t width;
    std::int16_t high;
};

struct SpellHit {
    std::int16_t hits;
    std::int16_t code;  // severity code
};

// One table: the armour it serves, the upper bound of its first row, then
// its rows in order: the first row, one for each band above that bound,
// the last row.
struct SpellTable {
    std::string_view entry;  // the entry point's name: "idp"
    std::int16_t armour;     // armour code, 1 to 5
    std::int16_t first;
    std::span<const SpellHit> rows;
};

// A cap of the first family: with this selector, a roll above the
// threshold reads as the replacement.
struct SpellCap {
    std::int16_t selector;
    std::int16_t threshold;
    std::int16_t replacement;
};

struct SpellFamily {
    std::string_view name;  // "ID", "IR": the first letters of its tables' names
    SpellBands bands;
    std::array<SpellTable, 5> tables;  // by armour code, 1 first
    std::span<const SpellCap> caps;    // empty for a family without a cap
};

extern const SpellFamily first_family;   // idp .. idn, with caps
extern const SpellFamily second_family;  // irp .. irn

// Row of a table that holds roll a.
constexpr std::size_t row_of(const SpellBands& bands, const SpellTable& table, std::int16_t a)
{
    if (a <= table.first) {
        return 0;
    }
    if (a >= bands.high) {
        return table.rows.size() - 1;
    }
    return 1 + static_cast<std::size_t>((a - table.first - 1) / bands.width);
}

// A table is sound when its first row ends on a band boundary, it has
// exactly one row per band above that, plus the last row, its first row
// deals nothing, and neither hits nor severity (0 to 5) fall as the roll rises.
constexpr bool spell_fits(const SpellBands& bands, const SpellTable& table)
{
    if (bands.width <= 0 || bands.low >= bands.high || (bands.high - bands.low) % bands.width != 0) {
        return false;
    }
    if (table.first < bands.low - 1 || table.first >= bands.high ||
        (table.first - (bands.low - 1)) % bands.width != 0) {
        return false;
    }
    const auto middle = static_cast<std::size_t>((bands.high - 1 - table.first) / bands.width);
    if (table.rows.size() != middle + 2) {
        return false;
    }
    if (table.rows[0].hits != 0 || table.rows[0].code != 0) {
        return false;
    }
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const SpellHit& row = table.rows[i];
        if (row.hits < 0 || row.code < 0 || row.code > 5) {
            return false;
        }
        if (i > 0 && (row.hits < table.rows[i - 1].hits || row.code < table.rows[i - 1].code)) {
            return false;
        }
    }
    return row_of(bands, table, bands.high) == table.rows.size() - 1 &&
           row_of(bands, table, static_cast<std::int16_t>(bands.high - 1)) == table.rows.size() - 2;
}

// A family is sound when every table is, they come in armour order and
// every cap replaces a roll by one inside the middle bands.
constexpr bool family_fits(const SpellFamily& family)
{
    for (std::size_t i = 0; i < family.tables.size(); ++i) {
        if (family.tables[i].armour != static_cast<std::int16_t>(i + 1) ||
            !spell_fits(family.bands, family.tables[i])) {
            return false;
        }
    }
    for (const SpellCap& cap : family.caps) {
        if (cap.replacement < family.bands.low || cap.replacement >= family.bands.high) {
            return false;
        }
    }
    return true;
}

// What a spell attack came to.
struct SpellAttack {
    const SpellFamily* family;
    const SpellTable* table;
    std::int16_t roll;    // as given
    const SpellCap* cap;  // the cap that changed the roll, nullptr if none did
    std::int16_t read;    // the roll the table was read at, after the cap
    std::int16_t hits;
    std::int16_t code;    // severity code of the critical that follows, 0 for none
    Band band;            // the rolls of the row read: number 1 is the first row, open below
};

// The rolls of a row of a table, both ends included: the first row open
// below, the last open above.
constexpr Band band_of_row(const SpellBands& bands, const SpellTable& table, std::size_t row)
{
    const int number = static_cast<int>(row) + 1;
    if (row == 0) {
        return {number, std::numeric_limits<int>::min(), table.first};
    }
    if (row + 1 == table.rows.size()) {
        return {number, bands.high, std::numeric_limits<int>::max()};
    }
    const int low = table.first + 1 + static_cast<int>(row - 1) * bands.width;
    return {number, low, low + bands.width - 1};
}

// The cap of a selector, if the family has one.
const SpellCap* cap_of(const SpellFamily& family, std::int16_t selector);

// armour is an armour code, 1 to 5. A selector that names no cap, and
// every selector in a family without caps, caps nothing.
SpellAttack look_up_spell(const SpellFamily& family, int armour, std::int16_t roll, std::int16_t selector = 0);

}  // namespace zedul::tables
