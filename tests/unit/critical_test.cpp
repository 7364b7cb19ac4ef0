/*
 * Checks the five critical tables against expected effects kept here as data. A wanted modified
 * roll is turned by throw_for into a die roll and a severity code; run feeds the die to an entry
 * point through ForcedDice, while run_critico hands the roll straight to critico, and both return
 * the captured text. That text is split into outcome lines, stripped of bars and padding, and
 * searched for the figures and words of its band. Further tests cover severity shifts, 16-bit
 * extremes, the grapple table's follow-on impact critical, resolve_critical and rows quoted word
 * for word.
 */
#include "tables/critical/critical.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/console.hpp"
#include "core/text.hpp"
#include "core/tiro.hpp"

namespace zedul {
namespace {

using tables::Critical;

// Each table has 19 rows. The arrays are indexed from 0, so index 16 is band 17.
constexpr std::size_t bands = 19;

struct TableInfo {
    Critical table;
    void (*entry)(std::int16_t);
    const char* name;
};

// The order is relied on: tests address tables by index, 0 for impact and 4 for grapple in
// GrappleFollowOn, 0 to 4 in the SampleRow cases.
constexpr std::array<TableInfo, 5> all_tables = {{
    {Critical::impact, cim, "cim"},
    {Critical::slash, cta, "cta"},
    {Critical::puncture, cpu, "cpu"},
    {Critical::heavy_blow, cpe, "cpe"},
    {Critical::grapple, cpr, "cpr"},
}};

// Lowest and highest modified roll of each band, as the tables are laid
// out (band 1 is open below, band 19 above; these are the ends that a
// roll of 1 to 100 with a severity modifier can reach).
constexpr std::array<int, bands> band_low = {
    -49, 6, 21, 36, 51, 66, 80, 81, 87, 90, 91, 97, 100, 101, 107, 110, 111, 117, 120};
// Each end is one below the next band's start, so the bands leave no gap. Bands 7, 10, 13, 16 and
// 19 hold a single roll here: 80, 90, 100, 110 and 120.
constexpr std::array<int, bands> band_high = {
    5, 20, 35, 50, 65, 79, 80, 86, 89, 90, 96, 99, 100, 106, 109, 110, 116, 119, 120};

// What a row must state: hits at once, hits per Rd, penalty to activity,
// rounds of stun (0 for none), and other figures or words of its further
// effects.
struct Effects {
    // Outcome lines printed for the row itself, without those of a follow-on critical.
    int lines;
    // A 0 here or in the next three figures means that expect_states does not look for it, not
    // that the row is shown to lack it.
    int hits;
    int per_rd;
    int activity;
    int stun;
    // Fragments searched for as written, capitals included. They also take figures that do not fit
    // the fields above, such as a second amount of hits.
    std::vector<std::string> more;
};

using TableEffects = std::array<Effects, bands>;

// One row per band, in order. Band 14, reached by a modified roll of 101, is the entry with 15
// hits, -75 and 3 rounds: it prints "+15 Pf,-75 all'attività" and "stordito per 3 Rd" over two
// lines.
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

// Stems such as "protett" match whatever ending follows. In band 3 the loss per Rd is a fragment,
// so per_rd stays 0; band 2, "1 Pf per Rd", uses the field.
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

// Band 17 words its loss as "12 Pf per round", which is why expect_states accepts "round" as well
// as "Rd".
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

// Band 5 names two amounts of hits: 5 goes into the field, 8 into the fragments. Bands 12 and 13
// are the rows of three lines.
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

// Pass one of the five real tables: the default branch stands for grapple, so another value such
// as Critical::none would get the grapple rows too.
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

// A die roll and a severity code that give the modified roll m.
struct Throw {
    int die;
    std::int16_t code;
};

// Keeps the die within 1 to 100 for m from -49 to 120. Code 6 takes 50 off, code 5 adds 20 and
// code 3 changes nothing: -49 becomes die 1 with code 6, 120 becomes die 100 with code 5, and 80
// stays 80.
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

// The outcome lines of a printed text, each without its leading "\n".
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    if (text.empty() || text.front() != '\n') {
        ADD_FAILURE() << "output does not start with a line break: " << text;
        return lines;
    }
    std::size_t start = 1;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // On the last line end is npos, and substr cuts the oversized length down to what remains.
        // A closing line break would yield one more, empty line and upset the count.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

// The text of an outcome line between its bars, spaces trimmed.
std::string inner(const std::string& line)
{
    const std::string bar = "│";
    // Cuts by bytes, three for each bar in UTF-8, so the line has to begin and end with one.
    std::string text = line.substr(bar.size(), line.size() - 2 * bar.size());
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// What an entry point prints for the given die rolls.
std::string run(const TableInfo& t, std::vector<int> dice, std::int16_t code)
{
    con::Capture capture;
    // Supplies the rolls in order. remaining() and overrun() together pin the number of rolls
    // exactly: none left over and none asked for beyond the list.
    ForcedDice forced(dice);
    t.entry(code);
    EXPECT_EQ(forced.remaining(), 0u) << t.name << " took fewer die rolls than given";
    EXPECT_FALSE(forced.overrun()) << t.name << " took more die rolls than given";
    return capture.text();
}

// t is the roll before the severity shift and c the severity code. dice holds only the rolls
// critico makes itself; with the default empty list a single roll counts as an overrun.
std::string run_critico(Critical table, std::int16_t t, std::int16_t c, std::vector<int> dice = {})
{
    con::Capture capture;
    ForcedDice forced(dice);
    critico(table, t, c);
    EXPECT_EQ(forced.remaining(), 0u);
    EXPECT_FALSE(forced.overrun());
    return capture.text();
}

// The row of a band, as critico prints it for the band's lowest roll
// (tables without follow-ons only, or grapple away from band 17).
std::string row_of(Critical table, std::size_t band)
{
    const Throw th = throw_for(band_low[band]);
    return run_critico(table, static_cast<std::int16_t>(th.die), th.code);
}

// True when fragment occurs in text and, if it starts with a digit, not
// right after another digit ("2 Rd" must not match inside "12 Rd").
bool states(const std::string& text, const std::string& fragment, const char* not_followed_by = nullptr)
{
    const bool numeric = !fragment.empty() && fragment[0] >= '0' && fragment[0] <= '9';
    // A rejected match does not end the search; it goes on one character later, since the wanted
    // figure may follow.
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
        if (numeric && at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') {
            continue;
        }
        // Keeps an immediate loss apart from a running one: with " per" passed here, "5 Pf" is not
        // found in "5 Pf per Rd".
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
        // The first letter is left out so that "Stordito" and "stordito" both match.
        EXPECT_TRUE(states(text, "tordito per " + std::to_string(e.stun) + " Rd")) << "stun " << e.stun << ": " << text;
    }
    for (const std::string& m : e.more) {
        EXPECT_TRUE(states(text, m)) << "\"" << m << "\": " << text;
    }
}

// One die roll per table, band and end of band.
struct BandCase {
    std::size_t table;
    std::size_t band;
    int modified;
};

std::vector<BandCase> band_cases()
{
    std::vector<BandCase> cases;
    for (std::size_t t = 0; t < all_tables.size(); ++t) {
        for (std::size_t b = 0; b < bands; ++b) {
            cases.push_back({t, b, band_low[b]});
            // A band of one roll gets one case, as a second would repeat it and its test name.
            // That makes 33 cases per table and 165 in all.
            if (band_high[b] != band_low[b]) {
                cases.push_back({t, b, band_high[b]});
            }
        }
    }
    return cases;
}

class CriticalBand : public ::testing::TestWithParam<BandCase> {};

// Every band of every table: the listed number of lines, each a full
// outcome line with its text centred, stating the row's effects; only the
// grapple table's band 17 calls a follow-on critical, and critico prints
// the same as the entry point.
TEST_P(CriticalBand, PrintsItsRowInFullOutcomeLines)
{
    const BandCase& c = GetParam();
    const TableInfo& t = all_tables[c.table];
    const Effects& e = effects_of(t.table)[c.band];
    const Throw th = throw_for(c.modified);
    const bool follows = t.table == Critical::grapple && c.band == 16;
    std::vector<int> dice = {th.die};
    if (follows) {
        // The impact table's own roll: 70 plus 10 for severity code 4 is 80, impact band 7, which
        // has two lines.
        dice.push_back(70);
    }

    const std::string out = run(t, dice, th.code);
    std::vector<std::string> lines = split_lines(out);
    std::string tail;
    if (follows) {
        tail = run_critico(Critical::impact, 70, 4);
        // Guards the subtraction below, which would wrap round if the output were shorter than the
        // tail.
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
        // Drops the impact lines, so that count, centring and effects are checked for the grapple
        // row alone.
        lines.resize(lines.size() - split_lines(tail).size());
    }
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(e.lines)) << out;

