// The fight screen's table at the window's size: states broken over lines
// of their own column, never cut and never wrapped onto the next row, a
// table longer than the screen turned page by page, and a resize that lays
// it out again. Each fight is a journal written into the test's own state
// folder before kelto opens it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/text/text.hpp"
#include "fight/model/fight.hpp"
#include "screen/common.hpp"
#include "support/screen.hpp"

namespace {

using zedul::fight::EntryKind;
using zedul::fight::Plight;
using zedul::fight::State;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

const std::string back_prompt = "-■[ Premi un tasto per tornare al risultato, f per uscire. ]■-";

// Where a combatant's states start on its row: after number, name and
// figures, under the head "Stato" (the names take more columns in a
// wider window).
std::size_t state_column(const Terminal& t)
{
    const int heads = t.find_row("Combattente");
    return heads == 0 ? 0 : t.row(heads).find("Stato");
}

struct Fighter {
    std::string name;
    Plight condition;
};

Plight with(std::initializer_list<State> states, int dying)
{
    Plight c{.hits = 10};
    for (State s : states) {
        c.set(s);
    }
    c.dying = dying;
    return c;
}

// A game session whose fight holds the fighters, as the journal's file;
// the turn given to one of them, if named.
void write_fight(const std::vector<Fighter>& fighters, const std::string& turn = {})
{
    JournalFile journal("2026-12-22");
    for (const Fighter& f : fighters) {
        journal.write(EntryKind::effects, zedul::fight::effects_lines(f.name, f.condition));
    }
    if (!turn.empty()) {
        journal.write(EntryKind::turn, {"turno: " + zedul::fight::quote_name(turn)});
    }
}

// kelto's fight screen, after a consultation that adds nothing to it.
::testing::AssertionResult open_fight(Terminal& t)
{
    if (auto a = answer(t, {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "c"}, {roll_prompt, "70"}}); !a) {
        return a;
    }
    if (!t.wait_for(closing_prompt)) {
        return ::testing::AssertionFailure() << "no closing prompt\n" << t.text();
    }
    t.send("c");
    if (!t.wait_for(back_prompt) || !t.settle()) {
        return ::testing::AssertionFailure() << "no fight screen\n" << t.text();
    }
    return ::testing::AssertionSuccess();
}

// The row of a numbered combatant, 0 when the screen does not show it.
int row_of(const Terminal& t, const std::string& name)
{
    for (int r = 1; r <= t.rows(); ++r) {
        std::string row = t.row(r);
        if (row.starts_with("▶")) {
            row.replace(0, std::string("▶").size(), " ");
        }
        const std::size_t digits = row.find_first_not_of(' ');
        const std::size_t dot = row.find_first_not_of("0123456789", digits);
        if (digits == std::string::npos || dot == digits || dot == std::string::npos ||
            row.compare(dot, 2, ". ") != 0 || row.compare(dot + 2, name.size(), name) != 0) {
            continue;
        }
        const std::size_t after = dot + 2 + name.size();
        if (after == row.size() || row[after] == ' ') {
            return r;
        }
    }
    return 0;
}

// The lines of a combatant's states: on its row from the state column, then
// on the rows under it that hold nothing before that column.
std::vector<std::string> state_lines(const Terminal& t, const std::string& name)
{
    std::vector<std::string> lines;
    const std::size_t column = state_column(t);
    const int first = row_of(t, name);
    for (int r = first; first > 0 && r <= t.rows(); ++r) {
        std::string row = t.row(r);
        if (row.starts_with("▶")) {
            row.replace(0, std::string("▶").size(), " ");
        }
        if (r > first && (row.size() <= column || row.find_first_not_of(' ') < column)) {
            break;
        }
        lines.push_back(row.size() > column ? row.substr(column) : "");
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines) {
        text += (text.empty() ? "" : " ") + l;
    }
    return text;
}

