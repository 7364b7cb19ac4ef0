#include "tables/failure/failure.hpp"

#include "core/console.hpp"
#include "tables/failure/failure_table.hpp"

namespace zedul::tables {

// Header line of a failure box and the blank line under it.
void print_failure_head(std::string_view header)
{
    con::print("\n");
    con::print(header);
    print_outcome_line("");
}

// Shifts the roll in a wide int (so the sum never wraps), opens the box and
// prints the selected row; a shifted roll outside -49..120 selects none.
void run_failure(std::string_view header, std::span<const Shift> shifts, const Table& rows,
                 std::int16_t t, std::int16_t a)
{
    const int shifted = int{t} + shift_of(shifts, a);
    print_failure_head(header);
    if (const auto band = closed_band_of(shifted)) {
        print_row(rows[*band]);
    }
}

}  // namespace zedul::tables
