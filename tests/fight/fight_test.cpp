// The fight's rules, played through a game session whose journal is kept
// in memory, and the same fight read back from what was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fight/model/fight.hpp"
#include "state_folder.hpp"

namespace zedul::fight {
namespace {

using testing::fixed_clock;

Plight with_states(Plight c, std::initializer_list<State> states)
{
    for (const State s : states) {
        c.set(s);
    }
    return c;
}

// ---------------------------------------------------------------------------
// Next round

struct RoundCase {
    const char* what;
    Plight start;
    int rounds;
    Plight after;
    RoundChange last;  // what the last of those rounds did (name filled in)
};

class NextRound : public ::testing::TestWithParam<RoundCase> {};

TEST_P(NextRound, CountsOn)
{
    const RoundCase& c = GetParam();
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    ASSERT_TRUE(s.set("Thorg", c.start));
    std::vector<RoundChange> changes;
    for (int i = 0; i < c.rounds; ++i) {
        ASSERT_TRUE(s.next_round(changes));
    }
    EXPECT_EQ(s.known().round(), 1 + c.rounds);
    ASSERT_NE(s.known().find("Thorg"), nullptr);
    EXPECT_EQ(s.known().find("Thorg")->condition, c.after);
    RoundChange expected = c.last;
    expected.name = "Thorg";
    if (expected == RoundChange{"Thorg"}) {
        EXPECT_TRUE(changes.empty());
    } else {
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fight, NextRound,
    ::testing::Values(
        RoundCase{"lasting bleeding", {.hits = 4, .bleeding = {{3, 0, 0}}}, 2,
                  {.hits = 10, .bleeding = {{3, 0, 0}}}, {.hits = 3}},
        RoundCase{"bleeding for two rounds stops", {.bleeding = {{2, 0, 2}}}, 2, {.hits = 4},
                  {.hits = 2, .bleeding_over = 1}},
        RoundCase{"delayed bleeding", {.bleeding = {{5, 1, 0}}}, 1, {.bleeding = {{5, 0, 0}}}, {}},
        RoundCase{"delayed bleeding then bleeds", {.bleeding = {{5, 1, 0}}}, 3,
                  {.hits = 10, .bleeding = {{5, 0, 0}}}, {.hits = 5}},
        RoundCase{"stun counts down", {.stun = 3}, 1, {.stun = 2}, {}},
        RoundCase{"stun runs out", {.stun = 2}, 2, {}, {.stun_over = true}},
        RoundCase{"timed penalty runs out, lasting stays", {.penalties = {{-20, 2}, {-10, 0}}}, 2,
                  {.penalties = {{-10, 0}}}, {.penalties_over = 1}},
        RoundCase{"timed penalty goes on", {.penalties = {{-20, 3}}}, 1, {.penalties = {{-20, 2}}}, {}},
        RoundCase{"dying counts down", {.dying = 3}, 2, {.dying = 1}, {.dies_in = 1}},
        RoundCase{"dying ends in death", {.bleeding = {{1, 0, 0}}, .dying = 2}, 2,
                  with_states({.hits = 2, .bleeding = {{1, 0, 0}}}, {State::dead}), {.hits = 1, .died = true}},
        RoundCase{"the dead stay as they are", with_states({.hits = 7, .bleeding = {{3, 0, 0}}, .stun = 2},
                                                           {State::dead}),
                  3, with_states({.hits = 7, .bleeding = {{3, 0, 0}}, .stun = 2}, {State::dead}), {}},
        RoundCase{"states stay", with_states({.stun = 1}, {State::down, State::disarmed}), 1,
                  with_states({}, {State::down, State::disarmed}), {.stun_over = true}},
        RoundCase{"regenerating heals", {.hits = 10, .bleeding = {{-3, 0, 0}}}, 2,
                  {.hits = 4, .bleeding = {{-3, 0, 0}}}, {.hits = -3}},
        RoundCase{"regenerating stops at no hits taken", {.hits = 4, .bleeding = {{-3, 0, 0}}}, 3,
                  {.bleeding = {{-3, 0, 0}}}, {}},
        RoundCase{"regenerating leaves hits typed below none", {.hits = -5, .bleeding = {{-3, 0, 0}}}, 1,
                  {.hits = -5, .bleeding = {{-3, 0, 0}}}, {}},
        RoundCase{"bleeding and regenerating together", {.hits = 6, .bleeding = {{-3, 0, 0}, {1, 0, 0}}}, 1,
                  {.hits = 4, .bleeding = {{-3, 0, 0}, {1, 0, 0}}}, {.hits = -2}}));

// ---------------------------------------------------------------------------
// Applying, by hand, removing, undoing

// Two criticals on one combatant add up: hits, bleedings, stun and
// penalties; the states join; the sooner death stands.
TEST(Fight, EffectsAddUp)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    ASSERT_TRUE(s.apply({"Thorg", {.hits = 5, .bleeding = {{2, 0, 0}}, .stun = 2, .penalties = {{-20, 6}},
                                   .dying = 9}}));
    ASSERT_TRUE(s.apply({" Thorg ", with_states({.hits = 3, .bleeding = {{1, 1, 3}}, .stun = 1,
                                                  .penalties = {{-10, 0}}, .dying = 4},
                                                 {State::down})}));
    ASSERT_TRUE(s.apply({"Zeth", {.hits = 1}}));
    ASSERT_EQ(s.known().combatants().size(), 2u);
    const Plight& t = s.known().find("Thorg")->condition;
    EXPECT_EQ(t.hits, 8);
    EXPECT_EQ(t.per_round(), 2) << "the delayed bleeding is not running yet";
    EXPECT_EQ(t.stun, 3);
    EXPECT_EQ(t.penalty(), -30);
    EXPECT_TRUE(t.has(State::down));
    EXPECT_EQ(t.dying, 4);
    EXPECT_EQ(s.known().combatants()[1].name, "Zeth");
}

// Dying in two entries, as the fight takes them from the journal: the
// sooner death stands, whichever entry came first; an entry that adds no
// dying leaves the count as it was; a round between counts it down first.
struct DyingCase {
    const char* name;
    std::vector<int> dying;  // each entry's rounds of dying; -1 a next round
    int after;
};

class Dying : public ::testing::TestWithParam<DyingCase> {};

TEST_P(Dying, TheSoonerDeathStands)
{
    Fight f;
    int number = 1;
    for (const int d : GetParam().dying) {
        Entry e;
        e.number = ++number;
        e.program = "kelto";
        e.time = fixed_clock();
        e.kind = d < 0 ? EntryKind::round : EntryKind::effects;
        e.word = std::string(kind_word(e.kind));
        e.lines = d < 0 ? std::vector<std::string>{"round: " + std::to_string(f.round() + 1)}
                        : effects_lines("Thorg", {.hits = 1, .dying = d});
        std::string note;
        ASSERT_TRUE(f.take(e, note)) << note;
    }
    ASSERT_NE(f.find("Thorg"), nullptr);
    EXPECT_EQ(f.find("Thorg")->condition.dying, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Fight, Dying,
    ::testing::Values(DyingCase{"later_longer_does_not_extend", {4, 9}, 4},
                      DyingCase{"later_shorter_shortens", {9, 4}, 4},
                      DyingCase{"later_without_dying_keeps_it", {4, 0}, 4},
                      DyingCase{"first_dying_after_none", {0, 6}, 6},
                      DyingCase{"counted_down_before_the_later_one", {3, -1, 5}, 2},
                      DyingCase{"later_shorter_after_a_round", {6, -1, 2}, 2}),
    [](const ::testing::TestParamInfo<DyingCase>& info) { return std::string(info.param.name); });

TEST(Fight, RefusesNamesThatAreNone)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    const std::size_t before = s.journal().entries().size();
    EXPECT_EQ(s.apply({"   ", {.hits = 1}}).failure, Failure::other);
    EXPECT_EQ(s.apply({"a\nb", {.hits = 1}}).failure, Failure::other);
    EXPECT_EQ(s.journal().entries().size(), before);
    EXPECT_TRUE(s.known().combatants().empty());
}

TEST(Fight, ByHandAndRemoval)
{
    MemoryFolder folder;
    Session s(folder, "pelum", fixed_clock);
    ASSERT_TRUE(s.apply({"Thorg", {.hits = 5, .stun = 2}}));
    ASSERT_TRUE(s.apply({"Zeth", {.hits = 1}}));
    const Plight fixed = with_states({.hits = 12, .penalties = {{-5, 0}}}, {State::eye_lost});
    ASSERT_TRUE(s.set("Thorg", fixed));
    EXPECT_EQ(s.known().find("Thorg")->condition, fixed);
    ASSERT_TRUE(s.remove("Zeth"));
    EXPECT_EQ(s.known().find("Zeth"), nullptr);
    const std::size_t entries = s.journal().entries().size();
    EXPECT_EQ(s.remove("Zeth").failure, Failure::missing);
    EXPECT_EQ(s.journal().entries().size(), entries) << "nothing is written for a combatant not there";
}

// Undo goes back one change at a time, rounds and removals included, to
// the start of the game session and no further; results are no changes.
TEST(Fight, UndoStepByStepToTheStart)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    std::vector<Fight> seen{s.known()};
    std::vector<RoundChange> changes;
    ASSERT_TRUE(s.apply({"Thorg", {.hits = 5, .bleeding = {{2, 0, 0}}, .stun = 1}}));
    seen.push_back(s.known());
    ASSERT_TRUE(s.record({"un risultato"}));
    ASSERT_TRUE(s.next_round(changes));
    seen.push_back(s.known());
    ASSERT_TRUE(s.apply({"Zeth", {.hits = 3}}));
    seen.push_back(s.known());
    ASSERT_TRUE(s.remove("Thorg"));
    seen.push_back(s.known());
    ASSERT_TRUE(s.set("Zeth", {.hits = 1}));
    seen.push_back(s.known());
    bool undone = false;
    for (std::size_t i = seen.size() - 1; i > 0; --i) {
        ASSERT_TRUE(s.undo(undone));
        EXPECT_TRUE(undone);
        EXPECT_EQ(s.known(), seen[i - 1]) << "after undoing change " << i;
    }
    const std::size_t entries = s.journal().entries().size();
    ASSERT_TRUE(s.undo(undone));
    EXPECT_FALSE(undone);
    EXPECT_EQ(s.journal().entries().size(), entries);
    EXPECT_EQ(s.known().round(), 1);
    EXPECT_TRUE(s.known().combatants().empty());
}

// Two programs on one journal: each sees the other's changes, and undo
// takes back the last change whichever program made it.
TEST(Fight, ProgramsShareTheFight)
{
    MemoryFolder folder;
    Session kelto(folder, "kelto", fixed_clock);
    Session pelum(folder, "pelum", fixed_clock);
    ASSERT_TRUE(kelto.apply({"Thorg", {.hits = 5, .stun = 2}}));
    EXPECT_EQ(pelum.fight().find("Thorg")->condition.hits, 5);
    ASSERT_TRUE(pelum.apply({"Zeth", {.hits = 9}}));
    bool undone = false;
    ASSERT_TRUE(kelto.undo(undone));
    EXPECT_TRUE(undone);
    EXPECT_EQ(kelto.known().find("Zeth"), nullptr) << "pelum's change is the last";
    ASSERT_TRUE(pelum.undo(undone));
    EXPECT_TRUE(pelum.known().combatants().empty());
    EXPECT_EQ(kelto.fight(), pelum.known());
    EXPECT_EQ(pelum.journal().entries().size(), 5u);
    EXPECT_EQ(pelum.journal().entries().back().program, "pelum");
}

// The fight read from the journal by a program that starts afterwards is
// the one built while playing, and the entries are the same.
TEST(Fight, ReadBackGivesTheFightBuiltWhilePlaying)
{
    for (const char* eol : {"\n", "\r\n"}) {
        MemoryFolder folder;
        folder.set_line_end(eol);
        Session s(folder, "kelto", fixed_clock);
        std::vector<RoundChange> changes;
        bool undone;
        ASSERT_TRUE(s.apply({"Thorg \"l'Orco\"", {.hits = 5, .bleeding = {{2, 1, 4}}, .stun = 2,
                                                 .penalties = {{-25, 3}}, .dying = 6}}));
        ASSERT_TRUE(s.apply({"Zeth à la Forêt", with_states({.hits = 11, .penalties = {{-10, 0}}},
                                                            {State::paralysed, State::limb_lost})}));
        ASSERT_TRUE(s.record({"│ Tiro 57: fascia 51-65 │", "Colpo al fianco."}));
        ASSERT_TRUE(s.next_round(changes));
        ASSERT_TRUE(s.next_round(changes));
        ASSERT_TRUE(s.apply({"Borin", with_states({.hits = 2}, {State::unconscious, State::coma})}));
        ASSERT_TRUE(s.undo(undone));
        ASSERT_TRUE(s.set("Zeth à la Forêt", with_states({.hits = 4}, {State::disarmed})));
        ASSERT_TRUE(s.next_round(changes));
        ASSERT_TRUE(s.apply({"Borin", {.hits = 1}}));
        ASSERT_TRUE(s.remove("Borin"));

        Session later(folder, "pelum", fixed_clock);
        EXPECT_EQ(later.known(), s.known());
        EXPECT_EQ(later.known().combatants(), s.known().combatants());
        EXPECT_EQ(later.journal().entries(), s.journal().entries());
        EXPECT_TRUE(later.take_notes().empty());
        EXPECT_TRUE(later.journal().take_notices().empty());
        // The figures themselves, worked out by hand.
        ASSERT_EQ(s.known().round(), 4);
        const Plight& t = s.known().find("Thorg \"l'Orco\"")->condition;
        EXPECT_EQ(t.hits, 5 + 2 + 2);
        EXPECT_EQ(t.stun, 0);
        EXPECT_EQ(t.penalty(), 0);
        EXPECT_EQ(t.dying, 3);
    }
}

// A long fight with undo now and then, one at a time and in runs of up to
// a hundred, played against the same changes done again from the start
// without those taken back: undo, which goes back to a copy of the fight
// and does the changes after it again, gives the same fight at every step.
TEST(Fight, UndoGivesWhatTheStandingChangesGive)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    std::vector<Entry> standing;  // the entries of the changes still standing
    const char* names[] = {"Thorg", "Zeth", "Borin", "Ugo", "Ærin"};
    unsigned seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<RoundChange> changes;
    for (int step = 0; step < 6000; ++step) {
        const unsigned pick = next() % 100;
        const char* name = names[next() % 5];
        if (pick < 8) {
            for (unsigned k = next() % (pick < 1 ? 100 : 3) + 1; k > 0 && !standing.empty(); --k) {
                bool undone = false;
                ASSERT_TRUE(s.undo(undone));
                ASSERT_TRUE(undone);
                standing.pop_back();
            }
        } else {
            if (pick < 25) {
                ASSERT_TRUE(s.next_round(changes));
            } else if (pick < 40) {
                bool round = false;
                ASSERT_TRUE(s.pass_turn(round, changes));
                if (s.known().combatants().empty()) {
                    continue;
                }
            } else if (pick < 70) {
                const int n = static_cast<int>(next() % 7);
                ASSERT_TRUE(s.apply({name, {.hits = n, .bleeding = {{n % 3, n % 2, n % 4}}, .stun = n % 3,
                                            .penalties = {{-5 * n, n % 5}}, .dying = n == 6 ? 4 : 0}}));
            } else if (pick < 80) {
                // One application to two (or, merged, one): one change.
                const int n = static_cast<int>(next() % 7) + 1;
                ASSERT_TRUE(s.apply(std::vector<Applied>{
                    {name, {.hits = n, .reminders = {{"arma conficcata", n % 3}}}, names[next() % 5], 0,
                     {"sbalzato 3m indietro"}},
                    {names[next() % 5], {.bleeding = {{n % 2, 0, 0}}, .stun = n % 3}}}));
            } else if (pick < 84) {
                ASSERT_TRUE(s.set(name, {.hits = static_cast<int>(next() % 20),
                                         .bleeding = {{static_cast<int>(next() % 5) - 2, 0, 0}},
                                         .reminders = {{"arma conficcata", static_cast<int>(next() % 3)}}}));
            } else if (pick < 86) {
                const int n = static_cast<int>(next() % 30);
                ASSERT_TRUE(s.enter(name, {true, n == 0 ? std::nullopt : std::optional<int>(n), n % 4 != 0,
                                           n % 5 == 0 ? std::nullopt : std::optional<int>(n % 7)}));
            } else if (pick < 89) {
                ASSERT_TRUE(s.damage(name, static_cast<int>(next() % 9) + 1, names[next() % 5]));
            } else if (pick < 92 && s.known().find(name) != nullptr &&
                       !items_of(s.known().find(name)->condition).empty()) {
                ASSERT_TRUE(s.clear(name, items_of(s.known().find(name)->condition).back()));
            } else if (s.known().find(name) != nullptr) {
                ASSERT_TRUE(s.remove(name));
            } else {
                continue;
            }
            standing.push_back(s.journal().entries().back());
        }
        Fight again;
        std::string note;
        for (const Entry& e : standing) {
            ASSERT_TRUE(again.take(e, note)) << note;
        }
        ASSERT_EQ(s.known(), again) << "step " << step;
        ASSERT_EQ(s.known().last_change(), standing.empty() ? 0 : standing.back().number);
    }
    Session later(folder, "pelum", fixed_clock);
    EXPECT_EQ(later.known(), s.known());
    EXPECT_TRUE(later.take_notes().empty());
}

