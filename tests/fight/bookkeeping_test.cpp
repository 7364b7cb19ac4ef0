// The fight's bookkeeping beyond the effects: a combatant's hit points and
// initiative, ordinary blows, reminders and what is taken off, the order
// of action and the turn, and who applied what to whom. Played through a
// game session in memory, read back by another, and undone step by step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fight/model/fight.hpp"
#include "state_folder.hpp"

namespace zedul::fight {
namespace {

using testing::fixed_clock;

Sheet sheet(std::optional<int> hit_points, std::optional<int> initiative)
{
    return {true, hit_points, true, initiative};
}

std::vector<std::string> names(const Fight& f)
{
    std::vector<std::string> out;
    for (const Combatant& k : f.combatants()) {
        out.push_back(k.name);
    }
    return out;
}

std::string on_turn(const Fight& f) { return f.on_turn() == nullptr ? "-" : f.on_turn()->name; }

// What the fight is after each change, to be met again on the way back.
struct Snapshot {
    int round;
    std::vector<Combatant> combatants;
    std::string turn;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snap(const Fight& f) { return {f.round(), f.combatants(), on_turn(f)}; }

// Four combatants over two rounds, every kind of change once at least;
// read back by another program, then undone one change at a time to the
// start, the fight at each step the one it was before that change.
TEST(Bookkeeping, AWholeFightReadBackAndUndoneStepByStep)
{
    for (const char* eol : {"\n", "\r\n"}) {
        MemoryFolder folder;
        folder.set_line_end(eol);
        Session s(folder, "kelto", fixed_clock);
        std::vector<Snapshot> before;
        const auto change = [&](const Status& st) {
            ASSERT_TRUE(st) << st.detail;
        };
        const auto step = [&](auto&& what) {
            before.push_back(snap(s.known()));
            change(what());
        };
        std::vector<RoundChange> changes;
        bool round = false;
        step([&] { return s.enter("Aldo", sheet(40, 12)); });
        step([&] { return s.enter("Troll", sheet(90, 18)); });
        step([&] { return s.enter("Carla", sheet(std::nullopt, 7)); });
        step([&] { return s.enter("Orco", sheet(30, std::nullopt)); });
        EXPECT_EQ(names(s.known()), (std::vector<std::string>{"Troll", "Aldo", "Carla", "Orco"}));
        EXPECT_EQ(on_turn(s.known()), "Troll");
        ASSERT_TRUE(s.record({"Critico da taglio 'C'"}));
        const int result = s.last_recorded();
        Plight blow{.hits = 12, .dying = 6, .reminders = {{"arma conficcata", 2}, {"privo di sensi 4 ore", 0}}};
        blow.set(State::down);
        step([&] { return s.apply({"Aldo", blow, "Troll", result}); });
        step([&] { return s.pass_turn(round, changes); });
        EXPECT_FALSE(round);
        EXPECT_EQ(on_turn(s.known()), "Aldo");
        step([&] { return s.damage("Orco", 7, "Aldo"); });
        step([&] { return s.damage("Orco", 25); });
        EXPECT_TRUE(s.known().find("Orco")->spent());
        EXPECT_EQ(s.known().find("Orco")->left(), -2);
        EXPECT_EQ(s.known().last_attacker(), "Aldo");
        step([&] { return s.clear("Aldo", items_of(s.known().find("Aldo")->condition)[0]); });
        EXPECT_FALSE(s.known().find("Aldo")->condition.has(State::down));
        step([&] { return s.set("Carla", {.hits = 3}, sheet(20, 20)); });
        EXPECT_EQ(names(s.known()), (std::vector<std::string>{"Carla", "Troll", "Aldo", "Orco"}));
        // The turn stays with Aldo wherever the order puts him: Orco acts
        // after him, and after Orco, the last, comes the next round.
        step([&] { return s.pass_turn(round, changes); });
        EXPECT_EQ(on_turn(s.known()), "Orco");
        step([&] { return s.pass_turn(round, changes); });
        EXPECT_TRUE(round);
        EXPECT_EQ(s.known().round(), 2);
        EXPECT_EQ(on_turn(s.known()), "Carla");
        step([&] { return s.next_round(changes); });
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].reminders_over, std::vector<std::string>{"arma conficcata"});
        EXPECT_EQ(s.known().find("Aldo")->condition.reminders,
                  (std::vector<Reminder>{{"privo di sensi 4 ore", 0}}));
        EXPECT_EQ(s.known().find("Aldo")->condition.dying, 4);

