// The spell attack tables as data: every roll of the 16-bit range through
// the lookup, against a fixture of both families, and the caps.
#include "tables/spell/lookup.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "core/data/armours.hpp"

namespace zedul {
namespace {

// The two constexpr arrays hold the expected answers, and a plain test first proves their bands
// are gapless, so that walking them later covers the full range. The SpellTable cases then pair
// each lookup table with one fixture column and compare uncapped lookups with it. The SpellCap
// cases do not read the fixture: they compare a lookup made under a selector with an uncapped one
// at the roll it should read as. Their row values are therefore only as good as what SpellTable
// has checked.
struct Pair {
    int hits;
    int code;
};

// One band of rolls and what each of a family's five tables gives for it.
struct Band {
    // Both ends are inclusive: 36 to 40 holds five rolls.
    int low;
    int high;
    std::array<Pair, 5> tables;
};

// The bounds are int although rolls are 16-bit. A loop up to the highest roll must step to 32768
// to end, which a 16-bit counter could not hold.
constexpr int lowest = -32768;
constexpr int highest = 32767;

// Columns: idp, idm, idg, idr, idn.
constexpr std::array<Band, 24> first_family{{
    {lowest, 35, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {36, 40, {{{1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {41, 45, {{{2, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {46, 50, {{{3, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}}}},
    {51, 55, {{{4, 0}, {2, 0}, {1, 0}, {1, 0}, {0, 0}}}},
    {56, 60, {{{5, 0}, {2, 0}, {2, 0}, {2, 0}, {0, 0}}}},
    {61, 65, {{{6, 0}, {3, 0}, {4, 0}, {3, 0}, {8, 1}}}},
    {66, 70, {{{7, 1}, {4, 0}, {5, 0}, {4, 1}, {10, 1}}}},
    {71, 75, {{{7, 1}, {5, 1}, {6, 0}, {5, 1}, {11, 2}}}},
    {76, 80, {{{8, 1}, {6, 1}, {7, 1}, {6, 2}, {12, 2}}}},
    {81, 85, {{{8, 1}, {7, 1}, {8, 1}, {7, 2}, {13, 2}}}},
    {86, 90, {{{9, 1}, {8, 1}, {9, 2}, {8, 2}, {14, 2}}}},
    {91, 95, {{{9, 1}, {9, 2}, {10, 2}, {10, 2}, {15, 3}}}},
    {96, 100, {{{10, 1}, {10, 2}, {11, 3}, {12, 3}, {16, 3}}}},
    {101, 105, {{{10, 2}, {11, 2}, {12, 3}, {14, 3}, {18, 3}}}},
    {106, 110, {{{11, 2}, {12, 3}, {13, 3}, {16, 3}, {20, 3}}}},
    {111, 115, {{{12, 2}, {13, 3}, {14, 3}, {18, 3}, {22, 4}}}},
    {116, 120, {{{12, 3}, {14, 3}, {15, 3}, {20, 4}, {24, 4}}}},
    {121, 125, {{{13, 3}, {15, 3}, {16, 4}, {22, 4}, {26, 5}}}},
    {126, 130, {{{14, 3}, {16, 4}, {17, 4}, {24, 5}, {28, 5}}}},
    {131, 135, {{{15, 3}, {17, 4}, {18, 5}, {26, 5}, {30, 5}}}},
    {136, 140, {{{16, 4}, {18, 4}, {19, 5}, {28, 5}, {32, 5}}}},
    {141, 145, {{{17, 4}, {20, 5}, {20, 5}, {30, 5}, {34, 5}}}},
    {146, highest, {{{18, 5}, {22, 5}, {22, 5}, {31, 5}, {36, 5}}}},
}};

// Columns: irp, irm, irg, irr, irn.
constexpr std::array<Band, 25> second_family{{
    {lowest, 8, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {9, 12, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}}}},
    {13, 16, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 0}}}},
    {17, 20, {{{1, 0}, {0, 0}, {0, 0}, {0, 0}, {3, 0}}}},
    {21, 24, {{{2, 0}, {1, 0}, {0, 0}, {0, 0}, {4, 0}}}},
    {25, 28, {{{3, 0}, {2, 0}, {1, 0}, {0, 0}, {5, 1}}}},
    {29, 32, {{{4, 0}, {3, 0}, {2, 0}, {0, 0}, {6, 1}}}},
    {33, 36, {{{5, 1}, {4, 0}, {3, 0}, {1, 0}, {7, 1}}}},
    {37, 40, {{{6, 1}, {5, 1}, {4, 0}, {2, 0}, {8, 1}}}},
    {41, 44, {{{7, 1}, {6, 1}, {5, 1}, {3, 0}, {9, 1}}}},
    {45, 48, {{{8, 1}, {7, 1}, {6, 1}, {4, 0}, {10, 2}}}},
    {49, 52, {{{9, 1}, {8, 1}, {7, 1}, {5, 0}, {11, 2}}}},
    {53, 56, {{{10, 2}, {9, 1}, {8, 1}, {6, 1}, {12, 2}}}},
    {57, 60, {{{11, 2}, {10, 2}, {9, 1}, {7, 1}, {13, 2}}}},
    {61, 64, {{{12, 2}, {11, 2}, {10, 2}, {8, 1}, {14, 2}}}},
    {65, 68, {{{12, 2}, {11, 2}, {10, 2}, {9, 1}, {15, 3}}}},
    {69, 72, {{{13, 2}, {12, 2}, {11, 2}, {10, 1}, {16, 3}}}},
    {73, 76, {{{13, 3}, {12, 2}, {11, 2}, {10, 1}, {17, 3}}}},
    {77, 80, {{{14, 3}, {13, 3}, {12, 2}, {11, 2}, {18, 3}}}},
    {81, 84, {{{14, 3}, {13, 3}, {12, 3}, {11, 2}, {19, 3}}}},
    {85, 88, {{{15, 3}, {14, 3}, {13, 3}, {12, 2}, {20, 3}}}},
    {89, 92, {{{15, 3}, {14, 3}, {13, 3}, {12, 2}, {21, 3}}}},
    {93, 96, {{{16, 3}, {15, 3}, {14, 3}, {13, 3}, {22, 3}}}},
    {97, 100, {{{19, 4}, {18, 4}, {17, 4}, {16, 4}, {28, 4}}}},
    {101, highest, {{{22, 5}, {21, 5}, {20, 5}, {19, 5}, {34, 5}}}},
}};

// The roll-by-roll test visits only what the bands list, so a gap here would leave rolls untested
// without any failure there.
TEST(SpellFixture, BandsCoverEveryRollOnce)
{
    // The families have 24 and 25 bands, hence different array types; spans let one loop take
    // both.
    for (std::span<const Band> family : {std::span<const Band>(first_family), std::span<const Band>(second_family)}) {
        EXPECT_EQ(family.front().low, lowest);
        EXPECT_EQ(family.back().high, highest);
        for (std::size_t i = 1; i < family.size(); ++i) {
            // After a band ending at 35 the next must start at 36: a higher start is a gap, a
            // lower one an overlap.
            EXPECT_EQ(family[i].low, family[i - 1].high + 1) << "band " << i;
            EXPECT_LE(family[i].low, family[i].high) << "band " << i;
        }
    }
}

struct TableCase {
    // Inside this namespace the unqualified family names are the fixtures; the tables under test
    // need the tables:: prefix.
    const tables::SpellFamily* family;
    int armour;
    std::span<const Band> fixture;
    // Kept apart from the armour code because the two orders differ: armour 3 reads column 3 and
    // armour 4 reads column 2, so armour - 1 would swap r and g.
    std::size_t column;  // of the fixture: p, m, g, r, n
};

// Armour codes start at 1 and the tables at index 0, so the code must be at least 1. The result
// also serves as a test name, which must be unique within its suite.
std::string name_of(const TableCase& k) { return std::string(k.family->tables[static_cast<std::size_t>(k.armour - 1)].entry); }

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TableCase; without it a failing case is printed as raw bytes.
void PrintTo(const TableCase& k, std::ostream* os) { *os << name_of(k); }

// The fixture's columns run p, m, g, r, n; armour codes 1 to 5 are p, m, r, g, n.
const TableCase table_cases[] = {
    {&tables::first_family, 1, first_family, 0},  {&tables::first_family, 2, first_family, 1},
    {&tables::first_family, 3, first_family, 3},  {&tables::first_family, 4, first_family, 2},
    {&tables::first_family, 5, first_family, 4},  {&tables::second_family, 1, second_family, 0},
    {&tables::second_family, 2, second_family, 1}, {&tables::second_family, 3, second_family, 3},
    {&tables::second_family, 4, second_family, 2}, {&tables::second_family, 5, second_family, 4},
};

class SpellTable : public testing::TestWithParam<TableCase> {};

// Every signed 16-bit roll reads the fixture's hits and code; with no cap
// the roll is read as it is.
TEST_P(SpellTable, EveryRollReadsItsBand)
{
    const TableCase& k = GetParam();
    // Counted per table, as each parameter runs the test body anew.
    int faults = 0;
    for (const Band& band : k.fixture) {
        const Pair want = band.tables[k.column];
        for (int roll = band.low; roll <= band.high; ++roll) {
            const auto a = tables::look_up_spell(*k.family, k.armour, static_cast<std::int16_t>(roll));
            // The roll read and the cap are checked too, so a lookup that read another roll of the
            // same band would still fail.
            if (a.hits != want.hits || a.code != want.code || a.read != roll || a.cap != nullptr) {
                ADD_FAILURE() << name_of(k) << "(" << roll << ") gave " << a.hits << " Pf and " << a.code << "; want "
                              << want.hits << " and " << want.code;
                // Stops at the fifth mismatch: one wrong value in the band from 146 up would
                // otherwise report 32622 failures.
                if (++faults == 5) {
                    return;
                }
            }
        }
    }
}

// A table's name is its family's and its armour's letter.
TEST_P(SpellTable, IsNamedAfterItsFamilyAndArmour)
{
    const TableCase& k = GetParam();
    const tables::SpellAttack a = tables::look_up_spell(*k.family, k.armour, 50);
    EXPECT_EQ(a.family, k.family);
    EXPECT_EQ(a.table->armour, k.armour);
    std::string want = std::string(k.family->name) + data::armour_of(k.armour)->letter;
    for (char& c : want) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(a.table->entry, want);
}

INSTANTIATE_TEST_SUITE_P(All, SpellTable, testing::ValuesIn(table_cases),
                         [](const testing::TestParamInfo<TableCase>& info) { return name_of(info.param); });

struct CapCase {
    int selector;
    int roll;
    // Equal to the roll when nothing is capped.
    int reads_as;  // the roll whose row the five tables read
};

// Test names cannot hold a minus sign, so -1 becomes "minus1".
std::string signed_name(int n) { return (n < 0 ? "minus" : "") + std::to_string(n < 0 ? -static_cast<long>(n) : n); }

// Each threshold is tried on both sides. With selector 2, 110 stays as it is while 111 drops to
// 109, below the threshold but still in the band 106 to 110.
const CapCase cap_cases[] = {
    // Selector 1: above 90 reads as 91.
    {1, 89, 89}, {1, 90, 90}, {1, 91, 91}, {1, 96, 91}, {1, 111, 91}, {1, 500, 91}, {1, highest, 91}, {1, lowest, lowest},
    // Selector 2: above 110 reads as 109.
    {2, 100, 100}, {2, 109, 109}, {2, 110, 110}, {2, 111, 109}, {2, 146, 109}, {2, highest, 109},
    // Selector 3: above 130 reads as 129.
    {3, 100, 100}, {3, 125, 125}, {3, 130, 130}, {3, 131, 129}, {3, 146, 129}, {3, highest, 129},
    // Any other selector caps nothing.
    {0, 96, 96}, {0, 111, 111}, {0, 131, 131}, {0, 200, 200}, {0, highest, highest},
    {4, 96, 96}, {4, 131, 131}, {4, 200, 200},
    {-1, 96, 96}, {-1, 111, 111}, {-1, 200, 200},
    {5, 131, 131}, {lowest, 200, 200}, {highest, 200, 200},
};

class SpellCap : public testing::TestWithParam<CapCase> {};

// The first family reads the row of the capped roll, and tells the cap
// only when it changed the roll.
TEST_P(SpellCap, ReadsTheRowOfTheCappedRoll)
{
    const CapCase& k = GetParam();
    for (int armour = 1; armour <= 5; ++armour) {
        const auto a = tables::look_up_spell(tables::first_family, armour, static_cast<std::int16_t>(k.roll),
                                             static_cast<std::int16_t>(k.selector));
        const auto plain = tables::look_up_spell(tables::first_family, armour, static_cast<std::int16_t>(k.reads_as));
        EXPECT_EQ(a.read, k.reads_as) << "armour " << armour;
        EXPECT_EQ(a.hits, plain.hits) << "armour " << armour;
        EXPECT_EQ(a.code, plain.code) << "armour " << armour;
        EXPECT_EQ(a.roll, k.roll);
        // With selector 1 a roll of 91 is above 90 but reads as 91, so no cap is reported; 96 also
        // reads as 91 and reports one.
        EXPECT_EQ(a.cap != nullptr, k.reads_as != k.roll);
        // The check above does not stop the test, so the pointer is tested before use.
        if (a.cap) {
            EXPECT_EQ(a.cap->selector, k.selector);
            EXPECT_EQ(a.cap->replacement, k.reads_as);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, SpellCap, testing::ValuesIn(cap_cases),
                         [](const testing::TestParamInfo<CapCase>& info) {
                             // Selector and roll together make the name, so a repeated pair in the
                             // cases would clash.
                             return "selector" + signed_name(info.param.selector) + "_roll" +
                                    signed_name(info.param.roll);
                         });

// The second family has no caps: a selector changes nothing.
TEST(SpellCapSecondFamily, NoSelectorCaps)
{
    EXPECT_TRUE(tables::second_family.caps.empty());
    for (std::int16_t selector : {1, 2, 3}) {
        // 300 lies above all three thresholds of the first family, so any of its caps would show
        // here.
        const auto a = tables::look_up_spell(tables::second_family, 5, 300, selector);
        EXPECT_EQ(a.read, 300);
        EXPECT_EQ(a.cap, nullptr);
        // Column n of the band from 101 up. Rolls of 109 and 129 would give 34 as well, so the
        // check on the roll read is what rules out those caps.
        EXPECT_EQ(a.hits, 34);
    }
}

}  // namespace
}  // namespace zedul
