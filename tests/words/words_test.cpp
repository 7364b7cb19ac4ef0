// The words of a result and the resolver, in a test that links nothing but
// their library: no console, no tiro.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"
#include "tables/words/resolve.hpp"
#include "tables/spell/lookup.hpp"
#include "tables/words/words.hpp"

namespace zedul {
namespace {

using tables::Critical;

// The rows that the master quoted, at a glance.
TEST(EffectsLine, ReadsTheRowsEffectsInShortWords)
{
    EXPECT_EQ(words::effects_line(tables::grapple_table.rows[7].effects),
              "-40 all'attività · stordito 3 Rd · disarmato · distorsione ai legamenti · stiramento muscolare");
    EXPECT_EQ(words::effects_line(tables::impact_table.rows[5].effects), "+12 Pf · -40 all'attività · stordito 2 Rd");
    EXPECT_EQ(words::effects_line(tables::impact_table.rows[6].effects),
              "+30 Pf · stordito 24 Rd · perde un occhio · senza elmo: coma 1 mese");
    EXPECT_EQ(words::effects_line(tables::slash_table.rows[1].effects), "1 Pf/Rd");
    EXPECT_EQ(words::effects_line(tables::impact_table.rows[0].effects), "nessun effetto");
    EXPECT_EQ(words::effects_line(tables::impact_table.rows[2].effects), "+4 Pf · -40 all'attività per 1 Rd");
    EXPECT_EQ(words::effects_line(tables::grapple_table.rows[4].effects),
              "con lo scudo: -50 all'attività finché si libera · senza scudo: -50 all'attività");
    EXPECT_EQ(words::effects_line(tables::slash_table.rows[9].effects), "morto · l'attaccante (25%): arma conficcata 2 Rd");
    EXPECT_EQ(words::effects_line(tables::manoeuvre_failure.rows[2].effects), "30%: a terra · -20 alle manovre per 2 Rd");
    EXPECT_EQ(words::effects_line(tables::missile_failure.rows[2].effects),
              "perde il Rd · -50 all'attività per 1 Rd dal Rd seguente");
    // A row that calls a critical names it, and on whom it falls.
    EXPECT_EQ(words::effects_line(tables::melee_failure.rows[10].effects, tables::melee_failure.rows[10].follow),
              "critico da impatto 'B': un compagno vicino");
    EXPECT_EQ(words::effects_line(tables::melee_failure.rows[9].effects, tables::melee_failure.rows[9].follow),
              "arma spezzata · critico da taglio 'B'");
    EXPECT_EQ(words::effects_line(tables::melee_failure.rows[9].effects), "arma spezzata");
    EXPECT_EQ(words::effects_line(tables::melee_failure.rows[12].effects),
              "-60 all'attività · l'avversario: stordito 3 Rd");
    EXPECT_EQ(words::effects_line(tables::grapple_table.rows[16].effects, tables::grapple_table.rows[16].follow),
              "stordito 2 Rd · a terra · arma spezzata · torace scoperto: critico da impatto 'D'");
    EXPECT_EQ(words::effects_line(tables::spell_failure.rows[14].effects),
              "+25 Pf · privo di sensi 3 ore · niente incantesimi 3 settimane");
}

// Every row's line fits the box in at most two lines, broken only at a
// parting, and says every piece once.
TEST(EffectsLine, EveryRowFitsTheBoxInTwoLines)
{
    std::vector<const tables::Table*> all = {&tables::melee_failure.rows, &tables::missile_failure.rows,
                                             &tables::manoeuvre_failure.rows, &tables::spell_failure.rows};
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        all.push_back(&t->rows);
    }
    int rows = 0;
    for (const tables::Table* table : all) {
        for (const tables::Row& row : *table) {
            ++rows;
            const tables::FollowOn calls = row.follow;
            const auto lines = words::effects_lines(row.effects, words::box_width, calls);
            ASSERT_GE(lines.size(), 1u);
            EXPECT_LE(lines.size(), 2u) << words::effects_line(row.effects, calls);
            std::string joined;
            for (const std::string& l : lines) {
                EXPECT_LE(words::width_of(l), words::box_width) << l;
                joined += (joined.empty() ? "" : " ") + l;
            }
            std::string whole = words::effects_line(row.effects, calls);
            if (calls && lines.size() == 1 && joined != whole) {
                // The box leaves the critical unnamed where its name would
                // take a second line.
                std::string name = words::critical_label(calls.table, calls.code);
                name[0] = 'c';
                const auto at = whole.find(name);
                ASSERT_NE(at, std::string::npos) << whole;
                whole.replace(at, name.size(), "critico seguente");
                EXPECT_GT(words::width_of(words::effects_line(row.effects, calls)), words::box_width) << whole;
            }
            EXPECT_EQ(joined, whole);
        }
    }
    EXPECT_EQ(rows, 171);
}

// The impact table's rows follow the grapple table's band 17 in the
// longest box of all (a spell attack, that grapple row, its impact
// critical): each keeps its effects on one line, so that box fits 25 rows.
TEST(EffectsLine, ImpactRowsTakeOneLine)
{
    for (const tables::Row& row : tables::impact_table.rows) {
        EXPECT_EQ(words::effects_lines(row.effects, words::box_width).size(), 1u) << words::effects_line(row.effects);
    }
    // There the critical called is not named: its name would take a line.
    EXPECT_EQ(words::effects_lines(tables::grapple_table.rows[16].effects, words::box_width, tables::grapple_table.rows[16].follow),
              std::vector<std::string>{"stordito 2 Rd · a terra · arma spezzata · torace scoperto: critico seguente"});
}

TEST(Durations, NumberAndUnitEventOrNone)
{
    EXPECT_EQ(words::duration_text(tables::rounds(3)), "3 Rd");
    EXPECT_EQ(words::duration_text(tables::hours(1)), "1 ora");
    EXPECT_EQ(words::duration_text(tables::hours(4)), "4 ore");
    EXPECT_EQ(words::duration_text(tables::months(1)), "1 mese");
    EXPECT_EQ(words::duration_text(tables::weeks(2)), "2 settimane");
    EXPECT_EQ(words::duration_text(tables::years(1)), "1 anno");
    EXPECT_EQ(words::duration_text(tables::minutes(10)), "10 minuti");
    EXPECT_EQ(words::duration_text(tables::until("si libera")), "finché si libera");
    EXPECT_EQ(words::duration_text(tables::rest_of_fight()), "fino a fine combattimento");
    EXPECT_EQ(words::duration_text(tables::Duration{}), "");
}

// The grapple table's band 17 and the impact critical it calls: two
// steps, each with its own roll, in order.
TEST(Resolver, FollowOnWithItsOwnRoll)
{
    std::vector<tables::Critical> asked;
    const auto dice = tables::fixed_dice({95, 70});
    const tables::RollSource rolls = [&](const tables::RollRequest& r) {
        asked.push_back(r.kind);
        EXPECT_EQ(r.dice, tables::Dice::plain);
        EXPECT_EQ(r.so_far.criticals.size(), asked.size() - 1);
        return dice(r);
    };
    const tables::Resolution r = tables::resolve_critical(Critical::grapple, 5, rolls);
    ASSERT_EQ(r.criticals.size(), 2u);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(asked, (std::vector<Critical>{Critical::grapple, Critical::impact}));
    EXPECT_EQ(r.criticals[0].strike.band.number, 17);
    EXPECT_EQ(r.criticals[1].strike.code, 4);
    EXPECT_EQ(r.criticals[1].strike.modified, 80);
    EXPECT_EQ(r.criticals[1].strike.row, &tables::impact_table.rows[6]);
}

// No roll given: the steps end there, and say so.
TEST(Resolver, StopsWhenNoRollComes)
{
    const auto r = tables::resolve_critical(Critical::grapple, 5, tables::fixed_dice({95}));
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.criticals.size(), 1u);
    EXPECT_TRUE(tables::resolve_failure(tables::melee_failure, 0, tables::fixed_dice({})).stopped);
}

