/*
 * Spell failure outcomes as compile-time data: 19 rows, one for each band of the shifted roll,
 * with the text to print beside the same result as effects. A selector picks a shift and the
 * shifted roll picks a row. The row's place in the array is its only link to a band, so the rows
 * must keep the order of band_starts. The static_asserts check the parts while compiling, and the
 * parts are then joined into one table and exported as spell_failure.
 */
#include "tables/failure/lookup.hpp"

namespace zedul::tables {
namespace {

// Top edge of the box. It has no line break at the end because print_outcome_line starts each line
// with one. Those lines take 79 columns with their borders, so the edge must too, counted in
// columns and not in bytes.
constexpr std::string_view header =
    "┌─────────────────── Conseguenze fallimento Incantesimo: ─────────────────────┐";

// Pairs of selector and amount. A roll of 60 becomes 40 with selector 1 and lands in row 4 (36 to
// 50); with selector 5 it becomes 80, which is row 7.
constexpr Shift shifts[] = {{1, -20}, {2, -10}, {3, 0}, {4, 10}, {5, 20}};

// Text and effects state the same result twice and must change together. Where the magic points
// are kept, as in rows 4 and 8, magic_points_lost is absent and the words go with spell_lost; rows
// 5 and 6 lose both. A duration left out, as in row 16, reads as unstated, not as zero.
constexpr Table rows = {{
    {{"Ti sforzi troppo e perdi la concentrazione: l'incantesimo è sprecato.", "", ""}, {},
     Effects{{effect(Kind::spell_lost)}}},
    {{"Stai pensando ad altro. Non riesci a lanciare o preparare incantesimi x 1Rd", "", ""}, {},
     Effects{{effect(Kind::no_spells, 0, "né prepararli").lasting(rounds(1))}}},
    {{"Un'improvvisa esitazione ti blocca: l'incantesimo parte con 1 Rd di ritardo.", "", ""}, {},
     Effects{{effect(Kind::spell_delayed).lasting(rounds(1))}}},
    {{"Un grave vuoto mentale ti fa perdere l'incantesimo, ma conservi",
      "i punti magia; -30 alle attività per 3 Rd.", ""}, {},
     Effects{{penalty(-30).lasting(rounds(3)), effect(Kind::spell_lost, 0, "punti magia conservati")}}},
    {{"Lo sforzo è eccessivo: perdi l'incantesimo e i punti magia",
      "e resti stordito per 1 Rd.", ""}, {},
     Effects{{stunned_rounds(1), effect(Kind::spell_lost), effect(Kind::magic_points_lost)}}},
    {{"Un terrore improvviso e inspiegabile ti assale: perdi l'incantesimo",
      "e i punti magia e resti stordito per 2 Rd.", ""}, {},
     Effects{{stunned_rounds(2), effect(Kind::spell_lost), effect(Kind::magic_points_lost)}}},
    {{"L'incantesimo non riesce a sfogarsi all'esterno: subisci 15 Pf,",
      "cadi a terra, resti stordito per un ora.", ""}, {},
     Effects{{hits(15), stunned(hours(1)), down()}}},
    {{"Sforzo grave: perdi l'incantesimo ma non i punti magia; stordito per 3 Rd.", "", ""}, {},
     Effects{{stunned_rounds(3), effect(Kind::spell_lost, 0, "punti magia conservati")}}},
    {{"Il potere non trova sfogo e lo shock ti colpisce: subisci 20 Pf",
      "e resti cieco e sordo per 10 minuti.", ""}, {},
     Effects{{hits(20), effect(Kind::blind_deaf).lasting(minutes(10))}}},
    {{"Hai un attacco di cuore: subisci 20 Pf e resti privo di sensi per 12 ore.", "", ""}, {},
     Effects{{hits(20), unconscious(hours(12))}}},
    {{"Ti sforzi oltre misura e l'incantesimo svanisce: 20 Pf, stordito per 3 Rd.", "", ""}, {},
     Effects{{hits(20), stunned_rounds(3), effect(Kind::spell_lost)}}},
    {{"Il potere del bersaglio ti rimanda contro l'incantesimo: i suoi effetti",
      "ricadono su di te: ne sei il bersaglio, e il bersaglio ne è l'incantatore.", ""}, {},
     Effects{{effect(Kind::spell_turned, 0, "rimandato contro chi l'ha lanciato")}}},
    {{"Hai una crisi d'identità: non puoi lanciare incantesimi per 2 settimane.", "", ""}, {},
     Effects{{effect(Kind::no_spells).lasting(weeks(2))}}},
    {{"Cedi alla pressione mentale e l'incantesimo svanisce: cadi a terra,",
      "subisci 10 Pf e resti stordito per 6 Rd.", ""}, {},
     Effects{{hits(10), stunned_rounds(6), effect(Kind::spell_lost), down()}}},
    {{"Il potere non trova sfogo e ti travolge: subisci 25 Pf, resti privo di sensi",
      "per 3 ore e non puoi lanciare incantesimi per 3 settimane.", ""}, {},
     Effects{{hits(25), unconscious(hours(3)), effect(Kind::no_spells).lasting(weeks(3))}}},
    {{"Hai un grave attacco di cuore e resti paralizzato.", "", ""}, {},
     Effects{{paralysed()}}},
    {{"L'incantesimo devia e colpisce un punto 6m a destra del bersaglio.", "", ""}, {},
     Effects{{effect(Kind::spell_turned, 0, "deviato 6m a destra del bersaglio")}}},
    {{"L'incantesimo devia e colpisce un punto 6m a sinistra del bersaglio.", "", ""}, {},
     Effects{{effect(Kind::spell_turned, 0, "deviato 6m a sinistra del bersaglio")}}},
    {{"Crolli mentalmente: l'incantesimo va nella direzione opposta a quella voluta",
      "e non puoi lanciare alcun incantesimo per 3 mesi.", ""}, {},
     Effects{{effect(Kind::spell_turned, 0, "deviato nella direzione opposta"), effect(Kind::no_spells).lasting(months(3))}}},
}};

static_assert(header_fits(header));
static_assert(table_fits(rows));
// The expected list is empty because no row names a follow-on critical.
static_assert(calls_exactly(rows, std::array<Call, 0>{}));

constexpr FailureTable table{"tmi", "Incantesimo fallito", header, shifts, rows};

}  // namespace

// Spell failure: selectors 1 to 5 shift the roll by -20 to +20.
constinit const FailureTable spell_failure = table;

}  // namespace zedul::tables
