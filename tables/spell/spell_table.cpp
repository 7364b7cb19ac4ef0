#include "tables/spell/spell_table.hpp"

#include "core/console.hpp"

namespace zedul::tables {

// Prints " N Pf" for the row of the roll, with no line break, and returns
// the row's severity code.
std::int16_t spell_row(const SpellBands& bands, const SpellTable& table, std::int16_t a)
{
    const SpellHit& row = table.rows[row_of(bands, table, a)];
    con::print(con::format(" %d Pf", row.hits));
    return row.code;
}

}  // namespace zedul::tables
