// The round counted by action at 80x25, typed as the master types it: a
// stun given by the second combatant to the first, who has acted already,
// takes the first's next action; the turn passes over it, says so, and
// the stun is then over.
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include <string>

#include "screen/common.hpp"
#include "support/screen.hpp"

namespace {

using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

// The row of a combatant's line in the table, from its name on.
std::string table_row(const Terminal& t, const std::string& numbered)
{
    const int r = t.find_row(numbered);
    return r == 0 ? std::string() : t.row(r);
}

TEST(RoundByAction, AStunGivenAfterItsVictimActedTakesItsNextTurn)
{
    Terminal t(Options{.argv = {bin("zolti")}});
    ASSERT_TRUE(t.wait_for("Quale tiro:")) << t.text();
    // zolti, 1 c, i A 40 20, i B 40 10, o; then B strikes A: 2, A, no blow,
    // a grapple 'B' at 59, applied: o.
    for (const char* k : {"1", "c", "i", "A", "\r", "40", "\r", "20", "\r", "\r", "i", "B", "\r", "40", "\r", "10", "\r", "\r",
                          "o", "2", "1", "\r", "5", "b", "59", "\r", "a"}) {
        ASSERT_TRUE(t.send(k));
        // An Enter within half a second of a one-key answer belongs to it.
        ASSERT_TRUE(t.settle(std::string_view(k) == "1" ? std::chrono::milliseconds(600) : std::chrono::milliseconds(150)))
            << t.text();
    }
    ASSERT_TRUE(t.wait_for("A: applicato stordito 1 Rd.")) << t.text();
    EXPECT_NE(table_row(t, "1. A").find(" 1 "), std::string::npos) << t.text();
    t.send("o");
    ASSERT_TRUE(t.wait_for("Scontro · round 2")) << t.text();
    ASSERT_TRUE(t.wait_for("A perde l'azione (stordito 1 Rd): stordimento finito.")) << t.text();
    ASSERT_TRUE(t.wait_for("Di turno: B.")) << t.text();
    t.settle();
    EXPECT_EQ(t.find_row("Nessun cambiamento"), 0) << t.text();
    EXPECT_NE(table_row(t, "2. B").find("▶"), std::string::npos) << t.text();
    // Round 3: A acts again, its stun over.
    t.send("o");
    ASSERT_TRUE(t.wait_for("Scontro · round 3")) << t.text();
    ASSERT_TRUE(t.wait_for("Di turno: A.")) << t.text();
    t.settle();
    EXPECT_NE(table_row(t, "1. A").find("▶"), std::string::npos) << t.text();
    // The turn given to B, out of the order, then back to A by its number.
    ASSERT_TRUE(answer(t, {{"'g' dai il turno", "g"}, {"Numero del combattente, a cui dai il turno:", "2"}}));
    ASSERT_TRUE(t.wait_until([&] { return table_row(t, "2. B").find("▶") != std::string::npos; })) << t.text();
    t.send("f");
    EXPECT_TRUE(t.wait_exit());
}

}  // namespace