        Session later(folder, "pelum", fixed_clock);
        EXPECT_EQ(later.known(), s.known());
        EXPECT_EQ(later.known().applications(), s.known().applications());
        EXPECT_TRUE(later.take_notes().empty());

        while (!before.empty()) {
            std::optional<Undone> undone;
            ASSERT_TRUE(s.undo(undone));
            ASSERT_TRUE(undone);
            EXPECT_EQ(snap(s.known()), before.back()) << "undo of n." << undone->number << " (" << undone->word << ")";
            before.pop_back();
        }
        const std::vector<Application> applied = s.known().applications();
        ASSERT_EQ(applied.size(), 1u);
        EXPECT_EQ(applied[0], (Application{result, applied[0].change, "Aldo", "Troll", true}));
        Session again(folder, "pelum", fixed_clock);
        EXPECT_EQ(again.known().applications(), applied);
        EXPECT_TRUE(again.known().combatants().empty());
    }
}

// Without initiatives the fight is as it was: no one on turn, the order
// the one of coming in; passing the turn starts at the first, and the dead
// are passed over.
TEST(Bookkeeping, TurnWithoutInitiativesAndPastTheDead)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    ASSERT_TRUE(s.apply({"Zeth", {.hits = 1}}));
    Plight dead;
    dead.set(State::dead);
    ASSERT_TRUE(s.apply({"Ugo", dead}));
    ASSERT_TRUE(s.apply({"Orm", {.hits = 1}}));
    EXPECT_EQ(on_turn(s.known()), "-");
    bool round = false;
    std::vector<RoundChange> changes;
    ASSERT_TRUE(s.pass_turn(round, changes));
    EXPECT_EQ(on_turn(s.known()), "Zeth");
    ASSERT_TRUE(s.pass_turn(round, changes));
    EXPECT_EQ(on_turn(s.known()), "Orm");
    ASSERT_TRUE(s.pass_turn(round, changes));
    EXPECT_TRUE(round);
    EXPECT_EQ(s.known().round(), 2);
    EXPECT_EQ(on_turn(s.known()), "Zeth");
}

// The lines of every new kind of change read back as what was written.
TEST(Bookkeeping, ChangeLinesReadBack)
{
    Plight c{.hits = 4, .penalties = {{-20, 2}}, .reminders = {{"-20 alle manovre", 3}, {"coma 1 mese", 0}}};
    const std::vector<std::string> lines = effects_lines("Aldo", c, "Troll \"il Grande\"", 17, sheet(40, -3));
    EXPECT_EQ(lines, (std::vector<std::string>{"bersaglio: \"Aldo\"", "attaccante: \"Troll \\\"il Grande\\\"\"",
                                               "risultato: n.17", "punti ferita: 40", "iniziativa: -3", "Pf: 4",
                                               "penalità: -20 per 2 Rd", "ricorda: -20 alle manovre per 3 Rd",
                                               "ricorda: coma 1 mese"}));
    ChangeLines back;
    ASSERT_TRUE(read_change_lines(lines, back));
    EXPECT_EQ(back.name, "Aldo");
    EXPECT_EQ(back.attacker, "Troll \"il Grande\"");
    EXPECT_EQ(back.result, 17);
    EXPECT_EQ(back.sheet, sheet(40, -3));
    EXPECT_EQ(back.c, c);
    ASSERT_TRUE(read_change_lines(effects_lines("Aldo", {}, {}, 0, sheet(std::nullopt, std::nullopt)), back));
    EXPECT_EQ(back.sheet, sheet(std::nullopt, std::nullopt));
}

