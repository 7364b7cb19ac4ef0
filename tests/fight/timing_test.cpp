// The round counted by action: where the fight has an order of action, a
// stun, a timed penalty and a timed reminder take their victim's own
// actions, whenever in the round they came; the turn passes over those who
// cannot act, and being passed over is an action lost. Played through a
// game session in memory, read back by another, undone, and set beside a
// journal of before, which reads as it did.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fight/model/fight.hpp"

namespace zedul::fight {
namespace {

std::string clock() { return "2027-01-04 21:00:00"; }

std::string on_turn(const Fight& f) { return f.on_turn() == nullptr ? "-" : f.on_turn()->name; }

const Plight& plight(Session& s, const std::string& name) { return s.known().find(name)->condition; }

// A game session with combatants entered in order of their initiatives.
struct Table {
    MemoryFolder folder;
    Session s{folder, "zolti", clock};

    explicit Table(const std::vector<std::pair<std::string, int>>& fighters)
    {
        EXPECT_TRUE(folder.make());
        for (const auto& [name, initiative] : fighters) {
            EXPECT_TRUE(s.enter(name, {false, {}, true, initiative}));
        }
    }
    TurnPass pass()
    {
        TurnPass p;
        EXPECT_TRUE(s.pass_turn(p));
        return p;
    }
    // The same journal read by another program.
    Fight read_back()
    {
        Session other(folder, "pelum", clock);
        return other.fight();
    }
};

std::vector<std::string> skipped(const std::vector<Skip>& s)
{
    std::vector<std::string> out;
    for (const Skip& k : s) {
        out.push_back(k.name + " (" + k.why + ")");
    }
    return out;
}

// The case that went wrong: B, acting after A in round 1, stuns A for 1
// Rd. A loses its next action, in round 2, and B is on turn.
TEST(ByAction, AStunGivenAfterTheVictimActedTakesItsNextAction)
{
    Table t({{"A", 20}, {"B", 10}});
    EXPECT_EQ(on_turn(t.s.known()), "A");
    EXPECT_EQ(on_turn(t.s.fight()), "A");
    t.pass();
    ASSERT_EQ(on_turn(t.s.known()), "B");
    ASSERT_TRUE(t.s.apply({"A", {.stun = 1}, "B"}));
    const TurnPass p = t.pass();
    EXPECT_TRUE(p.round);
    EXPECT_EQ(t.s.known().round(), 2);
    // The round itself took nothing from A: A had acted.
    EXPECT_TRUE(p.changes.empty());
    EXPECT_EQ(skipped(p.skipped_after), (std::vector<std::string>{"A (stordito 1 Rd)"}));
    ASSERT_EQ(p.ended_after.size(), 1u);
    EXPECT_TRUE(p.ended_after[0].stun_over);
    EXPECT_EQ(plight(t.s, "A").stun, 0);
    EXPECT_EQ(on_turn(t.s.known()), "B");
    // The journal says so in its own lines, and reads back the same.
    const std::vector<std::string> round_lines{"round: 2", "regola: per azione", "salta: \"A\"", "turno: \"B\""};
    EXPECT_EQ(t.s.journal().entries().back().lines, round_lines);
    EXPECT_TRUE(t.read_back() == t.s.known());
    // Round 3: A acts again.
    t.pass();
    EXPECT_EQ(t.s.known().round(), 3);
    EXPECT_EQ(on_turn(t.s.known()), "A");
}

// The fight: the troll, acting last in round 2, stuns Carla for 1
// Rd; in round 3 Carla is passed over when her turn comes, the orc acts.
TEST(ByAction, TheTrollsStunTakesCarlasTurn)
{
    Table t({{"Aldo", 18}, {"Carla", 14}, {"Orco", 9}, {"Troll", 6}});
    for (int i = 0; i < 4; ++i) {
        t.pass();  // round 1 to its end, then round 2's Aldo
    }
    ASSERT_EQ(t.s.known().round(), 2);
    for (int i = 0; i < 3; ++i) {
        t.pass();
    }
    ASSERT_EQ(on_turn(t.s.known()), "Troll");
    ASSERT_TRUE(t.s.apply({"Carla", {.stun = 1}, "Troll"}));
    TurnPass p = t.pass();
    ASSERT_TRUE(p.round);
    EXPECT_EQ(on_turn(t.s.known()), "Aldo");
    EXPECT_EQ(plight(t.s, "Carla").stun, 1);
    EXPECT_TRUE(p.skipped_after.empty());
    p = t.pass();
    EXPECT_FALSE(p.round);
    EXPECT_EQ(skipped(p.skipped), (std::vector<std::string>{"Carla (stordito 1 Rd)"}));
    EXPECT_EQ(on_turn(t.s.known()), "Orco");
    EXPECT_EQ(plight(t.s, "Carla").stun, 0);
    EXPECT_EQ(t.s.journal().entries().back().lines,
              (std::vector<std::string>{"turno: \"Orco\"", "regola: per azione", "salta: \"Carla\""}));
    EXPECT_TRUE(t.read_back() == t.s.known());
}

// Initiatives changed in the course of a round put one who has acted
// after the one on turn: it does not act, nor lose an action, twice in a
// round; a stun of 2 Rd still takes its next two actions.
TEST(ByAction, OneActionARoundWhenInitiativesChange)
{
    Table t({{"A", 20}, {"B", 10}, {"C", 5}});
    t.pass();
    ASSERT_EQ(on_turn(t.s.known()), "B");
    ASSERT_TRUE(t.s.apply({"A", {.stun = 2}, "B"}));
    ASSERT_TRUE(t.s.enter("A", {false, {}, true, 1}));
    t.pass();
    ASSERT_EQ(on_turn(t.s.known()), "C");
    TurnPass p = t.pass();
    EXPECT_TRUE(p.round);
    EXPECT_TRUE(p.skipped.empty());
    EXPECT_EQ(plight(t.s, "A").stun, 2);
    EXPECT_EQ(on_turn(t.s.known()), "B");
    t.pass();
    p = t.pass();  // C to A, who loses its action: round 3
    EXPECT_EQ(skipped(p.skipped), (std::vector<std::string>{"A (stordito 2 Rd)"}));
    EXPECT_EQ(plight(t.s, "A").stun, 1);
    EXPECT_TRUE(p.round);
    t.pass();
    p = t.pass();
    EXPECT_EQ(skipped(p.skipped), (std::vector<std::string>{"A (stordito 1 Rd)"}));
    EXPECT_EQ(plight(t.s, "A").stun, 0);
    t.pass();
    t.pass();
    EXPECT_EQ(on_turn(t.s.known()), "A");
    EXPECT_TRUE(t.read_back() == t.s.known());
}

// The turn given to one chosen, out of the order: the action of the one
// on turn ends (its stun counted), the chosen acts, 'o' goes on after it;
// read back the same, taken back by one undo; none to one who is gone.
TEST(ByAction, TheTurnGivenToOneChosen)
{
    Table t({{"Aldo", 18}, {"Carla", 14}, {"Orco", 9}});
    ASSERT_TRUE(t.s.apply({"Aldo", {.stun = 2}, "Orco"}));
    TurnPass p;
    ASSERT_TRUE(t.s.give_turn("Orco", p));
    EXPECT_EQ(on_turn(t.s.known()), "Orco");
    EXPECT_EQ(plight(t.s, "Aldo").stun, 2);  // given during his own action: his next ones
    EXPECT_EQ(t.s.journal().entries().back().lines,
              (std::vector<std::string>{"turno: \"Orco\"", "regola: per azione"}));
    EXPECT_TRUE(t.read_back() == t.s.known());
    p = t.pass();
    EXPECT_TRUE(p.round);
    EXPECT_EQ(skipped(p.skipped_after), (std::vector<std::string>{"Aldo (stordito 2 Rd)"}));
    EXPECT_EQ(on_turn(t.s.known()), "Carla");
    bool undone = false;
    ASSERT_TRUE(t.s.undo(undone));
    EXPECT_EQ(on_turn(t.s.known()), "Orco");
    EXPECT_EQ(t.s.give_turn("Ugo", p).failure, Failure::missing);
}

// A timed penalty (and a timed reminder with it) given before the victim
// acted runs out at the end of its action in that round; given during its
// own action, at the end of its next.
TEST(ByAction, ATimedPenaltyTakesTheVictimsNextWholeAction)
{
    const Plight hurt{.penalties = {{-20, 1}}, .reminders = {{"arma conficcata", 1}}};
    Table t({{"Aldo", 18}, {"Carla", 14}, {"Orco", 9}});
    // During Aldo's action: Carla (not yet acted) and Aldo himself.
    ASSERT_TRUE(t.s.apply({"Carla", hurt, "Aldo"}));
    ASSERT_TRUE(t.s.apply({"Aldo", hurt, "Aldo"}));
    TurnPass p = t.pass();  // Aldo's action ends: his own stay
    EXPECT_TRUE(p.ended.empty());
    EXPECT_EQ(plight(t.s, "Aldo").penalty(), -20);
    EXPECT_EQ(on_turn(t.s.known()), "Carla");
    p = t.pass();  // Carla's action ends: hers go
    ASSERT_EQ(p.ended.size(), 1u);
    EXPECT_EQ(p.ended[0].name, "Carla");
    EXPECT_EQ(p.ended[0].penalties_over, 1);
    EXPECT_EQ(p.ended[0].reminders_over, (std::vector<std::string>{"arma conficcata"}));
    EXPECT_EQ(plight(t.s, "Carla"), Plight{});
    // A second penalty given to Carla during the orc's action, after hers.
    ASSERT_TRUE(t.s.apply({"Carla", {.penalties = {{-10, 1}}}, "Orco"}));
    p = t.pass();  // the round: Aldo and Carla acted, nothing of theirs counts
    ASSERT_TRUE(p.round);
    EXPECT_EQ(plight(t.s, "Aldo").penalty(), -20);
    EXPECT_EQ(plight(t.s, "Carla").penalty(), -10);
    EXPECT_EQ(on_turn(t.s.known()), "Aldo");
    // A new penalty given to Aldo on his turn does not end with the old.
    ASSERT_TRUE(t.s.apply({"Aldo", {.penalties = {{-20, 1}}}, "Orco"}));
    p = t.pass();
    ASSERT_EQ(p.ended.size(), 1u);
    EXPECT_EQ(p.ended[0].name, "Aldo");
    EXPECT_EQ(p.ended[0].penalties_over, 1);
    EXPECT_EQ(plight(t.s, "Aldo").penalties, (std::vector<Penalty>{{-20, 1}}));
    p = t.pass();
    EXPECT_EQ(plight(t.s, "Carla").penalty(), 0);
    EXPECT_TRUE(t.read_back() == t.s.known());
}

// 'n' in the middle of a round: those who had no action count as having
// had one, those who acted do not count again; the one on turn ends its.
TEST(ByAction, ANewRoundMidRoundCountsWhoHadNoAction)
{
    Table t({{"Aldo", 18}, {"Carla", 14}, {"Orco", 9}});
    t.pass();  // Carla on turn: Aldo acted
    ASSERT_TRUE(t.s.apply({"Aldo", {.stun = 2}, "Carla"}));
    ASSERT_TRUE(t.s.apply({"Orco", {.stun = 3}, "Carla"}));
    TurnPass p;
    ASSERT_TRUE(t.s.next_round(p));
    EXPECT_EQ(plight(t.s, "Aldo").stun, 1);  // counted at his skip, round 2
    EXPECT_EQ(plight(t.s, "Orco").stun, 2);  // counted at the round: no action in round 1
    EXPECT_EQ(skipped(p.skipped_after), (std::vector<std::string>{"Aldo (stordito 2 Rd)"}));
    EXPECT_EQ(on_turn(t.s.known()), "Carla");
    // Without an order of action the round counts everyone, as ever.
    MemoryFolder folder;
    ASSERT_TRUE(folder.make());
    Session plain(folder, "kelto", clock);
    ASSERT_TRUE(plain.apply({"Thorg", {.stun = 2}}));
    ASSERT_TRUE(plain.next_round(p));
    EXPECT_EQ(plain.known().find("Thorg")->condition.stun, 1);
    EXPECT_TRUE(p.skipped_after.empty());
}

// Who cannot act is passed over, named with why; the dead are passed over
// unnamed, as ever. Out cold stays out cold; the stunned lose one round.
TEST(ByAction, PassesOverWhoCannotActEachNamed)
{
    Table t({{"Aldo", 20}, {"Bea", 18}, {"Ciro", 16}, {"Dino", 14}, {"Elio", 12}, {"Fio", 10}, {"Gino", 8}});
    Plight out, coma, held, dead;
    out.set(State::unconscious);
    coma.set(State::coma);
    held.set(State::paralysed);
    dead.set(State::dead);
    ASSERT_TRUE(t.s.apply({"Bea", out}));
    ASSERT_TRUE(t.s.apply({"Ciro", coma}));
    ASSERT_TRUE(t.s.apply({"Dino", held}));
    ASSERT_TRUE(t.s.apply({"Elio", dead}));
    ASSERT_TRUE(t.s.apply({"Fio", {.stun = 2}}));
    TurnPass p = t.pass();
    EXPECT_EQ(skipped(p.skipped), (std::vector<std::string>{"Bea (privo di sensi)", "Ciro (in coma)",
                                                            "Dino (paralizzato)", "Fio (stordito 2 Rd)"}));
    EXPECT_EQ(on_turn(t.s.known()), "Gino");
    EXPECT_EQ(plight(t.s, "Fio").stun, 1);
    EXPECT_TRUE(plight(t.s, "Bea").has(State::unconscious));
    // Past the last, round 2 from its first: Aldo can act.
    p = t.pass();
    EXPECT_TRUE(p.round);
    EXPECT_EQ(on_turn(t.s.known()), "Aldo");
    EXPECT_EQ(plight(t.s, "Fio").stun, 1);  // Fio's round-1 action was its skip
    p = t.pass();
    EXPECT_EQ(skipped(p.skipped).back(), "Fio (stordito 1 Rd)");
    EXPECT_EQ(on_turn(t.s.known()), "Gino");
    EXPECT_EQ(plight(t.s, "Fio").stun, 0);
    EXPECT_TRUE(t.read_back() == t.s.known());
}

// No one able to act: the round still ends, and says so; the next 'o'
// goes on to the round after, never round and round.
TEST(ByAction, NoOneCanActTheRoundStillEnds)
{
    Table t({{"Aldo", 18}, {"Bea", 12}});
    Plight out;
    out.set(State::unconscious);
    ASSERT_TRUE(t.s.apply({"Aldo", out}));
    ASSERT_TRUE(t.s.apply({"Bea", out}));
    TurnPass p = t.pass();
    EXPECT_TRUE(p.round);
    EXPECT_TRUE(p.no_one);
    EXPECT_EQ(t.s.known().round(), 2);
    p = t.pass();
    EXPECT_TRUE(p.no_one);
    EXPECT_EQ(t.s.known().round(), 3);
    EXPECT_TRUE(t.read_back() == t.s.known());
}

// No pass names more than an entry read back may hold: past them the
// turn stops at the next, which the next pass goes on from.
TEST(ByAction, ManyPassedOverStayWithinAnEntry)
{
    std::vector<std::pair<std::string, int>> fighters;
    for (int i = 0; i < 1100; ++i) {
        fighters.emplace_back("K" + std::to_string(i), 999 - i);
    }
    Table t(fighters);
    for (int i = 1; i < 1100; ++i) {
        ASSERT_TRUE(t.s.apply({"K" + std::to_string(i), {.stun = 1}}));
    }
    TurnPass p = t.pass();
    EXPECT_FALSE(p.round);
    EXPECT_EQ(p.skipped.size(), static_cast<std::size_t>(Journal::most_lines) - 4);
    EXPECT_LE(t.s.journal().entries().back().lines.size(), static_cast<std::size_t>(Journal::most_lines));
    EXPECT_EQ(on_turn(t.s.known()), "K" + std::to_string(1 + p.skipped.size()));
    EXPECT_TRUE(t.read_back() == t.s.known());
    p = t.pass();
    EXPECT_TRUE(p.round);
    EXPECT_EQ(on_turn(t.s.known()), "K0");
}

// Undo takes back a pass with all it did, one change at a time, and the
// fight is then the one that was, the start of its action included.
TEST(ByAction, UndoTakesBackAPassWhole)
{
    Table t({{"Aldo", 18}, {"Carla", 14}});
    t.pass();
    ASSERT_TRUE(t.s.apply({"Aldo", {.stun = 1, .penalties = {{-10, 2}}}, "Carla"}));
    const Fight before = t.s.known();
    t.pass();  // round 2, Aldo passed over
    ASSERT_EQ(plight(t.s, "Aldo").stun, 0);
    bool undone = false;
    ASSERT_TRUE(t.s.undo(undone));
    ASSERT_TRUE(undone);
    EXPECT_TRUE(t.s.known() == before);
    EXPECT_EQ(on_turn(t.s.known()), "Carla");
    // Carla hurt during her own action: what she held at its start is
    // still known once the change is done again.
    ASSERT_TRUE(t.s.apply({"Carla", {.stun = 1}, "Carla"}));
    const Fight hurt = t.s.known();
    t.pass();
    ASSERT_TRUE(t.s.undo(undone));
    EXPECT_TRUE(t.s.known() == hurt);
    t.pass();
    EXPECT_EQ(plight(t.s, "Carla").stun, 1);  // not counted at the end of her own action
    EXPECT_TRUE(t.read_back() == t.s.known());
}

// A turn or a round whose added lines are not the rule's is set aside.
TEST(ByAction, CraftedLinesAreSetAside)
{
    const auto entry = [](int number, EntryKind kind, std::vector<std::string> lines) {
        return format_entry({.number = number,
                             .program = "kelto",
                             .time = "2027-01-04 21:00:00",
                             .kind = kind,
                             .word = std::string(kind_word(kind)),
                             .lines = std::move(lines)},
                            "\n");
    };
    const std::string head = entry(1, EntryKind::start, {"Partita iniziata."}) +
                             entry(2, EntryKind::combatant, {"bersaglio: \"A\"", "iniziativa: 5"});
    for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
             {"turno: \"A\"", "regola: per round"},
             {"turno: \"A\"", "regola: per azione", "salta: \"Z\""},
             {"turno: \"A\"", "regola: per azione", "turno: \"A\""},
             {"turno: \"A\"", "salta: \"A\""},
         }) {
        MemoryFolder folder;
        ASSERT_TRUE(folder.make());
        folder.bytes("partita-2027-01-04.txt") = head + entry(3, EntryKind::turn, lines);
        Session s(folder, "pelum", clock);
        EXPECT_EQ(s.fight().last_change(), 2) << lines.back();
        EXPECT_EQ(s.take_notes().size(), 1u) << lines.back();
    }
    for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
             {"round: 2", "regola: per azione", "turno: \"A\"", "salta: \"A\""},
             {"round: 2", "regola: per azione", "salta: \"Z\""},
             {"round: 2", "per azione"},
         }) {
        MemoryFolder folder;
        ASSERT_TRUE(folder.make());
        folder.bytes("partita-2027-01-04.txt") = head + entry(3, EntryKind::round, lines);
        Session s(folder, "pelum", clock);
        EXPECT_EQ(s.fight().round(), 1) << lines.back();
        EXPECT_EQ(s.take_notes().size(), 1u) << lines.back();
    }
}

}  // namespace
}  // namespace zedul::fight