// The states shown on a combatant's lines are the whole of them, or their
// beginning up to a whole item, the last line ending in " …".
::testing::AssertionResult whole_or_cut(const std::vector<std::string>& lines, const std::string& whole)
{
    const std::string shown = joined(lines);
    if (shown == whole) {
        return ::testing::AssertionSuccess();
    }
    const std::string mark = " …";
    if (shown.ends_with(mark)) {
        const std::string begun = shown.substr(0, shown.size() - mark.size());
        if (whole.starts_with(begun) && begun.ends_with(",")) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "\"" << shown << "\" is not \"" << whole << "\" nor its beginning";
}

// The whole states that stand below the table, of the one on turn or
// chosen: "▶ Zeth: a terra, ….", over the rows they take.
std::string detail_of(const Terminal& t, const std::string& name)
{
    for (int r = 1; r <= t.rows(); ++r) {
        const std::string row = t.row(r);
        if (row.starts_with(" ▶ " + name + ": ") || row.starts_with(" " + name + ": ")) {
            std::string text = row.substr(1);
            for (int n = r + 1; n <= t.rows() && !text.ends_with("."); ++n) {
                text += " " + t.row(n).substr(1);
            }
            return text;
        }
    }
    return {};
}

// The screen is the fight screen from its first row to its last: nothing
// scrolled off the top, nothing wrapped past the right edge.
void expect_whole_screen(const Terminal& t)
{
    EXPECT_NE(t.row(1).find("Scontro · round 1"), std::string::npos) << t.text();
    EXPECT_EQ(t.find_row(back_prompt), t.rows()) << t.text();
}

// What page "Pagina 2 di 3" the screen shows: {2, 3}, or {1, 1} for a
// table that holds every combatant.
std::pair<int, int> page_shown(const Terminal& t)
{
    const std::string text = t.text();
    const std::size_t at = text.find("Pagina ");
    if (at == std::string::npos || text.find(" · 'v' seguente", at) == std::string::npos) {
        return {1, 1};
    }
    int shown = 0;
    int of = 0;
    if (std::sscanf(text.c_str() + at, "Pagina %d di %d", &shown, &of) != 2) {
        return {0, 0};
    }
    return {shown, of};
}

struct Size {
    const char* name;
    int rows, cols;
};

class FightTable : public ::testing::TestWithParam<Size> {};

// States that do not fit their column go on to lines of their own under
// it, whole and in order: the dying countdown keeps its unit, and a wider
// window holds more of them on a line.
TEST_P(FightTable, StatesWholeInTheirColumn)
{
    const Size size = GetParam();
    struct Case {
        Fighter fighter;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"Thorg", with({State::down}, 6)}, "a terra, muore tra 6 Rd"},
        {{"Zeth",
          with({State::down, State::unconscious, State::paralysed, State::limb_lost, State::eye_lost, State::disarmed},
               12)},
         "a terra, privo di sensi, paralizzato, arto perso, occhio perso, disarmato, muore tra 12 Rd"},
        {{"Brom", with({State::disarmed}, 0)}, "disarmato"},
        // The longest rounds a penalty and a dying can have, beside other
        // items: each whole, its number with its unit.
        {{"Orc", Plight{.hits = 10, .penalties = {{-20, 999}}, .states = Plight::bit(State::down),
                        .reminders = {{"arma conficcata", 0}}}},
         "a terra, -20 per 999 Rd, arma conficcata"},
        {{"Grom", Plight{.hits = 10, .penalties = {{-20, 999}}, .states = Plight::bit(State::disarmed),
                         .dying = 999}},
         "disarmato, muore tra 999 Rd, -20 per 999 Rd"},
        {{"Ulfar", with({}, 0)}, ""},
    };
    std::vector<Fighter> fighters;
    for (const Case& c : cases) {
        fighters.push_back(c.fighter);
    }
    write_fight(fighters, "Zeth");
    Terminal t(Options{.argv = {bin("kelto")}, .rows = size.rows, .cols = size.cols});
    ASSERT_TRUE(open_fight(t));
    expect_whole_screen(t);
    // The one on turn has its states whole below the table, whatever its
    // line in the table shows of them.
    EXPECT_EQ(detail_of(t, "Zeth"), "▶ Zeth: " + cases[1].shown + ".") << t.text();
    const std::size_t room = static_cast<std::size_t>(size.cols) - 1 - state_column(t);
    EXPECT_EQ(state_column(t), size.cols == 80 ? 62u : 82u) << t.text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fighter.name);
        // One on a page further on is found by turning the pages.
        for (int turned = 0; row_of(t, c.fighter.name) == 0 && turned < 3; ++turned) {
            t.send("v");
            ASSERT_TRUE(t.settle());
            expect_whole_screen(t);
        }
        const std::vector<std::string> lines = state_lines(t, c.fighter.name);
        ASSERT_FALSE(lines.empty()) << t.text();
        EXPECT_TRUE(whole_or_cut(lines, c.shown)) << t.text();
        for (const std::string& l : lines) {
            EXPECT_LE(zedul::columns(l), room) << l;
            EXPECT_TRUE(l.empty() || !std::isdigit(static_cast<unsigned char>(l.back()))) << l;
        }
        // A text that fits the column stays on one line.
        if (c.shown.size() <= room) {
            EXPECT_EQ(lines.size(), 1u) << t.text();
        }
    }
    t.send("f");
    EXPECT_TRUE(t.wait_exit());
}

