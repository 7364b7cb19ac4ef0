// The effects of every row as data, row by row against the tables' columns
// (Hits, Hits/Rd, Activity or Penalty, Stunned, Fall chance, Spell and
// casting, Further effects, Follow-on critical), written out here in a
// short notation of their own; and every band edge of both kinds of table,
// pinned by a literal roll on each side.
//
// The notation, one item per effect, in any order, joined by ", ":
//   [who:][with:|without:][N%:]kind[ amount][ duration][ next]
// duration: 2rd, 10min, 4h, 3d, 2wk, 1mo, 1yr, until, fight (the rest of
// it), always (for good); "next" when it starts in the next round. A row
// whose follow-on critical falls on someone else adds "follow:who", one
// that calls it only without its condition "follow:without".
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"

namespace zedul {
namespace {

namespace tables = zedul::tables;
using tables::Kind;

using Column = std::array<const char*, 19>;

// The impact table (cim), band by band.
const Column cim = {{
    "",
    "hits 5, penalty -5",
    "hits 4, penalty -40 1rd",
    "hits 5, stun 1rd",
    "with:other, without:broken, without:useless",
    "hits 12, penalty -40, stun 2rd",
    "hits 30, stun 24rd, eye_lost, without:coma 1mo",
    "hits 8, stun 2rd, broken, injury",
    "hits 9, penalty -60, stun 2rd, down",
    "hits 25, stun fight, paralysed",
    "unconscious 4h, without:broken, without:hits 20",
    "down, dies 6rd",
    "dies",
    "hits 15, penalty -75, stun 3rd, down",
    "stun 12rd, other, dies 12rd",
    "hits 35, stun 2rd, dies 4rd",
    "stun 5rd, useless",
    "down, dies 3rd",
    "hits 25, dies",
}};

// The slash table (cta).
const Column cta = {{
    "",
    "per_round 1",
    "hits 5, without:per_round 2",
    "hits 5, per_round 1, penalty -5",
    "hits 4, per_round 2, stun 1rd",
    "hits 6, per_round 1, penalty -10, stun 2rd",
    "dies 1rd",
    "hits 10, per_round 1, useless",
    "hits 10, stun 30rd, eye_lost",
    "dies, attacker:25%:stuck 2rd",
    "hits 15, unconscious 6h, without:dies",
    "per_round 20, lost, down, unconscious",
    "down, unconscious, dies 3rd",
    "hits 10, per_round 8, penalty -10, stun 4rd",
    "per_round 15, lost, down, unconscious",
    "dies, attacker:25%:stuck 3rd",
    "per_round 12, stun 6rd, lost, down",
    "hits 20, down, paralysed always",
    "dies",
}};

// The puncture table (cpu).
const Column cpu = {{
    "",
    "hits 3",
    "hits 3, without:per_round 3",
    "hits 2, stun 1rd",
    "per_round 1, stun 1rd",
    "hits 3, penalty -25, stun 2rd",
    "dies",
    "hits 10, stun 3rd, broken",
    "penalty -50, stun 3rd",
    "down, dies 6rd",
    "hits 10, unconscious 6h, without:dies",
    "paralysed always",
    "dies",
    "hits 10, per_round 6, penalty -20, stun 4rd",
    "down, unconscious, dies 6rd",
    "thrown 3, dies, attacker:other",
    "per_round 12, down, unconscious",
    "hits 9, down, dies 6rd",
    "dies, other",
}};

// The heavy-blow table (cpe).
const Column cpe = {{
    "",
    "hits 2, penalty -5 2rd",
    "hits 4, without:per_round 7 1rd",
    "hits 5, penalty -10 2rd, thrown 1",
    "hits 5, with:other, without:hits 8, without:stun 2rd",
    "hits 8, penalty -10 10rd, injury, dropped",
    "penalty -80, down, injury, broken, useless",
    "stun 3rd, thrown 2, dropped",
    "stun 6rd, down",
    "thrown 3, down, injury, paralysed",
    "stun 6rd, thrown 3, without:unconscious 24h",
    "stun 15rd, other, with:dropped 3",
    "thrown 3, down, broken, coma 2mo",
    "hits 12, penalty -50, stun 1rd",
    "hits 9, stun 6rd, thrown 3, without:coma 4wk",
    "down, dies 12rd",
    "penalty -40, stun 7rd, thrown 2, down, broken",
    "penalty -20, stun 9rd, without:unconscious, without:broken",
    "thrown 6, dies",
}};

// The grapple table (cpr). Band 14 gives its stun no rounds; the suite
// makes it 2 Rd.
const Column cpr = {{
    "",
    "hits 2",
    "hits 3, without:stun 1rd",
    "stun 1rd, other",
    "with:penalty -50 until, without:penalty -50",
    "penalty -25, stun 2rd, disarmed, injury",
    "hits 9, down",
    "penalty -40, stun 3rd, disarmed, injury, injury",
    "no_activity, held, down",
    "penalty -60, down",
    "stun 9rd, without:broken, without:coma",
    "penalty -75, held until",
    "with:penalty -60, with:stun 3rd, without:dies",
    "penalty -10, stun 2rd, broken",
    "hits 20, down, broken, disarmed, other",
    "with:disarmed, with:stun 5rd, without:dies 6rd",
    "stun 2rd, down, weapon_broken, follow:without",
    "hits 20, penalty -80, down, broken",
    "dies",
}};

// The melee weapon failure table (tmm): on the one who failed.
const Column tmm = {{
    "action_lost 1rd",
    "with:weapon_broken",
    "hits 2, action_lost",
    "dropped",
    "penalty -40 2rd",
    "stun 2rd",
    "",
    "stun 2rd",
    "stun 3rd",
    "weapon_broken",
    "follow:friend",
    "stun 3rd",
    "penalty -60, opponent:stun 3rd",
    "down, stun 2rd, with:weapon_broken",
    "stun 4rd, weapon_broken",
    "with:thrown 10",
    "stun 3rd",
    "penalty -90 3rd",
    "down",
}};

// The missile weapon failure table (tml).
const Column tml = {{
    "action_lost 1rd",
    "action_lost 1rd",
    "action_lost 1rd, penalty -50 1rd next",
    "penalty -30 3rd next, weapon_broken",
    "stun 2rd, dropped",
    "stun 2rd",
    "hits 5, with:per_round 2, with:other",
    "weapon_broken",
    "other",
    "stun 4rd, weapon_broken",
    "penalty -30 3rd, other",
    "dropped",
    "hits 8, per_round 2, useless",
    "stun 5rd, down, other",
    "hits 5, penalty -20, stun 2rd",
    "follow:object",
    "combatant:other",
    "hits 4, per_round 2, lost",
    "hits 10, per_round 2, penalty -30, stun 3rd",
}};

// The moving manoeuvre failure table (tmo), the fall chances with them.
const Column tmo = {{
    "action_lost",
    "action_lost 1rd",
    "30%:down, manoeuvre -20 2rd",
    "45%:down, manoeuvre -30 2rd",
    "60%:down, hits 3, penalty -10",
    "75%:down, stun 2rd",
    "hits 5, penalty -10",
    "hits 3, penalty -20 3rd, down",
    "penalty -20, stun 1rd",
    "hits 8, penalty -30, stun 1rd, down, broken",
    "hits 12, penalty -20, stun 2rd, down, broken",
    "hits 14, penalty -30, stun 3rd, down, broken",
    "hits 15, penalty -50, stun 3rd, broken",
    "hits 15, penalty -50, stun 3rd, down, broken",
    "hits 10, penalty -80, stun 4rd, broken",
    "coma 1yr",
    "hits 30, down, paralysed",
    "hits 20, down, paralysed",
    "dies",
}};

// The spell failure table (tmi), with the spell and casting column.
const Column tmi = {{
    "spell_lost",
    "no_spells 1rd",
    "spell_delayed 1rd",
    "penalty -30 3rd, spell_lost",
    "stun 1rd, spell_lost, points_lost",
    "stun 2rd, spell_lost, points_lost",
    "hits 15, stun 1h, down",
    "stun 3rd, spell_lost",
    "hits 20, blind_deaf 10min",
    "hits 20, unconscious 12h",
    "hits 20, stun 3rd, spell_lost",
    "spell_turned",
    "no_spells 2wk",
    "hits 10, stun 6rd, spell_lost, down",
    "hits 25, no_spells 3wk, unconscious 3h",
    "paralysed",
    "spell_turned",
    "spell_turned",
    "spell_turned, no_spells 3mo",
}};

const char* kind_word(Kind k)
{
    switch (k) {
    case Kind::none: return "none";
    case Kind::hits: return "hits";
    case Kind::per_round: return "per_round";
    case Kind::penalty: return "penalty";
    case Kind::stun: return "stun";
    case Kind::manoeuvre_penalty: return "manoeuvre";
    case Kind::no_activity: return "no_activity";
    case Kind::action_lost: return "action_lost";
    case Kind::down: return "down";
    case Kind::thrown: return "thrown";
    case Kind::held: return "held";
    case Kind::unconscious: return "unconscious";
    case Kind::coma: return "coma";
    case Kind::paralysed: return "paralysed";
    case Kind::dies: return "dies";
    case Kind::eye_lost: return "eye_lost";
    case Kind::limb_broken: return "broken";
    case Kind::limb_useless: return "useless";
    case Kind::limb_lost: return "lost";
    case Kind::injury: return "injury";
    case Kind::disarmed: return "disarmed";
    case Kind::weapon_dropped: return "dropped";
    case Kind::weapon_broken: return "weapon_broken";
    case Kind::weapon_stuck: return "stuck";
    case Kind::no_spells: return "no_spells";
    case Kind::spell_lost: return "spell_lost";
    case Kind::spell_delayed: return "spell_delayed";
    case Kind::spell_turned: return "spell_turned";
    case Kind::magic_points_lost: return "points_lost";
    case Kind::blind_deaf: return "blind_deaf";
    case Kind::other: return "other";
    }
    return "?";
}

const char* who_word(tables::Who w)
{
    switch (w) {
    case tables::Who::subject: return "";
    case tables::Who::opponent: return "opponent";
    case tables::Who::friend_nearby: return "friend";
    case tables::Who::attacker: return "attacker";
    case tables::Who::nearest_object: return "object";
    case tables::Who::nearest_combatant: return "combatant";
    }
    return "?";
}

std::string duration_word(const tables::Duration& d)
{
    switch (d.kind) {
    case tables::Duration::unstated: return "";
    case tables::Duration::until: return "until";
    case tables::Duration::rest_of_fight: return "fight";
    case tables::Duration::permanent: return "always";
    case tables::Duration::timed: break;
    }
    const char* unit = "";
    switch (d.unit) {
    case tables::Unit::rounds: unit = "rd"; break;
    case tables::Unit::minutes: unit = "min"; break;
    case tables::Unit::hours: unit = "h"; break;
    case tables::Unit::days: unit = "d"; break;
    case tables::Unit::weeks: unit = "wk"; break;
    case tables::Unit::months: unit = "mo"; break;
    case tables::Unit::years: unit = "yr"; break;
    }
    return std::to_string(d.count) + unit;
}

// The data of a row in the notation, items sorted.
std::vector<std::string> noted(const tables::Effects& fx)
{
    std::vector<std::string> items;
    for (const tables::Effect& e : fx) {
        std::string item;
        if (e.who != tables::Who::subject) {
            item += std::string(who_word(e.who)) + ":";
        }
        if (e.when == tables::Case::with) {
            item += "with:";
        } else if (e.when == tables::Case::without) {
            item += "without:";
        }
        if (e.chance) {
            item += std::to_string(e.chance) + "%:";
        }
        item += kind_word(e.kind);
        if (e.amount) {
            item += " " + std::to_string(e.amount);
        }
        if (const std::string d = duration_word(e.lasts); !d.empty()) {
            item += " " + d;
        }
        if (e.starts == tables::Start::next_round) {
            item += " next";
        }
        items.push_back(item);
    }
    if (fx.follow_on != tables::Who::subject) {
        items.push_back(std::string("follow:") + who_word(fx.follow_on));
    }
    if (fx.follow_when == tables::Case::without) {
        items.push_back("follow:without");
    } else if (fx.follow_when == tables::Case::with) {
        items.push_back("follow:with");
    }
    std::sort(items.begin(), items.end());
    return items;
}

// A transcription split into its items, sorted.
std::vector<std::string> items_of(const std::string& text)
{
    std::vector<std::string> items;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(", ", at);
        items.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    std::sort(items.begin(), items.end());
    return items;
}

struct TableCase {
    const char* name;
    const tables::Table* rows;
    const Column* column;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

const TableCase all_tables[] = {
    {"cim", &tables::impact_table.rows, &cim},          {"cta", &tables::slash_table.rows, &cta},
    {"cpu", &tables::puncture_table.rows, &cpu},        {"cpe", &tables::heavy_blow_table.rows, &cpe},
    {"cpr", &tables::grapple_table.rows, &cpr},         {"tmm", &tables::melee_failure.rows, &tmm},
    {"tml", &tables::missile_failure.rows, &tml},       {"tmo", &tables::manoeuvre_failure.rows, &tmo},
    {"tmi", &tables::spell_failure.rows, &tmi},
};

class RowEffects : public ::testing::TestWithParam<TableCase> {};

// Every row's data says what its columns say, and no more.
TEST_P(RowEffects, AgreeWithTheColumns)
{
    const TableCase& c = GetParam();
    for (std::size_t band = 0; band < tables::band_count; ++band) {
        EXPECT_EQ(noted((*c.rows)[band].effects), items_of((*c.column)[band])) << c.name << " band " << band + 1;
    }
}

// A condition is stated exactly where an effect or the follow-on depends
// on it, in both its cases' words; a follow-on target only where a
// critical is called.
TEST_P(RowEffects, ConditionsAndTargetsWhereTheyBelong)
{
    const TableCase& c = GetParam();
    for (std::size_t band = 0; band < tables::band_count; ++band) {
        const tables::Row& row = (*c.rows)[band];
        const std::string items = (*c.column)[band];
        const bool conditional = items.find("with") != std::string::npos;
        EXPECT_EQ(row.effects.condition.stated(), conditional) << c.name << " band " << band + 1;
        EXPECT_EQ(row.effects.condition.fails.empty(), !conditional) << c.name << " band " << band + 1;
        if (!row.follow) {
            EXPECT_EQ(row.effects.follow_on, tables::Who::subject) << c.name << " band " << band + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, RowEffects, ::testing::ValuesIn(all_tables),
                         [](const auto& info) { return std::string(info.param.name); });

// The conditions of the rows that the master meets most, in their words.
TEST(RowEffects, ConditionsInTheirWords)
{
    EXPECT_EQ(tables::impact_table.rows[6].effects.condition.fails, "senza elmo");
    EXPECT_EQ(tables::impact_table.rows[4].effects.condition.fails, "senza scudo");
    EXPECT_EQ(tables::grapple_table.rows[2].effects.condition.fails, "braccio scoperto");
    EXPECT_EQ(tables::melee_failure.rows[15].effects.condition.holds, "a cavallo");
    EXPECT_EQ(tables::grapple_table.rows[4].effects.list[0].lasts.event, "si libera");
}

// Modified rolls on each side of every edge of the critical strike
// tables, with the band that holds them; the outer bands open.
struct Edge {
    int roll;
    int band;
};

const Edge critical_edges[] = {
    {-32818, 1}, {-49, 1}, {0, 1},     {5, 1},     {6, 2},     {20, 2},    {21, 3},     {35, 3},
    {36, 4},     {50, 4},  {51, 5},    {65, 5},    {66, 6},    {79, 6},    {80, 7},     {81, 8},
    {86, 8},     {87, 9},  {89, 9},    {90, 10},   {91, 11},   {96, 11},   {97, 12},    {99, 12},
    {100, 13},   {101, 14}, {106, 14}, {107, 15},  {109, 15},  {110, 16},  {111, 17},   {116, 17},
    {117, 18},   {119, 18}, {120, 19}, {121, 19},  {32787, 19},
};

// The same for the failure tables, closed at -49 and 120 (band 0: none).
const Edge failure_edges[] = {
    {-32768, 0}, {-50, 0}, {-49, 1},   {5, 1},     {6, 2},     {20, 2},    {21, 3},    {35, 3},
    {36, 4},     {50, 4},  {51, 5},    {65, 5},    {66, 6},    {79, 6},    {80, 7},    {81, 8},
    {86, 8},     {87, 9},  {89, 9},    {90, 10},   {91, 11},   {96, 11},   {97, 12},   {99, 12},
    {100, 13},   {101, 14}, {106, 14}, {107, 15},  {109, 15},  {110, 16},  {111, 17},  {116, 17},
    {117, 18},   {119, 18}, {120, 19}, {121, 0},   {32767, 0},
};

// A modified roll of a critical strike from a die and a severity code:
// 'E' (+20) above 100, 't' (-50) below 1, 'C' otherwise; far out, the
// widest die.
TEST(BandEdges, CriticalStrikeTables)
{
    for (const Edge& e : critical_edges) {
        std::int16_t die = static_cast<std::int16_t>(e.roll);
        std::int16_t code = 3;
        if (e.roll > 100) {
            die = static_cast<std::int16_t>(e.roll - 20);
            code = 5;
        } else if (e.roll < 1) {
            die = static_cast<std::int16_t>(e.roll + 50);
            code = 6;
        }
        for (const tables::CriticalTable* t : tables::critical_tables()) {
            const auto s = tables::look_up_critical(t->kind, die, code);
            ASSERT_EQ(s.modified, e.roll);
            EXPECT_EQ(s.band.number, e.band) << t->entry << " at " << e.roll;
            EXPECT_EQ(s.row, &t->rows[static_cast<std::size_t>(e.band - 1)]) << t->entry << " at " << e.roll;
        }
    }
}

TEST(BandEdges, FailureTables)
{
    for (const Edge& e : failure_edges) {
        for (const tables::FailureTable* t : {&tables::melee_failure, &tables::missile_failure,
                                              &tables::manoeuvre_failure, &tables::spell_failure}) {
            const auto f = tables::look_up_failure(*t, static_cast<std::int16_t>(e.roll), 0);
            EXPECT_EQ(f.band ? f.band->number : 0, e.band) << t->entry << " at " << e.roll;
            if (e.band == 0) {
                EXPECT_EQ(f.row, nullptr) << t->entry << " at " << e.roll;
            } else {
                EXPECT_EQ(f.row, &t->rows[static_cast<std::size_t>(e.band - 1)]) << t->entry << " at " << e.roll;
            }
        }
    }
}

}  // namespace
}  // namespace zedul
