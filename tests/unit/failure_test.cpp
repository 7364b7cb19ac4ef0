/*
 * Runs the four failure tables tmm, tml, tmo and tmi under forced dice and compares the captured
 * console text with facts listed by hand. A TableCase ties an entry point to its header, its
 * nineteen RowFacts and its selector shifts; the parameterised tests walk these cases over the
 * ends of each band. Captured text goes through check_row, which strips the head, then the
 * follow-on critical, and checks what is left line by line. The expected critical text comes from
 * resolve_critical itself, so these tests show which critical is called, not whether its wording
 * is right.
 */
#include "tables/failure/failure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/console.hpp"
#include "core/text.hpp"
#include "core/tiro.hpp"
#include "tables/outcome.hpp"

namespace {

using zedul::tables::Critical;

// What the tables say of one row: its number of lines, the phrases that
// carry its numbers and conditions, and the follow-on critical it calls.
struct RowFacts {
    // Counts the row's own lines only: the blank line of the head and the lines of a follow-on
    // critical are removed before the comparison.
    std::size_t lines;
    // Each phrase must occur letter for letter, and the numbers of all phrases together must equal
    // those of the row. A number the row states twice must therefore be listed twice, and a number
    // left out here fails the test.
    std::vector<std::string> says;
    // With none, the code below is not read and the row must leave the forced die untaken.
    Critical kind = Critical::none;
    std::int16_t code = 0;
};

using Rows = std::array<RowFacts, 19>;

// Inclusive range of shifted roll of each band, 1 to 19.
constexpr std::array<std::pair<int, int>, 19> bands = {{
    {-49, 5},   {6, 20},    {21, 35},   {36, 50},   {51, 65},   {66, 79},   {80, 80},
    {81, 86},   {87, 89},   {90, 90},   {91, 96},   {97, 99},   {100, 100}, {101, 106},
    {107, 109}, {110, 110}, {111, 116}, {117, 119}, {120, 120},
}};

// Rows stand in band order, so index 6 is band 7, reached only by a roll of 80. A quoted letter in
// the phrases goes with the code beside it: 'B' with 2, 'C' with 3, 'D' with 4.
const Rows tmm_rows = {{
    {1, {"in questo Rd"}},
    {1, {"a una mano", "non magica", "si spezza"}},
    {1, {"2 Pf"}},
    {2, {"2 Rd", "1 Rd"}},
    {2, {"-40 all", "per 2 Rd"}},
    {1, {"stordito per 2 Rd"}},
    {2, {"impatto", "'B'"}, Critical::impact, 2},
    {1, {"stordito per 2 Rd"}},
    {2, {"stordito per 3 Rd"}},
    {2, {"si spezza", "taglio", "'B'"}, Critical::slash, 2},
    {2, {"compagno", "impatto", "'B'"}, Critical::impact, 2},
    {2, {"stordito per 3 Rd"}},
    {3, {"-60 all", "avversario", "stordito per 3 Rd"}},
    {2, {"stordito per 2 Rd", "in asta"}},
    {1, {"si spezza", "stordito per 4 Rd"}},
    {3, {"se sei a cavallo", "10 m", "impatto", "'C'"}, Critical::impact, 3},
    {1, {"stordito per 3 Rd"}},
    {2, {"-90 all", "per 3 Rd"}},
    {1, {"cavallo", "impatto", "'D'"}, Critical::impact, 4},
}};

// Only band 16, a roll of 110, calls a critical here: puncture at code 1, its 'A'.
const Rows tml_rows = {{
    {1, {"in questo Rd"}},
    {1, {"ricaricare", "perdi il Rd"}},
    {1, {"perdi il Rd", "-50 all"}},
    {1, {"si spezza", "-30 all", "3 Rd"}},
    {2, {"stordito per 2 Rd"}},
    {1, {"stordito per 2 Rd"}},
    {2, {"5 Pf", "2 Pf per Rd", "arco", "orecchio"}},
    {2, {"6 Rd", "2 Rd"}},
    {2, {"3 m"}},
    {1, {"si spezza", "stordito per 4 Rd"}},
    {2, {"6 m", "-30 all", "per 3 Rd"}},
    {2, {"2 m"}},
    {2, {"mano sinistra", "8 Pf", "2 Pf per Rd"}},
    {1, {"cadi", "stordito per 5 Rd"}},
    {2, {"occhio", "5 Pf", "-20 all", "stordito per 2 Rd"}},
    {2, {"se applicabile", "punta", "'A'"}, Critical::puncture, 1},
    {2, {"senza modificatori", "più vicino"}},
    {2, {"dito", "4 Pf", "2 Pf per Rd"}},
    {2, {"10 Pf", "2 Pf per Rd", "-30 all", "stordito per 3 Rd"}},
}};

// No row here names a critical. Spelling counts, as in "15Pf" without a blank in band 13: the
// phrase is searched as written, though its number is read as 15 either way.
const Rows tmo_rows = {{
    {1, {"non agisci"}},
    {1, {"Rd successivo"}},
    {1, {"30%", "-20 ad ogni manovra", "per 2 Rd"}},
    {1, {"45%", "-30 ad ogni manovra", "per 2 Rd"}},
    {1, {"60%", "3 Pf", "-10 all"}},
    {1, {"75%", "stordito per 2 Rd"}},
    {1, {"5 Pf", "-10 all"}},
    {1, {"Cadi", "3 Pf", "-20 all", "per 3 Rd"}},
    {2, {"-20 all", "stordito per 1 Rd"}},
    {1, {"Cadi", "gamba", "8 Pf", "-30 all", "stordito per 1 Rd"}},
    {1, {"Cadi", "polso", "12 Pf", "-20 all", "stordito per 2 Rd"}},
    {1, {"Cadi", "braccio", "14 Pf", "-30 all", "stordito per 3 Rd"}},
    {2, {"braccia", "15Pf", "-50 all", "stordito per 3 Rd"}},
    {2, {"gamba", "15 Pf", "-50 all", "stordito per 3 Rd"}},
    {2, {"ginocchio", "10 Pf", "-80 all", "stordito per 4 Rd"}},
    {1, {"coma per un anno"}},
    {2, {"Cadi", "30 Pf", "paralizzato dalla vita in giù"}},
    {1, {"20 Pf", "paralizzato dal collo in giù"}},
    {1, {"muori"}},
}};

// No critical is named here either. Amounts given in words, such as "un ora" in band 7, are not
// seen by the number check and rest on the phrase search alone.
const Rows tmi_rows = {{
    {1, {"sprecato"}},
    {1, {"1Rd"}},
    {1, {"1 Rd"}},
    {2, {"conservi i punti magia", "-30 all", "per 3 Rd"}},
    {2, {"i punti magia", "stordito per 1 Rd"}},
    {2, {"i punti magia", "stordito per 2 Rd"}},
    {2, {"15 Pf", "cadi a terra", "stordito per un ora"}},
    {1, {"non i punti magia", "stordito per 3 Rd"}},
    {2, {"20 Pf", "cieco e sordo per 10 minuti"}},
    {1, {"20 Pf", "privo di sensi per 12 ore"}},
    {1, {"20 Pf", "stordito per 3 Rd"}},
    {2, {"bersaglio", "incantatore"}},
    {1, {"per 2 settimane"}},
    {2, {"cadi a terra", "10 Pf", "stordito per 6 Rd"}},
    {2, {"25 Pf", "privo di sensi per 3 ore", "per 3 settimane"}},
    {1, {"paralizzato"}},
    {1, {"6 m a destra"}},
    {1, {"6 m a sinistra"}},
    {2, {"opposta", "per 3 mesi"}},
}};

// The amount is added to the roll before the band is chosen, so a test that wants shifted roll 6
// under amount 20 passes -14.
struct Shift {
    std::int16_t code;
    int amount;
};

// Holds the rows by pointer, so they must outlive every copy of the case; the arrays above are
// static and do.
struct TableCase {
    const char* name;
    // Takes roll and selector for all tables alike; tmm has no selector, so its wrapper drops the
    // second argument.
    std::function<void(std::int16_t, std::int16_t)> run;
    std::string header;
    std::int16_t neutral;  // a selector that leaves the roll as it is
    const Rows* rows;
    std::vector<Shift> shifts;  // listed codes, and codes just outside with 0
};

// Names the table in the messages of a failing case.
void PrintTo(const TableCase& table, std::ostream* os) { *os << table.name; }

// The empty shift list of tmm makes the loops over shifts do nothing for it. For the others, the
// codes listed with amount 0 beyond the neutral one pin down that an unlisted selector changes
// nothing.
const TableCase table_cases[] = {
    {"tmm", [](std::int16_t t, std::int16_t) { zedul::tmm(t); },
     "┌─────────────────── Colpo maldestro con armi da mischia: ────────────────────┐", 0,
     &tmm_rows, {}},
    {"tml", zedul::tml,
     "┌───────────────────── Colpo maldestro con armi da tiro:──────────────────────┐", 0,
     &tml_rows,
     {{24, 20}, {25, 10}, {26, -10}, {27, -20}, {23, 0}, {28, 0}, {0, 0}, {-32768, 0}}},
    {"tmo", zedul::tmo,
     "┌─────────────────── Conseguenze fallimento m. movimento: ────────────────────┐", 5,
     &tmo_rows,
     {{1, -50}, {2, -35}, {3, -20}, {4, -10}, {5, 0}, {6, 5}, {7, 10}, {8, 15}, {9, 20},
      {0, 0}, {10, 0}, {-1, 0}}},
    {"tmi", zedul::tmi,
     "┌─────────────────── Conseguenze fallimento Incantesimo: ─────────────────────┐", 3,
     &tmi_rows, {{1, -20}, {2, -10}, {3, 0}, {4, 10}, {5, 20}, {0, 0}, {6, 0}, {9, 0}}},
};

// Spelled out here instead of taken from the printer, so the expected head does not depend on the
// code under test. It is 79 columns wide but 83 bytes long, each bar taking three bytes in UTF-8.
const std::string blank_line = "│" + std::string(77, ' ') + "│";

// Die roll forced for the follow-on critical in the tests that print a row.
constexpr int critical_die = 55;

// The text is copied out while the capture is still alive, so each call returns only what its own
// function printed.
std::string printed(const std::function<void()>& call)
{
    zedul::con::Capture capture;
    call();
    return capture.text();
}

// What a critical strike table prints for a code under a forced die.
std::string critical_row(Critical kind, std::int16_t code, int die)
{
    // The second die serves rows that roll again, such as grapple code 5 with 95, which goes on to
    // an impact critical. For other rows it stays unused, and nothing here counts it.
    zedul::ForcedDice dice({die, die});
    return printed([&] { zedul::tables::resolve_critical(kind, code); });
}

std::string run_forced(const TableCase& table, int roll, std::int16_t selector)
{
    // Gives one die for a possible follow-on but does not check whether it was taken; tests that
    // care about the count force their own dice.
    zedul::ForcedDice dice({critical_die});
    return printed([&] {
        table.run(static_cast<std::int16_t>(roll), selector);
    });
}

// The lines of a printout, each begun by its own "\n".
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        // Starts the search past the break at the current position, so the text must begin with
        // one or its first character is lost. For "\nab\ncd" the breaks are at 0 and 3, giving
        // "ab" and "cd"; a final break would add an empty line.
        const std::size_t next = text.find('\n', at + 1);
        lines.push_back(text.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        at = next;
    }
    return lines;
}