// An entry of a new kind that holds what its kind may not, or does not
// fit the fight, is set aside with a message; the rest still counts.
TEST(Bookkeeping, EntriesThatDoNotFitAreSetAside)
{
    struct Bad {
        EntryKind kind;
        std::vector<std::string> lines;
    };
    const std::vector<Bad> bad = {
        {EntryKind::combatant, {"bersaglio: \"Aldo\"", "punti ferita: 0"}},
        {EntryKind::combatant, {"bersaglio: \"Aldo\"", "punti ferita: tanti"}},
        {EntryKind::combatant, {"bersaglio: \"Aldo\"", "iniziativa: 1000"}},
        {EntryKind::combatant, {"bersaglio: \"Aldo\"", "colpi: 3"}},
        {EntryKind::damage, {"bersaglio: \"Aldo\"", "colpi: 3", "stato: a terra"}},
        {EntryKind::damage, {"bersaglio: \"Aldo\""}},
        {EntryKind::damage, {"bersaglio: \"Aldo\"", "punti ferita: 30", "colpi: 3"}},
        {EntryKind::effects, {"bersaglio: \"Aldo\"", "ricorda: "}},
        {EntryKind::effects, {"bersaglio: \"Aldo\"", "colpi: 1", "attaccante: \"Ugo\""}},
        {EntryKind::effects, {"bersaglio: \"Aldo\"", "risultato: n.0"}},
        {EntryKind::cleared, {"bersaglio: \"Aldo\"", "stato: a terra"}},
        {EntryKind::cleared, {"bersaglio: \"Ugo\"", "stato: morto"}},
        {EntryKind::cleared, {"bersaglio: \"Aldo\""}},
        {EntryKind::turn, {"turno: \"Ugo\""}},
        {EntryKind::turn, {"turno: Aldo"}},
    };
    MemoryFolder folder;
    {
        Session s(folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.enter("Aldo", sheet(40, 10)));
        for (const Bad& b : bad) {
            ASSERT_TRUE(s.journal().append(b.kind, b.lines));
        }
        ASSERT_TRUE(s.damage("Aldo", 5));
    }
    Session s(folder, "kelto", fixed_clock);
    EXPECT_EQ(s.take_notes().size(), bad.size());
    ASSERT_EQ(s.known().combatants().size(), 1u);
    const Combatant& aldo = s.known().combatants()[0];
    EXPECT_EQ(aldo.condition, Plight{.hits = 5});
    EXPECT_EQ(aldo.hit_points, 40);
    EXPECT_EQ(aldo.initiative, 10);
}

