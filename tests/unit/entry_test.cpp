// The entry points of the tables: each prints what its lookup found, rolls
// what it must and returns what its table gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/console/console.hpp"
#include "core/text/text.hpp"
#include "core/roll/tiro.hpp"
#include "tables/print/critical.hpp"
#include "tables/print/failure.hpp"
#include "tables/print/print.hpp"
#include "tables/print/spell.hpp"

namespace zedul {
namespace {

using tables::Critical;

// What a call prints under the given die rolls, checking it takes them all
// and no more.
template <typename Call>
std::string printed(std::vector<int> dice, Call call)
{
    con::Capture capture;
    ForcedDice forced(std::move(dice));
    call();
    EXPECT_EQ(forced.remaining(), 0u) << "fewer die rolls taken than given";
    EXPECT_FALSE(forced.overrun()) << "more die rolls taken than given";
    return capture.text();
}

// A row as the printer shows it: each line after its own line break.
std::string lines_of(const tables::Row& row)
{
    std::string text;
    for (std::size_t i = 0; i < row.count(); ++i) {
        text += "\n" + tables::outcome_line(row.lines[i]);
    }
    return text;
}

std::string blank_line() { return tables::outcome_line(""); }

TEST(OutcomeLine, CentredInTheBoxOddSpaceRight)
{
    EXPECT_EQ(tables::outcome_line(""), "│" + std::string(77, ' ') + "│");
    EXPECT_EQ(tables::outcome_line("ab"), "│" + std::string(37, ' ') + "ab" + std::string(38, ' ') + "│");
    const std::string accented = "Paralizzato permanentemente dal collo in giù +20 Pf.";
    const std::string line = tables::outcome_line(accented);
    EXPECT_EQ(columns(line), 79u);
    const std::size_t left = (77 - columns(accented)) / 2;
    EXPECT_EQ(line, "│" + std::string(left, ' ') + accented + std::string(77 - columns(accented) - left, ' ') + "│");
}

// A bright line is the same plain line, its bright part the text alone, in
// bytes (accents take two), neither the edges nor the blanks around it.
TEST(OutcomeLine, BrightPartIsTheTextAlone)
{
    for (const std::string text : {"ab", "+12 Pf · -40 all'attività · stordito 2 Rd", ""}) {
        const tables::BoxLine line = tables::centred_line(text, true);
        EXPECT_EQ(line.text, tables::outcome_line(text));
        EXPECT_EQ(line.text.substr(line.bright_at, line.bright_size), text);
        EXPECT_EQ(line.bright_at, std::string("│").size() + (77 - columns(text)) / 2) << text;
        EXPECT_EQ(tables::centred_line(text).bright_size, 0u);
    }
}

struct CriticalEntry {
    const char* name;
    void (*entry)(std::int16_t);
    Critical kind;
};

const CriticalEntry critical_entries[] = {
    {"cim", cim, Critical::impact},     {"cta", cta, Critical::slash},         {"cpu", cpu, Critical::puncture},
    {"cpe", cpe, Critical::heavy_blow}, {"cpr", cpr, Critical::grapple},
};

class CriticalEntryPoint : public ::testing::TestWithParam<CriticalEntry> {};

// One die, the row of the lookup for it, nothing else; with every
// severity code and codes that name none.
TEST_P(CriticalEntryPoint, RollsOnceAndPrintsTheLookupsRow)
{
    const CriticalEntry& e = GetParam();
    for (const std::int16_t code : {0, 1, 2, 3, 4, 5, 6, 7, -1}) {
        for (const int die : {1, 26, 55, 80, 90, 100}) {
            const auto strike = tables::look_up_critical(e.kind, static_cast<std::int16_t>(die), code);
            if (strike.row->follow) {
                continue;  // the follow-on rolls again: below
            }
            EXPECT_EQ(printed({die}, [&] { e.entry(code); }), lines_of(*strike.row))
                << e.name << " code " << code << " die " << die;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, CriticalEntryPoint, ::testing::ValuesIn(critical_entries),
                         [](const auto& info) { return std::string(info.param.name); });

// cpr at 'E' with 95 (115, band 17): its three lines, then the impact
// table's row for its own new roll at 'D' (70 + 10 = 80), nothing after.
TEST(CriticalEntryFollowOn, GrappleBand17ThenOneImpactRowAtD)
{
    for (const int impact_die : {70, 1, 100}) {
        const std::string out = printed({95, impact_die}, [] { cpr(5); });
        const auto impact = tables::look_up_critical(Critical::impact, static_cast<std::int16_t>(impact_die), 4);
        EXPECT_EQ(out, lines_of(tables::grapple_table.rows[16]) + lines_of(*impact.row)) << impact_die;
    }
    EXPECT_EQ(printed({95, 70}, [] { cpr(5); }),
              lines_of(tables::grapple_table.rows[16]) + lines_of(tables::impact_table.rows[6]));
}

struct FailureEntry {
    const char* name;
    void (*entry)(std::int16_t, std::int16_t);
    const tables::FailureTable* table;
};

const FailureEntry failure_entries[] = {
    {"tmm", [](std::int16_t t, std::int16_t) { tmm(t); }, &tables::melee_failure},
    {"tml", tml, &tables::missile_failure},
    {"tmo", tmo, &tables::manoeuvre_failure},
    {"tmi", tmi, &tables::spell_failure},
};

class FailureEntryPoint : public ::testing::TestWithParam<FailureEntry> {};

// The header line, the blank line, the lookup's row and, only where the
// row names one, its follow-on critical for one die of its own; outside
// the table the header and the blank line alone.
TEST_P(FailureEntryPoint, PrintsTheHeadTheLookupsRowAndItsFollowOn)
{
    const FailureEntry& e = GetParam();
    const std::string head = "\n" + std::string(e.table->header) + "\n" + blank_line();
    std::vector<std::int16_t> selectors = {0, -1};
    for (const tables::Shift& s : e.table->shifts) {
        selectors.push_back(s.code);
    }
    constexpr int critical_die = 55;
    for (const std::int16_t selector : selectors) {
        for (int roll = -70; roll <= 140; ++roll) {
            SCOPED_TRACE(::testing::Message() << e.name << " selector " << selector << " roll " << roll);
            const auto f = tables::look_up_failure(*e.table, static_cast<std::int16_t>(roll), selector);
            std::string want = head;
            std::vector<int> dice;
            if (f.row) {
                want += lines_of(*f.row);
                if (f.row->follow) {
                    dice.push_back(critical_die);
                    want += lines_of(*tables::look_up_critical(f.row->follow.table, critical_die, f.row->follow.code).row);
                }
            }
            ASSERT_EQ(printed(dice, [&] { e.entry(static_cast<std::int16_t>(roll), selector); }), want);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, FailureEntryPoint, ::testing::ValuesIn(failure_entries),
                         [](const auto& info) { return std::string(info.param.name); });

// tmm at 80: the header, the blank line, band 7's two lines, then the row
// of the impact table for 'B'.
TEST(FailureEntryFollowOn, MeleeAt80ThenImpactB)
{
    const std::string out = printed({60}, [] { tmm(80); });
    EXPECT_EQ(out, "\n" + std::string(tables::melee_failure.header) + "\n" + blank_line() +
                       lines_of(tables::melee_failure.rows[6]) + lines_of(tables::impact_table.rows[3]));
}

TEST(FailureHead, HeaderLineThenBlankLine)
{
    con::Capture capture;
    tables::print_failure_head("┌─ Prova: ─┐");
    EXPECT_EQ(capture.text(), "\n┌─ Prova: ─┐\n" + blank_line());
}

struct SpellCase {
    const char* name;
    std::int16_t (*table)(std::int16_t);
    std::int16_t roll;
    const char* text;
    std::int16_t code;
};

class SpellEntryPoint : public ::testing::TestWithParam<SpellCase> {};

// " N Pf" with no line break, and the row's code.
TEST_P(SpellEntryPoint, PrintsTheHitsAndReturnsTheCode)
{
    const SpellCase& c = GetParam();
    con::Capture capture;
    EXPECT_EQ(c.table(c.roll), c.code);
    EXPECT_EQ(capture.text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SpellEntryPoint,
    ::testing::Values(SpellCase{"idp_35", [](std::int16_t a) { return idp(a, 0); }, 35, " 0 Pf", 0},
                      SpellCase{"idp_36", [](std::int16_t a) { return idp(a, 0); }, 36, " 1 Pf", 0},
                      SpellCase{"idp_145", [](std::int16_t a) { return idp(a, 0); }, 145, " 17 Pf", 4},
                      SpellCase{"idp_146", [](std::int16_t a) { return idp(a, 0); }, 146, " 18 Pf", 5},
                      SpellCase{"idp_100", [](std::int16_t a) { return idp(a, 0); }, 100, " 10 Pf", 1},
                      SpellCase{"idp_101", [](std::int16_t a) { return idp(a, 0); }, 101, " 10 Pf", 2},
                      SpellCase{"idm_90_cap1", [](std::int16_t a) { return idm(a, 1); }, 90, " 8 Pf", 1},
                      SpellCase{"idm_500_cap1", [](std::int16_t a) { return idm(a, 1); }, 500, " 9 Pf", 2},
                      SpellCase{"idm_200_cap4", [](std::int16_t a) { return idm(a, 4); }, 200, " 22 Pf", 5},
                      SpellCase{"idg_minus32768", [](std::int16_t a) { return idg(a, 0); }, -32768, " 0 Pf", 0},
                      SpellCase{"idr_131_cap3", [](std::int16_t a) { return idr(a, 3); }, 131, " 24 Pf", 5},
                      SpellCase{"idn_32767", [](std::int16_t a) { return idn(a, 0); }, 32767, " 36 Pf", 5},
                      SpellCase{"irp_72", irp, 72, " 13 Pf", 2},
                      SpellCase{"irp_73", irp, 73, " 13 Pf", 3},
                      SpellCase{"irp_101", irp, 101, " 22 Pf", 5},
                      SpellCase{"irm_9", irm, 9, " 0 Pf", 0},
                      SpellCase{"irg_81", irg, 81, " 12 Pf", 3},
                      SpellCase{"irr_32", irr, 32, " 0 Pf", 0},
                      SpellCase{"irn_9", irn, 9, " 1 Pf", 0},
                      SpellCase{"irn_32767", irn, 32767, " 34 Pf", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Each entry point reads its own armour's table: across the rolls, what
// it prints and returns is its lookup's.
TEST(SpellEntryPoints, EachReadsItsArmoursTable)
{
    using First = std::int16_t (*)(std::int16_t, std::int16_t);
    using Second = std::int16_t (*)(std::int16_t);
    const First first[] = {idp, idm, idr, idg, idn};
    const Second second[] = {irp, irm, irr, irg, irn};
    con::Capture capture;
    for (int armour = 1; armour <= 5; ++armour) {
        for (int roll = -10; roll <= 160; ++roll) {
            for (const std::int16_t cap : {0, 1, 2, 3}) {
                const auto a = tables::look_up_spell(tables::first_family, armour, static_cast<std::int16_t>(roll), cap);
                capture.reset();
                EXPECT_EQ(first[armour - 1](static_cast<std::int16_t>(roll), cap), a.code);
                EXPECT_EQ(capture.text(), " " + std::to_string(a.hits) + " Pf");
            }
            const auto b = tables::look_up_spell(tables::second_family, armour, static_cast<std::int16_t>(roll));
            capture.reset();
            EXPECT_EQ(second[armour - 1](static_cast<std::int16_t>(roll)), b.code);
            EXPECT_EQ(capture.text(), " " + std::to_string(b.hits) + " Pf");
        }
    }
}

}  // namespace
}  // namespace zedul