// A melee fumble at 80 calls the impact table at 'B'; its report has the
// failure's section and the critical's, each with its own effects.
TEST(Report, FailureAndItsCriticalEachWithItsEffects)
{
    const auto r = tables::resolve_failure(tables::melee_failure, 0, tables::fixed_dice({80, 76}));
    ASSERT_EQ(r.criticals.size(), 1u);
    const auto sections = words::report(r, "Colpo maldestro con armi da mischia");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_TRUE(sections[0].header_line);
    EXPECT_EQ(sections[0].working, "Tiro 80: fascia 80");
    EXPECT_EQ(sections[0].effects, (std::vector<std::string>{"critico da impatto 'B'"}));
    EXPECT_EQ(sections[1].title, "Critico da impatto 'B'");
    EXPECT_EQ(sections[1].working, "Tiro 76, gravità 'B' -10 = 66: fascia 66-79");
    EXPECT_EQ(sections[1].effects, (std::vector<std::string>{"+12 Pf · -40 all'attività · stordito 2 Rd"}));
    EXPECT_EQ(sections[1].owner, "Tiro del programma: 76");
}

// A spell attack shows the band of its table, and the cap where it changed the roll.
TEST(SpellWords, WorkingNamesTheBand)
{
    auto r = tables::resolve_spell(tables::first_family, 2, 10, 0, tables::fixed_dice({95}));
    ASSERT_TRUE(r.spell);
    EXPECT_EQ(words::spell_working(*r.spell), "Tiro 95, modificatore +10 = 105: fascia 101-105");
    EXPECT_EQ(words::spell_outcome(r.spell->attack), "Danni: 11 Pf, critico di gravità 'B'.");
    r = tables::resolve_spell(tables::first_family, 2, 20, 1, tables::fixed_dice({100}));
    EXPECT_EQ(words::spell_working(*r.spell), "Tiro 100, modificatore +20 = 120: oltre 90 vale 91, fascia 91-95");
    EXPECT_EQ(words::spell_brief(*r.spell), "Tiro 100 +20 = 120, oltre 90 vale 91 (fascia 91-95)");
    r = tables::resolve_spell(tables::second_family, 1, 0, 0, tables::fixed_dice({3}));
    EXPECT_EQ(words::spell_working(*r.spell), "Tiro 3, modificatore +0 = 3: fascia fino a 16");
    r = tables::resolve_spell(tables::second_family, 5, 0, 0, tables::fixed_dice({101}));
    EXPECT_EQ(words::spell_working(*r.spell), "Tiro 101, modificatore +0 = 101: fascia da 101 in su");
    r = tables::resolve_spell(tables::second_family, 5, 30000, 0, tables::fixed_dice({30000}));
    EXPECT_EQ(r.spell->modified, 60000);
    EXPECT_EQ(r.spell->attack.read, 32767);
}

