// The rows of the five critical strike tables, and the compile-time checks
// that their data files run on them.
#pragma once

#include <array>

#include "tables/outcome.hpp"

namespace zedul::tables {

extern const Table impact_rows;
extern const Table slash_rows;
extern const Table puncture_rows;
extern const Table heavy_blow_rows;
extern const Table grapple_rows;

// True when no line starts or ends with a space: the lines are stored
// plain and centred only when printed.
constexpr bool stored_plain(const Table& table)
{
    for (const Row& row : table) {
        for (std::string_view line : row.lines) {
            if (!line.empty() && (line.front() == ' ' || line.back() == ' ')) {
                return false;
            }
        }
    }
    return true;
}

// Which bands of a table call a follow-on critical.
constexpr std::array<bool, band_count> follow_on_bands(const Table& table)
{
    std::array<bool, band_count> bands{};
    for (std::size_t i = 0; i < band_count; ++i) {
        bands[i] = table[i].follow.table != Critical::none;
    }
    return bands;
}

}  // namespace zedul::tables
