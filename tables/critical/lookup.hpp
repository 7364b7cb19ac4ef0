// The five critical strike tables as data, and the lookup that reads them:
// given a table, a roll of 1 to 100 and a severity code, the row and how
// it was reached. Nothing here prints or rolls.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tables/outcome/outcome.hpp"

namespace zedul::tables {

struct CriticalTable {
    Critical kind;
    std::string_view entry;         // the entry point's name: "cim"
    std::string_view name;          // as the lists show it: "Impatto"
    std::string_view announcement;  // as a text announces it: "critico da impatto"
    Table rows;

    // The word that tells the kind apart: "impatto", "colpo pesante".
    constexpr std::string_view word() const { return announcement.substr(announcement_prefix.size()); }
    static constexpr std::string_view announcement_prefix = "critico da ";
};

// An announcement is the common prefix and the kind's word.
constexpr bool announcement_fits(const CriticalTable& t)
{
    return t.announcement.starts_with(CriticalTable::announcement_prefix) &&
           t.announcement.size() > CriticalTable::announcement_prefix.size();
}

extern const CriticalTable impact_table;
extern const CriticalTable slash_table;
extern const CriticalTable puncture_table;
extern const CriticalTable heavy_blow_table;
extern const CriticalTable grapple_table;

// The five tables in the order the lists offer them, impact to grapple.
std::span<const CriticalTable* const> critical_tables();

// The table of a kind; nullptr for Critical::none.
const CriticalTable* critical_table(Critical kind);

// What a critical strike came to.
struct CriticalStrike {
    const CriticalTable* table;
    std::int16_t code;  // severity code
    int roll;           // the roll, before the modifier
    int modifier;       // the severity's
    int modified;       // roll + modifier, never wrapped
    Band band;          // the band that holds the modified roll
    const Row* row;     // its row; row->follow is the follow-on critical, if any
};

// The row of a table for a roll already made and a severity code. Every
// code is accepted (those that name no severity add nothing) and every
// modified roll falls in a band. kind must name a table.
CriticalStrike look_up_critical(Critical kind, std::int16_t roll, std::int16_t code);

}  // namespace zedul::tables