// The names of the choices, as the lists show them.
TEST(Names, ChoicesAndLabels)
{
    EXPECT_EQ(words::critical_label(Critical::heavy_blow, 6), "Critico da colpo pesante 'T'");
    EXPECT_EQ(words::selector_choice(tables::missile_failure.shifts[1]), "+10 al tiro");
    EXPECT_EQ(words::selector_choice(tables::manoeuvre_failure.shifts[4]), "Tiro invariato");
    EXPECT_EQ(words::cap_choice(tables::first_family.caps[0]), "Oltre 90 vale 91");
    EXPECT_EQ(words::family_choice(tables::first_family), "Attacco magico, tabelle ID (con limite)");
    EXPECT_EQ(words::spell_name(tables::second_family, 5), "Attacco magico, tabelle IR, armatura: nessuna");
    EXPECT_EQ(words::failure_name(tables::missile_failure, 25), "Colpo maldestro con armi da tiro, +10 al tiro");
    EXPECT_EQ(words::failure_name(tables::melee_failure, 0), "Colpo maldestro con armi da mischia");
    EXPECT_EQ(words::signed_text(0), "+0");
    EXPECT_EQ(words::signed_text(-32768), "-32768");
    EXPECT_EQ(words::dice_text(tables::Roll{-53, true, {3, 50}}), "-(3 + 50) = -53");
    EXPECT_EQ(words::roll_owner(tables::Roll{126, true, {96, 30}}), "Tiro del programma: 96 + 30 = 126");
    EXPECT_EQ(words::roll_owner(tables::Roll{57, false, {}}), "Tiro del Master");
}

// Each roll of a consultation asked by its own question: the first as
// "Tiro", a critical that follows by its name.
TEST(Names, RollLabels)
{
    std::vector<std::string> labels;
    const auto dice = tables::fixed_dice({95, 70});
    tables::resolve_critical(Critical::grapple, 5, [&](const tables::RollRequest& r) {
        labels.push_back(words::roll_label(r));
        return dice(r);
    });
    EXPECT_EQ(labels, (std::vector<std::string>{"Tiro", "Tiro del critico da impatto 'D'"}));
}

