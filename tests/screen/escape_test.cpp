// Esc at the function programs' questions takes the master back: from a
// consultation of the menu's program to its first question, from one
// started on the fight screen (and from the questions of applying its
// result, and of the fight screen's own keys) to the fight screen, with
// nothing written to the journal and nothing of the fight changed. An
// arrow key is not Esc, and a script's line holding ESC alone is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fight/model/fight.hpp"
#include "screen/common.hpp"
#include "screen/piped.hpp"
#include "support/screen.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::fight::EntryKind;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

const std::string back_prompt = "-■[ Premi un tasto per tornare al risultato, f per uscire. ]■-";
const std::string escape = "\x1b";
const std::string blow_prompt = "Pf inflitti su Orco (Invio: nessuno):";

std::filesystem::path journal_folder() { return std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "zedul"; }

// Every journal of the state folder, whole, in the order of their names.
std::string journals()
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(journal_folder())) {
        for (const auto& e : std::filesystem::directory_iterator(journal_folder())) {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::string all;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += f.filename().string() + "\n" + text.str();
    }
    return all;
}

// Aldo (on turn), Carla and an orc, with hit points and initiatives.
void write_fight()
{
    JournalFile journal("2026-12-25");
    const struct {
        const char* name;
        int hit_points, initiative;
    } fighters[] = {{"Aldo", 45, 18}, {"Carla", 38, 14}, {"Orco", 30, 9}};
    for (const auto& f : fighters) {
        journal.write(EntryKind::combatant,
                      zedul::fight::effects_lines(f.name, {}, {}, 0, {true, f.hit_points, true, f.initiative}));
    }
}

// Waits for each text, lets the program settle, then types the keys after it.
::testing::AssertionResult keys(Terminal& t, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        if (!t.wait_for(s.prompt)) {
            return ::testing::AssertionFailure() << "no \"" << s.prompt << "\" on\n" << t.text();
        }
        t.settle();
        t.send(s.answer);
    }
    t.settle();
    return ::testing::AssertionSuccess();
}

// ---- a program of the menu: its first question again ------------------------

