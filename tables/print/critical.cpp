/*
 * Resolves the whole chain of critical strikes first and prints it afterwards, one row per step;
 * the entry points differ only in the table they pick.
 */
#include "tables/print/critical.hpp"

#include "tables/print/print.hpp"
#include "tables/words/resolve.hpp"
#include "tables/print/tiro_rolls.hpp"

namespace zedul {

namespace tables {

void run_critical(Critical kind, std::int16_t c)
{
    // The loop binds to a member of the temporary result, which keeps that result alive until the
    // loop ends.
    for (const CriticalStep& step : resolve_critical(kind, c, tiro_rolls()).criticals) {
        print_row(*step.strike.row);
    }
}

}  // namespace tables

void cim(std::int16_t c) { tables::run_critical(tables::Critical::impact, c); }
void cta(std::int16_t c) { tables::run_critical(tables::Critical::slash, c); }
void cpu(std::int16_t c) { tables::run_critical(tables::Critical::puncture, c); }
void cpe(std::int16_t c) { tables::run_critical(tables::Critical::heavy_blow, c); }
void cpr(std::int16_t c) { tables::run_critical(tables::Critical::grapple, c); }

}  // namespace zedul
