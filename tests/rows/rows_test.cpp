// The effects of a consultation's rows as the fight takes them, in a test
// that links nothing but the fight, the words and the tables: no console.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fight/rows.hpp"
#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"
#include "tables/spell/lookup.hpp"
#include "tables/words/words.hpp"

namespace zedul {
namespace {

using fight::Answer;
using fight::Plight;
using fight::State;
using tables::Who;

// A failure at one of its rows, with the criticals its row calls, each at
// the given die.
tables::Resolution failure_at(const tables::FailureTable& table, std::size_t row, std::vector<int> dice = {})
{
    tables::Resolution r;
    tables::Failure f{&table, 0, 0, nullptr, 0, std::nullopt, &table.rows[row]};
    r.failure = tables::FailureStep{{}, f};
    if (const tables::FollowOn follow = table.rows[row].follow) {
        EXPECT_TRUE(tables::add_critical(r, follow.table, follow.code, tables::fixed_dice(std::move(dice))));
    }
    return r;
}

Plight with_states(Plight c, std::initializer_list<State> states)
{
    for (State s : states) {
        c.set(s);
    }
    return c;
}

struct Case {
    const char* name;
    tables::Resolution resolution;
    std::vector<Answer> answers;
    // What the subject takes, then what the second one named takes (if any).
    Plight subject;
    Who other = Who::subject;
    Plight other_adds{};
    std::vector<std::string> untracked{};  // the subject's and the other's, in order
};

std::vector<Case> cases()
{
    std::vector<Case> c;
    // Grapple 'E' at 95 (band 17): stunned, down, a broken weapon; without
    // a covered chest an impact 'D' at 70 follows (band 7 of impact).
    {
        const auto r = tables::resolve_critical(tables::Critical::grapple, 5, tables::fixed_dice({95, 70}));
        Plight covered{.stun = 2};
        covered.set(State::down);
        c.push_back({"GrappleWithChestCovered", r, {{true, {}}, {false, {}}}, covered, Who::subject, {},
                     {"arma spezzata"}});
        // The coma lasts a month: kept in its words.
        Plight bare = with_states(Plight{.hits = 30, .stun = 26}, {State::down, State::eye_lost});
        c.push_back({"GrappleBareChestThenImpactWithoutHelmet", r, {{false, {}}, {false, {}}}, bare, Who::subject, {},
                     {"arma spezzata", "coma 1 mese"}});
        Plight helmet = with_states(Plight{.hits = 30, .stun = 26}, {State::down, State::eye_lost});
        c.push_back({"GrappleBareChestThenImpactWithHelmet", r, {{false, {}}, {true, {}}}, helmet, Who::subject, {},
                     {"arma spezzata"}});
    }
    // Slash band 10: dead; a 25% chance that the attacker's weapon sticks.
    {
        tables::Resolution r;
        tables::CriticalStrike s{&tables::slash_table, 3, 0, 0, 0, {}, &tables::slash_table.rows[9]};
        r.criticals.push_back({{}, s});
        const Plight dead = with_states({}, {State::dead});
        c.push_back({"SlashKillsAndTheWeaponSticks", r, {{false, {true}}}, dead, Who::attacker, {},
                     {"arma conficcata per 2 Rd"}});
        c.push_back({"SlashKillsAndTheWeaponComesFree", r, {{false, {false}}}, dead});
    }
    // A melee fumble that stuns the opponent and weighs on the one who failed.
    c.push_back({"MeleeFumbleStunsTheOpponent", failure_at(tables::melee_failure, 12), {},
                 Plight{.penalties = {{-60, 0}}}, Who::opponent, Plight{.stun = 3}});
    // A manoeuvre failed: a 30% chance of falling; the manoeuvre penalty is
    // not the fight's.
    c.push_back({"ManoeuvreFallsByChance", failure_at(tables::manoeuvre_failure, 2), {{false, {true}}},
                 with_states({}, {State::down}), Who::subject, {}, {"-20 alle manovre per 2 Rd"}});
    c.push_back({"ManoeuvreStandsByChance", failure_at(tables::manoeuvre_failure, 2), {{false, {false}}}, {},
                 Who::subject, {}, {"-20 alle manovre per 2 Rd"}});
    // A missile fumble: the penalty begins in the next round, for one; it
    // stands from now to the end of that round.
    c.push_back({"MissilePenaltyFromTheNextRound", failure_at(tables::missile_failure, 2), {},
                 Plight{.penalties = {{-50, 2}}}, Who::subject, {}, {"perde il Rd"}});
    return c;
}

class Shares : public testing::TestWithParam<Case> {};

TEST_P(Shares, FallOnWhomTheRowsName)
{
    const Case& k = GetParam();
    const auto steps = fight::steps_of(k.resolution);
    const auto shares = fight::shares_of(steps, k.answers);
    ASSERT_FALSE(shares.empty());
    EXPECT_EQ(shares[0].who, Who::subject);
    Plight subject = shares[0].adds;
    subject.reminders.clear();
    EXPECT_EQ(subject, k.subject) << fight::condition_text(shares[0].adds);
    const auto texts = [](const Plight& p) {
        std::vector<std::string> out;
        for (const fight::Reminder& r : p.reminders) {
            out.push_back(fight::reminder_text(r));
        }
        return out;
    };
    std::vector<std::string> untracked = texts(shares[0].adds);
    if (k.other != Who::subject) {
        ASSERT_EQ(shares.size(), 2u);
        EXPECT_EQ(shares[1].who, k.other);
        Plight other = shares[1].adds;
        for (const std::string& t : texts(other)) {
            untracked.push_back(t);
        }
        other.reminders.clear();
        EXPECT_EQ(other, k.other_adds) << fight::condition_text(shares[1].adds);
    } else {
        EXPECT_EQ(shares.size(), 1u);
    }
    EXPECT_EQ(untracked, k.untracked);
}

INSTANTIATE_TEST_SUITE_P(Rows, Shares, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A fumble whose critical falls on a friend nearby: the one who failed takes
// nothing of it, the friend takes the critical whole.
TEST(Steps, FollowOnFallsOnTheOneTheRowNames)
{
    const auto r = failure_at(tables::melee_failure, 10, {90});
    const auto steps = fight::steps_of(r);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(steps[0].failure);
    EXPECT_EQ(steps[1].role, Who::friend_nearby);
    EXPECT_FALSE(steps[1].failure);
    const auto shares = fight::shares_of(steps, {});
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_FALSE(shares[0].counts());
    EXPECT_EQ(shares[1].who, Who::friend_nearby);
    EXPECT_TRUE(shares[1].counts());
    EXPECT_EQ(fight::role_words(shares[1].who, false), "un compagno vicino");
}

// A spell attack: its hits, then its critical's effects, on the same target.
TEST(Steps, SpellHitsThenItsCritical)
{
    auto r = tables::resolve_spell(tables::first_family, 5, 50, 0, tables::fixed_dice({90}));
    ASSERT_FALSE(r.stopped);
    const int hits = r.spell->attack.hits;
    ASSERT_GT(hits, 0);
    ASSERT_GT(r.spell->attack.code, 0);
    ASSERT_TRUE(tables::add_critical(r, tables::Critical::impact, r.spell->attack.code, tables::fixed_dice({40})));
    const auto steps = fight::steps_of(r);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].hits, hits);
    const auto shares = fight::shares_of(steps, {});
    ASSERT_EQ(shares.size(), 1u);
    Plight critical;
    for (const tables::Effect& e : r.criticals[0].strike.row->effects) {
        fight::add_effect(e, critical);
    }
    EXPECT_EQ(shares[0].adds.hits, hits + critical.hits);
    EXPECT_EQ(shares[0].adds.stun, critical.stun);
    EXPECT_EQ(shares[0].adds.penalties, critical.penalties);
}

// The question of a condition names the one it is asked about; a condition
// without a wording of its own is asked as the row states it.
TEST(Questions, NameWhomTheyAreAbout)
{
    EXPECT_EQ(fight::condition_question(tables::helmet, false), "Il bersaglio porta l'elmo?");
    EXPECT_EQ(fight::condition_question({"con un arco", "senza arco"}, true), "Chi ha fallito tira con un arco?");
    // Once the one it is about is chosen, by its name.
    EXPECT_EQ(fight::condition_question({"con un arco", "senza arco"}, true, "Bruno"), "Bruno tira con un arco?");
    EXPECT_EQ(fight::condition_question({"al buio", "alla luce"}, false, "Bruno"), "Bruno: al buio?");
    EXPECT_EQ(fight::condition_question({"al buio", "alla luce"}, false), "Il bersaglio: al buio?");
}

// Durations the fight cannot count in rounds are kept in their words, as
// reminders; those in rounds are counted, by the figures or the reminder.
TEST(Effects, OnlyRoundsAreCounted)
{
    using tables::Effect;
    Plight c;
    for (const Effect& e : {tables::stunned(tables::hours(1)), tables::stunned_rounds(3),
                            tables::dies_in(tables::rounds(6)), tables::dies_in(tables::rounds(4)),
                            tables::penalty(-20).lasting(tables::days(2)), tables::unconscious(tables::hours(4)),
                            tables::coma(tables::months(1)), tables::unconscious(),
                            tables::weapon_stuck(tables::rounds(2)),
                            tables::manoeuvre_penalty(-20).lasting(tables::rounds(2)).next_round(),
                            tables::effect(tables::Kind::action_lost)}) {
        fight::add_effect(e, c);
    }
    Plight want{.stun = 3, .penalties = {{-20, 0}}, .dying = 4};
    want.set(State::unconscious);
    want.reminders = {{"stordito 1 ora", 0},     {"privo di sensi 4 ore", 0}, {"coma 1 mese", 0},
                      {"arma conficcata", 2},   {"-20 alle manovre", 3},     {"perde il Rd", 1}};
    EXPECT_EQ(c, want) << fight::condition_text(c);
    EXPECT_EQ(fight::condition_text(c),
              "stordito 3 Rd · -20 all'attività · privo di sensi · muore tra 4 Rd · stordito 1 ora · privo di sensi 4 "
              "ore · coma 1 mese · arma conficcata per 2 Rd · -20 alle manovre per 3 Rd · perde il Rd");
}

}  // namespace
}  // namespace zedul

