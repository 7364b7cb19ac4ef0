// The first family of spell attack tables: bands of five rolls from 36 to
// 145, a last row from 146, and three caps.
#include "tables/spell/lookup.hpp"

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

constexpr std::array<SpellCap, 3> caps{{{1, 90, 91}, {2, 110, 109}, {3, 130, 129}}};

// By armour code: plate, chain, reinforced leather, raw leather, none.
constexpr SpellFamily family{"ID", {36, 5, 146}, {{
    SpellTable{"idp", 1, 35, idp_rows},
    SpellTable{"idm", 2, 40, idm_rows},
    SpellTable{"idr", 3, 45, idr_rows},
    SpellTable{"idg", 4, 50, idg_rows},
    SpellTable{"idn", 5, 60, idn_rows},
}}, caps};

static_assert(family_fits(family));

}  // namespace

constinit const SpellFamily first_family = family;

}  // namespace zedul::tables
