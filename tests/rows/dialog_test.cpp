// The fight's dialog and words as both front ends take them: the
// questions of applying a result's effects in their order and what is said
// after, the words of a next round and of undo, the figures set by hand.
// A game session in memory; no console, no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "fight/dialog.hpp"
#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"

namespace zedul {
namespace {

using fight::Plight;
using fight::State;

std::string clock() { return "2026-12-22 18:40:12"; }

// The master's answers, in order, and each question as it came: "nome
// WHO [NAMES]", "condizione QUESTION", "tiro QUESTION", "passo TITLE".
// When the answers run out the dialog is left there.
class Script : public fight::Questions {
public:
    explicit Script(const std::vector<std::string>& answers) : answers_(answers.begin(), answers.end()) {}

    std::optional<std::string> name(const std::string& who, const std::vector<std::string>& names) override
    {
        std::string offered;
        for (const std::string& n : names) {
            offered += (offered.empty() ? "" : ", ") + n;
        }
        asked.push_back("nome " + who + " [" + offered + "]");
        return next();
    }

    std::optional<bool> condition(const std::string& question) override
    {
        asked.push_back("condizione " + question);
        const auto a = next();
        return a ? std::optional<bool>(*a == "s") : std::nullopt;
    }

    std::optional<int> chance(const std::string& question) override
    {
        asked.push_back("tiro " + question);
        const auto a = next();
        return a ? std::optional<int>(std::stoi(*a)) : std::nullopt;
    }

    // "-" leaves the attacker unsaid, "=" keeps the last one, "*" takes
    // the one whose action it is.
    std::optional<std::string> attacker(const fight::Attackers& offered) override
    {
        std::string names;
        for (const std::string& n : offered.names) {
            names += (names.empty() ? "" : ", ") + n;
        }
        asked.push_back("attaccante [" + names + "]" + (offered.acting.empty() ? "" : " di turno " + offered.acting) +
                        (offered.last.empty() ? "" : " ultimo " + offered.last));
        auto a = next();
        if (a == "-") {
            a = "";
        } else if (a == "=") {
            a = offered.last;
        } else if (a == "*") {
            a = offered.acting;
        }
        return a;
    }

    void step(const std::string& title) override { asked.push_back("passo " + title); }

    std::vector<std::string> asked;

private:
    std::optional<std::string> next()
    {
        std::optional<std::string> a;
        if (!answers_.empty()) {
            a = answers_.front();
            answers_.pop_front();
        }
        return a;
    }