    std::string text;
    for (const std::string& line : lines) {
        ASSERT_EQ(columns(line), 79u) << "[" << line << "]";
        ASSERT_EQ(line.rfind("│", 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - std::string("│").size()), "│") << line;
        const std::string body = inner(line);
        ASSERT_FALSE(body.empty());
        const std::size_t left = line.find_first_not_of(' ', std::string("│").size()) - std::string("│").size();
        const std::size_t free = 77 - columns(body);
        // An odd blank goes to the right: "Un'opportunità sprecata." has 24 columns, so 53 of the
        // 77 between the bars are free, 26 before it and 27 after.
        EXPECT_EQ(left, free / 2) << "not centred: [" << line << "]";
        // Lines are joined with a blank so that a phrase broken across two of them can still be
        // found.
        text += (text.empty() ? "" : " ") + body;
    }
    expect_states(text, e);

    // critico is given the first roll as an argument, so only the follow-on roll is left for the
    // forced dice.
    const std::string again = run_critico(t.table, static_cast<std::int16_t>(th.die), th.code,
                                          follows ? std::vector<int>{70} : std::vector<int>{});
    EXPECT_EQ(again, out);
}

INSTANTIATE_TEST_SUITE_P(AllTables, CriticalBand, ::testing::ValuesIn(band_cases()),
                         [](const ::testing::TestParamInfo<BandCase>& info) {
                             // Test names may not contain a minus sign, so it is spelled out, as
                             // in cim_band1_atminus49.
                             const int m = info.param.modified;
                             return std::string(all_tables[info.param.table].name) + "_band" +
                                    std::to_string(info.param.band + 1) + "_at" + (m < 0 ? "minus" : "") +
                                    std::to_string(m < 0 ? -m : m);
                         });

// The rows of one table are all different, so a row tells its band.
TEST(CriticalTables, RowsOfATableAreDistinct)
{
    for (const TableInfo& t : all_tables) {
        std::vector<std::string> rows;
        for (std::size_t b = 0; b < bands; ++b) {
            // Band 17 would need a die for its follow-on roll, which row_of does not supply, so a
            // fixed text takes its place.
            rows.push_back(b == 16 && t.table == Critical::grapple ? "grapple band 17" : row_of(t.table, b));
        }
        for (std::size_t i = 0; i < bands; ++i) {
            for (std::size_t j = i + 1; j < bands; ++j) {
                EXPECT_NE(rows[i], rows[j]) << t.name << " bands " << i + 1 << " and " << j + 1;
            }
        }
    }
}

struct ModifierCase {
    std::int16_t code;
    int die;
    std::size_t band;  // 1 to 19
};

class SeverityModifier : public ::testing::TestWithParam<ModifierCase> {};

// The severity code shifts the roll: each case is a die roll that lands
// right at the edge of a band once shifted.
TEST_P(SeverityModifier, ShiftsTheRollIntoItsBand)
{
    const ModifierCase& c = GetParam();
    for (const TableInfo& t : all_tables) {
        if (t.table == Critical::grapple && c.band == 17) {
            continue;
        }
        // The two sides reach the row separately: run rolls c.die with the case's code, while
        // row_of uses the die and code that throw_for picks for the band's lowest roll.
        EXPECT_EQ(run(t, {c.die}, c.code), row_of(t.table, c.band - 1))
            << t.name << " code " << c.code << " die " << c.die;
    }
}

// The shifts show at the band edges. Code 6 takes off 50 (55 gives 5, band 1; 56 gives 6, band 2),
// code 1 takes off 20, code 2 takes off 10, code 4 adds 10 (69 gives 79, 70 gives 80) and code 5
// adds 20. Codes 0 and 3 and those outside 0 to 6 leave the roll as it is, so 80 stays in band 7,
// which holds no other roll.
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
                                           ModifierCase{5, 1, 3}),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) {
                             const int code = info.param.code;
                             return "code" + std::string(code < 0 ? "minus" : "") + std::to_string(code < 0 ? -code : code) +
                                    "_die" + std::to_string(info.param.die);
                         });

