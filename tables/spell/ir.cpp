// The second family of spell attack tables: bands of four rolls from 9 to
// 100 and a last row from 101; no cap.
#include "tables/spell/lookup.hpp"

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

// By armour code: plate, chain, reinforced leather, raw leather, none.
constexpr SpellFamily family{"IR", {9, 4, 101}, {{
    SpellTable{"irp", 1, 16, irp_rows},
    SpellTable{"irm", 2, 20, irm_rows},
    SpellTable{"irr", 3, 32, irr_rows},
    SpellTable{"irg", 4, 24, irg_rows},
    SpellTable{"irn", 5, 8, irn_rows},
}}, std::span<const SpellCap>{}};

static_assert(family_fits(family));

}  // namespace

constinit const SpellFamily second_family = family;

}  // namespace zedul::tables
