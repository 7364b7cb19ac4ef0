// Names as the master may type them, on the screen: characters two columns
// wide (CJK, emoji) or with a combining accent keep the fight's table and
// the titles in their columns, and a fight of many combatants is chosen
// from a page at a time. The fight is made in the test's own state folder
// (see state_home.cpp) before the program starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fight/model/fight.hpp"
#include "screen/common.hpp"
#include "support/screen.hpp"

namespace {

using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

// Combatants put into the fight before a program opens it, each with its hits.
struct Named {
    std::string name;
    int hits;
};

void make_fight(const std::vector<Named>& combatants)
{
    const auto folder = zedul::fight::state_folder();
    zedul::fight::Session session(*folder, "kelto");
    for (const Named& c : combatants) {
        ASSERT_TRUE(session.apply({c.name, {.hits = c.hits}})) << c.name;
    }
}

// The last column of a row that holds anything but blanks.
int last_used_column(const Terminal& t, int r)
{
    for (int c = t.cols(); c > 0; --c) {
        if (t.cell(r, c) != " ") {
            return c;
        }
    }
    return 0;
}

// The column where a head of the fight's table ends, on its row.
int head_end(const Terminal& t, int r, const std::string& head)
{
    std::string text;
    for (int c = 1; c <= t.cols(); ++c) {
        text += t.cell(r, c);
        if (text.ends_with(" " + head + " ")) {
            return c - 1;
        }
    }
    return 0;
}

// A name two columns wide per character, one with a combining accent, one
// longer than its column: each row of the fight screen has its figures
// under their heads (right-aligned, each head's last column the figure's
// last digit), stays on its own row within 80 columns, and the name cut to
// its column is cut between whole characters. The title of the figures set
// by hand stands in a closed box around a wide name.
TEST(NamesOnScreen, WideCharactersKeepTheFightInItsColumns)
{
    const std::string dragon = "龍";
    std::string long_name;
    for (int i = 0; i < 24; ++i) {
        long_name += dragon;
    }
    const std::vector<Named> fight = {{"Thorg", 12},
                                      {"Drago " + dragon, 5},
                                      {"Orco 👹", 7},
                                      {long_name, 3},
                                      {"Lu\u0300thien", 4},
                                      {"Ｚｅｔｈ", 9}};
    make_fight(fight);
    Terminal t(Options{.argv = {bin("zolti")}});
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "1"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.send("c");
    ASSERT_TRUE(t.wait_for("Scontro · round 1")) << t.text();
    t.settle();
    const int heads = t.find_row("Combattente");
    ASSERT_NE(heads, 0) << t.text();
    const int hits_end = head_end(t, heads, "Pf");
    const int stun_end = head_end(t, heads, "Stord.");
    ASSERT_GT(hits_end, 0) << t.row(heads);
    ASSERT_GT(stun_end, 0) << t.row(heads);
    // The table's rows follow the heads' and their rule, one row each: a
    // row wider than the screen would go on over the next.
    for (std::size_t i = 0; i < fight.size(); ++i) {
        const int r = heads + 2 + static_cast<int>(i);
        SCOPED_TRACE(fight[i].name);
        const std::string number = std::to_string(i + 1) + ". ";
        ASSERT_TRUE(t.row(r).starts_with("   " + number)) << t.text();
        // The hits, between blanks, their last digit under the head's last letter.
        const std::string hits = " " + std::to_string(fight[i].hits) + " ";
        const int from = hits_end - static_cast<int>(hits.size()) + 2;
        std::string under;
        for (int c = from; c < from + static_cast<int>(hits.size()); ++c) {
            under += t.cell(r, c);
        }
        EXPECT_EQ(under, hits) << t.row(r);
        EXPECT_EQ(t.cell(r, stun_end), "0") << t.row(r);
    }
    // The long name, cut: five whole characters and the mark of the cut.
    EXPECT_NE(t.row(heads + 5).find(" " + long_name.substr(0, 5 * dragon.size()) + "... "), std::string::npos)
        << t.row(heads + 5);
    // The accent stays on its letter.
    EXPECT_NE(t.row(heads + 6).find("Lu\u0300thien "), std::string::npos) << t.row(heads + 6);

    t.send("m");
    ASSERT_TRUE(answer(t, {{"Numero del combattente:", "2"}}));
    ASSERT_TRUE(t.wait_for("Modifica: Drago " + dragon)) << t.text();
    const int title = t.find_row("Modifica: Drago " + dragon);
    ASSERT_GT(title, 1);
    // The box's three rows end in one column, its corners and its side.
    const int right = last_used_column(t, title);
    EXPECT_EQ(t.cell(title, right), "║") << t.text();
    EXPECT_EQ(t.cell(title - 1, right), "╗") << t.text();
    EXPECT_EQ(t.cell(title + 1, right), "╝") << t.text();
    EXPECT_EQ(last_used_column(t, title - 1), right) << t.text();
    EXPECT_EQ(last_used_column(t, title + 1), right) << t.text();
    t.send("f\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// A fight of 150 combatants: applying a result asks who takes it from a
// page of the list under the dialog's title, Enter turns the page, the
// pages reach the 150th and start again from the first, and a number
// chooses a combatant of any page.
TEST(NamesOnScreen, ManyCombatantsChosenAPageAtATime)
{
    std::vector<Named> fight;
    for (int i = 1; i <= 150; ++i) {
        fight.push_back({"Guerriero " + std::to_string(i), i});
    }
    make_fight(fight);
    Terminal t(Options{.argv = {bin("kelto")}});
    // Impact 'C' at 70: +12 Pf, -40 to activity, stunned 2 rounds.
    ASSERT_TRUE(answer(t, {{"Che cosa consultare:", "1"},
                           {"Tipo di colpo critico:", "1"},
                           {"Gravità del critico (t, a-e):", "c"},
                           {"Tiro (Invio: tira il programma):", "70"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("a");
    const auto shown = [&](const std::string& item) { return t.find_row(": " + item + " ") != 0; };
    // The first item of the page shown.
    const auto first_item = [&] {
        const int r = t.find_row(": Guerriero ");
        return r == 0 ? std::string() : t.row(r);
    };
    ASSERT_TRUE(t.wait_for(": Guerriero 1 ")) << t.text();
    ASSERT_TRUE(t.wait_for("Il bersaglio:")) << t.text();
    for (int pages = 1; !shown("Guerriero 150"); ++pages) {
        ASSERT_LE(pages, 20) << t.text();
        t.settle();
        EXPECT_NE(t.find_row("Applica gli effetti"), 0) << t.text();
        const std::string was = first_item();
        t.send("\r");
        ASSERT_TRUE(t.wait_until([&] { return first_item() != was && t.find_row("Il bersaglio:") != 0; }))
            << t.text();
        t.settle();
    }
    EXPECT_NE(t.find_row("Applica gli effetti"), 0) << t.text();
    EXPECT_TRUE(shown("Un altro, da scrivere")) << t.text();
    // After the last page, the first again.
    t.send("\r");
    ASSERT_TRUE(t.wait_until([&] { return shown("Guerriero 1") && t.find_row("Il bersaglio:") != 0; })) << t.text();
    t.settle();
    EXPECT_NE(t.find_row("Applica gli effetti"), 0) << t.text();
    EXPECT_FALSE(shown("Guerriero 150")) << t.text();
    t.send("150\r");
    // Who attacks, from a list as long: the first item leaves it unsaid.
    ASSERT_TRUE(t.wait_for("Chi attacca:")) << t.text();
    t.send("1\r");
    ASSERT_TRUE(t.wait_for("Guerriero 150: applicati +12 Pf · stordito 2 Rd · -40 all'attività.")) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

}  // namespace
