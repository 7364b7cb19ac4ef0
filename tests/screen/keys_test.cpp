// The keys a consultation costs at the table: one-key choices, the Enter
// that a master adds to them out of habit, answers typed before their
// prompt shows, the repeat of a spell attack, and dialogs that fit the
// 25 rows of the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/screen.hpp"
#include "screen/common.hpp"
#include "tables/failure/lookup.hpp"
#include "tables/print/print.hpp"
#include "tables/words/words.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;
namespace tables = zedul::tables;
namespace words = zedul::words;

const std::string& key_prompt = closing_prompt;

// A prompt and the keys typed to it, as they are typed: "1" alone is one
// key, "45\r" three.
struct Keys {
    std::string prompt;
    std::string keys;
};

// Types each answer once its prompt shows; gives how many keys it took
// (-1 when a prompt never showed).
int type(Terminal& t, const std::vector<Keys>& steps)
{
    int count = 0;
    for (const Keys& s : steps) {
        if (!t.wait_for(s.prompt)) {
            ADD_FAILURE() << "no \"" << s.prompt << "\" on\n" << t.text();
            return -1;
        }
        t.settle();
        t.send(s.keys);
        count += static_cast<int>(s.keys.size());
    }
    return count;
}

// The text inside a box's bars.
std::string inside(const std::string& row)
{
    const std::string bar = "│";
    if (row.size() < 2 * bar.size() || !row.starts_with(bar) || !row.ends_with(bar)) {
        return "";
    }
    const std::string in = row.substr(bar.size(), row.size() - 2 * bar.size());
    const auto first = in.find_first_not_of(' ');
    return first == std::string::npos ? "" : in.substr(first, in.find_last_not_of(' ') - first + 1);
}

int row_inside(const Terminal& t, const std::string& text)
{
    for (int r = 1; r <= t.rows(); ++r) {
        if (inside(t.row(r)) == text) {
            return r;
        }
    }
    return 0;
}

