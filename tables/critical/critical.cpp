/*
 * Rolls on a critical strike table, prints the row found and goes on to any further critical that
 * the row calls for; the short functions at the end each fix the table.
 */
#include "tables/critical/critical.hpp"

#include "core/tiro.hpp"
#include "tables/print.hpp"

namespace zedul {

namespace tables {

void run_critical(Critical kind, std::int16_t c)
{
    const CriticalStrike strike = look_up_critical(kind, tiro(0, 101), c);
    print_row(*strike.row);
    // The follow-on makes its own roll and takes its severity from the row, not from c.
    if (const FollowOn next = strike.row->follow) {
        run_critical(next.table, next.code);
    }
}

}  // namespace tables

void cim(std::int16_t c) { tables::run_critical(tables::Critical::impact, c); }
void cta(std::int16_t c) { tables::run_critical(tables::Critical::slash, c); }
void cpu(std::int16_t c) { tables::run_critical(tables::Critical::puncture, c); }
void cpe(std::int16_t c) { tables::run_critical(tables::Critical::heavy_blow, c); }
void cpr(std::int16_t c) { tables::run_critical(tables::Critical::grapple, c); }

}  // namespace zedul