// More combatants than the table holds: each page shows whole combatants,
// the key on the screen turns to the next, after the last comes the first,
// and every combatant is seen once, in order. 'm' takes any of them by its
// number, on whichever page it stands.
TEST_P(FightTable, EveryCombatantByTurningPages)
{
    const Size size = GetParam();
    constexpr int count = 40;
    std::vector<Fighter> fighters;
    for (int i = 1; i <= count; ++i) {
        // Every fifth with a long list of states, over more lines.
        const Plight c = i % 5 == 0 ? with({State::down, State::coma, State::eye_lost, State::disarmed}, 3)
                                    : with({}, 0);
        fighters.push_back({"Combattente " + std::to_string(i), c});
    }
    write_fight(fighters);
    Terminal t(Options{.argv = {bin("kelto")}, .rows = size.rows, .cols = size.cols});
    ASSERT_TRUE(open_fight(t));
    const auto [first, pages] = page_shown(t);
    EXPECT_EQ(first, 1);
    ASSERT_GT(pages, 1) << t.text();
    std::vector<int> seen;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE("pagina " + std::to_string(p));
        expect_whole_screen(t);
        EXPECT_EQ(page_shown(t), std::make_pair(p, pages)) << t.text();
        for (int i = 1; i <= count; ++i) {
            const std::string name = "Combattente " + std::to_string(i);
            if (row_of(t, name) != 0) {
                seen.push_back(i);
                EXPECT_TRUE(whole_or_cut(state_lines(t, name),
                                         i % 5 == 0 ? "a terra, in coma, occhio perso, disarmato, muore tra 3 Rd" : ""))
                    << t.text();
            }
        }
        t.send("v");
        ASSERT_TRUE(t.wait_for(p < pages ? "Pagina " + std::to_string(p + 1) + " di" : "Pagina 1 di")) << t.text();
        ASSERT_TRUE(t.settle());
    }
    std::vector<int> all;
    for (int i = 1; i <= count; ++i) {
        all.push_back(i);
    }
    EXPECT_EQ(seen, all);
    t.send("m");
    ASSERT_TRUE(answer(t, {{"Numero del combattente:", std::to_string(count)}}));
    EXPECT_TRUE(t.wait_for("Modifica: Combattente " + std::to_string(count))) << t.text();
    t.send("f\r");
    EXPECT_TRUE(t.wait_exit());
}

