#include "tables/critical/critical.hpp"

#include "core/tiro.hpp"
#include "tables/critical/rows.hpp"

namespace zedul {

namespace {

// The rows of one table; nullptr for Critical::none.
const tables::Table* rows_of(tables::Critical table)
{
    switch (table) {
    case tables::Critical::impact: return &tables::impact_rows;
    case tables::Critical::slash: return &tables::slash_rows;
    case tables::Critical::puncture: return &tables::puncture_rows;
    case tables::Critical::heavy_blow: return &tables::heavy_blow_rows;
    case tables::Critical::grapple: return &tables::grapple_rows;
    case tables::Critical::none: break;
    }
    return nullptr;
}

}  // namespace

// Shifts the roll by the severity modifier (in int, so nothing wraps) and
// prints the row of the band that holds it.
void critico(tables::Critical table, std::int16_t t, std::int16_t c)
{
    const tables::Table* rows = rows_of(table);
    if (rows == nullptr) {
        return;
    }
    const int shifted = int{t} + tables::severity_modifier(c);
    tables::print_row((*rows)[tables::band_of(shifted)]);
}

// The entry points: each makes its own plain roll of 1 to 100.
void cim(std::int16_t c) { critico(tables::Critical::impact, tiro(0, 101), c); }
void cta(std::int16_t c) { critico(tables::Critical::slash, tiro(0, 101), c); }
void cpu(std::int16_t c) { critico(tables::Critical::puncture, tiro(0, 101), c); }
void cpe(std::int16_t c) { critico(tables::Critical::heavy_blow, tiro(0, 101), c); }
void cpr(std::int16_t c) { critico(tables::Critical::grapple, tiro(0, 101), c); }

}  // namespace zedul

namespace zedul::tables {

// The follow-on criticals of the tables come through here.
void resolve_critical(Critical table, std::int16_t code)
{
    if (table == Critical::none) {
        return;
    }
    critico(table, tiro(0, 101), code);
}

}  // namespace zedul::tables
