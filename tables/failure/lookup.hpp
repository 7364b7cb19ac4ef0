// The four failure tables as data, and the lookup that reads them: given a
// table, the caller's roll and a selector, the shift applied, the shifted
// roll and the row of its band, or that it lies outside the table.
// Nothing here prints or rolls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/text/text.hpp"
#include "tables/outcome/outcome.hpp"

namespace zedul::tables {

// One entry of a shift list: a selector code and what it adds to the roll.
struct Shift {
    std::int16_t code;
    std::int16_t amount;
};

struct FailureTable {
    std::string_view entry;   // the entry point's name: "tmm"
    std::string_view name;    // as the lists show it
    std::string_view header;  // the box's header line, whole: "┌─── Title: ───┐"
    std::span<const Shift> shifts;  // empty for a table that takes no selector
    Table rows;
};

// A header line spans the whole box: "┌", 77 columns, "┐".
constexpr bool header_fits(std::string_view header)
{
    return columns(header) == box_text_width + 2 && header.starts_with("┌") && header.ends_with("┐");
}

extern const FailureTable melee_failure;     // tmm
extern const FailureTable missile_failure;   // tml
extern const FailureTable manoeuvre_failure; // tmo
extern const FailureTable spell_failure;     // tmi

// The shift listed for selector a, if the list has it.
const Shift* shift_of(const FailureTable& table, std::int16_t a);

// What a failure came to.
struct Failure {
    const FailureTable* table;
    int roll;                   // the caller's
    std::int16_t selector;
    const Shift* shift;         // the entry of the shift list applied, nullptr for none
    int shifted;                // roll + shift, never wrapped
    std::optional<Band> band;   // none outside -49..120
    const Row* row;             // nullptr outside the table
};

// A selector not in the table's list adds nothing.
Failure look_up_failure(const FailureTable& table, std::int16_t roll, std::int16_t selector);

// Band 1 of both weapon tables: the same words.
inline constexpr std::string_view weapon_slips =
    "Perdi la presa sull'arma: in questo Rd non puoi compiere altre azioni.";

}  // namespace zedul::tables