namespace zedul {
namespace {

// Every row's effect, with the table's name.
template <typename F>
void each_effect(F&& f)
{
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        for (const auto& row : t->rows) {
            for (const tables::Effect& e : row.effects) {
                f(e);
            }
        }
    }
    for (const tables::FailureTable* t : {&tables::melee_failure, &tables::missile_failure,
                                          &tables::manoeuvre_failure, &tables::spell_failure}) {
        for (const auto& row : t->rows) {
            for (const tables::Effect& e : row.effects) {
                f(e);
            }
        }
    }
}

// The words taken as events are the rows' own: each stands in a table, so
// that a row's words changed cannot leave it a state unawares; and no
// figure or state the fight counts is among them.
TEST(Events, AreTheRowsOwnWordsAndNoState)
{
    for (const std::string_view text : fight::one_off_texts) {
        bool found = false;
        each_effect([&](const tables::Effect& e) { found = found || (e.what == text && fight::one_off(e)); });
        EXPECT_TRUE(found) << text;
    }
    int events = 0;
    each_effect([&](const tables::Effect& e) {
        if (!fight::one_off(e)) {
            return;
        }
        ++events;
        Plight p;
        fight::add_effect(e, p);
        ASSERT_EQ(p.reminders.size(), 1u) << words::effect_text(e) << ": an event is no figure of the fight";
        p.reminders.clear();
        EXPECT_EQ(p, Plight{}) << words::effect_text(e);
    });
    EXPECT_GT(events, 10);
}

// A row's events are its share's, said apart from what it keeps: the
// missile fumble that stuns, throws down and wastes the shot.
TEST(Events, StandApartFromTheShare)
{
    const tables::FailureTable& t = tables::missile_failure;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const auto& fx = t.rows[i].effects;
        if (std::none_of(fx.begin(), fx.end(), [](const tables::Effect& e) { return e.what == "tiro a vuoto"; })) {
            continue;
        }
        const auto shares = fight::shares_of(fight::steps_of(failure_at(t, i)), {});
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_EQ(shares[0].events, std::vector<std::string>{"tiro a vuoto"});
        EXPECT_EQ(shares[0].adds, with_states({.stun = 5}, {State::down}));
        return;
    }
    FAIL() << "no row wastes the shot";
}

}  // namespace
}  // namespace zedul