// A roll handed to critico is shifted in a wide int: nothing wraps round
// at the ends of the 16-bit range.
TEST(Critico, ExtremeRollsDoNotWrap)
{
    for (const TableInfo& t : all_tables) {
        // In 16 bits 32767 + 20 would wrap to -32749 and print band 1, and -32768 - 50 would wrap
        // to 32718 and print band 19.
        EXPECT_EQ(run_critico(t.table, 32767, 5), row_of(t.table, 18)) << t.name;
        EXPECT_EQ(run_critico(t.table, 32767, 3), row_of(t.table, 18)) << t.name;
        EXPECT_EQ(run_critico(t.table, -32768, 6), row_of(t.table, 0)) << t.name;
        EXPECT_EQ(run_critico(t.table, -32768, 3), row_of(t.table, 0)) << t.name;
    }
}

struct FollowCase {
    // With code 5 adding 20, dice 91 to 96 reach band 17, which runs from 111 to 116.
    int grapple_die;
    int impact_die;
    std::size_t impact_lines;
};

class GrappleFollowOn : public ::testing::TestWithParam<FollowCase> {};

// The grapple table's band 17 prints its three lines and then exactly one
// impact row at severity D, for the impact table's own new roll.
TEST_P(GrappleFollowOn, PrintsOneImpactRowAtSeverityD)
{
    const FollowCase& c = GetParam();
    const std::string out = run(all_tables[4], {c.grapple_die, c.impact_die}, 5);
    const std::vector<std::string> lines = split_lines(out);
    ASSERT_EQ(lines.size(), 3 + c.impact_lines) << out;
    EXPECT_EQ(inner(lines[0]), "Presa ai piedi.");
    EXPECT_EQ(inner(lines[1]), "Inciampa, cade, rompe l'arma nell'impatto e resta stordito per 2 Rd.");
    EXPECT_EQ(inner(lines[2]), "Se il torace non è protetto da armatura: subisce un critico 'D' da impatto:");

    std::string impact;
    // Puts back the line breaks split_lines took away, so the impact part can be compared with
    // cim's own output for the same die at code 4.
    for (std::size_t i = 3; i < lines.size(); ++i) {
        impact += "\n" + lines[i];
    }
    EXPECT_EQ(impact, run(all_tables[0], {c.impact_die}, 4));
}

