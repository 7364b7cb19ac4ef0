/*
 * Resolves a failure and its follow-on criticals in full before the first line is printed, then
 * prints the header and the rows in the order they were resolved.
 */
#include "tables/print/failure.hpp"

#include "tables/print/print.hpp"
#include "tables/words/resolve.hpp"
#include "tables/print/tiro_rolls.hpp"

namespace zedul {

namespace tables {

// A shifted roll outside -49..120 prints the head of the box and nothing else.
void run_failure(const FailureTable& table, std::int16_t t, std::int16_t a)
{
    // The caller's roll goes in with an empty dice list; tiro_rolls() serves only the follow-on
    // criticals.
    const Resolution r = resolve_failure_at(table, Roll{t, false, {}}, a, tiro_rolls());
    print_failure_head(table.header);
    if (r.failure->failure.row == nullptr) {
        return;
    }
    print_row(*r.failure->failure.row);
    for (const CriticalStep& step : r.criticals) {
        print_row(*step.strike.row);
    }
}

}  // namespace tables

// This entry point takes no selector, so it passes 0.
void tmm(std::int16_t t) { tables::run_failure(tables::melee_failure, t, 0); }
void tml(std::int16_t t, std::int16_t a) { tables::run_failure(tables::missile_failure, t, a); }
void tmo(std::int16_t t, std::int16_t a) { tables::run_failure(tables::manoeuvre_failure, t, a); }
void tmi(std::int16_t t, std::int16_t a) { tables::run_failure(tables::spell_failure, t, a); }

}  // namespace zedul
