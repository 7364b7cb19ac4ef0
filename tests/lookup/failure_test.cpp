// The failure tables as data: every band through the lookup, the shift
// lists, the rolls that fall outside the tables, and the rows quoted for them.
#include "tables/failure/lookup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "core/data/severity.hpp"
#include "tables/critical/lookup.hpp"

namespace {

using zedul::tables::Critical;
using zedul::tables::FailureTable;
namespace tables = zedul::tables;

// What the tables say of one row: its number of lines, the phrases that
// carry its numbers and conditions, and the follow-on critical it calls.
struct RowFacts {
    // Compared with the row's count(), so text that is moved to another line or joined with it
    // shows up even when the wording stays the same.
    std::size_t lines;
    // Phrases are searched for in the row's lines joined by single spaces, with case and spacing
    // as stored. Between them they must also carry each number of the row as often as the row
    // states it, because the digits of both sides are compared as sorted lists. A number covered
    // by two phrases would count twice and fail.
    std::vector<std::string> says;
    // The defaults describe a row that calls no critical. Such a row leaves out both members, and
    // the test then expects none and code 0 in the table as well.
    Critical kind = Critical::none;
    // A severity code, which must agree with the quoted letter among the phrases: 2 goes with 'B',
    // 3 with 'C', 4 with 'D'.
    std::int16_t code = 0;
};

using Rows = std::array<RowFacts, 19>;

// The position in the list is the band: entry 0 is band 1 and entry 18 is band 19, so a row added
// or moved shifts all that follow it. Phrases such as "-40 all" stop short on purpose, since the
// stored text goes on as "alle attività". The sign is checked by the phrase search alone, because
// numbers_in drops it.
const Rows tmm_rows = {{
    {1, {"in questo Rd"}},
    {1, {"a una mano", "non magica", "si spezza"}},
    {1, {"2 Pf"}},
    {2, {"2 Rd", "1 Rd"}},
    {2, {"-40 all", "per 2 Rd"}},
    {1, {"stordito per 2 Rd"}},
    {2, {"impatto", "'B'"}, Critical::impact, 2},
    {1, {"stordito per 2 Rd"}},
    {2, {"stordito per 3 Rd"}},
    {2, {"si spezza", "taglio", "'B'"}, Critical::slash, 2},
    {2, {"compagno", "impatto", "'B'"}, Critical::impact, 2},
    {2, {"stordito per 3 Rd"}},
    {3, {"-60 all", "avversario", "stordito per 3 Rd"}},
    {2, {"stordito per 2 Rd", "in asta"}},
    {1, {"si spezza", "stordito per 4 Rd"}},
    {3, {"se sei a cavallo", "10m", "impatto", "'C'"}, Critical::impact, 3},
    {1, {"stordito per 3 Rd"}},
    {2, {"-90 all", "per 3 Rd"}},
    {1, {"cavallo", "impatto", "'D'"}, Critical::impact, 4},
}};

// Band 16 is the one row here that calls a critical. Its words "se applicabile" are listed so that
// the condition on that critical can't be dropped from the text unnoticed.
const Rows tml_rows = {{
    {1, {"in questo Rd"}},
    {1, {"ricaricare", "perdi il Rd"}},
    {1, {"perdi il Rd", "-50 all"}},
    {1, {"si spezza", "-30 all", "3 Rd"}},
    {2, {"stordito per 2 Rd"}},
    {1, {"stordito per 2 Rd"}},
    {2, {"5 Pf", "2 Pf per Rd", "arco", "orecchio"}},
    {2, {"6 Rd", "2 Rd"}},
    {2, {"3m"}},
    {1, {"si spezza", "stordito per 4 Rd"}},
    {2, {"6m", "-30 all", "per 3 Rd"}},
    {2, {"2m"}},
    {2, {"mano sinistra", "8 Pf", "2 Pf per Rd"}},
    {1, {"cadi", "stordito per 5 Rd"}},
    {2, {"occhio", "5 Pf", "-20 all", "stordito per 2 Rd"}},
    {2, {"se applicabile", "punta", "'A'"}, Critical::puncture, 1},
    {2, {"senza modificatori", "più vicino"}},
    {2, {"dito", "4 Pf", "2 Pf per Rd"}},
    {2, {"10 Pf", "2 Pf per Rd", "-30 all", "stordito per 3 Rd"}},
}};

// Spelling follows the stored rows: "15Pf" in band 13 has no space while band 14 has "15 Pf", and
// "Cadi" has its capital where it opens a sentence. Amounts written as words, such as "un anno",
// are held by their phrase alone, as numbers_in sees digits and nothing else.
const Rows tmo_rows = {{
    {1, {"non agisci"}},
    {1, {"Rd successivo"}},
    {1, {"30%", "-20 ad ogni manovra", "per 2 Rd"}},
    {1, {"45%", "-30 ad ogni manovra", "per 2 Rd"}},
    {1, {"60%", "3 Pf", "-10 all"}},
    {1, {"75%", "stordito per 2 Rd"}},
    {1, {"5 Pf", "-10 all"}},
    {1, {"Cadi", "3 Pf", "-20 all", "per 3 Rd"}},
    {2, {"-20 all", "stordito per 1 Rd"}},
    {1, {"Cadi", "gamba", "8 Pf", "-30 all", "stordito per 1 Rd"}},
    {1, {"Cadi", "polso", "12 Pf", "-20 all", "stordito per 2 Rd"}},
    {1, {"Cadi", "braccio", "14 Pf", "-30 all", "stordito per 3 Rd"}},
    {2, {"braccia", "15Pf", "-50 all", "stordito per 3 Rd"}},
    {2, {"gamba", "15 Pf", "-50 all", "stordito per 3 Rd"}},
    {2, {"ginocchio", "10 Pf", "-80 all", "stordito per 4 Rd"}},
    {1, {"coma per un anno"}},
    {2, {"Cadi", "30 Pf", "paralizzato dalla vita in giù"}},
    {1, {"20 Pf", "paralizzato dal collo in giù"}},
    {1, {"muori"}},
}};

// Band 2 has "1Rd" and band 3 "1 Rd". Both give the number 1, but the phrase search tells them
// apart, so neither can be written in the other's form.
const Rows tmi_rows = {{
    {1, {"sprecato"}},
    {1, {"1Rd"}},
    {1, {"1 Rd"}},
    {2, {"conservi i punti magia", "-30 all", "per 3 Rd"}},
    {2, {"i punti magia", "stordito per 1 Rd"}},
    {2, {"i punti magia", "stordito per 2 Rd"}},
    {2, {"15 Pf", "cadi a terra", "stordito per un ora"}},
    {1, {"non i punti magia", "stordito per 3 Rd"}},
    {2, {"20 Pf", "cieco e sordo per 10 minuti"}},
    {1, {"20 Pf", "privo di sensi per 12 ore"}},
    {1, {"20 Pf", "stordito per 3 Rd"}},
    {2, {"bersaglio", "incantatore"}},
    {1, {"per 2 settimane"}},
    {2, {"cadi a terra", "10 Pf", "stordito per 6 Rd"}},
    {2, {"25 Pf", "privo di sensi per 3 ore", "per 3 settimane"}},
    {1, {"paralizzato"}},
    {1, {"6m a destra"}},
    {1, {"6m a sinistra"}},
    {2, {"opposta", "per 3 mesi"}},
}};

// One failure table with what is expected of it. The rows are held by pointer, so the arrays above
// must outlive the cases, which they do as constants at namespace scope.
struct TableCase {
    const FailureTable* table;
    std::string header;
    std::int16_t neutral;  // a selector that leaves the roll as it is
    const Rows* rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the table's entry for a parameter,
// where it would otherwise fall back to a dump of the struct's bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.table->entry; }

// The neutral selector differs by table because the same code can mean a shift in one and none in
// another. The melee table has no shifts, so there 0 is as good as any other code. The headers are
// compared whole, box characters and spaces included.
const TableCase table_cases[] = {
    {&tables::melee_failure,
     "┌─────────────────── Colpo maldestro con armi da mischia: ────────────────────┐", 0, &tmm_rows},
    {&tables::missile_failure,
     "┌───────────────────── Colpo maldestro con armi da tiro:──────────────────────┐", 0, &tml_rows},
    {&tables::manoeuvre_failure,
     "┌─────────────────── Conseguenze fallimento m. movimento: ────────────────────┐", 5, &tmo_rows},
    {&tables::spell_failure,
     "┌─────────────────── Conseguenze fallimento Incantesimo: ─────────────────────┐", 3, &tmi_rows},
};

// Joins the row's lines with one space, so a phrase may run across a line break and the last digit
// of one line can't merge with the first of the next. No space is added at the end, which the
// check for a closing colon relies on.
std::string said(const tables::Row& row)
{
    std::string text;
    for (std::size_t i = 0; i < row.count(); ++i) {
        text += (i ? " " : "") + std::string(row.lines[i]);
    }
    return text;
}

// Every whole number in a text, sorted.
std::vector<std::string> numbers_in(const std::string& text)
{
    // Collects runs of digits, keeping repeats and ignoring signs and units: "8 Pf, -30 alle
    // attività, stordito per 1 Rd." gives "1", "30", "8". The order is that of strings, not of
    // values, which does no harm as both sides of a comparison are sorted alike.
    std::vector<std::string> found;
    for (std::size_t at = text.find_first_of("0123456789"); at != std::string::npos;) {
        // When the text ends in a digit, end is npos and the length end - at is far too large, but
        // substr stops at the end of the text. The next step then carries npos into at, which ends
        // the loop.
        const std::size_t end = text.find_first_not_of("0123456789", at);
        found.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? end : text.find_first_of("0123456789", end);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Holds no state of its own; it ties the TEST_P bodies below to the table cases, so each body runs
// once per failure table.
class FailureTables : public ::testing::TestWithParam<TableCase> {};

// Both ends of every band find that band's row, which has the listed
// lines, states the listed phrases and numbers (and no other number), and
// calls the listed follow-on critical or none.
TEST_P(FailureTables, EveryBandFindsItsRow)
{
    const TableCase& c = GetParam();
    EXPECT_EQ(c.table->header, c.header);
    for (const tables::Band& band : tables::closed_bands) {
        const RowFacts& facts = (*c.rows)[static_cast<std::size_t>(band.number - 1)];
        // A band of a single roll, such as 80 or 90, has low equal to high and is simply looked up
        // twice.
        for (const int roll : {band.low, band.high}) {
            SCOPED_TRACE(testing::Message() << "band " << band.number << ", roll " << roll);
            // The neutral selector keeps the shifted roll equal to the roll, so the band under
            // test is the one looked up.
            const tables::Failure f = tables::look_up_failure(*c.table, static_cast<std::int16_t>(roll), c.neutral);
            EXPECT_EQ(f.table, c.table);
            EXPECT_EQ(f.shifted, roll);
            // An ASSERT, since the next check dereferences the optional. The one on the row below
            // does the same duty: once the address matches, f.row is known to be non-null.
            ASSERT_TRUE(f.band.has_value());
            EXPECT_EQ(*f.band, band);
            ASSERT_EQ(f.row, &c.table->rows[static_cast<std::size_t>(band.number - 1)]);
            EXPECT_EQ(f.row->count(), facts.lines);
            const std::string text = said(*f.row);
            std::string listed;
            for (const std::string& phrase : facts.says) {
                EXPECT_NE(text.find(phrase), std::string::npos) << "\"" << phrase << "\" not in: " << text;
                // The space keeps digits of neighbouring phrases apart when the joined list is
                // read for numbers.
                listed += phrase + " ";
            }
            // The phrase search finds what is lacking; this finds what is extra. A row with the
            // phrases "2 Rd" and "1 Rd" must state exactly 1 and 2, so a third number in its text
            // fails here even though both phrases are found.
            EXPECT_EQ(numbers_in(text), numbers_in(listed)) << "numbers stated: " << text;
            EXPECT_EQ(f.row->follow.table, facts.kind);
            EXPECT_EQ(f.row->follow.code, facts.code);
        }
    }
}

// Every code of the shift list moves the roll by its amount and is told
// as the shift applied; every other code leaves the roll as it is.
TEST_P(FailureTables, SelectorsShiftTheRoll)
{
    const TableCase& c = GetParam();
    for (const tables::Shift& shift : c.table->shifts) {
        // The outer rolls -60 and 130 are there to take some shifted rolls out of the bands. The
        // band check below then compares two empty optionals, which counts as equal.
        for (const int roll : {-60, 1, 50, 100, 130}) {
            const auto f = tables::look_up_failure(*c.table, static_cast<std::int16_t>(roll), shift.code);
            // Compares addresses, so the loop must take each shift by reference: a copy would
            // never match. A code listed twice would fail too, for the entry that the lookup
            // doesn't return.
            EXPECT_EQ(f.shift, &shift);
            EXPECT_EQ(f.selector, shift.code);
            EXPECT_EQ(f.shifted, roll + shift.amount) << "selector " << shift.code;
            EXPECT_EQ(f.band, tables::closed_band_of(roll + shift.amount));
        }
    }
    // For the melee table the loop above has nothing to run over, and all 81 codes are checked
    // here.
    for (int code = -40; code <= 40; ++code) {
        if (tables::shift_of(*c.table, static_cast<std::int16_t>(code)) != nullptr) {
            continue;
        }
        const auto f = tables::look_up_failure(*c.table, 50, static_cast<std::int16_t>(code));
        EXPECT_EQ(f.shift, nullptr) << "selector " << code;
        EXPECT_EQ(f.shifted, 50) << "selector " << code;
    }
    for (const int code : {-32768, 32767}) {
        EXPECT_EQ(tables::look_up_failure(*c.table, 50, static_cast<std::int16_t>(code)).shifted, 50);
    }
}

// A shifted roll below -49 or above 120 lies in no band and finds no row.
TEST_P(FailureTables, OutsideTheBandsNoRow)
{
    const TableCase& c = GetParam();
    // The two rolls right next to the outer bands, then the ends of the 16-bit range.
    for (const int roll : {-50, 121, -32768, 32767}) {
        const auto f = tables::look_up_failure(*c.table, static_cast<std::int16_t>(roll), c.neutral);
        EXPECT_FALSE(f.band.has_value()) << roll;
        EXPECT_EQ(f.row, nullptr) << roll;
        EXPECT_EQ(f.shifted, roll);
    }
    for (const tables::Shift& shift : c.table->shifts) {
        for (const int target : {-50, 121}) {
            // Works backwards from the shifted roll to the die. Selector 24 of the missile table
            // adds 20, so a target of 121 is reached with a roll of 101, which would lie in band
            // 14 if it weren't shifted. This shows that the limits apply after the shift, not
            // before.
            const auto f = tables::look_up_failure(*c.table, static_cast<std::int16_t>(target - shift.amount), shift.code);
            EXPECT_EQ(f.shifted, target);
            EXPECT_EQ(f.row, nullptr) << "selector " << shift.code << ", shifted roll " << target;
        }
    }
}

// The entry becomes the end of the test's name, so it must be unique among the cases and made of
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Tables, FailureTables, ::testing::ValuesIn(table_cases),
                         [](const auto& info) { return std::string(info.param.table->entry); });

// The shifts that the tables are known by: a selector and a roll, and the
// shifted roll and its band (0 for none).
struct ShiftCase {
    // Used as the test's name, hence "minus50" in place of a sign.
    const char* name;
    const FailureTable* table;
    // Selector first, then roll, whereas look_up_failure takes the roll first. Both are
    // std::int16_t, so a swap would compile without complaint.
    std::int16_t selector;
    std::int16_t roll;
    int shifted;
    int band;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class FailureShift : public ::testing::TestWithParam<ShiftCase> {};

// Also checks that the lookup still reports the roll as it was given, beside the shifted one.
TEST_P(FailureShift, WorksOnTheShiftedRoll)
{
    const ShiftCase& c = GetParam();
    const auto f = tables::look_up_failure(*c.table, c.roll, c.selector);
    EXPECT_EQ(f.roll, c.roll);
    EXPECT_EQ(f.shifted, c.shifted);
    EXPECT_EQ(f.band ? f.band->number : 0, c.band);
}

// Many cases land on an edge. Manoeuvre selector 1 takes off 50: a roll of 1 gives -49, the lowest
// of band 1, and a roll of 0 gives -50, in no band. Selector 4 takes off 10, so 101 becomes 91,
// the first roll of band 11. Spell selector 2 turns 90 into 80, the single roll of band 7. Missile
// selectors 23 and 28, on either side of the shifting codes 24 to 27, leave 50 alone.
INSTANTIATE_TEST_SUITE_P(
    Known, FailureShift,
    ::testing::Values(ShiftCase{"tml_24_at_100", &tables::missile_failure, 24, 100, 120, 19},
                      ShiftCase{"tml_27_at_1", &tables::missile_failure, 27, 1, -19, 1},
                      ShiftCase{"tml_26_at_90", &tables::missile_failure, 26, 90, 80, 7},
                      ShiftCase{"tml_25_at_40", &tables::missile_failure, 25, 40, 50, 4},
                      ShiftCase{"tml_23_at_50", &tables::missile_failure, 23, 50, 50, 4},
                      ShiftCase{"tml_28_at_50", &tables::missile_failure, 28, 50, 50, 4},
                      ShiftCase{"tmo_1_at_1", &tables::manoeuvre_failure, 1, 1, -49, 1},
                      ShiftCase{"tmo_1_at_0", &tables::manoeuvre_failure, 1, 0, -50, 0},
                      ShiftCase{"tmo_9_at_100", &tables::manoeuvre_failure, 9, 100, 120, 19},
                      ShiftCase{"tmo_4_at_101", &tables::manoeuvre_failure, 4, 101, 91, 11},
                      ShiftCase{"tmo_2_at_50", &tables::manoeuvre_failure, 2, 50, 15, 2},
                      ShiftCase{"tmo_6_at_50", &tables::manoeuvre_failure, 6, 50, 55, 5},
                      ShiftCase{"tmo_8_at_50", &tables::manoeuvre_failure, 8, 50, 65, 5},
                      ShiftCase{"tmo_10_at_50", &tables::manoeuvre_failure, 10, 50, 50, 4},
                      ShiftCase{"tmi_5_at_100", &tables::spell_failure, 5, 100, 120, 19},
                      ShiftCase{"tmi_1_at_111", &tables::spell_failure, 1, 111, 91, 11},
                      ShiftCase{"tmi_2_at_90", &tables::spell_failure, 2, 90, 80, 7},
                      ShiftCase{"tmi_6_at_90", &tables::spell_failure, 6, 90, 90, 10},
                      ShiftCase{"tmm_at_121", &tables::melee_failure, 0, 121, 121, 0},
                      ShiftCase{"tmm_at_minus50", &tables::melee_failure, 0, -50, -50, 0},
                      ShiftCase{"tmm_ignores_24", &tables::melee_failure, 24, 100, 100, 13}),
    [](const auto& info) { return std::string(info.param.name); });

// A row that calls a follow-on critical names it: the kind's word and the
// letter in quotes, as the critical strike table and code it calls, in the
// failure tables and the critical strike tables alike.
TEST(FollowOnRows, NameTheKindAndLetterTheyCall)
{
    // Pointers to the tables' own rows, so nothing is copied and failure and critical tables can
    // go through one loop.
    std::vector<const tables::Table*> all;
    for (const TableCase& c : table_cases) {
        all.push_back(&c.table->rows);
    }
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        all.push_back(&t->rows);
    }
    int calls = 0;
    for (const tables::Table* rows : all) {
        for (const tables::Row& row : *rows) {
            if (!row.follow) {
                continue;
            }
            ++calls;
            const std::string text = said(row);
            const tables::CriticalTable* called = tables::critical_table(row.follow.table);
            // Must come before called->word(), as a follow-on naming a kind without a table would
            // give a null pointer here. It ends the whole test, so the count below isn't reached.
            ASSERT_NE(called, nullptr);
            EXPECT_NE(text.find(called->word()), std::string::npos) << text;
            EXPECT_NE(text.find(zedul::data::quoted_letter(row.follow.code)), std::string::npos) << text;
            EXPECT_TRUE(text.ends_with(":")) << text;
        }
    }
    // Without this total the loop would pass just as well if rows lost their follow-on and were
    // skipped. A table change that adds or removes a call has to update the number.
    EXPECT_EQ(calls, 7);  // five of tmm, one of tml, one of cpr
}

// The rows quoted for the failure tables are stored exactly as quoted.
TEST(FailureRows, QuotedRowsAsQuoted)
{
    // Whole lines here, so punctuation, spacing and the place of the line break are all fixed,
    // which the phrases above leave open. Bands count from 1, as in the tables' own numbering.
    const struct {
        const FailureTable* table;
        int band;
        std::vector<std::string> lines;
    } quoted[] = {
        {&tables::melee_failure, 6, {"Inciampi e resti stordito per 2 Rd."}},
        {&tables::melee_failure, 7,
         {"Mossa incredibilmente sbagliata!", "Ti procuri da solo un colpo critico da impatto di tipo 'B':"}},
        {&tables::missile_failure, 13,
         {"Il dardo scivola mentre fai partire il colpo, ti trapassa la mano sinistra.",
          "Mano fuori uso, 8 Pf, e 2 Pf per Rd."}},
        {&tables::missile_failure, 16,
         {"La punta della freccia si incastra nell'oggetto più vicino.",
          "L'oggetto subisce un Colpo critico da punta, se applicabile, di tipo 'A':"}},
        {&tables::manoeuvre_failure, 10, {"Cadi e ti spezzi una gamba: 8 Pf, -30 alle attività, stordito per 1 Rd."}},
        {&tables::manoeuvre_failure, 13,
         {"Cercando di attutire la caduta ti spezzi le due braccia:", "15Pf, -50 alle attività, stordito per 3 Rd."}},
        {&tables::spell_failure, 2, {"Stai pensando ad altro. Non riesci a lanciare o preparare incantesimi x 1Rd"}},
        {&tables::spell_failure, 7,
         {"L'incantesimo non riesce a sfogarsi all'esterno: subisci 15 Pf,",
          "cadi a terra, resti stordito per un ora."}},
    };
    for (const auto& q : quoted) {
        const tables::Row& row = q.table->rows[static_cast<std::size_t>(q.band - 1)];
        // Stops the test on a mismatch, so the loop below can't read a line that the row doesn't
        // have.
        ASSERT_EQ(row.count(), q.lines.size()) << q.table->entry << " band " << q.band;
        for (std::size_t i = 0; i < q.lines.size(); ++i) {
            EXPECT_EQ(row.lines[i], q.lines[i]) << q.table->entry << " band " << q.band;
        }
    }
}

// Band 1 of both weapon tables is the same row.
TEST(FailureRows, WeaponTablesShareBand1)
{
    // Compares the joined text, not addresses: the two tables may each keep their own copy of the
    // row.
    EXPECT_EQ(said(tables::melee_failure.rows[0]), said(tables::missile_failure.rows[0]));
    // With no shifts listed, a melee roll is looked up as it stands whatever the selector, which
    // the case with selector 24 and roll 100 relies on to stay in band 13.
    EXPECT_TRUE(tables::melee_failure.shifts.empty());
}

}  // namespace
