// A whole round run from the fight screen alone, as a master runs it: the
// first combatant strikes (a weapon critical started by its menu digit and
// applied), the second casts (a spell attack with its critical), the third
// fumbles, the fourth makes a resistance roll with typed dice; no menu in
// between. Every key sent is counted. At 120 columns the fight's table
// stands beside each result.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fight/model/fight.hpp"
#include "screen/common.hpp"
#include "support/screen.hpp"

namespace {

using zedul::fight::EntryKind;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

const std::string back_prompt = "-■[ Premi un tasto per tornare al risultato, f per uscire. ]■-";

// Four combatants with hit points and initiatives, Aldo first.
void write_fight()
{
    JournalFile journal("2026-12-25");
    const struct {
        const char* name;
        int hit_points, initiative;
    } fighters[] = {{"Aldo", 45, 18}, {"Carla", 38, 14}, {"Orco", 30, 9}, {"Troll", 95, 6}};
    for (const auto& f : fighters) {
        journal.write(EntryKind::combatant,
                      zedul::fight::effects_lines(f.name, {}, {}, 0, {true, f.hit_points, true, f.initiative}));
    }
}

// kelto's fight screen, after a first consultation that adds nothing to
// the fight, with Aldo on turn.
::testing::AssertionResult to_fight(Terminal& t)
{
    if (auto a = answer(t, {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "a"}, {roll_prompt, "10"}}); !a) {
        return a;
    }
    if (!t.wait_for(closing_prompt)) {
        return ::testing::AssertionFailure() << "no closing prompt\n" << t.text();
    }
    t.send("c");
    if (!t.wait_for("Di turno: Aldo.")) {
        return ::testing::AssertionFailure() << "no fight screen\n" << t.text();
    }
    return ::testing::AssertionSuccess();
}

// The keys sent, each counted: a character, or Enter.
class Keys {
public:
    explicit Keys(Terminal& t) : t_(t) {}

    // Waits for the text, then sends the keys.
    ::testing::AssertionResult at(const std::string& shown, const std::string& keys)
    {
        if (!t_.wait_for(shown)) {
            return ::testing::AssertionFailure() << "no \"" << shown << "\" on\n" << t_.text();
        }
        t_.settle();
        for (const char c : keys) {
            t_.send(std::string(1, c));
            ++count_;
            // A key's answer takes an Enter that follows it within half a
            // second: each key goes alone.
            t_.settle();
        }
        return ::testing::AssertionSuccess();
    }

    int count() const { return count_; }

    // An Enter within half a second of a one-key answer belongs to that
    // answer: a master's Enter that means something comes later.
    void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }

private:
    Terminal& t_;
    int count_ = 0;
};

struct Size {
    const char* name;
    int rows, cols;
};

class Round : public ::testing::TestWithParam<Size> {};

