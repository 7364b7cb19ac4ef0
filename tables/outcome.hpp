// What the critical strike tables and the failure tables share: the 19 row
// bands, a row of outcome lines with its follow-on critical, and the
// printing of outcome lines into the box that the caller has opened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/text.hpp"

namespace zedul::tables {

// Text columns of an outcome line: "│", 77 characters, "│".
inline constexpr std::size_t box_text_width = 77;

// The five critical strike tables, as a follow-on critical names them.
enum class Critical { none, impact, slash, puncture, heavy_blow, grapple };

struct FollowOn {
    Critical table = Critical::none;
    std::int16_t code = 0;  // severity code it is called with
};

// One row of a table: one to three lines of plain text (the unused ones
// empty), centred when printed, and at most one follow-on critical.
struct Row {
    std::array<std::string_view, 3> lines{};
    FollowOn follow{};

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

// First shifted roll of bands 2 to 19; band 1 takes everything below 6.
inline constexpr std::array<int, band_count - 1> band_starts = {
    6, 21, 36, 51, 66, 80, 81, 87, 90, 91, 97, 100, 101, 107, 110, 111, 117, 120};

// The failure tables close the outer bands: nothing below -49 or above 120.
inline constexpr int failure_low = -49;
inline constexpr int failure_high = 120;

// Band (0 to 18) of a shifted roll, open at both ends.
constexpr std::size_t band_of(int roll)
{
    std::size_t band = 0;
    while (band < band_starts.size() && roll >= band_starts[band]) {
        ++band;
    }
    return band;
}

// Band of a shifted roll for the failure tables: none outside -49..120.
constexpr std::optional<std::size_t> closed_band_of(int roll)
{
    if (roll < failure_low || roll > failure_high) {
        return std::nullopt;
    }
    return band_of(roll);
}

// A row is sound when it has one to three lines, no gap between them,
// and every line fits the box.
constexpr bool row_fits(const Row& row)
{
    const std::size_t n = row.count();
    if (n == 0) {
        return false;
    }
    for (std::size_t i = 0; i < row.lines.size(); ++i) {
        if (i >= n && !row.lines[i].empty()) {
            return false;
        }
        if (columns(row.lines[i]) > box_text_width) {
            return false;
        }
    }
    return true;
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

// Prints one outcome line: a line break, "│", the text centred in 77
// columns (an odd space goes to the right), "│".
void print_outcome_line(std::string_view text);

// Prints a row's lines in order, then calls its follow-on critical, which
// rolls for itself and prints its own row below.
void print_row(const Row& row);

// Resolves a critical strike: rolls 1 to 100, applies the severity
// modifier of code and prints the row. Defined with the critical tables.
void resolve_critical(Critical table, std::int16_t code);

}  // namespace zedul::tables