// The order of action is the one that sorting the combatants again,
// stably, after every change of an initiative gives (those who share an
// initiative stay as they stood), through entries, removals and undo over
// a fight large enough that its copies for undo lie far apart: played
// against that sort on a plain list, done again from the start of the
// changes still standing.
TEST(Fight, OrderOfActionIsTheStableSortAfterEveryChange)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    struct Step {
        std::string name;
        int what;  // 0 enter, 1 effects, 2 remove
        Sheet sheet;
    };
    std::vector<Step> standing;
    using Listed = std::vector<std::pair<std::string, std::optional<int>>>;
    const auto sorted = [](const std::vector<Step>& steps) {
        Listed list;
        for (const Step& st : steps) {
            auto at = std::find_if(list.begin(), list.end(), [&](const auto& k) { return k.first == st.name; });
            if (st.what == 2) {
                list.erase(at);
                continue;
            }
            if (at == list.end()) {
                list.push_back({st.name, std::nullopt});
                at = list.end() - 1;
            }
            if (st.what == 0 && st.sheet.sets_initiative) {
                at->second = st.sheet.initiative;
                std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
                    if (a.second.has_value() != b.second.has_value()) {
                        return a.second.has_value();
                    }
                    return a.second.has_value() && *a.second > *b.second;
                });
            }
        }
        return list;
    };
    unsigned seed = 11;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int step = 0; step < 3000; ++step) {
        const unsigned pick = next() % 100;
        const std::string name = "K" + std::to_string(next() % 90);
        if (pick < 10) {
            for (unsigned k = next() % (pick < 2 ? 150 : 4) + 1; k > 0 && !standing.empty(); --k) {
                bool undone = false;
                ASSERT_TRUE(s.undo(undone));
                standing.pop_back();
            }
        } else if (pick < 75) {
            const unsigned n = next() % 9;
            const Sheet sheet{false, std::nullopt, n != 0, n < 2 ? std::nullopt : std::optional<int>(n % 4 - 1)};
            ASSERT_TRUE(s.enter(name, sheet));
            standing.push_back({name, 0, sheet});
        } else if (pick < 88) {
            ASSERT_TRUE(s.apply({name, {.hits = 1}}));
            standing.push_back({name, 1, {}});
        } else if (s.known().find(name) != nullptr) {
            ASSERT_TRUE(s.remove(name));
            standing.push_back({name, 2, {}});
        }
        Listed seen;
        for (const Combatant& k : s.known().combatants()) {
            seen.push_back({k.name, k.initiative});
        }
        ASSERT_EQ(seen, sorted(standing)) << "step " << step;
    }
    Session later(folder, "pelum", fixed_clock);
    EXPECT_EQ(later.known(), s.known());
}