// A combatant's profile (armour, level, bonus, usual answers) is kept by
// entries of its own figures: read back, replayed, undone; one program's
// usual answers take the place of that program's only.
TEST(Bookkeeping, ProfileKeptReplayedAndUndone)
{
    Sheet learnt{.sets_armour = true, .armour = 3, .sets_level = true, .level = 5, .sets_bonus = true, .bonus = 10,
                 .usual = {{"kelto", true, {1, 2}}, {"pelum", false, {3}}}};
    const std::vector<std::string> lines = effects_lines("Aldo", {}, {}, 0, learnt);
    EXPECT_EQ(lines, (std::vector<std::string>{"bersaglio: \"Aldo\"", "armatura: 3", "livello: 5",
                                               "bonus resistenza: +10", "abituale: kelto 1 2",
                                               "abituale: pelum senza bersaglio 3"}));
    ChangeLines back;
    ASSERT_TRUE(read_change_lines(lines, back));
    EXPECT_EQ(back.sheet, learnt);

    MemoryFolder folder;
    {
        Session s(folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.enter("Aldo", sheet(40, 10)));
        ASSERT_TRUE(s.enter("Aldo", learnt, Session::Whom::in_fight));
        ASSERT_TRUE(s.enter("Aldo", Sheet{.sets_armour = true, .usual = {{"kelto", true, {2, 3}}}}));
        EXPECT_EQ(s.enter("Ugo", learnt, Session::Whom::in_fight).failure, Failure::missing);
    }
    Session s(folder, "kelto", fixed_clock);
    EXPECT_TRUE(s.take_notes().empty());
    const Profile& p = s.known().find("Aldo")->profile;
    EXPECT_EQ(p.armour, std::nullopt);
    EXPECT_EQ(p.level, 5);
    EXPECT_EQ(p.bonus, 10);
    ASSERT_NE(p.usual_of("kelto"), nullptr);
    EXPECT_EQ(p.usual_of("kelto")->answers, (std::vector<int>{2, 3}));
    EXPECT_FALSE(p.usual_of("pelum")->targeted);
    EXPECT_EQ(s.known().find("Aldo")->hit_points, 40);
    bool undone = false;
    ASSERT_TRUE(s.undo(undone));
    EXPECT_EQ(s.known().find("Aldo")->profile.armour, 3);
    EXPECT_EQ(s.known().find("Aldo")->profile.usual_of("kelto")->answers, (std::vector<int>{1, 2}));
    ASSERT_TRUE(s.undo(undone));
    EXPECT_EQ(s.known().find("Aldo")->profile, Profile{});
    // Several combatants' figures in one change, one undo for all.
    ASSERT_TRUE(s.enter("Ugo", sheet(20, 5)));
    ASSERT_TRUE(s.enter({{"Aldo", sheet(std::nullopt, 1)}, {"Ugo", Sheet{.sets_level = true, .level = 4}}}));
    EXPECT_EQ(s.journal().entries().back().lines,
              (std::vector<std::string>{"bersaglio: \"Aldo\"", "punti ferita: ignoti", "iniziativa: 1",
                                        "bersaglio: \"Ugo\"", "livello: 4"}));
    EXPECT_EQ(s.known().find("Ugo")->profile.level, 4);
    EXPECT_EQ(s.known().find("Aldo")->initiative, 1);
    {
        Session again(folder, "kelto", fixed_clock);
        EXPECT_TRUE(again.known() == s.known());
    }
    ASSERT_TRUE(s.undo(undone));
    EXPECT_EQ(s.known().find("Ugo")->profile.level, std::nullopt);
    EXPECT_EQ(s.known().find("Aldo")->initiative, 10);
    EXPECT_EQ(s.enter({{"Aldo", sheet(40, 2)}, {"Zed", sheet(40, 2)}}, Session::Whom::in_fight).failure,
              Failure::missing);
    EXPECT_EQ(s.known().find("Aldo")->initiative, 2);
    EXPECT_EQ(s.known().find("Zed"), nullptr);

    // Crafted figures are set aside, each with its message.
    MemoryFolder crafted;
    const std::vector<std::vector<std::string>> bad = {
        {"bersaglio: \"Aldo\"", "armatura: 0"},       {"bersaglio: \"Aldo\"", "armatura: 6"},
        {"bersaglio: \"Aldo\"", "livello: 16"},       {"bersaglio: \"Aldo\"", "bonus resistenza: +1000"},
        {"bersaglio: \"Aldo\"", "abituale: Kelto 1"}, {"bersaglio: \"Aldo\"", "abituale: kelto 1 "},
        {"bersaglio: \"Aldo\"", "abituale: kelto x"}, {"bersaglio: \"Aldo\"", "abituale: kelto 1", "abituale: kelto 2"},
        {"bersaglio: \"Aldo\"", "livello: 3", "livello: 4"},
    };
    {
        Session w(crafted, "kelto", fixed_clock);
        ASSERT_TRUE(w.enter("Aldo", sheet(40, 10)));
        for (const auto& b : bad) {
            ASSERT_TRUE(w.journal().append(EntryKind::combatant, b));
        }
        ASSERT_TRUE(w.journal().append(EntryKind::effects, {"bersaglio: \"Aldo\"", "armatura: 2"}));
    }
    Session r(crafted, "kelto", fixed_clock);
    EXPECT_EQ(r.take_notes().size(), bad.size() + 1);
    EXPECT_EQ(r.known().find("Aldo")->profile, Profile{});
}

// Figures and names out of range are refused before anything is written.
TEST(Bookkeeping, RefusesWhatCannotBeWritten)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    EXPECT_FALSE(s.enter("", sheet(40, 1)));
    EXPECT_FALSE(s.enter("Aldo", sheet(0, 1)));
    EXPECT_FALSE(s.enter("Aldo", sheet(40, most_initiative + 1)));
    EXPECT_FALSE(s.damage("Aldo", 0));
    EXPECT_EQ(s.clear("Aldo", {"a terra", [] {
                                   Plight p;
                                   p.set(State::down);
                                   return p;
                               }()})
                  .failure,
              Failure::missing);
    EXPECT_EQ(s.journal().count(), 1u);  // the start alone
}

}  // namespace
}  // namespace zedul::fight
