/*
 * Melee weapon failures as constant data, where the roll picks one of 19 rows without a shift.
 * Five rows go on to a further critical strike, so a single failure can print two results: the
 * row's own lines, then those of the critical. Text, follow-on and effects of a row describe one
 * event and have to agree. The static_asserts tie the rows to the box width and to the list of
 * calls before the table is exported as melee_failure.
 */
#include "tables/failure/lookup.hpp"

namespace zedul::tables {
namespace {

constexpr std::string_view header =
    "┌─────────────────── Colpo maldestro con armi da mischia: ────────────────────┐";

// Effects without with() hold in both cases of a condition. In row 14 the fall and the stun are
// certain, and only the broken weapon needs a pole arm. In row 16 the throw of 10 metres needs a
// horse, but the critical strikes a fighter on foot too, because follow_when keeps its default,
// always. Row 13 splits its result: -60 for the one who failed, the stun for the opponent. Row 11
// sends its critical to a nearby friend.
constexpr Table rows = {{
    {{weapon_slips, "", ""}, {},
     Effects{{effect(Kind::action_lost, 0, "nessun'altra azione in questo Rd").lasting(rounds(1))}}},
    {{"Perdi l'equilibrio: se impugni un'arma a una mano non magica, si spezza.", "", ""}, {},
     Effects{{weapon_broken().with()}, {"arma a una mano non magica", "altra arma"}}},
    {{"Esegui il colpo malissimo: perdi l'occasione di colpire e subisci 2 Pf.", "", ""}, {},
     Effects{{hits(2), effect(Kind::action_lost, 0, "occasione di colpire persa")}}},
    {{"Lasci cadere l'arma: per raccoglierla ti servono 2 Rd,",
      "oppure 1 Rd per estrarne un'altra.", ""}, {},
     Effects{{weapon_dropped("arma a terra: 2 Rd per raccoglierla, 1 Rd per un'altra")}}},
    {{"Sbagli clamorosamente il colpo e resti senza fiato:", "-40 alle attività per 2 Rd.", ""}, {},
     Effects{{penalty(-40).lasting(rounds(2))}}},
    {{"Inciampi e resti stordito per 2 Rd.", "", ""}, {},
     Effects{{stunned_rounds(2)}}},
    {{"Mossa incredibilmente sbagliata!",
      "Ti procuri da solo un colpo critico da impatto di tipo 'B':", ""},
     {Critical::impact, 2},
     Effects{}},
    {{"Ti mordi la lingua e resti stordito per 2 Rd.", "", ""}, {},
     Effects{{stunned_rounds(2)}}},
    {{"Perdi la presa sull'arma e insieme la lucidità:", "resti stordito per 3 Rd.", ""}, {},
     Effects{{stunned_rounds(3)}}},
    {{"Per poco non ti mutili da solo: l'arma si spezza e subisci",
      "un colpo critico da taglio di tipo 'B':", ""},
     {Critical::slash, 2},
     Effects{{weapon_broken()}}},
    {{"Colpisci un compagno che combatte vicino a te: subisce",
      "un colpo critico da impatto di tipo 'B':", ""},
     {Critical::impact, 2},
     Effects{{}, {}, Who::friend_nearby}},
    {{"Inciampi su un ostacolo che non c'è e, frastornato,", "resti stordito per 3 Rd.", ""}, {},
     Effects{{stunned_rounds(3)}}},
    {{"Ti colpisci da solo al basso ventre e hai -60 alle attività;",
      "il tuo avversario, piegato in due dalle risate, resta", "stordito per 3 Rd."}, {},
     Effects{{penalty(-60), stunned_rounds(3).on(Who::opponent)}}},
    {{"Barcolli, cadi a terra e resti stordito per 2 Rd; se usi un'arma in asta,",
      "l'asta ti va in frantumi tra le mani.", ""}, {},
     Effects{{down(), stunned_rounds(2), weapon_broken("asta in frantumi").with()}, {"con un'arma in asta", "altra arma"}}},
    {{"Mossa disastrosa: l'arma si spezza e resti stordito per 4 Rd.", "", ""}, {},
     Effects{{stunned_rounds(4), weapon_broken()}}},
    {{"La punta dell'arma si conficca nel terreno; se sei a cavallo,",
      "la lancia fa leva e ti sbalza a 10m di distanza. Subisci",
      "un colpo critico da impatto di tipo 'C':"},
     {Critical::impact, 3},
     Effects{{thrown(10, "dalla sella").with()}, {"a cavallo", "a piedi"}}},
    {{"La tua cavalcatura si impenna e resti stordito per 3 Rd.", "", ""}, {},
     Effects{{stunned_rounds(3)}}},
    {{"Perdi il passo del cavallo e ti ritrovi sbilanciato in sella:",
      "-90 alle attività per 3 Rd.", ""}, {},
     Effects{{penalty(-90).lasting(rounds(3))}}},
    {{"Cadi da cavallo e subisci un colpo critico da impatto di tipo 'D':", "", ""},
     {Critical::impact, 4},
     Effects{{down()}}},
}};

// Repeats the follow-on of each row that has one, by row number from 1. The codes follow the
// letters in the text: 'B' is 2, 'C' is 3, 'D' is 4. If a row moves or its severity changes, its
// entry here must change with it.
constexpr std::array<Call, 5> calls = {{
    {7, {Critical::impact, 2}},  {10, {Critical::slash, 2}}, {11, {Critical::impact, 2}},
    {16, {Critical::impact, 3}}, {19, {Critical::impact, 4}},
}};

static_assert(header_fits(header));
static_assert(table_fits(rows));
static_assert(calls_exactly(rows, calls));

// The empty span means no shifts. A roll of 100 therefore stays 100 and gives row 13, and rows 14
// to 19 need 101 or more.
constexpr FailureTable table{"tmm", "Colpo maldestro con armi da mischia", header, std::span<const Shift>{}, rows};

}  // namespace

// Melee weapon failure: no selector, the roll picks the row as it stands.
constinit const FailureTable melee_failure = table;

}  // namespace zedul::tables