// A long session keeps in memory only its latest entries and results,
// numbered as the session's; the fight holds every change all the same.
TEST(Fight, LongSessionKeepsTheLatest)
{
    MemoryFolder folder;
    {
        Session s(folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.apply({"Thorg", {.hits = 1}}));
        for (int i = 1; i <= 1200; ++i) {
            ASSERT_TRUE(s.record({"Risultato " + std::to_string(i)}));
        }
        ASSERT_TRUE(s.apply({"Zeth", {.hits = 2}}));
    }
    Session s(folder, "pelum", fixed_clock);
    EXPECT_EQ(s.journal().count(), 1203u);
    EXPECT_EQ(s.journal().last_number(), 1203);
    EXPECT_EQ(s.journal().results_made(), 1200u);
    ASSERT_EQ(s.journal().results().size(), Journal::kept_results);
    EXPECT_EQ(s.journal().results().front().lines[0], "Risultato 701");
    EXPECT_EQ(s.journal().results().back().lines[0], "Risultato 1200");
    EXPECT_GE(s.journal().entries().size(), Journal::recent);
    EXPECT_EQ(s.journal().entries().back().number, 1203);
    EXPECT_EQ(s.journal().entries().front().number + static_cast<int>(s.journal().entries().size()) - 1, 1203);
    ASSERT_NE(s.known().find("Thorg"), nullptr);
    EXPECT_EQ(s.known().find("Zeth")->condition.hits, 2);
}

