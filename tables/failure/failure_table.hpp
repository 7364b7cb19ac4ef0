// What the four failure tables are made of: a header line, a shift list
// for the selector and a table of rows, run by one common procedure.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/text.hpp"
#include "tables/outcome.hpp"

namespace zedul::tables {

// One entry of a shift list: a selector code and what it adds to the roll.
struct Shift {
    std::int16_t code;
    std::int16_t amount;
};

// Amount that selector a adds to the roll; codes not in the list add 0.
constexpr int shift_of(std::span<const Shift> shifts, std::int16_t a)
{
    for (const Shift& s : shifts) {
        if (s.code == a) {
            return s.amount;
        }
    }
    return 0;
}

// The common procedure: shift the roll, open the box, print the row of the
// band that holds the shifted roll (with its follow-on critical), if any.
void run_failure(std::string_view header, std::span<const Shift> shifts, const Table& rows,
                 std::int16_t t, std::int16_t a);

// A header line spans the whole box: "┌", 77 columns, "┐".
constexpr bool header_fits(std::string_view header)
{
    return columns(header) == box_text_width + 2 && header.starts_with("┌") &&
           header.ends_with("┐");
}

// A follow-on critical of a table, by band (1 to 19).
struct Call {
    std::size_t band;
    FollowOn follow;
};

// True when the rows call exactly these follow-on criticals and no other.
constexpr bool calls_exactly(const Table& rows, std::span<const Call> calls)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FollowOn want{};
        for (const Call& c : calls) {
            if (c.band == i + 1) {
                want = c.follow;
            }
        }
        if (rows[i].follow.table != want.table || rows[i].follow.code != want.code) {
            return false;
        }
    }
    return true;
}

// Band 1 of both weapon tables: the same words.
inline constexpr std::string_view weapon_slips =
    "Perdi la presa sull'arma: in questo Rd non puoi compiere altre azioni.";

}  // namespace zedul::tables
