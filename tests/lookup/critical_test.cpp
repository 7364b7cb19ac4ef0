// The critical strike tables as data: every band of every table through
// the lookup, the severity modifiers, the rows quoted for the tables and
// the one follow-on critical among them.
#include "tables/critical/lookup.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/text/text.hpp"

namespace zedul {
namespace {

using tables::Critical;
using tables::CriticalTable;

constexpr std::size_t bands = tables::band_count;

// What a row must state: hits at once, hits per Rd, penalty to activity,
// rounds of stun (0 for none), and other figures or words of its further
// effects.
struct Effects {
    int lines;
    int hits;
    int per_rd;
    int activity;
    int stun;
    std::vector<std::string> more;
};

using TableEffects = std::array<Effects, bands>;

const TableEffects impact_effects = {{
    {1, 0, 0, 0, 0, {"nessun danno"}},
    {1, 5, 0, -5, 0, {}},
    {1, 4, 0, -40, 0, {"per 1 Rd"}},
    {1, 5, 0, 0, 1, {}},
    {2, 0, 0, 0, 0, {"scudo", "spalla", "braccio"}},
    {1, 12, 0, -40, 2, {}},
    {2, 30, 0, 0, 24, {"occhio", "elmo", "coma per 1 mese"}},
    {2, 8, 0, 0, 2, {"tendini"}},
    {1, 9, 0, -60, 2, {}},
    {2, 25, 0, 0, 0, {"stordito per il resto del combattimento", "paralizzato"}},
    {2, 0, 0, 0, 0, {"4 ore", "elmo", "20 Pf"}},
    {2, 0, 0, 0, 0, {"muore in 6 Rd"}},
    {1, 0, 0, 0, 0, {"muore"}},
    {2, 15, 0, -75, 3, {"terra"}},
    {2, 0, 0, 0, 12, {"respirare", "muore"}},
    {2, 35, 0, 0, 2, {"4 Rd", "muore"}},
    {2, 0, 0, 0, 5, {"inservibile"}},
    {2, 0, 0, 0, 0, {"muore in 3 Rd"}},
    {2, 25, 0, 0, 0, {"muore"}},
}};

const TableEffects slash_effects = {{
    {1, 0, 0, 0, 0, {"nessun danno"}},
    {1, 0, 1, 0, 0, {}},
    {1, 5, 0, 0, 0, {"2 Pf per Rd", "protett"}},
    {1, 5, 1, -5, 0, {}},
    {1, 4, 2, 0, 1, {}},
    {1, 6, 1, -10, 2, {}},
    {2, 0, 0, 0, 0, {"muore dopo 1 Rd"}},
    {2, 10, 1, 0, 0, {"inservibile"}},
    {1, 10, 0, 0, 30, {"occhio"}},
    {2, 0, 0, 0, 0, {"muore", "25%", "2 Rd"}},
    {2, 15, 0, 0, 0, {"6 ore", "elmo", "muore"}},
    {2, 0, 20, 0, 0, {"gamba", "sensi"}},
    {2, 0, 0, 0, 0, {"sensi", "muore in 3 Rd"}},
    {2, 10, 8, -10, 4, {}},
    {2, 0, 15, 0, 0, {"braccio", "sensi"}},
    {2, 0, 0, 0, 0, {"muore", "25%", "3 Rd"}},
    {1, 0, 12, 0, 6, {"Mano", "terra"}},
    {2, 20, 0, 0, 0, {"Paralizzato", "collo"}},
    {2, 0, 0, 0, 0, {"cervello", "muore"}},
}};

const TableEffects puncture_effects = {{
    {1, 0, 0, 0, 0, {"nessun danno"}},
    {1, 3, 0, 0, 0, {}},
    {1, 3, 0, 0, 0, {"3 Pf per Rd", "protett"}},
    {1, 2, 0, 0, 1, {}},
    {1, 0, 1, 0, 1, {}},
    {1, 3, 0, -25, 2, {}},
    {2, 0, 0, 0, 0, {"collo", "muore"}},
    {1, 10, 0, 0, 3, {"braccio"}},
    {2, 0, 0, -50, 3, {}},
    {2, 0, 0, 0, 0, {"muore in 6 Rd"}},
    {2, 10, 0, 0, 0, {"6 ore", "elmo", "muore"}},
    {2, 0, 0, 0, 0, {"paralizzato", "collo"}},
    {1, 0, 0, 0, 0, {"occhio", "muore"}},
    {2, 10, 6, -20, 4, {}},
    {2, 0, 0, 0, 0, {"sensi", "6 Rd"}},
    {2, 0, 0, 0, 0, {"3m", "muore", "3 Rd"}},
    {2, 0, 12, 0, 0, {"sensi"}},
    {2, 9, 0, 0, 0, {"muore dopo 6 Rd"}},
    {2, 0, 0, 0, 0, {"udito"}},
}};

const TableEffects heavy_blow_effects = {{
    {1, 0, 0, 0, 0, {"nessun danno"}},
    {1, 2, 0, -5, 0, {"per 2 Rd"}},
    {1, 4, 0, 0, 0, {"7 Pf", "1 Rd", "protett"}},
    {2, 5, 0, -10, 0, {"per 2 Rd", "1m"}},
    {2, 5, 0, 0, 0, {"scudo", "8 Pf", "stordito per 2 Rd"}},
    {2, 8, 0, -10, 0, {"per 10 Rd", "arma"}},
    {2, 0, 0, -80, 0, {"terra", "gamba"}},
    {2, 0, 0, 0, 3, {"2m"}},
    {2, 0, 0, 0, 6, {"faccia"}},
    {2, 0, 0, 0, 0, {"3m", "paralizzato"}},
    {2, 0, 0, 0, 6, {"3m", "elmo", "24 ore"}},
    {3, 0, 0, 0, 15, {"ginocchio", "3m"}},
    {3, 0, 0, 0, 0, {"3m", "braccia", "coma per 2 mesi"}},
    {1, 12, 0, -50, 1, {}},
    {2, 9, 0, 0, 6, {"3m", "elmo", "4 settimane"}},
    {2, 0, 0, 0, 0, {"muore in 12 Rd"}},
    {2, 0, 0, -40, 7, {"2m", "tibia"}},
    {2, 0, 0, -20, 9, {"scudo", "braccio"}},
    {2, 0, 0, 0, 0, {"6m", "muore"}},
}};

// Band 14 names a stun without rounds; the table gives it 2 Rd.
const TableEffects grapple_effects = {{
    {1, 0, 0, 0, 0, {"opportunità"}},
    {1, 2, 0, 0, 0, {}},
    {1, 3, 0, 0, 0, {"armatura", "stordito per 1 Rd"}},
    {1, 0, 0, 0, 1, {"coscia", "libera"}},
    {2, 0, 0, -50, 0, {"scudo", "libera"}},
    {2, 0, 0, -25, 2, {"disarmato", "polso"}},
    {1, 9, 0, 0, 0, {"cade"}},
    {2, 0, 0, -40, 3, {"disarmato"}},
    {2, 0, 0, 0, 0, {"terra", "cosciente", "nessuna attività"}},
    {1, 0, 0, -60, 0, {"cade"}},
    {2, 0, 0, 0, 9, {"elmo", "coma"}},
    {2, 0, 0, -75, 0, {"libera"}},
    {2, 0, 0, 0, 0, {"armatura", "-60 all", "stordito per 3 Rd", "muore"}},
    {1, 0, 0, -10, 2, {"costola"}},
    {2, 20, 0, 0, 0, {"braccio", "disarmato"}},
    {2, 0, 0, 0, 0, {"armatura", "stordito per 5 Rd", "entro 6 Rd"}},
    {3, 0, 0, 0, 2, {"'D'", "impatto", "torace"}},
    {2, 20, 0, -80, 0, {"anca", "braccio"}},
    {2, 0, 0, 0, 0, {"muore"}},
}};

const TableEffects& effects_of(Critical table)
{
    switch (table) {
    case Critical::impact: return impact_effects;
    case Critical::slash: return slash_effects;
    case Critical::puncture: return puncture_effects;
    case Critical::heavy_blow: return heavy_blow_effects;
    default: return grapple_effects;
    }
}


// The row's lines as one text.
std::string said(const tables::Row& row)
{
    std::string text;
    for (std::size_t i = 0; i < row.count(); ++i) {
        text += (i ? " " : "") + std::string(row.lines[i]);
    }
    return text;
}

// A die roll of 1 to 100 and a severity code that give the modified roll m:
// below 1 with 't' (-50), above 100 with 'E' (+20), otherwise with 'C' (0).
struct Throw {
    int die;
    std::int16_t code;
};

Throw throw_for(int m)
{
    if (m < 1) {
        return {m + 50, 6};
    }
    if (m > 100) {
        return {m - 20, 5};
    }
    return {m, 3};
}

// True when fragment occurs in text and, if it starts with a digit, not
// right after another digit ("2 Rd" must not match inside "12 Rd").
bool states(const std::string& text, const std::string& fragment, const char* not_followed_by = nullptr)
{
    const bool numeric = !fragment.empty() && fragment[0] >= '0' && fragment[0] <= '9';
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
        if (numeric && at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') {
            continue;
        }
        if (not_followed_by && text.compare(at + fragment.size(), std::string(not_followed_by).size(),
                                            not_followed_by) == 0) {
            continue;
        }
        return true;
    }
    return false;
}

void expect_states(const std::string& text, const Effects& e)
{
    if (e.hits) {
        EXPECT_TRUE(states(text, std::to_string(e.hits) + " Pf", " per")) << "hits " << e.hits << ": " << text;
    }
    if (e.per_rd) {
        const std::string p = std::to_string(e.per_rd) + " Pf per ";
        EXPECT_TRUE(states(text, p + "Rd") || states(text, p + "round")) << "per Rd " << e.per_rd << ": " << text;
    }
    if (e.activity) {
        const std::string p = std::to_string(e.activity);
        EXPECT_TRUE(states(text, p + " all'attività") || states(text, p + " alle attività"))
            << "activity " << e.activity << ": " << text;
    }
    if (e.stun) {
        EXPECT_TRUE(states(text, "tordito per " + std::to_string(e.stun) + " Rd")) << "stun " << e.stun << ": " << text;
    }
    for (const std::string& m : e.more) {
        EXPECT_TRUE(states(text, m)) << "\"" << m << "\": " << text;
    }
}

// Both ends of every band of every table, as far as a roll of 1 to 100 with
// a severity modifier reaches (-49 to 120).
struct BandCase {
    std::size_t table;
    std::size_t band;
    int modified;
};

std::vector<BandCase> band_cases()
{
    std::vector<BandCase> cases;
    for (std::size_t t = 0; t < tables::critical_tables().size(); ++t) {
        for (const tables::Band& b : tables::closed_bands) {
            const auto band = static_cast<std::size_t>(b.number - 1);
            cases.push_back({t, band, b.low});
            if (b.high != b.low) {
                cases.push_back({t, band, b.high});
            }
        }
    }
    return cases;
}

std::string signed_name(int n) { return (n < 0 ? "minus" : "") + std::to_string(n < 0 ? -n : n); }

class CriticalBand : public ::testing::TestWithParam<BandCase> {};

// The lookup finds the band and its row, with the modifier it applied; the
// row has the listed number of lines and states the row's effects; only the
// grapple table's band 17 names a follow-on critical.
TEST_P(CriticalBand, FindsTheRowOfItsBand)
{
    const BandCase& c = GetParam();
    const CriticalTable& table = *tables::critical_tables()[c.table];
    const Throw th = throw_for(c.modified);
    const tables::CriticalStrike s = tables::look_up_critical(table.kind, static_cast<std::int16_t>(th.die), th.code);

    EXPECT_EQ(s.table, &table);
    EXPECT_EQ(s.roll, th.die);
    EXPECT_EQ(s.code, th.code);
    EXPECT_EQ(s.modified, c.modified);
    EXPECT_EQ(s.modifier, c.modified - th.die);
    EXPECT_EQ(s.band.number, static_cast<int>(c.band + 1));
    EXPECT_EQ(s.band.open_below(), c.band == 0);
    EXPECT_EQ(s.band.open_above(), c.band == bands - 1);
    EXPECT_LE(s.band.low, c.modified);
    EXPECT_GE(s.band.high, c.modified);
    ASSERT_EQ(s.row, &table.rows[c.band]);

    const Effects& e = effects_of(table.kind)[c.band];
    EXPECT_EQ(s.row->count(), static_cast<std::size_t>(e.lines));
    expect_states(said(*s.row), e);
    EXPECT_EQ(static_cast<bool>(s.row->follow), table.kind == Critical::grapple && c.band == 16);
}

INSTANTIATE_TEST_SUITE_P(AllTables, CriticalBand, ::testing::ValuesIn(band_cases()),
                         [](const ::testing::TestParamInfo<BandCase>& info) {
                             return std::string(tables::critical_tables()[info.param.table]->entry) + "_band" +
                                    std::to_string(info.param.band + 1) + "_at" + signed_name(info.param.modified);
                         });

// The rows of one table are all different, so a row tells its band.
TEST(CriticalTables, RowsOfATableAreDistinct)
{
    for (const CriticalTable* t : tables::critical_tables()) {
        for (std::size_t i = 0; i < bands; ++i) {
            for (std::size_t j = i + 1; j < bands; ++j) {
                EXPECT_NE(said(t->rows[i]), said(t->rows[j])) << t->entry << " bands " << i + 1 << " and " << j + 1;
            }
        }
    }
}

// Each table is found by its kind, and names itself once: its entry point,
// its name in the lists and its announcement all differ from the others'.
TEST(CriticalTables, EachKindHasItsOwnTableAndNames)
{
    const auto all = tables::critical_tables();
    ASSERT_EQ(all.size(), 5u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(tables::critical_table(all[i]->kind), all[i]);
        EXPECT_TRUE(all[i]->announcement.starts_with("critico da ")) << all[i]->announcement;
        EXPECT_TRUE(all[i]->announcement.ends_with(all[i]->word()));
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(all[i]->kind, all[j]->kind);
            EXPECT_NE(all[i]->entry, all[j]->entry);
            EXPECT_NE(all[i]->name, all[j]->name);
            EXPECT_NE(all[i]->word(), all[j]->word());
        }
    }
    EXPECT_EQ(tables::critical_table(Critical::none), nullptr);
    EXPECT_EQ(tables::impact_table.announcement, "critico da impatto");
    EXPECT_EQ(tables::slash_table.announcement, "critico da taglio");
    EXPECT_EQ(tables::puncture_table.word(), "punta");
}