// Ten combatants with three states each stand on one page at 80x25, a
// line each; the one on turn has all of its states whole below the table,
// and the page follows the mark when the turn passes on.
TEST(FightTableTen, OneLineEachTheOneOnTurnWholeBelow)
{
    std::vector<Fighter> fighters;
    for (int i = 1; i <= 12; ++i) {
        Plight c = with({State::down, State::eye_lost}, 4);
        c.reminders = {{"arma conficcata", 0}};
        fighters.push_back({"Guerriero " + std::to_string(i), c});
    }
    write_fight(fighters, "Guerriero 10");
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(open_fight(t));
    expect_whole_screen(t);
    const std::string whole = "a terra, occhio perso, muore tra 4 Rd, arma conficcata";
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "Guerriero " + std::to_string(i);
        ASSERT_NE(row_of(t, name), 0) << t.text();
        EXPECT_EQ(state_lines(t, name).size(), 1u) << t.text();
        EXPECT_TRUE(whole_or_cut(state_lines(t, name), whole)) << t.text();
    }
    EXPECT_EQ(detail_of(t, "Guerriero 10"), "▶ Guerriero 10: " + whole + ".") << t.text();
    // The turn passes to the eleventh, on the next page: the page follows.
    t.send("o");
    ASSERT_TRUE(t.wait_for("Di turno: Guerriero 11.")) << t.text();
    t.settle();
    EXPECT_NE(row_of(t, "Guerriero 11"), 0) << t.text();
    EXPECT_EQ(page_shown(t), std::make_pair(2, 2)) << t.text();
    EXPECT_EQ(detail_of(t, "Guerriero 11"), "▶ Guerriero 11: " + whole + ".") << t.text();
    t.send("f");
    EXPECT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FightTable, ::testing::Values(Size{"At80x25", 25, 80}, Size{"At120x40", 40, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// A resize lays the table out again for the window: wider, the states take
// fewer lines and the pages fewer; narrower again, as they were.
TEST(FightTableResize, LaidOutAgainForTheWindow)
{
    std::vector<Fighter> fighters{{"Thorg", with({State::down}, 6)}};
    for (int i = 1; i <= 30; ++i) {
        fighters.push_back({"Combattente " + std::to_string(i), with({}, 0)});
    }
    write_fight(fighters);
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(open_fight(t));
    expect_whole_screen(t);
    // A line each for a full page: Thorg's states are cut on his.
    EXPECT_EQ(state_lines(t, "Thorg"), (std::vector<std::string>{"a terra, …"})) << t.text();
    const int narrow_pages = page_shown(t).second;

    t.resize(40, 120);
    ASSERT_TRUE(t.wait_until([&] { return state_lines(t, "Thorg").size() == 1; })) << t.text();
    ASSERT_TRUE(t.settle());
    expect_whole_screen(t);
    EXPECT_EQ(state_lines(t, "Thorg"), (std::vector<std::string>{"a terra, muore tra 6 Rd"})) << t.text();
    EXPECT_LT(page_shown(t).second, narrow_pages) << t.text();

    t.resize(25, 80);
    ASSERT_TRUE(t.wait_until([&] { return joined(state_lines(t, "Thorg")) == "a terra, …"; })) << t.text();
    ASSERT_TRUE(t.settle());
    expect_whole_screen(t);
    EXPECT_EQ(page_shown(t).second, narrow_pages) << t.text();

    // At the question of a combatant's number, the question and what was
    // typed of the answer stay under the table laid out again.
    t.send("m");
    ASSERT_TRUE(t.wait_for("Numero del combattente:")) << t.text();
    t.send("1");
    ASSERT_TRUE(t.settle());
    t.resize(40, 120);
    ASSERT_TRUE(t.wait_until([&] { return state_lines(t, "Thorg").size() == 1; })) << t.text();
    ASSERT_TRUE(t.settle());
    EXPECT_NE(t.row(1).find("Scontro · round 1"), std::string::npos) << t.text();
    const int asked = t.find_row("Numero del combattente:");
    EXPECT_EQ(asked, t.rows()) << t.text();
    EXPECT_TRUE(t.row(asked).ends_with(" 1")) << t.text();
    t.send("\r");
    EXPECT_TRUE(t.wait_for("Modifica: Thorg")) << t.text();
    t.send("f\r");
    EXPECT_TRUE(t.wait_exit());
}

}  // namespace
