// The second family of spell attack tables: bands of four rolls from 9 to
// 100 and a last row from 101; no cap.
#include "tables/spell/spell.hpp"
#include "tables/spell/spell_table.hpp"

namespace zedul::tables {

namespace {

// Rows from the first row on: hits, severity code.
constexpr std::array<SpellHit, 23> irp_rows{{
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 2}, {11, 2},
    {12, 2}, {12, 2}, {13, 2}, {13, 3}, {14, 3}, {14, 3}, {15, 3}, {15, 3}, {16, 3}, {19, 4}, {22, 5},
}};
constexpr std::array<SpellHit, 22> irm_rows{{
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 2},
    {11, 2}, {11, 2}, {12, 2}, {12, 2}, {13, 3}, {13, 3}, {14, 3}, {14, 3}, {15, 3}, {18, 4}, {21, 5},
}};
constexpr std::array<SpellHit, 21> irg_rows{{
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 2},
    {10, 2}, {11, 2}, {11, 2}, {12, 2}, {12, 3}, {13, 3}, {13, 3}, {14, 3}, {17, 4}, {20, 5},
}};
constexpr std::array<SpellHit, 19> irr_rows{{
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 1}, {7, 1}, {8, 1}, {9, 1},
    {10, 1}, {10, 1}, {11, 2}, {11, 2}, {12, 2}, {12, 2}, {13, 3}, {16, 4}, {19, 5},
}};
constexpr std::array<SpellHit, 25> irn_rows{{
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 2}, {11, 2}, {12, 2},
    {13, 2}, {14, 2}, {15, 3}, {16, 3}, {17, 3}, {18, 3}, {19, 3}, {20, 3}, {21, 3}, {22, 3}, {28, 4}, {34, 5},
}};

constexpr SpellTable irp_table{16, irp_rows};
constexpr SpellTable irm_table{20, irm_rows};
constexpr SpellTable irg_table{24, irg_rows};
constexpr SpellTable irr_table{32, irr_rows};
constexpr SpellTable irn_table{8, irn_rows};

static_assert(spell_fits(second_bands, irp_table));
static_assert(spell_fits(second_bands, irm_table));
static_assert(spell_fits(second_bands, irg_table));
static_assert(spell_fits(second_bands, irr_table));
static_assert(spell_fits(second_bands, irn_table));

}  // namespace

}  // namespace zedul::tables

namespace zedul {

// Spell attack against plate armour.
std::int16_t irp(std::int16_t a) { return tables::spell_row(tables::second_bands, tables::irp_table, a); }
// Spell attack against chain armour.
std::int16_t irm(std::int16_t a) { return tables::spell_row(tables::second_bands, tables::irm_table, a); }
// Spell attack against raw leather.
std::int16_t irg(std::int16_t a) { return tables::spell_row(tables::second_bands, tables::irg_table, a); }
// Spell attack against reinforced leather.
std::int16_t irr(std::int16_t a) { return tables::spell_row(tables::second_bands, tables::irr_table, a); }
// Spell attack against no armour.
std::int16_t irn(std::int16_t a) { return tables::spell_row(tables::second_bands, tables::irn_table, a); }

}  // namespace zedul