// Ends without a line break, because each row line that follows brings its own in front.
std::string head_of(const TableCase& table) { return "\n" + table.header + "\n" + blank_line; }

// The text of an outcome line, checked for width, bars and centring.
std::string outcome_text(const std::string& line)
{
    EXPECT_EQ(zedul::columns(line), 79u) << line;
    EXPECT_TRUE(line.starts_with("│") && line.ends_with("│")) << line;
    // EXPECT does not stop the function, so a line too short for two bars must leave here, before
    // the size minus 6 below wraps round.
    if (line.size() < 6) {
        return {};
    }
    // Cuts one three-byte bar from each end.
    const std::string inner = line.substr(3, line.size() - 6);
    const std::size_t left = inner.find_first_not_of(' ');
    // Counts blanks, not letters, so accented text does not upset it. On an all-blank line the
    // value is meaningless, and the check below returns before it is used.
    const std::size_t right = inner.size() - 1 - inner.find_last_not_of(' ');
    EXPECT_NE(left, std::string::npos) << "empty outcome line";
    if (left == std::string::npos) {
        return {};
    }
    // The inside is 77 columns, so text of even width leaves an odd number of blanks and the extra
    // one must go right: "ab" has 37 before and 38 after.
    EXPECT_TRUE(right == left || right == left + 1) << "not centred: " << line;
    return inner.substr(left, inner.size() - left - right);
}