// A journal whose disk write fails: the change is kept in memory and the
// fight goes on, with the failure said at every change.
TEST(Fight, GoesOnFromMemoryWhenTheDiskFails)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    ASSERT_TRUE(s.apply({"Thorg", {.hits = 5}}));
    folder.set_capacity(folder.bytes(s.journal().name()).size() + 10);
    const Status full = s.apply({"Thorg", {.hits = 3}});
    EXPECT_EQ(full.failure, Failure::full);
    EXPECT_EQ(write_message(full), "Giornale non scritto (disco pieno): i risultati restano in memoria.");
    EXPECT_EQ(s.known().find("Thorg")->condition.hits, 8);
    std::vector<RoundChange> changes;
    EXPECT_EQ(s.next_round(changes).failure, Failure::full);
    EXPECT_EQ(s.known().round(), 2);
    bool undone;
    EXPECT_EQ(s.undo(undone).failure, Failure::full);
    EXPECT_TRUE(undone);
    EXPECT_EQ(s.known().round(), 1);
    // What the disk holds is still whole: the first change alone.
    Session later(folder, "kelto", fixed_clock);
    EXPECT_EQ(later.known().find("Thorg")->condition.hits, 5);
    EXPECT_TRUE(later.journal().take_notices().empty());
}

// Every kind of failure is said in the program's words; the system's own,
// which come in English, never reach the screen: a failure of no other
// kind shows its code.
TEST(Fight, WriteMessagesInItalian)
{
    const std::vector<std::pair<Status, std::string>> cases = {
        {Status::failed(Failure::read_only, "codice 13"), "sola lettura"},
        {Status::failed(Failure::full, "codice 28"), "disco pieno"},
        {Status::failed(Failure::too_large, "codice 27"), "file troppo grande"},
        {Status::failed(Failure::not_folder, "codice 20"), "la cartella dei giornali non è una cartella"},
        {Status::failed(Failure::missing, "codice 2"), "cartella o file mancante"},
        {Status::failed(Failure::other, "codice 5"), "errore del sistema, codice 5"},
        {Status::failed(Failure::other, "voce troppo lunga"), "voce troppo lunga"},
        {Status::failed(Failure::other, ""), "errore del sistema"},
    };
    for (const auto& [status, why] : cases) {
        EXPECT_EQ(write_message(status), "Giornale non scritto (" + why + "): i risultati restano in memoria.");
    }
    EXPECT_EQ(write_message(Status{}), "");
}

