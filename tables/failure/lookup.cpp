#include "tables/failure/lookup.hpp"

namespace zedul::tables {

const Shift* shift_of(const FailureTable& table, std::int16_t a)
{
    for (const Shift& s : table.shifts) {
        if (s.code == a) {
            return &s;
        }
    }
    return nullptr;
}

// The shift is added in int, so the sum never wraps; a shifted roll
// outside -49..120 selects no row.
Failure look_up_failure(const FailureTable& table, std::int16_t roll, std::int16_t selector)
{
    const Shift* shift = shift_of(table, selector);
    const int shifted = int{roll} + (shift ? shift->amount : 0);
    const std::optional<Band> band = closed_band_of(shifted);
    const Row* row = band ? &table.rows[static_cast<std::size_t>(band->number - 1)] : nullptr;
    return {&table, roll, selector, shift, shifted, band, row};
}

}  // namespace zedul::tables
