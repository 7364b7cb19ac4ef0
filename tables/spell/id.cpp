// The first family of spell attack tables: bands of five rolls from 36 to
// 145, a last row from 146, and the cap selector.
#include "tables/spell/spell.hpp"
#include "tables/spell/spell_table.hpp"

namespace zedul::tables {

namespace {

// Rows from the first row on: hits, severity code.
constexpr std::array<SpellHit, 24> idp_rows{{
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 1}, {7, 1}, {8, 1}, {8, 1}, {9, 1},
    {9, 1}, {10, 1}, {10, 2}, {11, 2}, {12, 2}, {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 4}, {17, 4}, {18, 5},
}};
constexpr std::array<SpellHit, 23> idm_rows{{
    {0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 2},
    {10, 2}, {11, 2}, {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 4}, {17, 4}, {18, 4}, {20, 5}, {22, 5},
}};
constexpr std::array<SpellHit, 21> idg_rows{{
    {0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 1}, {8, 1}, {9, 2}, {10, 2}, {11, 3},
    {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 4}, {17, 4}, {18, 5}, {19, 5}, {20, 5}, {22, 5},
}};
constexpr std::array<SpellHit, 22> idr_rows{{
    {0, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {10, 2},
    {12, 3}, {14, 3}, {16, 3}, {18, 3}, {20, 4}, {22, 4}, {24, 5}, {26, 5}, {28, 5}, {30, 5}, {31, 5},
}};
constexpr std::array<SpellHit, 19> idn_rows{{
    {0, 0}, {8, 1}, {10, 1}, {11, 2}, {12, 2}, {13, 2}, {14, 2}, {15, 3}, {16, 3}, {18, 3},
    {20, 3}, {22, 4}, {24, 4}, {26, 5}, {28, 5}, {30, 5}, {32, 5}, {34, 5}, {36, 5},
}};

constexpr SpellTable idp_table{35, idp_rows};
constexpr SpellTable idm_table{40, idm_rows};
constexpr SpellTable idg_table{50, idg_rows};
constexpr SpellTable idr_table{45, idr_rows};
constexpr SpellTable idn_table{60, idn_rows};

static_assert(spell_fits(first_bands, idp_table));
static_assert(spell_fits(first_bands, idm_table));
static_assert(spell_fits(first_bands, idg_table));
static_assert(spell_fits(first_bands, idr_table));
static_assert(spell_fits(first_bands, idn_table));
// Every cap replaces a roll by one inside the middle bands.
static_assert([] {
    for (const SpellCap& cap : caps) {
        if (cap.replacement < first_bands.low || cap.replacement >= first_bands.high) {
            return false;
        }
    }
    return true;
}());

// Caps the roll, then reads the table.
std::int16_t first_family(const SpellTable& table, std::int16_t a, std::int16_t t)
{
    return spell_row(first_bands, table, capped(a, t));
}

}  // namespace

}  // namespace zedul::tables

namespace zedul {

// Spell attack against plate armour.
std::int16_t idp(std::int16_t a, std::int16_t t) { return tables::first_family(tables::idp_table, a, t); }
// Spell attack against chain armour.
std::int16_t idm(std::int16_t a, std::int16_t t) { return tables::first_family(tables::idm_table, a, t); }
// Spell attack against raw leather.
std::int16_t idg(std::int16_t a, std::int16_t t) { return tables::first_family(tables::idg_table, a, t); }
// Spell attack against reinforced leather.
std::int16_t idr(std::int16_t a, std::int16_t t) { return tables::first_family(tables::idr_table, a, t); }
// Spell attack against no armour.
std::int16_t idn(std::int16_t a, std::int16_t t) { return tables::first_family(tables::idn_table, a, t); }

}  // namespace zedul