// Every whole number in a text, sorted.
std::vector<std::string> numbers_in(const std::string& text)
{
    std::vector<std::string> found;
    // Takes runs of digits without sign or unit: "-40 all per 2 Rd" gives "40" and "2". The sign
    // is covered by the phrase search instead.
    for (std::size_t at = text.find_first_of("0123456789"); at != std::string::npos;) {
        const std::size_t end = text.find_first_not_of("0123456789", at);
        found.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? end : text.find_first_of("0123456789", end);
    }
    // Sorted as strings, since phrases need not be listed in the row's order. Duplicates stay, so
    // a repeated number still counts.
    std::sort(found.begin(), found.end());
    return found;
}

// Checks one printout of a band's row: head, row lines, follow-on last.
void check_row(const TableCase& table, const RowFacts& facts, const std::string& out)
{
    const std::string head = head_of(table);
    // A failed ASSERT leaves only this function; the calling test goes on to its own dice checks.
    ASSERT_TRUE(out.starts_with(head)) << out;
    std::string rest = out.substr(head.size());
    if (facts.kind != Critical::none) {
        // Forces its own dice while those of the calling test are still in place, so the caller's
        // count afterwards must not be affected by this roll.
        const std::string follow = critical_row(facts.kind, facts.code, critical_die);
        ASSERT_FALSE(follow.empty());
        ASSERT_TRUE(rest.ends_with(follow)) << "follow-on critical missing or not last:\n" << out;
        // Cuts the critical off the end, so that its lines and numbers are not counted as the
        // row's.
        rest.resize(rest.size() - follow.size());
    }
    ASSERT_FALSE(rest.ends_with("\n"));
    const std::vector<std::string> lines = split_lines(rest);
    ASSERT_EQ(lines.size(), facts.lines) << rest;

    std::string said;
    for (const std::string& line : lines) {
        // The blank between lines lets a phrase run over a line end and keeps a number at the end
        // of one line from merging with one at the start of the next.
        said += (said.empty() ? "" : " ") + outcome_text(line);
    }
    std::string listed;
    for (const std::string& phrase : facts.says) {
        EXPECT_NE(said.find(phrase), std::string::npos) << "\"" << phrase << "\" not in: " << said;
        listed += phrase + " ";
    }
    // Catches what the phrase search cannot: a number in the row that no phrase mentions.
    EXPECT_EQ(numbers_in(said), numbers_in(listed)) << "numbers stated: " << said;
}

