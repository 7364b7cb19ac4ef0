#include "tables/failure/lookup.hpp"

namespace zedul::tables {
namespace {

constexpr std::string_view header =
    "┌─────────────────── Conseguenze fallimento m. movimento: ────────────────────┐";

constexpr Shift shifts[] = {{1, -50}, {2, -35}, {3, -20}, {4, -10}, {5, 0},
                                    {6, 5},   {7, 10},  {8, 15},  {9, 20}};

constexpr Table rows = {{
    {{"Esiti troppo a lungo e non agisci.", "", ""}},
    {{"Ti distrai: devi aspettare il Rd successivo per agire.", "", ""}},
    {{"Perdi l'appoggio: 30% di probabilità di cadere, -20 ad ogni manovra per 2 Rd.", "", ""}},
    {{"Inciampi: 45% di probabilità di cadere, -30 ad ogni manovra per 2 Rd.", "", ""}},
    {{"Ti pesti un piede: 60% di probabilità di cadere, 3 Pf, -10 alle attività.", "", ""}},
    {{"Barcolli intontito: 75% di probabilità di cadere, resti stordito per 2 Rd.", "", ""}},
    {{"Ti storci una caviglia: 5 Pf, -10 alle attività.", "", ""}},
    {{"Cadi a terra: 3 Pf, -20 alle attività per 3 Rd.", "", ""}},
    {{"Ti storci la caviglia e ti stiri un tendine:", "-20 alle attività, stordito per 1 Rd.", ""}},
    {{"Cadi e ti spezzi una gamba: 8 Pf, -30 alle attività, stordito per 1 Rd.", "", ""}},
    {{"Cadi e ti spezzi un polso: 12 Pf, -20 alle attività, stordito per 2 Rd.", "", ""}},
    {{"Cadi e ti spezzi un braccio: 14 Pf, -30 alle attività, stordito per 3 Rd.", "", ""}},
    {{"Cercando di attutire la caduta ti spezzi le due braccia:",
      "15Pf, -50 alle attività, stordito per 3 Rd.", ""}},
    {{"Cadi male sulla gamba e te la spezzi:",
      "15 Pf, -50 alle attività, stordito per 3 Rd.", ""}},
    {{"Sbatti con violenza il ginocchio e te lo fratturi:",
      "10 Pf, -80 alle attività, stordito per 4 Rd.", ""}},
    {{"Subisci un colpo tremendo e cadi in coma per un anno.", "", ""}},
    {{"Cadi e ti fratturi l'osso sacro: subisci 30 Pf e resti",
      "paralizzato dalla vita in giù.", ""}},
    {{"Cadi rovinosamente: 20 Pf e resti paralizzato dal collo in giù.", "", ""}},
    {{"Ti spacchi il cranio: muori sul colpo.", "", ""}},
}};

static_assert(header_fits(header));
static_assert(table_fits(rows));
static_assert(calls_exactly(rows, std::array<Call, 0>{}));

constexpr FailureTable table{"tmo", "Manovra di movimento fallita", header, shifts, rows};

}  // namespace

// Moving manoeuvre failure: selectors 1 to 9 shift the roll by -50 to +20.
constinit const FailureTable manoeuvre_failure = table;

}  // namespace zedul::tables
