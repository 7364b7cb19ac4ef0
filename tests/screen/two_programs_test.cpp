// Two programs on one fight: a question of the fight screen that takes a
// combatant's number while another program changes the fight. The number
// is read against what the screen showed when the answer came; one who
// has gone meanwhile is refused with what happened, and a change asked
// for one who went during its questions is not written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "screen/common.hpp"
#include "screen/piped.hpp"
#include "support/screen.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

std::filesystem::path journal_folder() { return std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "zedul"; }

// Every journal of the folder, whole, in the order of their names.
std::string journals()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(journal_folder())) {
        paths.push_back(e.path());
    }
    std::sort(paths.begin(), paths.end());
    std::string all;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

// A second program, through a pipe, on the same journal: a critical seen
// (not applied), then its fight screen's keys.
void other_program(const std::string& fight_keys)
{
    const auto run = zedul::testing::run_piped({bin("kelto")}, "1\n1\nc\n70\nc\n" + fight_keys + "f\n", 10s);
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
}

// Aldo, Bruno and Carla in the fight, Carla with a state; then kelto on a
// terminal, on its fight screen.
void three_on_the_fight_screen(Terminal& t)
{
    const auto setup = zedul::testing::run_piped(
        {bin("kelto")}, "1\n1\nc\n70\na\nCarla\n1\n\nc\ni\nAldo\n\n\n\ni\nBruno\n\n\n\nf\n", 10s);
    ASSERT_TRUE(setup.finished) << setup.output;
    ASSERT_TRUE(answer(t, {{"Che cosa consultare:", "1"},
                           {"Tipo di colpo critico:", "1"},
                           {severity_prompt, "c"},
                           {roll_prompt, "70"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(t.wait_for("   3. Bruno")) << t.text();
    t.settle();
}

struct Question {
    char key;
    std::string question;
};

void PrintTo(const Question& q, std::ostream* os) { *os << q.key; }

class StaleNumber : public ::testing::TestWithParam<Question> {};

// The other program takes out the third, Bruno, while the question waits.
// Without a redraw, 3 names Bruno as the screen showed him: refused, he is
// gone. A wrong key draws the screen again from the journal, now of two:
// 3 is then out of range. 2 is Aldo, as on the screen.
TEST_P(StaleNumber, IsReadAgainstTheScreenAndTheFightAsTheyAreNow)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    three_on_the_fight_screen(t);
    t.send(std::string(1, GetParam().key));
    ASSERT_TRUE(t.wait_for(GetParam().question)) << t.text();
    other_program("t\n3\n");
    t.send("3");
    ASSERT_TRUE(t.wait_for("Bruno non c'è più: l'ha tolto un altro programma."))
        << t.text();
    t.settle();
    EXPECT_EQ(t.find_row("   3. Bruno"), 0) << t.text();
    t.send("x");
    ASSERT_TRUE(t.wait_for("Numero non valido: da 1 a 2.")) << t.text();
    t.send("3");
    t.settle();
    EXPECT_NE(t.find_row("Numero non valido: da 1 a 2."), 0) << t.text();
    // The window's resize draws it again too, and the question stays.
    t.resize(25, 90);
    t.settle();
    EXPECT_NE(t.find_row(GetParam().question), 0) << t.text();
    t.send("2");
    t.settle();
    EXPECT_EQ(t.find_row(GetParam().question), 0) << t.text();
    EXPECT_TRUE(t.send("\x1b"));
}

INSTANTIATE_TEST_SUITE_P(FightScreen, StaleNumber,
                         ::testing::Values(Question{'m', "Numero del combattente:"},
                                           Question{'t', "Numero del combattente:"},
                                           Question{'d', "Numero del combattente colpito:"},
                                           Question{'c', "Numero del combattente, per togliergli uno stato:"}),
                         [](const auto& info) { return std::string(1, info.param.key); });

// A new game session begun by the other program: the number is refused
// with what happened, and the screen is the new session's.
TEST(FightScreenStaleNumber, ANewGameSessionIsSaid)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    three_on_the_fight_screen(t);
    t.send("m");
    ASSERT_TRUE(t.wait_for("Numero del combattente:")) << t.text();
    other_program("p\ns\n");
    t.send("1");
    ASSERT_TRUE(t.wait_for("Un altro programma ha cominciato una nuova partita: scegli di nuovo."))
        << t.text();
    t.settle();
    EXPECT_EQ(t.find_row("   1. Carla"), 0) << t.text();
    // No one in the new session's fight: the question ends there.
    t.send("1");
    ASSERT_TRUE(t.wait_for("Nessun combattente nello scontro.")) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(journals().find("a mano"), std::string::npos);
}

// Chosen while there, gone before the change is written: the blow's hits
// and the figures by hand are not written, and the screen says why.
TEST(FightScreenStaleNumber, OneWhoGoesDuringTheQuestionsTakesNoChange)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    three_on_the_fight_screen(t);
    t.send("d");
    ASSERT_TRUE(t.wait_for("Numero del combattente colpito:")) << t.text();
    t.send("3");
    ASSERT_TRUE(t.wait_for("per Bruno:")) << t.text();
    other_program("t\n3\n");
    t.send("12\r");
    ASSERT_TRUE(t.wait_for("Bruno non c'è più, l'ha tolto un altro programma: nessuna modifica."))
        << t.text();
    t.send("m");
    ASSERT_TRUE(t.wait_for("Numero del combattente:")) << t.text();
    t.send("2");
    ASSERT_TRUE(t.wait_for("Modifica: Aldo")) << t.text();
    ASSERT_TRUE(t.wait_for("Che cosa cambi:")) << t.text();
    t.send("1");
    ASSERT_TRUE(t.wait_for("Pf subiti (ora 0")) << t.text();
    other_program("p\ns\n");
    t.send("5\r");
    ASSERT_TRUE(t.wait_for("Un altro programma ha cominciato una nuova partita: nessuna modifica."))
        << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    const std::string all = journals();
    EXPECT_EQ(all.find("danno"), std::string::npos) << all;
    EXPECT_EQ(all.find("a mano"), std::string::npos) << all;
}

}  // namespace
