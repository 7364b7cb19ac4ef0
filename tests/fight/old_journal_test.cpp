// A journal that the programs of version 1.0.0 wrote, kept as it came from
// them: kelto, varno and wendo's results, three applications of effects,
// rounds, a change by hand, a removal and its undo. Whatever the journal
// learns later, a master's old game sessions must read as the same fight.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fight/model/fight.hpp"

namespace zedul::fight {
namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(ZEDUL_FIGHT_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string later_clock() { return "2027-01-02 20:00:00"; }

// The fight as the lines that a change by hand would write of it.
std::vector<std::string> fight_lines(const Fight& f)
{
    std::vector<std::string> lines{"round " + std::to_string(f.round())};
    for (const Combatant& c : f.combatants()) {
        for (std::string& l : effects_lines(c.name, c.condition)) {
            lines.push_back(std::move(l));
        }
    }
    return lines;
}

TEST(OldJournal, ReadsAsTheSameFight)
{
    const std::string name = "partita-2026-12-25.txt";
    const std::string bytes = fixture(name);
    ASSERT_FALSE(bytes.empty()) << "no fixture " << name;
    for (const std::string end : {"\n", "\r\n"}) {
        MemoryFolder folder;
        ASSERT_TRUE(folder.make());
        std::string file = bytes;
        if (end == "\r\n") {
            file.clear();
            for (char ch : bytes) {
                file += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            }
        }
        folder.bytes(name) = file;
        Session s(folder, "kelto", later_clock);
        // The file says "colpi: 42"; the same hits are written "Pf: 42" now.
        const std::vector<std::string> expected{
            "round 4",
            "bersaglio: \"Aldo\"", "Pf: 42", "Pf per round: 6", "stordito: 4 Rd",
            "penalità: -20", "penalità: -25", "stato: morto",
            "bersaglio: \"Carla\"", "Pf: 12", "penalità: -40",
        };
        EXPECT_EQ(fight_lines(s.fight()), expected) << "line ends " << (end == "\n" ? "LF" : "CRLF");
        EXPECT_TRUE(s.take_notes().empty());
        EXPECT_EQ(s.journal().count(), 16);
        EXPECT_EQ(s.journal().results().size(), 6u);
        // Undo still reaches back into the old entries: first the last round.
        std::optional<Undone> undone;
        ASSERT_TRUE(s.undo(undone));
        ASSERT_TRUE(undone.has_value());
        EXPECT_EQ(undone->number, 14);
        EXPECT_EQ(s.fight().round(), 3);
    }
}

// A journal that zolti wrote before the turn counted by action: A stunned
// for 1 Rd by B after A had acted, then two rounds. It reads as the fight
// it gave then (the stun over at round 2), and a round passed on it now
// says its rule.
TEST(OldJournal, WrittenBeforeTheRoundByActionReadsAsThen)
{
    const std::string name = "partita-2027-01-04.txt";
    const std::string bytes = fixture(name);
    ASSERT_FALSE(bytes.empty()) << "no fixture " << name;
    MemoryFolder folder;
    ASSERT_TRUE(folder.make());
    folder.bytes(name) = bytes;
    Session s(folder, "kelto", later_clock);
    const std::vector<std::string> expected{
        "round 3", "bersaglio: \"A\"", "ricorda: si libera dalla presa", "bersaglio: \"B\"",
    };
    EXPECT_EQ(fight_lines(s.fight()), expected);
    EXPECT_TRUE(s.take_notes().empty());
    ASSERT_NE(s.fight().on_turn(), nullptr);
    EXPECT_EQ(s.fight().on_turn()->name, "A");
    // Undo goes back over the old round: A's stun stands again in round 1.
    std::optional<Undone> undone;
    ASSERT_TRUE(s.undo(undone));
    ASSERT_TRUE(s.undo(undone));
    ASSERT_TRUE(s.undo(undone));
    EXPECT_EQ(s.fight().round(), 1);
    EXPECT_EQ(s.fight().find("A")->condition.stun, 1);
    EXPECT_EQ(s.fight().on_turn()->name, "B");
    // Played on today, the round is counted by action: A had no action of
    // that rule in round 1 (its turn was passed before it), so the round
    // counts its stun as its action, as then, and A acts in round 2.
    TurnPass pass;
    ASSERT_TRUE(s.pass_turn(pass));
    EXPECT_EQ(s.fight().round(), 2);
    EXPECT_TRUE(pass.skipped_after.empty());
    ASSERT_EQ(pass.changes.size(), 1u);
    EXPECT_TRUE(pass.changes[0].stun_over);
    EXPECT_EQ(s.fight().on_turn()->name, "A");
    EXPECT_EQ(s.journal().entries().back().lines, (std::vector<std::string>{"round: 2", "regola: per azione"}));
}

// A journal that kelto wrote before an application became one entry and a
// row's one-off events were said apart: a slash that killed the orc and
// stuck Aldo's weapon, two entries; a grapple whose "si libera dalla
// presa" was kept as a reminder; a round. It reads as the fight it gave
// then, and undo takes back one of its entries at a time, as it did.
TEST(OldJournal, ApplicationsOfBeforeReadAndUndoAsTheyDid)
{
    const std::string name = "partita-2027-01-04-2.txt";
    MemoryFolder folder;
    ASSERT_TRUE(folder.make());
    folder.bytes(name) = fixture(name);
    ASSERT_FALSE(folder.bytes(name).empty()) << "no fixture " << name;
    Session s(folder, "kelto", later_clock);
    EXPECT_EQ(fight_lines(s.fight()),
              (std::vector<std::string>{"round 2", "bersaglio: \"Orco\"", "stato: morto", "bersaglio: \"Aldo\"",
                                        "ricorda: arma conficcata per 1 Rd", "ricorda: si libera dalla presa"}));
    EXPECT_TRUE(s.take_notes().empty());
    const auto applied = s.known().applications_of(2);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_TRUE(applied[0].events.empty());
    std::optional<Undone> undone;
    for (const int number : {8, 6, 4}) {
        ASSERT_TRUE(s.undo(undone));
        ASSERT_TRUE(undone.has_value());
        EXPECT_EQ(undone->number, number);
    }
    EXPECT_EQ(fight_lines(s.fight()), (std::vector<std::string>{"round 1", "bersaglio: \"Orco\"", "stato: morto"}));
}

// A journal that today's kelto wrote over a round and a half played from
// the fight screen: combatants entered with their armour, level and bonus,
// each action's usual answers learnt, a new round's initiative, a note, a
// regeneration by hand, the turn given to one chosen, an undo.
TEST(OldJournal, ProfilesUsualAnswersAndTheTurnGivenReadBack)
{
    const std::string name = "partita-2027-01-04-3.txt";
    MemoryFolder folder;
    ASSERT_TRUE(folder.make());
    folder.bytes(name) = fixture(name);
    ASSERT_FALSE(folder.bytes(name).empty()) << "no fixture " << name;
    Session s(folder, "kelto", later_clock);
    const Fight& f = s.fight();
    EXPECT_TRUE(s.take_notes().empty());
    EXPECT_EQ(f.round(), 2);
    std::vector<std::string> order;
    for (const Combatant& c : f.combatants()) {
        order.push_back(c.name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Carla", "Aldo", "Orco", "Troll"}));
    ASSERT_NE(f.on_turn(), nullptr);
    EXPECT_EQ(f.on_turn()->name, "Orco");
    const auto usual = [&](const std::string& who, const std::string& program) {
        const Usual* u = f.find(who)->profile.usual_of(program);
        std::string text = u == nullptr ? "-" : (u->targeted ? "" : "senza bersaglio");
        for (const int a : u == nullptr ? std::vector<int>{} : u->answers) {
            text += (text.empty() ? "" : " ") + std::to_string(a);
        }
        return text;
    };
    EXPECT_EQ(usual("Aldo", "kelto"), "1 2");
    EXPECT_EQ(usual("Carla", "pelum"), "2 0 2");
    EXPECT_EQ(usual("Orco", "kelto"), "senza bersaglio 2");
    EXPECT_EQ(usual("Troll", "resistenza"), "5");
    EXPECT_EQ(f.find("Troll")->profile, (Profile{5, 3, 0, {{"resistenza", true, {5}}}}));
    EXPECT_EQ(f.find("Orco")->profile.armour, 4);
    EXPECT_EQ(f.find("Troll")->condition.per_round(), -1);
    EXPECT_EQ(f.find("Troll")->condition.reminders, (std::vector<Reminder>{{"addormentato", 2}}));
    EXPECT_EQ(f.find("Aldo")->initiative, 12);
    // Undo takes back the turn given, then the regeneration by hand.
    std::optional<Undone> undone;
    ASSERT_TRUE(s.undo(undone));
    EXPECT_EQ(undone->word, "turno");
    EXPECT_EQ(s.fight().on_turn()->name, "Carla");
    ASSERT_TRUE(s.undo(undone));
    EXPECT_EQ(s.fight().find("Troll")->condition.per_round(), 2);
}

}  // namespace
}  // namespace zedul::fight