struct ModifierCase {
    std::int16_t code;
    int die;
    int band;  // 1 to 19
};

class SeverityModifier : public ::testing::TestWithParam<ModifierCase> {};

// The severity code shifts the roll: each case is a die roll that lands
// right at the edge of a band once shifted, in every table alike.
TEST_P(SeverityModifier, ShiftsTheRollIntoItsBand)
{
    const ModifierCase& c = GetParam();
    for (const CriticalTable* t : tables::critical_tables()) {
        const auto s = tables::look_up_critical(t->kind, static_cast<std::int16_t>(c.die), c.code);
        EXPECT_EQ(s.band.number, c.band) << t->entry << " code " << c.code << " die " << c.die;
        EXPECT_EQ(s.row, &t->rows[static_cast<std::size_t>(c.band - 1)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, SeverityModifier,
                         ::testing::Values(ModifierCase{6, 55, 1}, ModifierCase{6, 56, 2}, ModifierCase{6, 1, 1},
                                           ModifierCase{6, 100, 4}, ModifierCase{1, 25, 1}, ModifierCase{1, 26, 2},
                                           ModifierCase{1, 100, 7}, ModifierCase{2, 15, 1}, ModifierCase{2, 16, 2},
                                           ModifierCase{2, 100, 10}, ModifierCase{3, 80, 7}, ModifierCase{0, 80, 7},
                                           ModifierCase{7, 80, 7}, ModifierCase{-1, 80, 7},
                                           ModifierCase{-32768, 80, 7}, ModifierCase{32767, 80, 7},
                                           ModifierCase{0, 5, 1}, ModifierCase{0, 100, 13}, ModifierCase{4, 69, 6},
                                           ModifierCase{4, 70, 7}, ModifierCase{4, 100, 16}, ModifierCase{5, 90, 16},
                                           ModifierCase{5, 97, 18}, ModifierCase{5, 99, 18}, ModifierCase{5, 100, 19},
                                           ModifierCase{5, 1, 3}, ModifierCase{3, 79, 6}, ModifierCase{3, 81, 8},
                                           ModifierCase{3, 89, 9}, ModifierCase{3, 91, 11}, ModifierCase{3, 99, 12},
                                           ModifierCase{4, 91, 14}, ModifierCase{4, 99, 15}, ModifierCase{5, 91, 17}),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) {
                             return "code" + signed_name(info.param.code) + "_die" + std::to_string(info.param.die);
                         });

// The working of a lookup: 95 at 'E' is 95 + 20 = 115, in the band 111 to 116.
TEST(CriticalLookup, TellsTheModifierTheModifiedRollAndTheBand)
{
    const auto s = tables::look_up_critical(Critical::impact, 95, 5);
    EXPECT_EQ(s.roll, 95);
    EXPECT_EQ(s.modifier, 20);
    EXPECT_EQ(s.modified, 115);
    EXPECT_EQ(s.band, (tables::Band{17, 111, 116}));
    const auto t = tables::look_up_critical(Critical::slash, 30, 6);
    EXPECT_EQ(t.modifier, -50);
    EXPECT_EQ(t.modified, -20);
    EXPECT_EQ(t.band.number, 1);
    EXPECT_TRUE(t.band.open_below());
    EXPECT_EQ(t.band.high, 5);
}

// A roll is shifted in a wide int: nothing wraps round at the ends of the
// 16-bit range.
TEST(CriticalLookup, ExtremeRollsDoNotWrap)
{
    for (const CriticalTable* t : tables::critical_tables()) {
        EXPECT_EQ(tables::look_up_critical(t->kind, 32767, 5).modified, 32787) << t->entry;
        EXPECT_EQ(tables::look_up_critical(t->kind, 32767, 5).band.number, 19) << t->entry;
        EXPECT_EQ(tables::look_up_critical(t->kind, 32767, 3).band.number, 19) << t->entry;
        EXPECT_EQ(tables::look_up_critical(t->kind, -32768, 6).modified, -32818) << t->entry;
        EXPECT_EQ(tables::look_up_critical(t->kind, -32768, 6).band.number, 1) << t->entry;
    }
}

// The grapple table's band 17 calls the impact table at severity D; it is
// the only follow-on critical of the five tables, and its three lines say so.
TEST(CriticalFollowOn, OnlyGrappleBand17CallsImpactD)
{
    int calls = 0;
    for (const CriticalTable* t : tables::critical_tables()) {
        for (const tables::Row& row : t->rows) {
            calls += row.follow ? 1 : 0;
        }
    }
    EXPECT_EQ(calls, 1);
    const tables::Row& row = tables::grapple_table.rows[16];
    EXPECT_EQ(row.follow.table, Critical::impact);
    EXPECT_EQ(row.follow.code, 4);
    EXPECT_EQ(row.lines[0], "Presa ai piedi.");
    EXPECT_EQ(row.lines[1], "Inciampa, cade, rompe l'arma nell'impatto e resta stordito per 2 Rd.");
    EXPECT_EQ(row.lines[2], "Se il torace non è protetto da armatura: subisce un critico 'D' da impatto:");
}

// The sprain of the grapple table's band 8 is worded as Italian says it.
TEST(CriticalTables, GrappleBand8SpeaksOfASprain)
{
    const std::string text = said(tables::grapple_table.rows[7]);
    EXPECT_NE(text.find("una distorsione ai legamenti"), std::string::npos) << text;
    EXPECT_EQ(text.find("legamenti distorti"), std::string::npos) << text;
}

struct SampleCase {
    const char* name;
    const CriticalTable* table;
    int band;
    std::vector<std::string> lines;
};

class SampleRow : public ::testing::TestWithParam<SampleCase> {};

// The rows quoted for the tables are stored exactly as quoted.
TEST_P(SampleRow, IsStoredAsQuoted)
{
    const SampleCase& c = GetParam();
    const tables::Row& row = c.table->rows[static_cast<std::size_t>(c.band - 1)];
    ASSERT_EQ(row.count(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(row.lines[i], c.lines[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Quoted, SampleRow,
    ::testing::Values(
        SampleCase{"cim_band1", &tables::impact_table, 1, {"Colpo vibrato debolmente. nessun danno addizionale."}},
        SampleCase{"cim_band14", &tables::impact_table, 14,
                   {"Il colpo rompe l'anca:+15 Pf,-75 all'attività. Il bersaglio è gettato a",
                    "terra e stordito per 3 Rd."}},
        SampleCase{"cta_band1", &tables::slash_table, 1, {"Colpo vibrato debolmente. nessun danno addizionale."}},
        SampleCase{"cta_band2", &tables::slash_table, 2, {"Ferita leggera al polpaccio. 1 Pf per Rd."}},
        SampleCase{"cta_band18", &tables::slash_table, 18,
                   {"Colonna vertebrale tranciata. Il bersaglio cade a terra immediatamente.",
                    "Paralizzato permanentemente dal collo in giù +20 Pf."}},
        SampleCase{"cpu_band1", &tables::puncture_table, 1, {"Colpo di striscio nessun danno addizionale."}},
        SampleCase{"cpu_band17", &tables::puncture_table, 17,
                   {"Perforata la gamba. Arteria tranciata. Il bersaglio si accascia,",
                    "perde i sensi. 12 Pf per round."}},
        SampleCase{"cpe_band14", &tables::heavy_blow_table, 14,
                   {"Il colpo spacca una gamba: 12 Pf,-50 all'attività. Stordito per 1 Rd."}},
        SampleCase{"cpe_band13", &tables::heavy_blow_table, 13,
                   {"Violento colpo alla cassa toracica. Il bersaglio viene gettato a terra 3m",
                    "lateralmente e subisce la frattura di entrambe le braccia.", "vittima in coma per 2 mesi."}},
        SampleCase{"cpr_band1", &tables::grapple_table, 1, {"Un'opportunità sprecata."}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zedul