// From the menu: the menu's number takes Enter, as its screen gives it,
// and so do the armour panel and the numbers typed; every other choice
// is one key.
struct CountCase {
    const char* name;
    std::vector<Keys> steps;
    int most;                          // the keys it may take
    std::vector<std::string> workings; // shown in the box, in order
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class KeyCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(KeyCount, FromTheMenuWithinItsKeys)
{
    const CountCase& c = GetParam();
    Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}});
    ASSERT_TRUE(t.wait_for("-■[ Premere un tasto per continuare. ]■-"));
    t.send("\r");
    const int keys = type(t, c.steps);
    ASSERT_GT(keys, 0);
    EXPECT_LE(keys, c.most);
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    int last = 0;
    for (const std::string& w : c.workings) {
        const int r = row_inside(t, w);
        EXPECT_GT(r, last) << w << "\n" << t.text();
        last = r;
    }
    EXPECT_NE(t.find_row(by_master), 0) << "every roll was the master's\n" << t.text();
    EXPECT_EQ(t.find_row(by_program), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for("Grazie per aver giocato con Ze.D.U.L.!"));
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCount,
    ::testing::Values(
        CountCase{"weapon_critical",
                  {{menu_prompt, "1\r"},
                   {"Che cosa consultare:", "1"},
                   {"Tipo di colpo critico:", "2"},
                   {"Gravità del critico (t, a-e):", "c"},
                   {roll_prompt, "45\r"}},
                  8,
                  {"Tiro 45, gravità 'C' +0 = 45: fascia 36-50"}},
        CountCase{"spell_attack_with_its_critical",
                  {{menu_prompt, "5\r"},
                   {"Che cosa consultare:", "1"},
                   {"Limite al tiro:", "3"},
                   {"Inserire il numero della selezione:", "3\r"},
                   {"Modificatore dell'attacco (Invio: 0):", "15\r"},
                   {roll_prompt, "100\r"},
                   {"Risolvi subito il critico?", "1"},
                   {"Tiro del critico da impatto", "72\r"}},
                  17,
                  {"Tiro 100, modificatore +15 = 115: oltre 110 vale 109, fascia 106-110",
                   "Tiro 72, gravità 'C' +0 = 72: fascia 66-79"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A choice typed with its Enter at once: the Enter is the choice's, and
// the roll question waits for the dice. An Enter pressed there after the
// question could be read lets the program roll, with no other key.
struct EnterCase {
    const char* name;
    const char* program;
    std::string first;  // the first question
    std::string typed;  // the choices, each with its Enter, in one go
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class EnterAfterKey : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterAfterKey, BelongsToTheChoiceNotToTheRoll)
{
    const EnterCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.program)}});
    ASSERT_TRUE(t.wait_for(c.first));
    t.settle();
    t.send(c.typed);
    ASSERT_TRUE(t.wait_for(roll_prompt)) << t.text();
    // Longer than the time an Enter may follow its key.
    std::this_thread::sleep_for(800ms);
    t.settle();
    EXPECT_EQ(t.find_row(key_prompt), 0) << "nothing rolled in place of the dice\n" << t.text();
    const int r = t.find_row(roll_prompt);
    EXPECT_EQ(t.cursor(), std::make_pair(r, 60)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    EXPECT_NE(t.find_row(by_program), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterAfterKey,
                         ::testing::Values(EnterCase{"kelto_critical", "kelto", "Che cosa consultare:", "1\r2\rc\r"},
                                           EnterCase{"kelto_missile", "kelto", "Che cosa consultare:", "3\r2\r"},
                                           EnterCase{"varno_blank_and_enter", "varno", "Tipo di colpo critico:", "4\rb \r"},
                                           EnterCase{"wendo_selector", "wendo", "Quale modifica al tiro:", "9\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed before their prompt is drawn (at the program's start, while
// the screen is being cleared) are shown on their prompt's line once read.
struct AheadCase {
    const char* name;
    const char* program;
    std::string typed;
    std::string prompt;  // the prompt whose answer it was
    std::string shown;   // at the end of its row
    std::string next;    // the question that follows
};

void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }

class TypedAhead : public ::testing::TestWithParam<AheadCase> {};

TEST_P(TypedAhead, ShownOnItsPromptsLine)
{
    const AheadCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.program)}});
    t.send(c.typed);
    ASSERT_TRUE(t.wait_for(c.next)) << t.text();
    t.settle();
    const int r = t.find_row(c.prompt);
    ASSERT_NE(r, 0) << t.text();
    EXPECT_TRUE(t.row(r).ends_with(" " + c.shown)) << t.text();
    t.send("f\r");
    ASSERT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedAhead,
    ::testing::Values(AheadCase{"kelto_choice", "kelto", "2", "Che cosa consultare:", "2", roll_prompt},
                      AheadCase{"tasko_modifier", "tasko", "12\r", "Modificatore della manovra (Invio: 0):", "12", roll_prompt},
                      AheadCase{"pelum_choice_and_armour", "pelum", "2\r4\r", "Inserire il numero della selezione:",
                                "4", "Modificatore dell'attacco (Invio: 0):"}),
    [](const auto& info) { return std::string(info.param.name); });