    std::deque<std::string> answers_;
};

struct ApplyCase {
    const char* name;
    tables::Resolution resolution;
    std::vector<std::string> before;  // in the fight already
    std::vector<std::string> answers;
    std::vector<std::string> asked;
    std::optional<std::vector<std::string>> said;
    std::vector<std::string> after;  // the fight's combatants at the end
};

std::vector<ApplyCase> apply_cases()
{
    using tables::fixed_dice;
    // Slash 'C' at 90: dead; by 25% the attacker's weapon sticks, which the
    // fight does not count.
    const auto slash = tables::resolve_critical(tables::Critical::slash, 3, fixed_dice({90}));
    // Grapple 'E' at 95: without a covered chest an impact 'D' at 70
    // follows, which asks for the helmet.
    const auto grapple = tables::resolve_critical(tables::Critical::grapple, 5, fixed_dice({95, 70}));
    // A melee fumble at 100: the one who failed at -60, the opponent stunned.
    const auto fumble = tables::resolve_failure(tables::melee_failure, 0, fixed_dice({100}));
    const std::string chance = "Arma conficcata 2 Rd (l'attaccante) con il 25%";
    return {
        // The weapon sticks in the attacker, who was named: it goes to them.
        {"ChanceComes", slash, {}, {"Zeth", "Orm", "10"}, {"nome il bersaglio []", "attaccante []", "tiro " + chance},
         std::vector<std::string>{"Tiro 10 su 25%: arma conficcata 2 Rd (l'attaccante).", "Zeth: applicato morto.",
                                  "Orm: applicato arma conficcata per 2 Rd."},
         {"Zeth", "Orm"}},
        // A roll of the chance itself still comes: "at most" the percentage.
        // The attacker left unsaid: the share on the attacker asks for its name.
        {"ChanceComesAtItsPercentage", slash, {}, {"Zeth", "-", "25", "Ugo"},
         {"nome il bersaglio []", "attaccante []", "tiro " + chance, "nome l'attaccante [Zeth]"},
         std::vector<std::string>{"Tiro 25 su 25%: arma conficcata 2 Rd (l'attaccante).", "Zeth: applicato morto.",
                                  "Ugo: applicato arma conficcata per 2 Rd."},
         {"Zeth", "Ugo"}},
        {"ChanceDoesNotCome", slash, {"Orm"}, {"Zeth", "Orm", "26"},
         {"nome il bersaglio [Orm]", "attaccante [Orm]", "tiro " + chance},
         std::vector<std::string>{"Tiro 26 su 25%: arma conficcata 2 Rd (l'attaccante), non avviene.", "Zeth: applicato morto."},
         {"Orm", "Zeth"}},
        // Left at the roll: nothing applied, not even the name.
        {"LeftAtTheChance", slash, {}, {"Zeth", "-"}, {"nome il bersaglio []", "attaccante []", "tiro " + chance},
         std::nullopt, {}},
        {"LeftAtTheAttacker", slash, {}, {"Zeth"}, {"nome il bersaglio []", "attaccante []"}, std::nullopt, {}},
        {"ChestBareThenTheHelmet", grapple, {}, {"Thorg", "-", "n", "s"},
         {"nome il bersaglio []", "attaccante []", "passo Critico da presa 'E'",
          "condizione Thorg ha il torace protetto?", "passo Critico da impatto 'D'",
          "condizione Thorg porta l'elmo?"},
         std::vector<std::string>{"Thorg: applicati +30 Pf · stordito 26 Rd · a terra · occhio perso · arma spezzata."},
         {"Thorg"}},
        // With the chest covered the impact does not follow: nothing is asked of it.
        {"ChestCovered", grapple, {}, {"Thorg", "-", "s"},
         {"nome il bersaglio []", "attaccante []", "passo Critico da presa 'E'",
          "condizione Thorg ha il torace protetto?"},
         std::vector<std::string>{"Thorg: applicati stordito 2 Rd · a terra · arma spezzata."}, {"Thorg"}},
        // The opponent is asked for after the one who failed, who is offered;
        // a failure asks for no attacker.
        {"OpponentAfterTheOneWhoFailed", fumble, {"Zeth"}, {"Orm", "Ugo"},
         {"nome chi ha fallito [Zeth]", "nome l'avversario [Zeth, Orm]"},
         std::vector<std::string>{"Orm: applicato -60 all'attività.", "Ugo: applicato stordito 3 Rd."},
         {"Zeth", "Orm", "Ugo"}},
        // The opponent named as the one who failed: one block for Orm.
        {"TwoSharesOnOne", fumble, {}, {"Orm", "Orm"}, {"nome chi ha fallito []", "nome l'avversario [Orm]"},
         std::vector<std::string>{"Orm: applicati stordito 3 Rd · -60 all'attività."}, {"Orm"}},
        // The hold broken is said once, not kept.
        {"EventSaidNotKept", tables::resolve_critical(tables::Critical::grapple, 3, fixed_dice({40})), {}, {"Aldo", "-"},
         {"nome il bersaglio []", "attaccante []"},
         std::vector<std::string>{"Aldo: applicato stordito 1 Rd.",
                                  "Aldo: si libera dalla presa (accade ora: non resta fra gli stati)."},
         {"Aldo"}},
        {"LeftAtTheOpponent", fumble, {}, {"Orm"}, {"nome chi ha fallito []", "nome l'avversario [Orm]"},
         std::nullopt, {}},
        {"RowWithNoEffect", tables::resolve_critical(tables::Critical::impact, 1, fixed_dice({2})), {}, {"Thorg", "-"},
         {"nome il bersaglio []", "attaccante []"},
         std::vector<std::string>{"Nessun effetto da applicare: nulla è cambiato."}, {}},
        {"NoStepAtAll", tables::Resolution{}, {}, {}, {},
         std::vector<std::string>{"Questo risultato non ha effetti da applicare."}, {}},
    };
}

class Applying : public testing::TestWithParam<ApplyCase> {};

TEST_P(Applying, AsksInOrderThenSaysWhatItApplied)
{
    const ApplyCase& c = GetParam();
    fight::MemoryFolder folder;
    fight::Session session(folder, "prova", clock);
    for (const std::string& n : c.before) {
        ASSERT_TRUE(session.apply({n, Plight{.hits = 1}}));
    }
    const std::size_t entries = session.journal().entries().size();
    Script script(c.answers);
    const auto said = fight::apply_effects(session, c.resolution, script);
    EXPECT_EQ(script.asked, c.asked);
    EXPECT_EQ(said, c.said);
    // Whatever it touched, one application is one entry: one undo.
    const bool applied = said && std::any_of(said->begin(), said->end(), [](const std::string& l) {
        return l.find(": applicat") != std::string::npos;
    });
    EXPECT_EQ(session.journal().entries().size() - entries, applied ? 1u : 0u);
    if (applied) {
        EXPECT_EQ(session.journal().entries().back().kind, fight::EntryKind::effects);
    }
    std::vector<std::string> after;
    for (const fight::Combatant& k : session.fight().combatants()) {
        after.push_back(k.name);
    }
    EXPECT_EQ(after, c.after);
}

INSTANTIATE_TEST_SUITE_P(Dialog, Applying, testing::ValuesIn(apply_cases()),
                         [](const testing::TestParamInfo<ApplyCase>& i) { return std::string(i.param.name); });

// The attacker offered first is the one whose action it is, then the last
// attacker named; the application keeps who struck, the share that falls
// on the attacker goes to them, and the list of results says so.
TEST(Dialog, AttackerOnTurnOrAsBefore)
{
    using tables::fixed_dice;
    fight::MemoryFolder folder;
    fight::Session session(folder, "prova", clock);
    ASSERT_TRUE(session.enter("Aldo", {false, {}, true, 15}));
    ASSERT_TRUE(session.enter("Troll", {false, {}, true, 10}));
    ASSERT_TRUE(session.damage("Aldo", 3, "Troll"));
    ASSERT_TRUE(session.record({"Critico da taglio 'C'"}));
    const int result = session.last_recorded();
    // Slash 'C' at 90 on Orm by Aldo, whose action it is: the weapon sticks.
    const auto slash = tables::resolve_critical(tables::Critical::slash, 3, fixed_dice({90}));
    Script script({"Orm", "*", "10"});
    const auto said = fight::apply_effects(session, slash, script);
    ASSERT_EQ(script.asked.size(), 3u);
    EXPECT_EQ(script.asked[1], "attaccante [Aldo, Troll] di turno Aldo ultimo Troll");
    EXPECT_EQ(said, (std::vector<std::string>{"Tiro 10 su 25%: arma conficcata 2 Rd (l'attaccante).",
                                              "Orm: applicato morto.",
                                              "Aldo: applicato arma conficcata per 2 Rd."}));
    const auto applied = session.known().applications_of(result);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(fight::applications_text(applied), "→ Orm (da Aldo) · → Aldo");
    // The target is never offered as its own attacker, nor twice.
    Script again({"Aldo", "-"});
    fight::apply_effects(session, tables::resolve_critical(tables::Critical::impact, 1, fixed_dice({2})), again);
    ASSERT_EQ(again.asked.size(), 2u);
    EXPECT_EQ(again.asked[1], "attaccante [Troll, Orm]");
}

// A combatant that holds all the reminders it can takes the rest of a
// result, and the dialog names the reminder it did not add; one with room
// for it takes it.
TEST(Dialog, RemindersBeyondTheMostAreSaid)
{
    using tables::fixed_dice;
    fight::MemoryFolder folder;
    fight::Session session(folder, "prova", clock);
    Plight full;
    for (std::size_t i = 0; i < fight::most_reminders; ++i) {
        full.reminders.push_back({"cosa " + std::to_string(i), 0});
    }
    ASSERT_TRUE(session.set("Orm", full));
    // Slash 'C' at 90: the target dead, the attacker's weapon stuck.
    const auto slash = tables::resolve_critical(tables::Critical::slash, 3, fixed_dice({90}));
    Script script({"Zeth", "Orm", "10"});
    EXPECT_EQ(fight::apply_effects(session, slash, script),
              (std::vector<std::string>{"Tiro 10 su 25%: arma conficcata 2 Rd (l'attaccante).", "Zeth: applicato morto.",
                                        "Orm: al massimo 100 cose da tenere a mente; non aggiunta: «arma conficcata per "
                                        "2 Rd»."}));
    EXPECT_EQ(session.known().find("Orm")->condition, full);
    ASSERT_TRUE(session.clear("Orm", fight::items_of(full).front()));
    Script again({"Ugo", "Orm", "10"});
    EXPECT_EQ(fight::apply_effects(session, slash, again)->back(), "Orm: applicato arma conficcata per 2 Rd.");
    EXPECT_EQ(session.known().find("Orm")->condition.reminders.size(), fight::most_reminders);
}

// What a next round says, from what was applied before it.
struct RoundCase {
    const char* name;
    std::vector<fight::Applied> applied;
    std::string said;
};

class RoundWords : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundWords, SayWhatTheRoundDid)
{
    fight::MemoryFolder folder;
    fight::Session session(folder, "prova", clock);
    for (const fight::Applied& e : GetParam().applied) {
        ASSERT_TRUE(session.apply(e));
    }
    std::vector<fight::RoundChange> changes;
    ASSERT_TRUE(session.next_round(changes));
    EXPECT_EQ(fight::round_text(changes, session.known()), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, RoundWords,
    testing::Values(RoundCase{"StunStillLeft", {{"Thorg", {.stun = 2}}}, "Round 2. Thorg: stordito ancora 1 Rd."},
                    RoundCase{"StunOver", {{"Thorg", {.stun = 1}}}, "Round 2. Thorg: stordimento finito."},
                    RoundCase{"LastRoundOfBleeding", {{"Zeth", {.bleeding = {{2, 0, 1}}}}},
                              "Round 2. Zeth: +2 Pf, smette di sanguinare."},
                    RoundCase{"OnePenaltyOver", {{"Orm", {.penalties = {{-10, 1}}}}},
                              "Round 2. Orm: finisce una penalità."},
                    RoundCase{"TwoPenaltiesOver", {{"Orm", {.penalties = {{-10, 1}, {-20, 1}}}}},
                              "Round 2. Orm: finiscono 2 penalità."},
                    RoundCase{"DyingCountsDown", {{"Ugo", {.dying = 3}}}, "Round 2. Ugo: muore tra 2 Rd."},
                    RoundCase{"Dies", {{"Ugo", {.dying = 1}}}, "Round 2. Ugo: muore."},
                    RoundCase{"NothingChanges", {{"Thorg", {.hits = 5}}}, "Round 2. Nessun cambiamento."},
                    RoundCase{"InTheOrderOfTheTable",
                              {{"Thorg", {.stun = 3}}, {"Ugo", {.hits = 5}}, {"Zeth", {.bleeding = {{1, 0, 0}}}}},
                              "Round 2. Thorg: stordito ancora 2 Rd. Zeth: +1 Pf."}),
    [](const testing::TestParamInfo<RoundCase>& i) { return std::string(i.param.name); });

// Undo names the change it took back by its entry's number, kind and
// program; with nothing left to take back it says so.
TEST(UndoWords, NameTheChangeTakenBack)
{
    fight::MemoryFolder folder;
    fight::Session session(folder, "prova", clock);
    std::optional<fight::Undone> undone = fight::Undone{};
    ASSERT_TRUE(session.undo(undone));
    EXPECT_EQ(fight::undo_text(undone), "Non c'è altro da annullare: la partita è al suo inizio.");
    ASSERT_TRUE(session.apply({"Thorg", {.stun = 2}}));
    std::vector<fight::RoundChange> changes;
    ASSERT_TRUE(session.next_round(changes));
    const int round = session.fight().last_change();
    ASSERT_TRUE(session.undo(undone));
    ASSERT_TRUE(undone);
    EXPECT_EQ(fight::undo_text(undone), "Annullata la modifica n. " + std::to_string(round) + " (round, prova).");
}

// Figures set by hand: a bleeding or a penalty left as it was keeps its
// parts; one that changed becomes one lasting figure, or none.
struct HandCase {
    const char* name;
    Plight was;
    fight::Figures figures;
    std::uint16_t states;
    Plight set;
};

class ByHand : public testing::TestWithParam<HandCase> {};

TEST_P(ByHand, TakesTheFiguresTyped)
{
    const HandCase& c = GetParam();
    EXPECT_EQ(fight::by_hand(c.was, c.figures, c.states), c.set);
}

const Plight weighed{.hits = 7, .bleeding = {{1, 0, 2}, {2, 1, 0}}, .stun = 1, .penalties = {{-10, 2}, {-5, 0}},
                        .dying = 4};

INSTANTIATE_TEST_SUITE_P(
    Dialog, ByHand,
    testing::Values(HandCase{"AsItWas", weighed, fight::figures_of(weighed), weighed.states, weighed},
                    HandCase{"BleedingChanged", weighed, {7, 5, 1, -15, 4}, 0,
                             Plight{.hits = 7, .bleeding = {{5, 0, 0}}, .stun = 1, .penalties = weighed.penalties,
                                       .dying = 4}},
                    HandCase{"AllToNought", weighed, {0, 0, 0, 0, 0}, 0, Plight{}},
                    HandCase{"PenaltyChangedAndAState", weighed, {9, weighed.per_round(), 2, -30, 0}, Plight::bit(State::down),
                             Plight{.hits = 9, .bleeding = weighed.bleeding, .stun = 2, .penalties = {{-30, 0}},
                                       .states = Plight::bit(State::down)}}),
    [](const testing::TestParamInfo<HandCase>& i) { return std::string(i.param.name); });

// A figure typed by hand: "+N" adds, "-N" takes away, "N" and "=N" set,
// nothing typed keeps it; a result outside the figure's range, or an
// answer of no such form, is refused.
struct TypedCase {
    const char* name;
    std::size_t figure;  // in hand_figures
    int now;
    const char* typed;
    std::optional<int> value;
    const char* refusal;  // empty when a value is given
};

class TypedFigure : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedFigure, AddsTakesSetsOrRefuses)
{
    const TypedCase& c = GetParam();
    const fight::Typed t = fight::typed_figure(fight::hand_figures[c.figure], c.now, c.typed);
    EXPECT_EQ(t.value, c.value);
    EXPECT_EQ(t.refusal, c.refusal);
}

const char* const form_refusal = "Scrivi +N, -N, N o =N (N un numero intero).";

// Figures: 0 hits (-9999..9999), 1 per round, 2 stun, 3 penalty (-999..0), 4 dying.
INSTANTIATE_TEST_SUITE_P(
    Dialog, TypedFigure,
    testing::Values(TypedCase{"PlusAdds", 0, 13, "+7", 20, ""},
                    TypedCase{"MinusTakes", 0, 13, "-20", -7, ""},
                    TypedCase{"NumberSets", 0, 13, "7", 7, ""},
                    TypedCase{"EqualsSets", 0, 13, "=7", 7, ""},
                    TypedCase{"EqualsSetsNegative", 3, -40, "=-20", -20, ""},
                    TypedCase{"EqualsWithPlus", 1, 2, "=+5", 5, ""},
                    TypedCase{"MinusOnPenalty", 3, -40, "-10", -50, ""},
                    TypedCase{"PlusOnPenaltyToNought", 3, -40, "+40", 0, ""},
                    TypedCase{"NothingKeeps", 3, -40, "", -40, ""},
                    TypedCase{"BlanksKeep", 0, 13, "  \r", 13, ""},
                    TypedCase{"BlanksAround", 2, 1, " +2 ", 3, ""},
                    TypedCase{"LeadingZeros", 0, 0, "+007", 7, ""},
                    TypedCase{"HitsUpToTheTop", 0, 9990, "+9", 9999, ""},
                    TypedCase{"HitsPastTheTop", 0, 9990, "+10", std::nullopt, "Fuori dai limiti: da -9999 a 9999, non 10000."},
                    TypedCase{"StunBelowNought", 2, 2, "-3", std::nullopt, "Fuori dai limiti: da 0 a 999, non -1."},
                    TypedCase{"PenaltyAboveNought", 3, -40, "20", std::nullopt, "Fuori dai limiti: da -999 a 0, non 20."},
                    TypedCase{"DyingPastTheTop", 4, 0, "1000", std::nullopt, "Fuori dai limiti: da 0 a 999, non 1000."},
                    TypedCase{"DigitsBeyondAnyFigure", 0, 0, "+99999999999999", std::nullopt,
                              "Fuori dai limiti: da -9999 a 9999."},
                    TypedCase{"SignAlone", 0, 13, "+", std::nullopt, form_refusal},
                    TypedCase{"EqualsAlone", 0, 13, "=", std::nullopt, form_refusal},
                    TypedCase{"TwoSigns", 0, 13, "+-3", std::nullopt, form_refusal},
                    TypedCase{"DoubleMinus", 0, 13, "--3", std::nullopt, form_refusal},
                    TypedCase{"Letters", 0, 13, "sette", std::nullopt, form_refusal},
                    TypedCase{"NumberThenText", 0, 13, "7x", std::nullopt, form_refusal},
                    TypedCase{"SignAfter", 0, 13, "7+", std::nullopt, form_refusal}),
    [](const testing::TestParamInfo<TypedCase>& i) { return std::string(i.param.name); });

// The question of a figure says its value now and the forms it takes: the
// penalty, never above 0, is set with "=N".
TEST(FigureQuestion, NowAndTheForms)
{
    EXPECT_EQ(fight::figure_question(fight::hand_figures[0], 13), "Pf subiti (ora 13; +N, -N o N)");
    EXPECT_EQ(fight::figure_question(fight::hand_figures[3], -40), "Penalità (ora -40; +N, -N o =N)");
    EXPECT_EQ(fight::figure_question(fight::hand_figures[4], 0), "Muore tra quanti Rd (0: no; ora 0; +N, -N o N)");
}

// States typed by number; nothing typed keeps those given.
TEST(TypedStates, NumbersZeroOrNothing)
{
    const auto bits = [](std::initializer_list<State> states) {
        Plight c;
        for (const State s : states) {
            c.set(s);
        }
        return std::optional<std::uint16_t>(c.states);
    };
    EXPECT_EQ(fight::typed_states("1 3", 0), bits({State::down, State::coma}));
    EXPECT_EQ(fight::typed_states("1,2\r", 0), bits({State::down, State::unconscious}));
    EXPECT_EQ(fight::typed_states("8", 0), bits({State::disarmed}));
    EXPECT_EQ(fight::typed_states("0", 5), bits({}));
    EXPECT_EQ(fight::typed_states("", 5), std::optional<std::uint16_t>(5));
    EXPECT_EQ(fight::typed_states("  ", 5), std::optional<std::uint16_t>(5));
    EXPECT_EQ(fight::typed_states("9", 0), std::nullopt);
    EXPECT_EQ(fight::typed_states("1a", 0), std::nullopt);
}

}  // namespace
}  // namespace zedul