class FailureTable : public ::testing::TestWithParam<TableCase> {};

// Both ends of every band print that band's row, its follow-on critical
// (only where named) once and last, and nothing else.
TEST_P(FailureTable, EveryBandPrintsItsRow)
{
    const TableCase& table = GetParam();
    for (std::size_t band = 0; band < bands.size(); ++band) {
        const RowFacts& facts = (*table.rows)[band];
        for (const int roll : {bands[band].first, bands[band].second}) {
            SCOPED_TRACE(testing::Message() << "band " << band + 1 << ", roll " << roll);
            // Exactly one die is given: a row with a follow-on must use it up, any other must
            // leave it, and a second roll shows as an overrun.
            zedul::ForcedDice dice({critical_die});
            const std::string out = printed([&] {
                table.run(static_cast<std::int16_t>(roll), table.neutral);
            });
            check_row(table, facts, out);
            EXPECT_FALSE(dice.overrun());
            EXPECT_EQ(dice.remaining(), facts.kind == Critical::none ? 1u : 0u)
                << "a follow-on critical was called where none is named, or missed";
        }
    }
}

// Every selector moves the roll by its listed amount, and codes outside
// the list leave it as it is: each band edge is reached from the roll less
// the shift.
TEST_P(FailureTable, SelectorsShiftTheRoll)
{
    const TableCase& table = GetParam();
    for (const Shift& shift : table.shifts) {
        for (const auto& [low, high] : bands) {
            for (const int target : {low, high}) {
                SCOPED_TRACE(testing::Message()
                             << "selector " << shift.code << ", shifted roll " << target);
                // Compares whole printouts, follow-on included, since both runs get the same die.
                // For tmo selector 1, amount -50, target 120 is reached from a roll of 170 and
                // must match 120 under selector 5.
                EXPECT_EQ(run_forced(table, target - shift.amount, shift.code),
                          run_forced(table, target, table.neutral));
            }
        }
    }
}