INSTANTIATE_TEST_SUITE_P(Rolls, GrappleFollowOn,
                         ::testing::Values(FollowCase{95, 70, 2},   // impact 80: band 7
                                           FollowCase{91, 1, 1},    // impact 11: band 2
                                           FollowCase{96, 100, 2},  // impact 110: band 16
                                           FollowCase{93, 77, 1})); // impact 87: band 9

// The follow-on criticals of the failure tables come through
// resolve_critical: one die roll, then the same row as the entry point.
TEST(ResolveCritical, RollsOnceAndPrintsTheRow)
{
    for (const TableInfo& t : all_tables) {
        // Code 2 takes off 10, giving -9, 45 and 90: bands 1, 4 and 10. None is band 17, so one
        // die is enough for grapple too.
        for (int die : {1, 55, 100}) {
            std::string out;
            {
                // The inner scope ends this capture and these dice before run sets up its own.
                con::Capture capture;
                ForcedDice forced({die});
                tables::resolve_critical(t.table, 2);
                EXPECT_EQ(forced.remaining(), 0u);
                EXPECT_FALSE(forced.overrun());
                out = capture.text();
            }
            EXPECT_EQ(out, run(t, {die}, 2)) << t.name << " die " << die;
        }
    }
}

TEST(ResolveCritical, NoTableRollsAndPrintsNothing)
{
    con::Capture capture;
    ForcedDice forced({50});
    tables::resolve_critical(Critical::none, 3);
    EXPECT_EQ(forced.remaining(), 1u);
    EXPECT_EQ(capture.text(), "");
}