struct MenuCase {
    const char* name;
    std::vector<Step> steps;  // the last one's keys end with Esc
    int results = 0;          // results journaled on the way (before the Esc)
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class FromTheMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(FromTheMenu, EscGoesBackToTheFirstQuestion)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(keys(t, GetParam().steps));
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(kind_prompt) == 0 && t.find_row(roll_prompt) == 0; }, 2s))
        << t.text();
    EXPECT_EQ(t.find_row("Attacco con armi"), 4) << "the title again\n" << t.text();
    EXPECT_NE(t.find_row(what_prompt), 0) << t.text();
    EXPECT_EQ(count(journals(), "· risultato ·"), GetParam().results) << "nothing journaled";
    // The first question takes its answers as ever: a whole consultation.
    ASSERT_TRUE(keys(t, {{what_prompt, "2"}, {roll_prompt, "50\r"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    EXPECT_NE(t.find_row("Tiro 50"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_EQ(count(journals(), "· risultato ·"), GetParam().results + 1);
    EXPECT_TRUE(line_mode_with_echo(t));
}

INSTANTIATE_TEST_SUITE_P(
    Escape, FromTheMenu,
    ::testing::Values(MenuCase{"second_question", {{what_prompt, "1"}, {kind_prompt, escape}}},
                      MenuCase{"roll_with_digits_typed",
                               {{what_prompt, "1"},
                                {kind_prompt, "1"},
                                {severity_prompt, "c"},
                                {roll_prompt, "45" + escape}}},
                      MenuCase{"roll_of_a_repeat",
                               {{what_prompt, "2"},
                                {roll_prompt, "50\r"},
                                {closing_prompt, "r"},
                                {"Di nuovo:", escape}},
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- from the fight screen: the fight screen again ---------------------------

struct FightCase {
    const char* name;
    std::vector<Step> steps;  // from the fight screen; the last one's keys end with Esc
    int results = 0;          // results journaled on the way (before the Esc)
};

void PrintTo(const FightCase& c, std::ostream* os) { *os << c.name; }

class FromTheFight : public ::testing::TestWithParam<FightCase> {};

TEST_P(FromTheFight, EscGoesBackToTheFightScreenChangingNothing)
{
    const FightCase& c = GetParam();
    write_fight();
    Terminal t(Options{.argv = {bin("kelto")}});
    // The fight screen, from a first consultation's result (impact 'A').
    ASSERT_TRUE(keys(t, {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "a"}, {roll_prompt, "10\r"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(t.wait_for("Di turno: Aldo.")) << t.text();
    const std::string before = journals();
    ASSERT_TRUE(keys(t, c.steps));
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(back_prompt) != 0; }, 2s)) << t.text();
    EXPECT_NE(t.find_row("Scontro · round 1"), 0) << t.text();
    for (const char* name : {"Aldo", "Carla", "Orco"}) {
        const int r = t.find_row(std::string(". ") + name);
        ASSERT_NE(r, 0) << t.text();
        EXPECT_NE(t.row(r).find(" 0/"), std::string::npos) << "no hit on " << name << "\n" << t.text();
    }
    const std::string after = journals();
    EXPECT_EQ(count(after, "· risultato ·"), count(before, "· risultato ·") + c.results);
    for (const char* change : {"· effetti ·", "· danno ·", "· combattente ·"}) {
        EXPECT_EQ(count(after, change), count(before, change) + (c.results > 0 && change[3] == 'c' ? 1 : 0))
            << change << "\n" << after;
    }
    if (c.results == 0) {
        EXPECT_EQ(after, before);
    }
    // Esc on the fight screen goes back to the result shown before it, as
    // ever, and its 'r' repeats that result's consultation in its program.
    t.send(escape);
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.settle();
    t.send("r");
    ASSERT_TRUE(t.wait_for("Di nuovo:")) << t.text();
    t.settle();
    EXPECT_EQ(t.find_row("Attacco con armi"), 4) << t.text();
    EXPECT_NE(t.find_row(c.results == 0 ? "Di nuovo: Critico da impatto 'A'" : "Di nuovo: Critico da taglio 'C'"), 0)
        << t.text();
    t.send("f\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Escape, FromTheFight,
    ::testing::Values(
        FightCase{"target", {{back_prompt, "1"}, {"Bersaglio:", escape}}},
        FightCase{"first_choice", {{back_prompt, "1"}, {"Bersaglio:", "3"}, {blow_prompt, "5\r"}, {what_prompt, escape}}},
        // The blow's hits, typed first, go with the consultation left.
        FightCase{"roll",
                  {{back_prompt, "1"},
                   {"Bersaglio:", "3"},
                   {blow_prompt, "12\r"},
                   {what_prompt, "1"},
                   {kind_prompt, "2"},
                   {"Gravità del critico", "c"},
                   {roll_prompt, "45" + escape}}},
        // pelum's spell attack, by its digit: the roll of the critical that follows.
        FightCase{"follow_on_critical_roll",
                  {{back_prompt, "5"},
                   {"Bersaglio:", "3"},
                   {what_prompt, "2"},
                   {"Inserire il numero della selezione:", "5\r"},
                   {"Modificatore dell'attacco (Invio: 0):", "\r"},
                   {roll_prompt, "95\r"},
                   {"Risolvi subito il critico?", "2"},
                   {"Tiro del critico da taglio 'C'", "30" + escape}}},
        // The result is journaled at its closing prompt (with what the action
        // taught the fight); applying it, with its blow, is left.
        FightCase{"applying",
                  {{back_prompt, "1"},
                   {"Bersaglio:", "3"},
                   {blow_prompt, "12\r"},
                   {what_prompt, "1"},
                   {kind_prompt, "2"},
                   {"Gravità del critico", "c"},
                   {roll_prompt, "30\r"},
                   {closing_prompt, "a"},
                   {"Orco ha la gamba protetta? (s/n)", escape}},
                  1},
        // The question of a key of the fight screen.
        FightCase{"damage_key",
                  {{back_prompt, "d"}, {"Numero del combattente colpito:", "3"}, {"Colpi (Pf)", "12" + escape}}},
        FightCase{"new_combatant_key", {{back_prompt, "i"}, {"Nome", "Zeth" + escape}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Esc at the number of a result to see whole, in the list of results: the
// list's page again, and the program goes on.
TEST(Escape, AtTheNumberOfAResultInTheList)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    const std::string list_prompt = "-■[ Premi v per vedere un risultato, f per uscire, altro per tornare. ]■-";
    ASSERT_TRUE(keys(t, {{what_prompt, "2"}, {roll_prompt, "50\r"}, {closing_prompt, "s"}, {list_prompt, "v"},
                         {"Numero del risultato:", escape}}));
    ASSERT_TRUE(t.wait_until([&] { return t.find_row("Numero del risultato:") == 0; }, 2s)) << t.text();
    EXPECT_NE(t.find_row(list_prompt), 0) << t.text();
    EXPECT_NE(t.find_row("Risultati, dal più recente"), 0) << t.text();
    t.send("x");
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.settle();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// ---- not Esc -----------------------------------------------------------------

// An arrow key's sequence begins with ESC: at a line answer it is no Esc,
// and nothing of it reaches the next answer.
TEST(Escape, AnArrowKeyInAnAnswerIsNotEsc)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(keys(t, {{what_prompt, "2"}, {roll_prompt, "4\x1b[D"}}));
    EXPECT_NE(t.find_row(roll_prompt), 0) << "still at the roll\n" << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_for("Tiro non valido")) << t.text();
    t.settle();
    t.send("50\r");
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    EXPECT_NE(t.find_row("Tiro 50"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

// From a script, a line that holds ESC alone is Esc; scripts otherwise run
// as they did.
TEST(Escape, ALineOfEscAloneInAScript)
{
    const auto run = zedul::testing::run_piped({bin("kelto")}, "1\n\x1b\n2\n\x1b\n2\n50\nf\n", 5s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.output, "Attacco con armi"), 3) << run.output;
    EXPECT_NE(run.output.find("Tiro 50"), std::string::npos) << run.output;
    EXPECT_EQ(count(journals(), "· risultato ·"), 1);
}

}  // namespace