// Lines of a change that cannot be read are said, not taken, and the rest
// of the journal still counts.
TEST(Fight, UnreadableChangeIsNoted)
{
    MemoryFolder folder;
    {
        Session s(folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.apply({"Thorg", {.hits = 5}}));
        ASSERT_TRUE(s.journal().append(EntryKind::effects, std::vector<std::string>{"bersaglio: Thorg", "colpi: x"}));
        ASSERT_TRUE(s.journal().append(EntryKind::undo, std::vector<std::string>{"annulla: n.1"}));
        ASSERT_TRUE(s.apply({"Thorg", {.hits = 1}}));
    }
    Session s(folder, "kelto", fixed_clock);
    EXPECT_EQ(s.known().find("Thorg")->condition.hits, 6);
    EXPECT_EQ(s.take_notes().size(), 2u);
}

// One result applied to several combatants is one entry, a block for
// each, and one change: one undo takes all of it back. The events are in
// the entry and among the applications, never on the combatant.
TEST(Fight, OneApplicationIsOneChange)
{
    MemoryFolder folder;
    Session s(folder, "kelto", fixed_clock);
    ASSERT_TRUE(s.apply({"Orco", {.hits = 2}}));
    const Fight before = s.known();
    ASSERT_TRUE(s.record({"Taglio 'C' a 90"}));
    const int result = s.last_recorded();
    ASSERT_TRUE(s.apply(std::vector<Applied>{
        {"Orco", {.hits = 9, .dying = 3}, "Aldo", result, {"sbalzato 3m indietro"}},
        {"Aldo", {.reminders = {{"arma conficcata", 2}}}, {}, result},
        {"Orco", {.stun = 1}, {}, result, {" tiro a vuoto "}},
    }));
    const Entry& e = s.journal().entries().back();
    EXPECT_EQ(e.lines, (std::vector<std::string>{"bersaglio: \"Orco\"", "attaccante: \"Aldo\"",
                                                 "risultato: n." + std::to_string(result), "Pf: 9", "stordito: 1 Rd",
                                                 "muore tra: 3 Rd", "evento: sbalzato 3m indietro",
                                                 "evento: tiro a vuoto", "bersaglio: \"Aldo\"",
                                                 "risultato: n." + std::to_string(result),
                                                 "ricorda: arma conficcata per 2 Rd"}));
    EXPECT_EQ(s.known().find("Orco")->condition, (Plight{.hits = 11, .stun = 1, .dying = 3}));
    const auto applied = s.known().applications_of(result);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].events, "sbalzato 3m indietro, tiro a vuoto");
    EXPECT_EQ(applied[1].target, "Aldo");
    Session other(folder, "pelum", fixed_clock);
    EXPECT_EQ(other.known(), s.known());
    EXPECT_TRUE(other.take_notes().empty());
    bool undone = false;
    ASSERT_TRUE(other.undo(undone));
    ASSERT_TRUE(undone);
    EXPECT_EQ(other.known(), before);
    EXPECT_EQ(s.fight(), before);
    EXPECT_TRUE(s.known().applications_of(result)[1].undone);
}

