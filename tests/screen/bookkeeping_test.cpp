// A fight kept whole on the fight screen at 80x25, as a master keeps it:
// two combatants entered with hit points and initiatives, a weapon
// critical applied with its attacker, an ordinary blow, "+7" by hand, a
// manoeuvre failed in another program whose penalty to manoeuvres is
// kept for two rounds, the turn passed through the order into the next
// round, and undo back step by step to the start. Every screen holds the
// fight from its first row to its last.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "screen/common.hpp"
#include "support/screen.hpp"

namespace {

using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

const std::string back_prompt = "-■[ Premi un tasto per tornare al risultato, f per uscire. ]■-";
constexpr std::size_t state_column = 62;

// The characters of a row (every one here takes one column).
std::size_t characters(const std::string& row)
{
    std::size_t n = 0;
    for (const char c : row) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// A combatant's row: whether it has the mark of the one on turn, its
// figures (hits, left, per round, stun, penalty, initiative) and the
// words of its states over every line of their column.
struct Row {
    bool on_turn = false;
    std::vector<std::string> figures;
    std::string states;
};

Row row_of(const Terminal& t, const std::string& name)
{
    Row found;
    for (int r = 1; r <= t.rows(); ++r) {
        std::string row = t.row(r);
        const bool marked = row.starts_with("▶");
        if (marked) {
            row.replace(0, std::string("▶").size(), " ");
        }
        const std::size_t at = row.find(". " + name + " ");
        if (at == std::string::npos || at > 5) {
            continue;
        }
        found.on_turn = marked;
        std::istringstream in(row.substr(at + 2 + name.size(), state_column - (at + 2 + name.size())));
        for (std::string w; in >> w;) {
            found.figures.push_back(w);
        }
        found.states = row.size() > state_column ? row.substr(state_column) : "";
        // Each further line of the column: nothing before it, within it.
        for (int k = r + 1; k <= t.rows(); ++k) {
            const std::string more = t.row(k);
            if (more.size() <= state_column || more.find_first_not_of(' ') != state_column) {
                break;
            }
            EXPECT_LE(characters(more), 79u) << more;
            found.states += " " + more.substr(state_column);
        }
        return found;
    }
    return found;
}

using Figures = std::vector<std::string>;

// The screen is the fight screen from its first row to its last.
::testing::AssertionResult whole(Terminal& t, int round)
{
    if (!t.settle()) {
        return ::testing::AssertionFailure() << "the screen does not settle";
    }
    if (t.row(1).find("Scontro · round " + std::to_string(round)) == std::string::npos ||
        t.find_row(back_prompt) != t.rows()) {
        return ::testing::AssertionFailure() << "not the whole fight screen of round " << round << "\n" << t.text();
    }
    for (int r = 1; r <= t.rows(); ++r) {
        if (characters(t.row(r)) > 80) {
            return ::testing::AssertionFailure() << "row " << r << " wider than the screen\n" << t.text();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(FightBookkeeping, AWholeFightOnTheScreenAt80x25)
{
    Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}, .rows = 25, .cols = 80});
    ASSERT_TRUE(t.wait_for(title_prompt));
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.send("1\r");
    // Impact 'C' at 97: down, and dies in 6 rounds.
    ASSERT_TRUE(answer(t, {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "c"}, {roll_prompt, "97"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(t.wait_for(back_prompt)) << t.text();

    // Two combatants, with hit points and initiatives: the higher first,
    // and on turn.
    t.send("i");
    ASSERT_TRUE(answer(t, {{"Nome:", "Troll"}, {"Punti ferita (Invio: ignoti):", "90"},
                           {"Iniziativa (Invio: nessuna):", "10"},
                           {"Armatura, livello, bonus resistenza (Invio: ignoti):", "5 3 x"}}));
    ASSERT_TRUE(t.wait_for("Fino a tre numeri: armatura da 1 a 5")) << t.text();
    ASSERT_TRUE(answer(t, {{"Armatura, livello, bonus resistenza (Invio: ignoti):", "5 3 +10"}}));
    ASSERT_TRUE(t.wait_for("Troll: 90 Pf, iniziativa 10.")) << t.text();
    t.send("i");
    ASSERT_TRUE(answer(t, {{"Nome:", "Aldo"}, {"Punti ferita (Invio: ignoti):", "40"},
                           {"Iniziativa (Invio: nessuna):", "15"},
                           {"Armatura, livello, bonus resistenza (Invio: ignoti):", ""}}));
    ASSERT_TRUE(t.wait_for("Aldo: 40 Pf, iniziativa 15.")) << t.text();
    ASSERT_TRUE(whole(t, 1));
    EXPECT_LT(t.find_row(". Aldo "), t.find_row(". Troll ")) << t.text();
    Row aldo = row_of(t, "Aldo");
    EXPECT_TRUE(aldo.on_turn) << t.text();
    EXPECT_EQ(aldo.figures, (Figures{"0/40", "40", "0", "0", "0", "15"})) << t.text();

    // The critical, on Troll by Aldo.
    t.send(" ");
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("a");
    ASSERT_TRUE(answer(t, {{"Il bersaglio:", "2"}}));
    ASSERT_TRUE(t.wait_for("Chi attacca:")) << t.text();
    ASSERT_TRUE(t.settle());
    // Aldo, whose action it is, first: one key.
    EXPECT_NE(t.find_row(">  1: Aldo, di turno "), 0) << t.text();
    EXPECT_NE(t.find_row(">  2: Non si sa "), 0) << t.text();
    t.send("1\r");
    ASSERT_TRUE(t.wait_for("Troll: applicati a terra · muore tra 6 Rd.")) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(t.wait_for(back_prompt)) << t.text();
    ASSERT_TRUE(whole(t, 1));
    EXPECT_EQ(row_of(t, "Troll").states, "a terra, muore tra 6 Rd") << t.text();

    // An ordinary blow: the key, the combatant, the number and Enter; by
    // Aldo, whose action it is.
    t.send("d");
    ASSERT_TRUE(t.wait_for("Numero del combattente colpito:")) << t.text();
    t.send("2");
    ASSERT_TRUE(t.wait_for("Colpi (Pf) per Troll:")) << t.text();
    t.send("12\r");
    ASSERT_TRUE(t.wait_for("Troll: +12 Pf (da Aldo).")) << t.text();
    ASSERT_TRUE(whole(t, 1));
    EXPECT_EQ(row_of(t, "Troll").figures, (Figures{"12/90", "78", "0", "0", "0", "10"})) << t.text();

    // "+7" by hand adds to the hits taken: what to change first, then that
    // figure alone.
    t.send("m");
    ASSERT_TRUE(answer(t, {{"Numero del combattente:", "2"},
                           {"Che cosa cambi:", "1"},
                           {"Pf subiti (ora 12; +N, -N o N):", "+7"}}));
    ASSERT_TRUE(t.wait_for("Troll: valori cambiati a mano.")) << t.text();
    ASSERT_TRUE(whole(t, 1));
    EXPECT_EQ(row_of(t, "Troll").figures, (Figures{"19/90", "71", "0", "0", "0", "10"})) << t.text();

    // In wendo, Troll loses his footing: -20 to manoeuvres for 2 rounds,
    // which the fight keeps as a reminder; the fall does not come.
    t.send(" ");
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.send("7\r");
    ASSERT_TRUE(answer(t, {{"Quale modifica al tiro:", "5"}, {roll_prompt, "30"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("a");
    ASSERT_TRUE(answer(t, {{"Chi ha fallito:", "2"}, {"A terra con il 30% (Invio: tira il programma):", "50"}}));
    ASSERT_TRUE(t.wait_for("Troll: applicato -20 alle manovre per 2 Rd.")) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(t.wait_for(back_prompt)) << t.text();
    ASSERT_TRUE(whole(t, 1));
    // The death countdown and the reminder, whole, inside their column.
    EXPECT_EQ(row_of(t, "Troll").states, "a terra, muore tra 6 Rd, -20 alle manovre per 2 Rd") << t.text();

    // The turn passes through the order; after the last, the next round.
    EXPECT_TRUE(row_of(t, "Aldo").on_turn) << t.text();
    t.send("o");
    ASSERT_TRUE(t.wait_for("Di turno: Troll.")) << t.text();
    ASSERT_TRUE(whole(t, 1));
    EXPECT_TRUE(row_of(t, "Troll").on_turn) << t.text();
    EXPECT_FALSE(row_of(t, "Aldo").on_turn) << t.text();
    t.send("o");
    ASSERT_TRUE(t.wait_for("Round 2. Troll: muore tra 5 Rd.")) << t.text();
    ASSERT_TRUE(t.wait_for("Di turno: Aldo.")) << t.text();
    ASSERT_TRUE(whole(t, 2));
    EXPECT_TRUE(row_of(t, "Aldo").on_turn) << t.text();
    EXPECT_EQ(row_of(t, "Troll").states, "a terra, muore tra 5 Rd, -20 alle manovre per 1 Rd") << t.text();
    // At the second next round the reminder goes, and the round says so.
    t.send("n");
    ASSERT_TRUE(t.wait_for("Round 3. Troll: finisce «-20 alle manovre», muore tra 4 Rd.")) << t.text();
    ASSERT_TRUE(whole(t, 3));
    EXPECT_EQ(row_of(t, "Troll").states, "a terra, muore tra 4 Rd") << t.text();

    // The list of results says to whom each was applied, and by whom.
    const auto listed = [&](const std::vector<std::string>& lines) {
        t.send(" ");
        if (!t.wait_for(closing_prompt)) {
            return ::testing::AssertionFailure() << t.text();
        }
        t.send("s");
        for (const std::string& l : lines) {
            if (!t.wait_for(l)) {
                return ::testing::AssertionFailure() << l << "\n" << t.text();
            }
        }
        t.send(" ");
        if (!t.wait_for(closing_prompt)) {
            return ::testing::AssertionFailure() << t.text();
        }
        t.send("c");
        if (!t.wait_for(back_prompt)) {
            return ::testing::AssertionFailure() << t.text();
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(listed({"→ Troll (da Aldo)", "→ Troll"}));

    // Undo, step by step, back to the start.
    struct Back {
        int round;
        std::string troll_states;
        std::string on_turn;
        std::string troll_hits;
    };
    const std::vector<Back> steps = {
        {2, "a terra, muore tra 5 Rd, -20 alle manovre per 1 Rd", "Aldo", "19/90"},  // the third round
        {1, "a terra, muore tra 6 Rd, -20 alle manovre per 2 Rd", "Troll", "19/90"},  // the second round
        {1, "a terra, muore tra 6 Rd, -20 alle manovre per 2 Rd", "Aldo", "19/90"},   // the turn to Troll
        {1, "a terra, muore tra 6 Rd", "Aldo", "19/90"},                            // wendo's reminder
        {1, "a terra, muore tra 6 Rd", "Aldo", "12/90"},                            // "+7" by hand
        {1, "a terra, muore tra 6 Rd", "Aldo", "0/90"},                             // the blow
        {1, "", "Aldo", "0/90"},                                                    // the critical
    };
    for (const Back& b : steps) {
        SCOPED_TRACE(b.troll_states + " " + b.troll_hits);
        t.send("u");
        ASSERT_TRUE(t.wait_for("Annullata la modifica n.")) << t.text();
        ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("round " + std::to_string(b.round)) != std::string::npos &&
                                              row_of(t, "Troll").figures.size() == 6 &&
                                              row_of(t, "Troll").figures[0] == b.troll_hits &&
                                              row_of(t, "Troll").states == b.troll_states; }))
            << t.text();
        ASSERT_TRUE(whole(t, b.round));
        EXPECT_TRUE(row_of(t, b.on_turn).on_turn) << t.text();
    }
    t.send("u");
    ASSERT_TRUE(t.wait_until([&] { return row_of(t, "Aldo").figures.empty() && !row_of(t, "Troll").figures.empty(); }))
        << t.text();
    t.send("u");
    ASSERT_TRUE(t.wait_for("Nessun combattente: inseriscine uno con 'i', o con 'a' sotto un risultato.")) << t.text();
    t.send("u");
    ASSERT_TRUE(t.wait_for("Non c'è altro da annullare: la partita è al suo inizio.")) << t.text();
    ASSERT_TRUE(whole(t, 1));
    // Both applications undone, and marked so.
    ASSERT_TRUE(listed({"→ Troll (da Aldo), annullato", "→ Troll, annullato"}));
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits)) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_exit());
}

}  // namespace