// Every action from the fight screen alone, as one step each: in round 1
// the fight learns what each combatant does and the targets' figures (the
// troll's armour, level and bonus); from round 2 the same round costs what
// each action is worth, every key counted.
TEST_P(Round, FromTheFightScreenAlone)
{
    const Size size = GetParam();
    write_fight();
    Terminal t(Options{.argv = {bin("kelto")}, .rows = size.rows, .cols = size.cols});
    // The fight screen, from a first consultation's result.
    ASSERT_TRUE(to_fight(t));
    const bool wide = size.cols >= 120;
    // Beside a result on a wide window, the fight's table; never at 80.
    const auto beside = [&] { return t.row(1).find("│ Scontro · round") != std::string::npos; };
    const std::string blow_prompt = "Pf inflitti su Orco (Invio: nessuno):";

    Keys k(t);
    // Round 1: every question asked once.
    ASSERT_TRUE(k.at(back_prompt, "1"));
    ASSERT_TRUE(k.at("Bersaglio:", "3"));
    ASSERT_TRUE(k.at(blow_prompt, "12\r"));
    ASSERT_TRUE(k.at(what_prompt, "1"));
    ASSERT_TRUE(k.at(kind_prompt, "2"));
    ASSERT_TRUE(k.at("Gravità del critico (t, a-e; Invio: nessuno):", "c"));
    ASSERT_TRUE(k.at(roll_prompt, "45\r"));
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    // The blow's 12 and the critical's 5 in one change, from Aldo.
    ASSERT_TRUE(k.at("Orco: applicati +17 Pf · 1 Pf/Rd · -5 all'attività.", "o"));
    ASSERT_TRUE(k.at("Di turno: Carla.", "5"));
    ASSERT_TRUE(k.at("Bersaglio:", "4"));
    ASSERT_TRUE(k.at(what_prompt, "2"));
    ASSERT_TRUE(k.at("Inserire il numero della selezione:", "5\r"));
    ASSERT_TRUE(k.at("Modificatore dell'attacco (Invio: 0):", "\r"));
    ASSERT_TRUE(k.at(roll_prompt, "95\r"));
    ASSERT_TRUE(k.at("Risolvi subito il critico?", "2"));
    ASSERT_TRUE(k.at("Tiro del critico da taglio 'C'", "30\r"));
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    ASSERT_TRUE(k.at("Troll ha la gamba protetta? (s/n)", "n"));
    ASSERT_TRUE(k.at("Troll: applicati +27 Pf · 2 Pf/Rd.", "o"));
    ASSERT_TRUE(k.at("Di turno: Orco.", "1"));
    ASSERT_TRUE(k.at("Bersaglio:", "5"));  // none: a fumble falls on who acts
    ASSERT_TRUE(k.at(what_prompt, "2"));
    ASSERT_TRUE(k.at(roll_prompt, "40\r"));
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    ASSERT_TRUE(k.at("Orco: applicato arma a terra", "o"));
    ASSERT_TRUE(k.at("Di turno: Troll.", "4"));
    ASSERT_TRUE(k.at("Bersaglio:", "4"));
    ASSERT_TRUE(k.at("Livello dell'incantesimo (1-15):", "5\r"));
    ASSERT_TRUE(k.at("Livello della vittima (1-15):", "3\r"));
    ASSERT_TRUE(k.at("Bonus della vittima (Invio: 0):", "\r"));
    ASSERT_TRUE(k.at(roll_prompt, "45\r"));
    ASSERT_TRUE(k.at(closing_prompt_no_apply, "c"));
    ASSERT_TRUE(k.at("Di turno: Troll.", "o"));
    ASSERT_TRUE(t.wait_for("Scontro · round 2")) << t.text();
    const int first_round = k.count();

    // Round 2: the same actions, each answer the fight knows shown answered.
    struct Counted {
        const char* what;
        int keys;
        int most;
    };
    std::vector<Counted> counts;
    int from = k.count();
    const auto counted = [&](const char* what, int most, int apart = 0) {
        counts.push_back({what, k.count() - from - apart, most});
        from = k.count();
    };
    ASSERT_TRUE(k.at("Di turno: Aldo.", "1"));
    // On a wide window the table stands beside the questions too.
    ASSERT_TRUE(t.wait_for("Bersaglio:")) << t.text();
    t.settle();
    EXPECT_EQ(beside(), wide) << t.text();
    ASSERT_TRUE(k.at("Bersaglio:", "3"));
    ASSERT_TRUE(k.at(blow_prompt, "12\r"));
    ASSERT_TRUE(t.wait_for("Tipo di colpo critico:                2. Taglio")) << t.text();
    ASSERT_TRUE(k.at("Gravità del critico (t, a-e; Invio: nessuno):", "c"));
    ASSERT_TRUE(k.at(roll_prompt, "45\r"));
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    EXPECT_EQ(beside(), wide) << t.text();
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    ASSERT_TRUE(t.wait_for("Orco: applicati +17 Pf")) << t.text();
    counted("colpo d'arma con i suoi Pf e il critico, applicato", 10);
    ASSERT_TRUE(k.at("Orco: applicati +17 Pf", "o"));
    from = k.count();
    ASSERT_TRUE(k.at("Di turno: Carla.", "5"));
    ASSERT_TRUE(k.at("Bersaglio:", "4"));
    ASSERT_TRUE(t.wait_for("Armatura del bersaglio:               5 (Troll)")) << t.text();
    ASSERT_TRUE(k.at(roll_prompt, "95\r"));
    ASSERT_TRUE(k.at("Tiro del critico da taglio 'C'", "30\r"));
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    EXPECT_EQ(beside(), wide) << t.text();
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    // And beside the applying dialog.
    ASSERT_TRUE(t.wait_for("Troll ha la gamba protetta? (s/n)")) << t.text();
    t.settle();
    EXPECT_EQ(beside(), wide) << t.text();
    ASSERT_TRUE(k.at("Troll ha la gamba protetta? (s/n)", "n"));
    ASSERT_TRUE(t.wait_for("Troll: applicati +27 Pf · 2 Pf/Rd.")) << t.text();
    counted("incantesimo d'attacco con il critico, applicato", 9, 1);
    ASSERT_TRUE(k.at("Troll: applicati +27 Pf · 2 Pf/Rd.", "o"));
    from = k.count();
    ASSERT_TRUE(k.at("Di turno: Orco.", "1"));
    ASSERT_TRUE(k.at(roll_prompt, "40\r"));
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    ASSERT_TRUE(t.wait_for("Orco: applicato arma a terra")) << t.text();
    counted("colpo maldestro, applicato", 6);
    ASSERT_TRUE(k.at("Orco: applicato arma a terra", "o"));
    from = k.count();
    ASSERT_TRUE(k.at("Di turno: Troll.", "4"));
    ASSERT_TRUE(k.at("Bersaglio:", "4"));
    ASSERT_TRUE(t.wait_for("Livello della vittima (1-15):         3 (Troll)")) << t.text();
    ASSERT_TRUE(k.at(roll_prompt, "45\r"));
    ASSERT_TRUE(t.wait_for("Tiro 45 contro 60: tiro resistenza fallito di 15.")) << t.text();
    EXPECT_EQ(beside(), wide) << t.text();
    ASSERT_TRUE(k.at(closing_prompt_no_apply, "c"));
    ASSERT_TRUE(t.wait_for(back_prompt)) << t.text();
    counted("tiro resistenza, livello dell'incantesimo come l'ultimo", 6);
    ASSERT_TRUE(k.at("Di turno: Troll.", "o"));
    ASSERT_TRUE(t.wait_for("Scontro · round 3")) << t.text();
    // The row's own question (the bare leg) counted apart.
    const int second_round = k.count() - first_round - 1;
    EXPECT_LE(second_round, 34);

    // Round 3: a blow without its critical, a resistance roll whose spell
    // level is typed, and one figure changed by hand.
    from = k.count();
    ASSERT_TRUE(k.at("Di turno: Aldo.", "1"));
    ASSERT_TRUE(k.at("Bersaglio:", "4"));
    ASSERT_TRUE(k.at("Pf inflitti su Troll (Invio: nessuno):", "12\r"));
    k.pause();
    ASSERT_TRUE(k.at("Gravità del critico (t, a-e; Invio: nessuno):", "\r"));
    ASSERT_TRUE(t.wait_for("Troll: +12 Pf (da Aldo).")) << t.text();
    counted("colpo d'arma senza critico", 6);
    ASSERT_TRUE(k.at("Troll: +12 Pf (da Aldo).", "4"));
    ASSERT_TRUE(k.at("Bersaglio:", "4"));
    ASSERT_TRUE(k.at("Livello dell'incantesimo (1-15):", "7\r"));
    ASSERT_TRUE(k.at(roll_prompt, "45\r"));
    ASSERT_TRUE(k.at(closing_prompt_no_apply, "c"));
    ASSERT_TRUE(t.wait_for(back_prompt)) << t.text();
    counted("tiro resistenza, livello dell'incantesimo scritto", 8);
    ASSERT_TRUE(k.at(back_prompt, "m"));
    ASSERT_TRUE(k.at("Numero del combattente:", "4"));
    ASSERT_TRUE(k.at("Che cosa cambi:", "2"));
    ASSERT_TRUE(k.at("Pf per round", "-3\r"));
    ASSERT_TRUE(t.wait_for("Troll: valori cambiati a mano.")) << t.text();
    counted("una figura con 'm'", 6);
    // The troll now regenerates: the column says so.
    t.settle();
    EXPECT_NE(t.find_row(". Troll "), 0) << t.text();

    // How many keys each action took, for whoever reads the test's output.
    for (const Counted& c : counts) {
        EXPECT_LE(c.keys, c.most) << c.what;
        std::printf("%s: %d tasti (al massimo %d)\n", c.what, c.keys, c.most);
    }
    std::printf("Round 1: %d tasti; round 2: %d tasti (al massimo 34)\n", first_round, second_round);
    RecordProperty("keys", second_round);
    EXPECT_EQ(t.text().find("Menù principale"), std::string::npos);
    t.send("f");
    EXPECT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Round, ::testing::Values(Size{"At80x25", 25, 80}, Size{"At120x40", 40, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// A new round's initiatives on one screen, in the order of action: a
// figure and Enter each, Enter alone keeping one, "-" none; one key opens
// the screen, at most three per combatant. The table is then in the new
// order.
TEST(Initiatives, ANewRoundsOnOneScreen)
{
    write_fight();
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(to_fight(t));
    Keys k(t);
    ASSERT_TRUE(k.at(back_prompt, "n"));
    ASSERT_TRUE(k.at("Scontro · round 2", "e"));
    ASSERT_TRUE(k.at("Aldo (ora 18)", "7\r"));
    ASSERT_TRUE(k.at("Carla (ora 14)", "\r"));
    ASSERT_TRUE(k.at("Orco (ora 9)", "20\r"));
    ASSERT_TRUE(k.at("Troll (ora 6)", "-\r"));
    ASSERT_TRUE(t.wait_for("Iniziative: Aldo 7, Orco 20, Troll -.")) << t.text();
    t.settle();
    EXPECT_LE(k.count() - 1, 1 + 3 * 4);
    // The new order: Orco, Carla, Aldo, then Troll with none.
    const int orco = t.find_row(". Orco ");
    const int carla = t.find_row(". Carla ");
    const int aldo = t.find_row(". Aldo ");
    const int troll = t.find_row(". Troll ");
    EXPECT_TRUE(orco != 0 && orco < carla && carla < aldo && aldo < troll) << t.text();
    // One change for them all: one undo takes back every one.
    t.send("u");
    ASSERT_TRUE(t.wait_for("(combattente, kelto).")) << t.text();
    t.settle();
    EXPECT_TRUE(t.find_row(". Aldo ") < t.find_row(". Carla ") && t.find_row(". Carla ") < t.find_row(". Orco ") &&
                t.find_row(". Orco ") < t.find_row(". Troll "))
        << t.text();
    t.send("f");
    EXPECT_TRUE(t.wait_exit());
}

// 'r' on the fight screen runs again the last action of the one on turn,
// its choices kept: the target is asked, the one it struck last offered
// first, then the blow and the roll; one key applies it.
TEST(Repeat, TheLastActionOfTheOneOnTurn)
{
    write_fight();
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(to_fight(t));
    // Nothing of Aldo's yet to repeat.
    Keys k(t);
    ASSERT_TRUE(k.at(back_prompt, "r"));
    ASSERT_TRUE(t.wait_for("Aldo non ha ancora consultato niente dallo scontro")) << t.text();
    ASSERT_TRUE(k.at(back_prompt, "1"));
    ASSERT_TRUE(k.at("Bersaglio:", "3"));
    k.pause();
    ASSERT_TRUE(k.at("Pf inflitti su Orco (Invio: nessuno):", "\r"));
    ASSERT_TRUE(k.at(what_prompt, "1"));
    ASSERT_TRUE(k.at(kind_prompt, "2"));
    ASSERT_TRUE(k.at("Gravità del critico", "c"));
    ASSERT_TRUE(k.at(roll_prompt, "45\r"));
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    ASSERT_TRUE(k.at("Orco: applicati", "o"));
    for (const char* who : {"Carla", "Orco", "Troll"}) {
        ASSERT_TRUE(k.at("Di turno: " + std::string(who) + ".", "o"));
    }
    ASSERT_TRUE(t.wait_for("Scontro · round 2")) << t.text();
    ASSERT_TRUE(k.at("Di turno: Aldo.", "r"));
    ASSERT_TRUE(t.wait_for("Bersaglio:")) << t.text();
    t.settle();
    EXPECT_NE(t.find_row(">  1: Orco (l'ultimo)"), 0) << t.text();
    ASSERT_TRUE(k.at("Bersaglio:", "1"));
    ASSERT_TRUE(k.at("Pf inflitti su Orco (Invio: nessuno):", "8\r"));
    ASSERT_TRUE(t.wait_for("Di nuovo: Critico da taglio 'C'")) << t.text();
    ASSERT_TRUE(k.at(roll_prompt, "45\r"));
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    ASSERT_TRUE(t.wait_for("Orco: applicati +13 Pf")) << t.text();
    // 'x' at a question asks the choices again, the target kept: Aldo
    // fumbles this time, and that is what he does next time.
    ASSERT_TRUE(k.at("Orco: applicati +13 Pf", "1"));
    ASSERT_TRUE(k.at("Bersaglio:", "3"));
    k.pause();
    ASSERT_TRUE(k.at("Pf inflitti su Orco (Invio: nessuno):", "\r"));
    ASSERT_TRUE(k.at("Tipo di colpo critico:                2. Taglio", "x"));
    ASSERT_TRUE(k.at(">  2: Colpo maldestro con armi da mischia", "2"));
    ASSERT_TRUE(k.at(roll_prompt, "40\r"));
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    ASSERT_TRUE(k.at("Aldo: applicato arma a terra", "1"));
    ASSERT_TRUE(t.wait_for("Che cosa consultare:                  2. Colpo maldestr")) << t.text();
    EXPECT_EQ(t.find_row("Bersaglio:"), 0) << t.text();
    t.send("f\r");
    EXPECT_TRUE(t.wait_exit());
}

// One key at the target's question names another attacker than the one
// on turn: the action is then that one's, applied from it.
TEST(Action, AnotherAttackerThanTheOneOnTurn)
{
    write_fight();
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(to_fight(t));
    Keys k(t);
    ASSERT_TRUE(k.at("Di turno: Aldo.", "1"));
    ASSERT_TRUE(k.at("6: Attacca un altro, non Aldo", "6"));
    ASSERT_TRUE(k.at("Chi attacca:", "3"));  // Carla, Orco, Troll: the troll
    ASSERT_TRUE(k.at("Attacca: Troll", "1"));
    ASSERT_TRUE(k.at("Pf inflitti su Aldo (Invio: nessuno):", "7\r"));
    ASSERT_TRUE(k.at(what_prompt, "1"));
    ASSERT_TRUE(k.at(kind_prompt, "1"));
    ASSERT_TRUE(k.at("Gravità del critico", "a"));
    ASSERT_TRUE(k.at(roll_prompt, "10\r"));
    ASSERT_TRUE(k.at(closing_prompt, "a"));
    ASSERT_TRUE(t.wait_for("Aldo: applicato +7 Pf.")) << t.text();
    t.send("f");
    EXPECT_TRUE(t.wait_exit());
    // From the troll, in the journal; and the troll's usual answers learnt.
    std::ifstream in(std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "zedul" / "partita-2026-12-25.txt");
    const std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(journal.find("bersaglio: \"Aldo\"\nattaccante: \"Troll\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("bersaglio: \"Troll\"\nabituale: kelto 1 1"), std::string::npos) << journal;
}

// 'r' on another target remakes a spell attack from the usual answers
// with that target's own armour: asked when the fight does not know it,
// never the armour of the last one struck.
TEST(Repeat, OnAnotherTargetItsOwnArmour)
{
    write_fight();
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(to_fight(t));
    Keys k(t);
    ASSERT_TRUE(k.at("Di turno: Aldo.", "o"));
    ASSERT_TRUE(k.at("Di turno: Carla.", "5"));
    ASSERT_TRUE(k.at("Bersaglio:", "4"));
    ASSERT_TRUE(k.at(what_prompt, "2"));
    ASSERT_TRUE(k.at("Inserire il numero della selezione:", "5\r"));
    ASSERT_TRUE(k.at("Modificatore dell'attacco (Invio: 0):", "\r"));
    ASSERT_TRUE(k.at(roll_prompt, "40\r"));
    ASSERT_TRUE(k.at("Risolvi subito il critico?", "6"));
    ASSERT_TRUE(k.at(closing_prompt, "c"));
    ASSERT_TRUE(k.at("Di turno: Carla.", "r"));
    ASSERT_TRUE(k.at(">  1: Troll (l'ultimo)", "4"));  // Troll, Aldo, Carla, Orco
    ASSERT_TRUE(t.wait_for("Inserire il numero della selezione:")) << t.text();
    EXPECT_EQ(t.find_row("Armatura del bersaglio:"), 0) << t.text();
    ASSERT_TRUE(k.at("Inserire il numero della selezione:", "3\r"));
    ASSERT_TRUE(k.at(roll_prompt, "40\r"));
    ASSERT_TRUE(t.wait_for("armatura: cuoio rinforzato")) << t.text();
    ASSERT_TRUE(k.at(closing_prompt, "f"));
    EXPECT_TRUE(t.wait_exit());
    std::ifstream in(std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "zedul" / "partita-2026-12-25.txt");
    const std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(journal.find("bersaglio: \"Orco\"\narmatura: 3"), std::string::npos) << journal;
}

}  // namespace
