// What the critical strike tables and the failure tables share: the 19 row
// bands, a row of outcome lines with its follow-on critical, and the checks
// that every table's data runs at compile time. Data only: nothing here
// prints or rolls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/text/text.hpp"
#include "tables/outcome/effects.hpp"

namespace zedul::tables {

// Text columns of an outcome line: "│", 77 characters, "│".
inline constexpr std::size_t box_text_width = 77;

// The five critical strike tables, as a follow-on critical names them.
enum class Critical { none, impact, slash, puncture, heavy_blow, grapple };

// A critical strike that a row calls once its lines are shown.
struct FollowOn {
    Critical table = Critical::none;
    std::int16_t code = 0;  // severity code it is called with

    constexpr explicit operator bool() const { return table != Critical::none; }
};

// One row of a table: one to three lines of plain text (the unused ones
// empty), centred when printed, at most one follow-on critical, and what
// the lines state as data: the effects.
struct Row {
    std::array<std::string_view, 3> lines{};
    FollowOn follow{};
    Effects effects{};

    constexpr std::size_t count() const
    {
        std::size_t n = 0;
        while (n < lines.size() && !lines[n].empty()) {
            ++n;
        }
        return n;
    }
};

inline constexpr std::size_t band_count = 19;
using Table = std::array<Row, band_count>;

// A band of modified roll, both ends included. The critical strike tables
// leave the outer two open (band 1 from the lowest int, band 19 up to the
// highest); the failure tables close them at -49 and 120.
struct Band {
    int number;  // 1 to 19
    int low;
    int high;

    constexpr bool open_below() const { return low == std::numeric_limits<int>::min(); }
    constexpr bool open_above() const { return high == std::numeric_limits<int>::max(); }
    constexpr bool operator==(const Band&) const = default;
};

// The bands of the failure tables, closed at both ends.
inline constexpr std::array<Band, band_count> closed_bands = {{
    {1, -49, 5},    {2, 6, 20},     {3, 21, 35},    {4, 36, 50},    {5, 51, 65},
    {6, 66, 79},    {7, 80, 80},    {8, 81, 86},    {9, 87, 89},    {10, 90, 90},
    {11, 91, 96},   {12, 97, 99},   {13, 100, 100}, {14, 101, 106}, {15, 107, 109},
    {16, 110, 110}, {17, 111, 116}, {18, 117, 119}, {19, 120, 120},
}};

inline constexpr int failure_low = closed_bands.front().low;
inline constexpr int failure_high = closed_bands.back().high;

// Each band starts right after the one below it.
static_assert([] {
    for (std::size_t i = 0; i < closed_bands.size(); ++i) {
        const Band& b = closed_bands[i];
        if (b.number != static_cast<int>(i + 1) || b.low > b.high ||
            (i > 0 && b.low != closed_bands[i - 1].high + 1)) {
            return false;
        }
    }
    return true;
}());

// Band of a modified roll for the failure tables: none outside -49..120.
constexpr std::optional<Band> closed_band_of(int roll)
{
    for (const Band& b : closed_bands) {
        if (roll >= b.low && roll <= b.high) {
            return b;
        }
    }
    return std::nullopt;
}

// Band of a modified roll for the critical strike tables, open at both ends.
constexpr Band open_band_of(int roll)
{
    if (roll < closed_bands[1].low) {
        return {1, std::numeric_limits<int>::min(), closed_bands.front().high};
    }
    if (roll >= closed_bands.back().low) {
        return {19, closed_bands.back().low, std::numeric_limits<int>::max()};
    }
    return *closed_band_of(roll);
}

// A row is sound when it has one to three lines, no gap between them,
// no line starting or ending with a space (lines are centred when shown)
// and every line fits the box.
constexpr bool row_fits(const Row& row)
{
    const std::size_t n = row.count();
    if (n == 0) {
        return false;
    }
    for (std::size_t i = 0; i < row.lines.size(); ++i) {
        const std::string_view line = row.lines[i];
        if (i >= n && !line.empty()) {
            return false;
        }
        if (columns(line) > box_text_width) {
            return false;
        }
        if (!line.empty() && (line.front() == ' ' || line.back() == ' ')) {
            return false;
        }
    }
    // Only a row that calls a critical says who it falls on, or when.
    if (!row.follow && (row.effects.follow_on != Who::subject || row.effects.follow_when != Case::always)) {
        return false;
    }
    return effects_fit(row.effects);
}

constexpr bool table_fits(const Table& table)
{
    for (const Row& row : table) {
        if (!row_fits(row)) {
            return false;
        }
    }
    return true;
}

// Which bands of a table call a follow-on critical, as a list of band
// numbers and what they call.
struct Call {
    int band;
    FollowOn follow;
};

// True when the rows call exactly these follow-on criticals and no other.
template <std::size_t N>
constexpr bool calls_exactly(const Table& rows, const std::array<Call, N>& calls)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FollowOn want{};
        for (const Call& c : calls) {
            if (c.band == static_cast<int>(i + 1)) {
                want = c.follow;
            }
        }
        if (rows[i].follow.table != want.table || rows[i].follow.code != want.code) {
            return false;
        }
    }
    return true;
}

}  // namespace zedul::tables
