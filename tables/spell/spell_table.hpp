// How a spell attack table is laid out, and the one lookup that reads them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zedul::tables {

// The roll bands of a family: bands of `width` rolls from `low` up to
// high - 1, and a last row from `high` up. Rows below a table's first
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

// One table: the upper bound of its first row, then its rows in order:
// the first row, one for each band above that bound, the last row.
struct SpellTable {
    std::int16_t first;
    std::span<const SpellHit> rows;
};

inline constexpr SpellBands first_bands{36, 5, 146};
inline constexpr SpellBands second_bands{9, 4, 101};

// A cap of the first family: with this selector, a roll above the
// threshold reads as the replacement.
struct SpellCap {
    std::int16_t selector;
    std::int16_t threshold;
    std::int16_t replacement;
};

inline constexpr std::array<SpellCap, 3> caps{{{1, 90, 91}, {2, 110, 109}, {3, 130, 129}}};

// The roll after the cap of selector t, if any.
constexpr std::int16_t capped(std::int16_t a, std::int16_t t)
{
    for (const SpellCap& cap : caps) {
        if (t == cap.selector && a > cap.threshold) {
            return cap.replacement;
        }
    }
    return a;
}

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

// Prints the hits of the row that holds roll a and returns its code.
std::int16_t spell_row(const SpellBands& bands, const SpellTable& table, std::int16_t a);

}  // namespace zedul::tables