// A block is read as an entry of its own: a line that stands once may
// stand once in each; the same combatant twice, an event outside an
// application, an event of no words, are set aside with the whole entry.
TEST(Fight, BlocksOfAnApplicationAreCheckedEach)
{
    struct Case {
        EntryKind kind;
        std::vector<std::string> lines;
        bool taken;
    };
    const std::vector<Case> cases = {
        {EntryKind::effects, {"bersaglio: \"A\"", "Pf: 1", "stordito: 1 Rd", "bersaglio: \"B\"", "Pf: 2",
                              "stordito: 2 Rd", "evento: sbalzato"}, true},
        {EntryKind::effects, {"bersaglio: \"A\"", "Pf: 1", "Pf: 1", "bersaglio: \"B\"", "Pf: 2"}, false},
        {EntryKind::effects, {"bersaglio: \"A\"", "Pf: 1", "bersaglio: \"A\"", "Pf: 2"}, false},
        {EntryKind::effects, {"bersaglio: \"A\"", "Pf: 1", "bersaglio: \"B\"", "Pf: 2000"}, false},
        {EntryKind::effects, {"bersaglio: \"A\"", "evento: "}, false},
        {EntryKind::damage, {"bersaglio: \"A\"", "Pf: 1", "evento: sbalzato"}, false},
        {EntryKind::by_hand, {"bersaglio: \"A\"", "Pf: 1", "bersaglio: \"B\""}, false},
        {EntryKind::by_hand, {"bersaglio: \"A\"", "Pf per round: -999"}, true},
        {EntryKind::by_hand, {"bersaglio: \"A\"", "Pf per round: -1000"}, false},
        {EntryKind::effects, {"bersaglio: \"A\"", "Pf per round: -3"}, false},
    };
    for (const Case& c : cases) {
        Fight f;
        std::string note;
        Entry e;
        e.number = 2;
        e.kind = c.kind;
        e.word = std::string(kind_word(c.kind));
        e.program = "kelto";
        e.lines = c.lines;
        EXPECT_EQ(f.take(e, note), c.taken) << c.lines.back() << ": " << note;
        EXPECT_EQ(note.empty(), c.taken) << note;
        if (!c.taken) {
            EXPECT_TRUE(f.combatants().empty());
        }
    }
}

TEST(Fight, ChangeLinesReadBack)
{
    const Plight c = with_states({.hits = -3, .bleeding = {{2, 0, 0}, {4, 2, 5}}, .stun = 7,
                                     .penalties = {{-30, 0}, {-5, 12}}, .dying = 3},
                                    {State::down, State::unconscious, State::coma, State::paralysed, State::dead,
                                     State::limb_lost, State::eye_lost, State::disarmed});
    const std::vector<std::string> lines = effects_lines("Ærin \\ \"x\"", c);
    EXPECT_EQ(lines[0], "bersaglio: \"Ærin \\\\ \\\"x\\\"\"");
    EXPECT_EQ(lines[3], "Pf per round: 4 dopo 2 Rd per 5 Rd");
    std::string name;
    Plight back;
    ASSERT_TRUE(read_condition_lines(lines, name, back));
    EXPECT_EQ(name, "Ærin \\ \"x\"");
    EXPECT_EQ(back, c);
}

}  // namespace
}  // namespace zedul::fight
