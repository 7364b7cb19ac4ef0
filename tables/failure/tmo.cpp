/*
 * Failed moving manoeuvres as constant data, from a moment's hesitation in row 1 to death in row
 * 19. One of nine selectors shifts the roll, and the band of the result is the row, so a low shift
 * keeps the outcome mild. No row leads to a critical strike: the injuries are complete in the
 * row's own text and effects. Checks at compile time come first, then the table is exported as
 * manoeuvre_failure.
 */
#include "tables/failure/lookup.hpp"

namespace zedul::tables {
namespace {

constexpr std::string_view header =
    "┌─────────────────── Conseguenze fallimento m. movimento: ────────────────────┐";

// The outer shifts fit the closed bands exactly: a roll of 1 with selector 1 gives -49, and a roll
// of 100 with selector 9 gives 120, the lowest and highest values that closed_band_of accepts. A
// wider shift would leave such rolls without a row.
constexpr Shift shifts[] = {{1, -50}, {2, -35}, {3, -20}, {4, -10}, {5, 0},
                                    {6, 5},   {7, 10},  {8, 15},  {9, 20}};

// by_chance() only records a percentage, and it covers that one effect: in row 3 the fall has a
// 30% chance, while -20 to manoeuvres holds for 2 rounds either way. A chance of 0 means certain,
// as for the fall in row 8. manoeuvre_penalty touches manoeuvres alone, penalty every activity, so
// they are not interchangeable.
constexpr Table rows = {{
    {{"Esiti troppo a lungo e non agisci.", "", ""}, {},
     Effects{{effect(Kind::action_lost, 0, "non agisce")}}},
    {{"Ti distrai: devi aspettare il Rd successivo per agire.", "", ""}, {},
     Effects{{effect(Kind::action_lost, 0, "aspetta il Rd successivo").lasting(rounds(1))}}},
    {{"Perdi l'appoggio: 30% di probabilità di cadere, -20 ad ogni manovra per 2 Rd.", "", ""}, {},
     Effects{{down().by_chance(30), manoeuvre_penalty(-20).lasting(rounds(2))}}},
    {{"Inciampi: 45% di probabilità di cadere, -30 ad ogni manovra per 2 Rd.", "", ""}, {},
     Effects{{down().by_chance(45), manoeuvre_penalty(-30).lasting(rounds(2))}}},
    {{"Ti pesti un piede: 60% di probabilità di cadere, 3 Pf, -10 alle attività.", "", ""}, {},
     Effects{{down().by_chance(60), hits(3), penalty(-10)}}},
    {{"Barcolli intontito: 75% di probabilità di cadere, resti stordito per 2 Rd.", "", ""}, {},
     Effects{{down().by_chance(75), stunned_rounds(2)}}},
    {{"Ti storci una caviglia: 5 Pf, -10 alle attività.", "", ""}, {},
     Effects{{hits(5), penalty(-10)}}},
    {{"Cadi a terra: 3 Pf, -20 alle attività per 3 Rd.", "", ""}, {},
     Effects{{hits(3), penalty(-20).lasting(rounds(3)), down()}}},
    {{"Ti storci la caviglia e ti stiri un tendine:", "-20 alle attività, stordito per 1 Rd.", ""}, {},
     Effects{{penalty(-20), stunned_rounds(1)}}},
    {{"Cadi e ti spezzi una gamba: 8 Pf, -30 alle attività, stordito per 1 Rd.", "", ""}, {},
     Effects{{hits(8), penalty(-30), stunned_rounds(1), down(), broken("gamba rotta")}}},
    {{"Cadi e ti spezzi un polso: 12 Pf, -20 alle attività, stordito per 2 Rd.", "", ""}, {},
     Effects{{hits(12), penalty(-20), stunned_rounds(2), down(), broken("polso rotto")}}},
    {{"Cadi e ti spezzi un braccio: 14 Pf, -30 alle attività, stordito per 3 Rd.", "", ""}, {},
     Effects{{hits(14), penalty(-30), stunned_rounds(3), down(), broken("braccio rotto")}}},
    {{"Cercando di attutire la caduta ti spezzi le due braccia:",
      "15Pf, -50 alle attività, stordito per 3 Rd.", ""}, {},
     Effects{{hits(15), penalty(-50), stunned_rounds(3), broken("entrambe le braccia rotte")}}},
    {{"Cadi male sulla gamba e te la spezzi:",
      "15 Pf, -50 alle attività, stordito per 3 Rd.", ""}, {},
     Effects{{hits(15), penalty(-50), stunned_rounds(3), down(), broken("gamba rotta")}}},
    {{"Sbatti con violenza il ginocchio e te lo fratturi:",
      "10 Pf, -80 alle attività, stordito per 4 Rd.", ""}, {},
     Effects{{hits(10), penalty(-80), stunned_rounds(4), broken("ginocchio rotto")}}},
    {{"Subisci un colpo tremendo e cadi in coma per un anno.", "", ""}, {},
     Effects{{coma(years(1))}}},
    {{"Cadi e ti fratturi l'osso sacro: subisci 30 Pf e resti",
      "paralizzato dalla vita in giù.", ""}, {},
     Effects{{hits(30), down(), paralysed("dalla vita in giù")}}},
    {{"Cadi rovinosamente: 20 Pf e resti paralizzato dal collo in giù.", "", ""}, {},
     Effects{{hits(20), down(), paralysed("dal collo in giù")}}},
    {{"Ti spacchi il cranio: muori sul colpo.", "", ""}, {},
     Effects{{dies()}}},
}};

static_assert(header_fits(header));
static_assert(table_fits(rows));
static_assert(calls_exactly(rows, std::array<Call, 0>{}));

// Being constexpr, this can initialise the constinit object below, which is then ready before any
// dynamic initialisation runs.
constexpr FailureTable table{"tmo", "Manovra in movimento fallita", header, shifts, rows};

}  // namespace

// Moving manoeuvre failure: selectors 1 to 9 shift the roll by -50 to +20.
constinit const FailureTable manoeuvre_failure = table;

}  // namespace zedul::tables
