/*
 * Runs a failure roll from lookup to printed box, then on to a critical if the row names one. The
 * four entry points differ only in their table and selector.
 */
#include "tables/failure/failure.hpp"

#include "tables/critical/critical.hpp"
#include "tables/print.hpp"

namespace zedul {

namespace tables {

// A shifted roll outside -49..120 prints the head of the box and nothing else.
void run_failure(const FailureTable& table, std::int16_t t, std::int16_t a)
{
    const Failure failure = look_up_failure(table, t, a);
    print_failure_head(table.header);
    if (failure.row == nullptr) {
        return;
    }
    print_row(*failure.row);
    // The declaration is also the test: a row without a follow-on ends the procedure here.
    if (const FollowOn next = failure.row->follow) {
        run_critical(next.table, next.code);
    }
}

}  // namespace tables

// Melee takes no selector, so 0 is passed in its place.
void tmm(std::int16_t t) { tables::run_failure(tables::melee_failure, t, 0); }
void tml(std::int16_t t, std::int16_t a) { tables::run_failure(tables::missile_failure, t, a); }
void tmo(std::int16_t t, std::int16_t a) { tables::run_failure(tables::manoeuvre_failure, t, a); }
void tmi(std::int16_t t, std::int16_t a) { tables::run_failure(tables::spell_failure, t, a); }

}  // namespace zedul
