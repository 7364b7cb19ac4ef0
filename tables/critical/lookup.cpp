#include "tables/critical/lookup.hpp"

#include <array>

#include "core/data/severity.hpp"

namespace zedul::tables {

namespace {

const std::array<const CriticalTable*, 5> in_list_order = {
    &impact_table, &slash_table, &puncture_table, &heavy_blow_table, &grapple_table};

}  // namespace

std::span<const CriticalTable* const> critical_tables() { return in_list_order; }

const CriticalTable* critical_table(Critical kind)
{
    for (const CriticalTable* t : in_list_order) {
        if (t->kind == kind) {
            return t;
        }
    }
    return nullptr;
}

// The modifier is added in int, so no roll wraps round at the ends of the
// 16-bit range.
CriticalStrike look_up_critical(Critical kind, std::int16_t roll, std::int16_t code)
{
    const CriticalTable* table = critical_table(kind);
    const int modifier = data::severity_modifier(code);
    const int modified = int{roll} + modifier;
    const Band band = open_band_of(modified);
    return {table, code, roll, modifier, modified, band,
            &table->rows[static_cast<std::size_t>(band.number - 1)]};
}

}  // namespace zedul::tables
