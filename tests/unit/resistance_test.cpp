/*
 * Checks the resistance roll at three depths against one table of expected entries. The table
 * filler is compared cell by cell, then the arithmetic and wording are checked for fixed entries,
 * bonuses and rolls, and last the whole dialog runs with scripted answers and forced dice. The
 * same rule runs through all of it: target is entry less bonus, margin is roll less target, and a
 * margin of zero or more resists. The dialog tests go through run_trs, which ties the script, the
 * dice and the captured output to one call.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/console/console.hpp"
#include "core/roll/tiro.hpp"
#include "resistance/roll/resistance.hpp"
#include "script_input.hpp"

namespace zedul {
namespace {

// The resistance table as the game gives it: rows victim level 1 to 15,
// columns spell level 1 to 15.
constexpr std::int16_t expected_table[15][15] = {
    {50, 55, 60, 65, 70, 73, 76, 79, 82, 85, 87, 89, 91, 93, 95},
    {45, 50, 55, 60, 65, 68, 71, 74, 77, 80, 82, 84, 86, 88, 90},
    {40, 45, 50, 55, 60, 63, 66, 69, 72, 75, 77, 79, 81, 83, 85},
    {35, 40, 45, 50, 55, 58, 61, 64, 67, 70, 72, 74, 76, 78, 80},
    {30, 35, 40, 45, 50, 53, 56, 59, 62, 65, 67, 69, 71, 73, 75},
    {27, 32, 37, 42, 47, 50, 53, 56, 59, 62, 64, 66, 68, 70, 72},
    {24, 29, 34, 39, 44, 47, 50, 53, 56, 59, 61, 63, 65, 67, 69},
    {21, 26, 31, 36, 41, 44, 47, 50, 53, 56, 58, 60, 62, 64, 66},
    {18, 23, 28, 33, 38, 41, 44, 47, 50, 53, 55, 57, 59, 61, 63},
    {15, 20, 25, 30, 35, 38, 41, 44, 47, 50, 52, 54, 56, 58, 60},
    {13, 18, 23, 28, 33, 36, 39, 42, 45, 48, 50, 52, 54, 56, 58},
    {11, 16, 21, 26, 31, 34, 37, 40, 43, 46, 48, 50, 52, 54, 56},
    {9, 14, 19, 24, 29, 32, 35, 38, 41, 44, 46, 48, 50, 52, 54},
    {7, 12, 17, 22, 27, 30, 33, 36, 39, 42, 44, 46, 48, 50, 52},
    {5, 10, 15, 20, 25, 28, 31, 34, 37, 40, 42, 44, 46, 48, 50},
};

TEST(Tres, FillsTheWholeTableWhateverItHeld)
{
    // The sentinel -999 lies outside the table's 5 to 95, so a cell that tres leaves alone shows
    // up as a mismatch.
    ResistanceTable tr;
    for (auto& row : tr) {
        row.fill(-999);
    }
    // The second pass starts from a table already filled, so a tres that added to what it found
    // would pass the first time and fail here.
    for (int pass = 0; pass < 2; ++pass) {
        tres(tr);
        for (int ld = 0; ld < 15; ++ld) {
            for (int la = 0; la < 15; ++la) {
                EXPECT_EQ(tr[ld][la], expected_table[ld][la]) << "victim " << ld + 1 << " spell " << la + 1;
            }
        }
    }
}

// The line is the middle row of the box with its borders, compared byte for byte, so padding
// counts as much as the number.
struct ResultCase {
    std::int16_t entry, bonus, roll;
    const char* line;
};

// The leading :: is needed: script_input.hpp declares zedul::testing, which would hide
// GoogleTest's namespace from here.
class ResultBox : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultBox, ShowsTheMargin)
{
    const ResultCase& c = GetParam();
    EXPECT_EQ(result_line(resistance_result(c.entry, c.bonus, c.roll)), c.line);
}

// For 60, 10, 38 the target is 60 - 10 = 50 and the margin 38 - 50 = -12. After three blanks comes
// a minus if the margin is negative, then the digits padded to three places. The minus makes up
// for "fallito" being a letter shorter than "riuscito", so both rows keep one width up to three
// digits. For 95, -32768, -32768 the target is 32863 and the margin -65631, neither of which fits
// 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Trs, ResultBox,
    ::testing::Values(
        // spell 5 against victim 3 with bonus 10: target 50
        ResultCase{60, 10, 73, "║    23: Tiro resistenza riuscito   ║"},
        ResultCase{60, 10, 38, "║   - 12: Tiro resistenza fallito   ║"},
        ResultCase{60, 10, -53, "║   -103: Tiro resistenza fallito   ║"},
        ResultCase{60, 10, 50, "║     0: Tiro resistenza riuscito   ║"},   // equal to the target resists
        ResultCase{60, 10, 43, "║   -  7: Tiro resistenza fallito   ║"},
        ResultCase{50, 60, -53, "║   - 43: Tiro resistenza fallito   ║"},   // target -10
        ResultCase{50, 0, 1284, "║   1234: Tiro resistenza riuscito   ║"},  // four digits widen the line
        ResultCase{50, 0, -1184, "║   -1234: Tiro resistenza fallito   ║"},
        // the widest 16-bit bonuses never wrap the target or the margin
        ResultCase{95, -32768, -32768, "║   -65631: Tiro resistenza fallito   ║"},
        ResultCase{5, 32767, 32767, "║   65529: Tiro resistenza riuscito   ║"}),
    [](const ::testing::TestParamInfo<ResultCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the sign is
        // spelled out: -53 gives "rollminus53". Taking n as int lets -32768 be negated without
        // overflow.
        const auto part = [](const char* name, int n) {
            return std::string(name) + (n < 0 ? "minus" : "") + std::to_string(n < 0 ? -n : n);
        };
        return part("entry", info.param.entry) + part("_bonus", info.param.bonus) + part("_roll", info.param.roll);
    });

// A resistance roll worked out for a front end that shows its steps: the
// entry is the table's for the two levels, the target that entry less the
// bonus, and a roll equal to the target resists.
struct WorkingCase {
    // Levels count from 1 to 15, since the test uses each less one as an index into
    // expected_table.
    int spell, victim;
    std::int16_t bonus, roll;
    const char* working;
    const char* outcome;
};

class ResistanceWorking : public ::testing::TestWithParam<WorkingCase> {};

TEST_P(ResistanceWorking, NamesEntryTargetRollAndMargin)
{
    const WorkingCase& c = GetParam();
    const ResistanceRoll r = resistance_roll(c.spell, c.victim, c.bonus, c.roll);
    // The victim picks the row and the spell the column: spell 3 against victim 2 reads row 1,
    // column 2, which is 55. Swapped indices would give 45.
    EXPECT_EQ(r.entry, expected_table[c.victim - 1][c.spell - 1]);
    EXPECT_EQ(resistance_working(r), c.working);
    EXPECT_EQ(resistance_outcome(r), c.outcome);
    // The same result as sibra's box.
    EXPECT_EQ(r.result.resisted, resistance_result(r.entry, c.bonus, c.roll).resisted);
}

// The outcome line states the margin without a sign, the verdict giving its direction: 40 against
// 50 is "fallito di 10", not -10.
INSTANTIATE_TEST_SUITE_P(
    Trs, ResistanceWorking,
    ::testing::Values(
        WorkingCase{3, 2, 5, 40, "Incantesimo di livello 3, vittima di livello 2: tabella 55, bonus +5, soglia 50",
                    "Tiro 40 contro 50: tiro resistenza fallito di 10."},
        WorkingCase{3, 2, 5, 50, "Incantesimo di livello 3, vittima di livello 2: tabella 55, bonus +5, soglia 50",
                    "Tiro 50 contro 50: tiro resistenza riuscito di 0."},
        WorkingCase{1, 15, -20, 126, "Incantesimo di livello 1, vittima di livello 15: tabella 5, bonus -20, soglia 25",
                    "Tiro 126 contro 25: tiro resistenza riuscito di 101."},
        WorkingCase{15, 1, -32768, -32768,
                    "Incantesimo di livello 15, vittima di livello 1: tabella 95, bonus -32768, soglia 32863",
                    "Tiro -32768 contro 32863: tiro resistenza fallito di 65631."}),
    [](const ::testing::TestParamInfo<WorkingCase>& info) { return "case" + std::to_string(info.index); });

// One resistance roll through the dialog, answers from a script.
std::string run_trs(const std::string& script, std::vector<int> dice, bool* ended = nullptr)
{
    // All three objects must be in place before trs() runs, as it reads the script, takes the dice
    // and prints.
    testing::ScriptInput input(script);
    ForcedDice forced(std::move(dice));
    con::Capture capture;
    trs();
    // Asked while the script is still the console's input, because the ScriptInput destructor
    // calls use_input(-1) on return.
    if (ended) {
        *ended = con::input_ended();
    }
    return capture.text();
}

// Spell 5 against victim 3 has entry 60, bonus 10 makes the target 50, and the die of 73 wins by
// 23. The whole output is compared, blank lines and the 21 columns of indent included.
TEST(Trs, WorkedExample)
{
    const std::string out = run_trs("5\n3\n10\n", {73});
    const std::string pad(21, ' ');
    EXPECT_EQ(out, std::string(9, '\n') + pad + "Inserise il livello dell'incantesimo: " + "\n\n" + pad +
                       "Inserire il livello della vittima:    " + "\n\n" + pad + "Inserire il bonus della vittima:      " +
                       std::string(10, '\n') + "\n" + pad + "╔═══════════════════════════════════╗\n" + pad +
                       "║    23: Tiro resistenza riuscito   ║\n" + pad + "╚═══════════════════════════════════╝" +
                       std::string(7, '\n'));
}

TEST(Trs, RefusesBadAnswersAndKeepsTheGoodOnes)
{
    // spell level: 0, 16, letters, then 15; victim: -1, 99, "7x" gives 7 and
    // leaves "x" for the bonus, which is refused, then 0.
    const std::string out = run_trs("0\n16\nabc\n15\n-1\n99\n7x\n0\n", {50});
    const std::string level = "Livello non valido: inserire un numero da 1 a 15.";
    const std::string bonus = "Bonus non valido: inserire un numero da -32768 a 32767.";
    auto count = [&](const std::string& what) {
        int n = 0;
        for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    // Five refusals of a level are 0, 16 and "abc" for the spell, -1 and 99 for the victim. The
    // spell prompt appears four times, once for each refusal and once for the 15 that is taken, so
    // a bad victim level does not send the dialog back to the spell.
    EXPECT_EQ(count(level), 5);
    EXPECT_EQ(count(bonus), 1);
    EXPECT_EQ(count("Inserise il livello dell'incantesimo: "), 4);
    // spell 15 against victim 7: entry 69, bonus 0, roll 50 fails by 19
    EXPECT_NE(out.find("║   - 19: Tiro resistenza fallito   ║"), std::string::npos) << out;
}

TEST(Trs, StopsAtTheEndOfInput)
{
    // The input ends before each of the three questions in turn, and last after a refused bonus.
    // No dice are supplied, and no result may be printed.
    for (const char* script : {"", "5\n", "5\n3\n", "5\n3\nxyz\n"}) {
        bool ended = false;
        const std::string out = run_trs(script, {}, &ended);
        EXPECT_TRUE(ended) << script;
        EXPECT_EQ(out.find("Tiro resistenza"), std::string::npos) << script;
    }
}

}  // namespace
}  // namespace zedul