struct SampleCase {
    std::size_t table;
    int modified;
    std::vector<std::string> lines;
};

class SampleRow : public ::testing::TestWithParam<SampleCase> {};

// The rows quoted for the tables are printed exactly as quoted.
TEST_P(SampleRow, IsPrintedAsQuoted)
{
    const SampleCase& c = GetParam();
    const Throw th = throw_for(c.modified);
    const std::string out = run_critico(all_tables[c.table].table, static_cast<std::int16_t>(th.die), th.code);
    const std::vector<std::string> lines = split_lines(out);
    ASSERT_EQ(lines.size(), c.lines.size()) << out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(inner(lines[i]), c.lines[i]);
    }
}

// The first number is the index in all_tables, the second the modified roll: 117 becomes die 97
// with code 5. Quoting line by line also fixes where the text breaks, which CriticalBand does not
// check. No case falls in grapple's band 17, since the test passes no dice for a follow-on.
INSTANTIATE_TEST_SUITE_P(
    Quoted, SampleRow,
    ::testing::Values(
        SampleCase{0, 5, {"Colpo vibrato debolmente. nessun danno addizionale."}},
        SampleCase{0, 101,
                   {"Il colpo rompe l'anca:+15 Pf,-75 all'attività. Il bersaglio è gettato a",
                    "terra e stordito per 3 Rd."}},
        SampleCase{1, 5, {"Colpo vibrato debolmente. nessun danno addizionale."}},
        SampleCase{1, 6, {"Ferita leggera al polpaccio. 1 Pf per Rd."}},
        SampleCase{1, 117,
                   {"Colonna vertebrale tranciata. Il bersaglio cade a terra immediatamente.",
                    "Paralizzato permanentemente dal collo in giù +20 Pf."}},
        SampleCase{2, 5, {"Colpo di striscio nessun danno addizionale."}},
        SampleCase{2, 111,
                   {"Perforata la gamba. Arteria tranciata. Il bersaglio si accascia,",
                    "perde i sensi. 12 Pf per round."}},
        SampleCase{3, 101, {"Il colpo spacca una gamba: 12 Pf,-50 all'attività. Stordito per 1 Rd."}},
        SampleCase{3, 100,
                   {"Violento colpo alla cassa toracica. Il bersaglio viene gettato a terra 3m",
                    "lateralmente e subisce la frattura di entrambe le braccia.", "vittima in coma per 2 mesi."}},
        SampleCase{4, 5, {"Un'opportunità sprecata."}}));

}  // namespace
}  // namespace zedul
