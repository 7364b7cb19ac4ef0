/*
 * Missile weapon failures held as constant data, 19 rows in band order, each giving the printed
 * lines, a possible follow-on critical and the effects. A selector from 24 to 27 moves the roll
 * before the band is found. One row leads on to a puncture critical, which is listed a second time
 * in calls so that the compiler can check the rows against it. The finished table leaves the
 * unnamed namespace as missile_failure.
 */
#include "tables/failure/lookup.hpp"

namespace zedul::tables {
namespace {

constexpr std::string_view header =
    "┌───────────────────── Colpo maldestro con armi da tiro:──────────────────────┐";

// These selectors start at 24, so they are keys to match and not positions in the array. None of
// them leaves the roll as it is. A roll of 80 becomes 100 with selector 24 (row 13, the pierced
// hand) and 60 with selector 27 (row 5, the dropped dart).
constexpr Shift shifts[] = {{24, 20}, {25, 10}, {26, -10}, {27, -20}};

// An effect marked with() holds only under the row's condition: in row 7 the 5 Pf fall on
// everyone, the bleeding and the cut ear only on a user of a bow. next_round() delays the start,
// so row 3 loses this round and has -50 in the one after. Row 16 has no effects of its own, but
// still needs its Effects to send the critical to the nearest object and not to the shooter.
constexpr Table rows = {{
    {{weapon_slips, "", ""}, {},
     Effects{{effect(Kind::action_lost, 0, "nessun'altra azione in questo Rd").lasting(rounds(1))}}},
    {{"Ti si intrecciano le dita e non riesci a ricaricare: perdi il Rd.", "", ""}, {},
     Effects{{effect(Kind::action_lost, 0, "non ricarica").lasting(rounds(1))}}},
    {{"Il tiro non parte: perdi il Rd e nel Rd successivo hai -50 alle attività.", "", ""}, {},
     Effects{{effect(Kind::action_lost).lasting(rounds(1)), penalty(-50).lasting(rounds(1)).next_round()}}},
    {{"Il dardo si spezza e perdi la calma: -30 alle attività per i prossimi 3 Rd.", "", ""}, {},
     Effects{{penalty(-30).lasting(rounds(3)).next_round(), weapon_broken("dardo spezzato")}}},
    {{"Lasci cadere il dardo e, mentre esiti a raccoglierlo, resti",
      "stordito per 2 Rd, questo e il successivo.", ""}, {},
     Effects{{stunned_rounds(2), weapon_dropped("dardo a terra")}}},
    {{"Tiro pietoso: resti stordito per 2 Rd.", "", ""}, {},
     Effects{{stunned_rounds(2)}}},
    {{"Sbagli del tutto il tiro: subisci 5 Pf e, se usi un arco, la freccia",
      "ti sfugge di mano e ti taglia un orecchio: 2 Pf per Rd.", ""}, {},
     Effects{{hits(5), per_round(2).with(), other("orecchio tagliato").with()}, {"con un arco", "senza arco"}}},
    {{"La corda dell'arma si spezza: ti servono 6 Rd per ripararla,",
      "oppure 2 Rd per estrarre un'altra arma.", ""}, {},
     Effects{{weapon_broken("corda spezzata: 6 Rd per ripararla, 2 Rd per un'altra arma")}}},
    {{"Rovesci le munizioni, che si spargono tutt'intorno a te",
      "in un raggio di 3m.", ""}, {},
     Effects{{other("munizioni sparse in un raggio di 3m")}}},
    {{"L'arma si spezza e resti stordito per 4 Rd.", "", ""}, {},
     Effects{{stunned_rounds(4), weapon_broken()}}},
    {{"Lasci partire il colpo troppo presto e il tiro cade 6m prima del",
      "bersaglio; hai -30 alle attività per 3 Rd.", ""}, {},
     Effects{{penalty(-30).lasting(rounds(3)), other("tiro corto di 6m")}}},
    {{"Maneggi l'arma come un bastone: ti sfugge di mano", "e cade 2m davanti a te.", ""}, {},
     Effects{{weapon_dropped("arma a terra 2m davanti a sé")}}},
    {{"Il dardo scivola mentre fai partire il colpo, ti trapassa la mano sinistra.",
      "Mano fuori uso, 8 Pf, e 2 Pf per Rd.", ""}, {},
     Effects{{hits(8), per_round(2), useless("mano sinistra fuori uso")}}},
    {{"Perdi l'equilibrio e cadi, il tiro va a vuoto: resti stordito per 5 Rd.", "", ""}, {},
     Effects{{stunned_rounds(5), down(), other("tiro a vuoto")}}},
    {{"L'impennaggio del dardo ti ferisce un occhio: subisci 5 Pf,",
      "-20 alle attività e resti stordito per 2 Rd.", ""}, {},
     Effects{{hits(5), penalty(-20), stunned_rounds(2)}}},
    {{"La punta della freccia si incastra nell'oggetto più vicino.",
      "L'oggetto subisce un Colpo critico da punta, se applicabile, di tipo 'A':", ""},
     {Critical::puncture, 1},
     Effects{{}, {}, Who::nearest_object}},
    {{"Il colpo ti parte mentre sollevi l'arma e raggiunge il combattente",
      "più vicino con un attacco senza modificatori.", ""}, {},
     Effects{{other("attacco senza modificatori").on(Who::nearest_combatant)}}},
    {{"Tieni la mano davanti all'arma e il colpo ti porta via un dito:",
      "subisci 4 Pf e 2 Pf per Rd.", ""}, {},
     Effects{{hits(4), per_round(2), lost("un dito")}}},
    {{"Ti inchiodi un piede al terreno: subisci 10 Pf e 2 Pf per Rd,",
      "-30 alle attività e resti stordito per 3 Rd.", ""}, {},
     Effects{{hits(10), per_round(2), penalty(-30), stunned_rounds(3)}}},
}};

// Rows are numbered from 1 here, while band_of counts from 0: row 16 is band 15, reached by a
// shifted roll of exactly 110. Type 'A' in the text is code 1.
constexpr std::array<Call, 1> calls = {{{16, {Critical::puncture, 1}}}};

static_assert(header_fits(header));
// Looks at the lines only: one to three in a row, no empty one between them, none wider than 77
// columns. It does not compare the effects with the text.
static_assert(table_fits(rows));
static_assert(calls_exactly(rows, calls));

constexpr FailureTable table{"tml", "Colpo maldestro con armi da tiro", header, shifts, rows};

}  // namespace

// Missile weapon failure: selectors 24 to 27 shift the roll by +20 to -20.
constinit const FailureTable missile_failure = table;

}  // namespace zedul::tables