// The choices after a spell attack: a table of critical_tables() each,
// then "No"; the one chosen follows at the attack's severity.
TEST(Names, CriticalAfterASpell)
{
    const std::vector<std::string> choices = words::follow_choices();
    ASSERT_EQ(choices.size(), tables::critical_tables().size() + 1);
    EXPECT_EQ(choices.front(), "Sì, critico da impatto");
    EXPECT_EQ(choices.back(), "No");
    const auto spell = tables::resolve_spell(tables::first_family, 3, 10, 1, tables::fixed_dice({95}));
    ASSERT_EQ(spell.spell->attack.code, 2);
    for (int choice = 1; choice <= static_cast<int>(choices.size()); ++choice) {
        auto r = spell;
        EXPECT_TRUE(words::add_chosen_critical(r, choice, tables::fixed_dice({60})));
        if (choice == static_cast<int>(choices.size())) {
            EXPECT_TRUE(r.criticals.empty()) << choices[static_cast<std::size_t>(choice - 1)];
            continue;
        }
        ASSERT_EQ(r.criticals.size(), 1u) << choices[static_cast<std::size_t>(choice - 1)];
        EXPECT_EQ(r.criticals[0].strike.table, tables::critical_tables()[static_cast<std::size_t>(choice - 1)]);
        EXPECT_EQ(r.criticals[0].strike.code, 2);
    }
    auto r = spell;
    EXPECT_FALSE(words::add_chosen_critical(r, 2, tables::fixed_dice({})));
    EXPECT_EQ(words::cap_choices(tables::first_family),
              (std::vector<std::string>{"Nessun limite", "Oltre 90 vale 91", "Oltre 110 vale 109", "Oltre 130 vale 129"}));
    EXPECT_TRUE(words::cap_choices(tables::second_family).empty());
}

// What the list keeps of a consultation: the first working in short, then
// each part's details, a later part opened by its name and its working.
struct ListingCase {
    const char* name;
    std::vector<words::Section> sections;
    words::Listing listed;
};

class Listing : public testing::TestWithParam<ListingCase> {};

TEST_P(Listing, WorkingThenDetails)
{
    const words::Listing l = words::listing(GetParam().sections);
    EXPECT_EQ(l.working, GetParam().listed.working);
    EXPECT_EQ(l.details, GetParam().listed.details);
}

std::vector<ListingCase> listing_cases()
{
    using tables::fixed_dice;
    const tables::Roll typed{77, false, {}};
    return {
        {"CriticalThenTheOneItCalls",
         words::report(tables::resolve_critical(Critical::grapple, 5, fixed_dice({95, 40})), "Critico da presa 'E'"),
         {"Tiro 95 +20 = 115 (fascia 111-116)",
          {"stordito 2 Rd · a terra · arma spezzata · torace scoperto: critico seguente",
           "Critico da impatto 'D': tiro 40 +10 = 50 (fascia 36-50)", "+5 Pf · stordito 1 Rd"}}},
        {"FailureOutsideItsTable",
         words::report(tables::resolve_failure(tables::spell_failure, 4, fixed_dice({130})), "Incantesimo fallito"),
         {"Tiro 130 +10 = 140: fuori dalla tabella", {"Nessuna riga: la tabella va da -49 a 120."}}},
        // The critical it deals not resolved: what the spell dealt is its detail.
        {"SpellAlone",
         words::report(tables::resolve_spell(tables::second_family, 5, -20, 0, fixed_dice({50})), "Attacco"),
         {"Tiro 50 -20 = 30 (fascia 29-32)", {"Danni: 6 Pf, critico di gravità 'A'."}}},
        {"StaticManoeuvre", {words::manoeuvre_report(typed, -5)}, {"Tiro 77 -5 = 72", {"Totale: 72", "Tiro del Master"}}},
        {"Dice", {words::dice_report(tables::Roll{126, true, {96, 30}}, true)}, {"96 + 30 = 126", {}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Words, Listing, testing::ValuesIn(listing_cases()),
                         [](const testing::TestParamInfo<ListingCase>& i) { return std::string(i.param.name); });

// A static manoeuvre's box: the roll, the modifier, the total and where to
// read it, after a blank line.
TEST(Report, StaticManoeuvre)
{
    const words::Section s = words::manoeuvre_report(tables::Roll{-53, true, {3, 50}}, 20);
    EXPECT_EQ(words::manoeuvre_name(20), "Manovra statica, modificatore +20");
    EXPECT_EQ(s.title, "Manovra statica");
    EXPECT_EQ(s.working, "Tiro: -(3 + 50) = -53");
    EXPECT_EQ(s.lines, (std::vector<std::string>{"Modificatore: +20", "Totale: -33", "",
                                                 "Leggi il totale sulla tabella delle manovre statiche del manuale."}));
    EXPECT_EQ(s.owner, "Tiro del programma: -(3 + 50) = -53");
}

}  // namespace
}  // namespace zedul