// A shifted roll below -49 or above 120 prints the head of the box only.
TEST_P(FailureTable, OutsideTheBandsOnlyTheHead)
{
    const TableCase& table = GetParam();
    // Besides the nearest values outside the bands, the two ends of the 16-bit range must not wrap
    // into one.
    for (const int roll : {-50, 121, -32768, 32767}) {
        SCOPED_TRACE(roll);
        // With no dice given, any roll at all counts as an overrun, so a critical called here
        // would be noticed.
        zedul::ForcedDice dice({});
        EXPECT_EQ(printed([&] { table.run(static_cast<std::int16_t>(roll), table.neutral); }),
                  head_of(table));
        EXPECT_FALSE(dice.overrun());
    }
    for (const Shift& shift : table.shifts) {
        for (const int target : {-50, 121}) {
            SCOPED_TRACE(testing::Message()
                         << "selector " << shift.code << ", shifted roll " << target);
            // The limits apply after the shift: tml selector 24, amount 20, reaches 121 from a
            // roll of 101, which on its own lies in a band.
            zedul::ForcedDice dice({});
            EXPECT_EQ(printed([&] {
                          table.run(static_cast<std::int16_t>(target - shift.amount), shift.code);
                      }),
                      head_of(table));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, FailureTable, ::testing::ValuesIn(table_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The follow-on critical of each named row is that table at that code and
// no other: under a spread of forced dice its row matches the named one,
// and every other table and code differs from it under at least one die.
TEST(FailureFollowOn, CallsExactlyTheNamedCritical)
{
    const Critical kinds[] = {Critical::impact, Critical::slash, Critical::puncture,
                              Critical::heavy_blow, Critical::grapple};
    for (const TableCase& table : table_cases) {
        for (std::size_t band = 0; band < bands.size(); ++band) {
            const RowFacts& facts = (*table.rows)[band];
            if (facts.kind == Critical::none) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << table.name << " band " << band + 1);
            std::vector<std::string> seen;
            // Ten dice, 5 to 95. A single die would not do, as two different criticals may print
            // the same row for it.
            for (int die = 5; die <= 100; die += 10) {
                zedul::ForcedDice dice({die});
                const std::string out = printed([&] {
                    table.run(static_cast<std::int16_t>(bands[band].first), table.neutral);
                });
                // Built under the same die as the printout, while the test's own dice object still
                // exists; that one is counted just after.
                const std::string want = critical_row(facts.kind, facts.code, die);
                EXPECT_TRUE(out.ends_with(want)) << "die " << die;
                EXPECT_EQ(dice.remaining(), 0u);
                // Kept in die order, so that the index below pairs each text with the die that
                // gave it.
                seen.push_back(want);
            }
            for (const Critical kind : kinds) {
                // Tries the other 29 pairs of table and code, so that a match above can mean only
                // the named critical.
                for (std::int16_t code = 1; code <= 6; ++code) {
                    if (kind == facts.kind && code == facts.code) {
                        continue;
                    }
                    bool differs = false;
                    for (int die = 5, i = 0; die <= 100; die += 10, ++i) {
                        differs = differs || critical_row(kind, code, die) != seen[i];
                    }
                    EXPECT_TRUE(differs) << "indistinguishable from table "
                                         << static_cast<int>(kind) << " code " << code;
                }
            }
        }
    }
}

// Callers elsewhere open their own failure boxes with the same head.
TEST(FailureHead, HeaderLineThenBlankLine)
{
    // Calls the head on its own with a header from none of the tables, so its layout is checked
    // apart from any lookup; the header is printed as given, without padding to the box width.
    const std::string out = printed([] { zedul::tables::print_failure_head("┌─ Prova: ─┐"); });
    EXPECT_EQ(out, "\n┌─ Prova: ─┐\n" + blank_line);
}

}  // namespace