// "r" on a spell attack takes every choice again, the critical's table
// too, and asks only for the rolls.
TEST(KeysRepeat, SpellAttackTakesTheCriticalsTableAgain)
{
    Terminal t(Options{.argv = {bin("pelum")}});
    ASSERT_GT(type(t, {{"Che cosa consultare:", "1"},
                       {"Limite al tiro:", "1"},
                       {"Inserire il numero della selezione:", "1\r"},
                       {"Modificatore dell'attacco (Invio: 0):", "0\r"},
                       {roll_prompt, "150\r"},
                       {"Risolvi subito il critico?", "2"},
                       {"Tiro del critico da taglio", "50\r"}}),
              0);
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("r");
    ASSERT_TRUE(t.wait_for(roll_prompt)) << t.text();
    t.send("150\r");
    ASSERT_TRUE(t.wait_for("Tiro del critico da taglio")) << t.text();
    t.settle();
    EXPECT_EQ(t.find_row("Risolvi subito il critico?"), 0) << t.text();
    t.send("60\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    EXPECT_NE(row_inside(t, "Tiro 60, gravità 'E' +20 = 80: fascia 80"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

// The selectors of the failure tables, listed by what they do: the
// number of the list is the only number beside them.
struct SelectorCase {
    const char* name;
    const char* program;
    std::string before;  // the keys that reach the list
    const tables::FailureTable* table;
};

void PrintTo(const SelectorCase& c, std::ostream* os) { *os << c.name; }

class Selectors : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(Selectors, ListedByWhatTheyDo)
{
    const SelectorCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.program)}});
    if (!c.before.empty()) {
        ASSERT_TRUE(t.wait_for("Che cosa consultare:"));
        t.send(c.before);
    }
    ASSERT_TRUE(t.wait_for("Quale modifica al tiro:")) << t.text();
    t.settle();
    std::size_t width = 0;
    for (const tables::Shift& s : c.table->shifts) {
        width = std::max(width, words::width_of(words::selector_choice(s)));
    }
    int n = 0;
    for (const tables::Shift& s : c.table->shifts) {
        ++n;
        const std::string item = words::selector_choice(s);
        const std::string text = std::to_string(n) + ": " + item;
        const int r = t.find_row(">  " + text);
        ASSERT_NE(r, 0) << text << "\n" << t.text();
        EXPECT_TRUE(item == "Tiro invariato" || item.ends_with(" al tiro")) << item;
        EXPECT_EQ(item.find(std::to_string(s.code) + ":"), std::string::npos) << item;
    }
    EXPECT_EQ(t.text().find("odice"), std::string::npos) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Keys, Selectors,
                         ::testing::Values(SelectorCase{"kelto_missile", "kelto", "3", &tables::missile_failure},
                                           SelectorCase{"pelum_failed", "pelum", "3", &tables::spell_failure},
                                           SelectorCase{"wendo", "wendo", "", &tables::manoeuvre_failure}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every dialog with its prompt on the 25 rows: nothing has scrolled off
// the top when the last question shows.
struct FitCase {
    const char* name;
    const char* program;
    std::vector<Keys> steps;
    std::string last;   // the question that must show whole
    int top_row;        // where the screen's first drawn row stands
    std::string top;    // and what it begins with
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class DialogFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(DialogFits, WithinTheScreen)
{
    const FitCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.program)}});
    ASSERT_GT(type(t, c.steps), 0);
    ASSERT_TRUE(t.wait_for(c.last)) << t.text();
    t.settle();
    EXPECT_TRUE(t.row(c.top_row).starts_with(c.top)) << t.text();
    EXPECT_EQ(t.cursor().first, t.find_row(c.last)) << t.text();
    EXPECT_LE(t.find_row(c.last), 25);
    t.send("f\r");
    ASSERT_TRUE(t.wait_exit());
}

const std::string title_top = std::string(28, ' ') + "╔";

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogFits,
    ::testing::Values(
        FitCase{"kelto_critical",
                "kelto",
                {{"Che cosa consultare:", "1"}, {"Tipo di colpo critico:", "2"}, {"Gravità del critico", "e"}},
                roll_prompt,
                3,
                title_top},
        FitCase{"kelto_critical_refused",
                "kelto",
                {{"Che cosa consultare:", "1"},
                 {"Tipo di colpo critico:", "9"},
                 {"Selezione non valida", "x"},
                 {"Selezione non valida", "0"},
                 {"Tipo di colpo critico:", "5"},
                 {"Gravità del critico", "e"}},
                roll_prompt,
                3,
                title_top},
        FitCase{"wendo_nine_selectors", "wendo", {{"Quale modifica al tiro:", "1"}}, roll_prompt, 3,
                std::string(27, ' ') + "╔"},
        FitCase{"pelum_critical_of_the_spell",
                "pelum",
                {{"Che cosa consultare:", "1"},
                 {"Limite al tiro:", "1"},
                 {"Inserire il numero della selezione:", "1\r"},
                 {"Modificatore dell'attacco (Invio: 0):", "0\r"},
                 {roll_prompt, "150\r"}},
                "Risolvi subito il critico?",
                4,
                "┌"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
