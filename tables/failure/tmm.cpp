#include "tables/failure/lookup.hpp"

namespace zedul::tables {
namespace {

constexpr std::string_view header =
    "┌─────────────────── Colpo maldestro con armi da mischia: ────────────────────┐";

constexpr Table rows = {{
    {{weapon_slips, "", ""}},
    {{"Perdi l'equilibrio: se impugni un'arma a una mano non magica, si spezza.", "", ""}},
    {{"Esegui il colpo malissimo: perdi l'occasione di colpire e subisci 2 Pf.", "", ""}},
    {{"Lasci cadere l'arma: per raccoglierla ti servono 2 Rd,",
      "oppure 1 Rd per estrarne un'altra.", ""}},
    {{"Sbagli clamorosamente il colpo e resti senza fiato:", "-40 alle attività per 2 Rd.", ""}},
    {{"Inciampi e resti stordito per 2 Rd.", "", ""}},
    {{"Mossa incredibilmente sbagliata!",
      "Ti procuri da solo un colpo critico da impatto di tipo 'B':", ""},
     {Critical::impact, 2}},
    {{"Ti mordi la lingua e resti stordito per 2 Rd.", "", ""}},
    {{"Perdi la presa sull'arma e insieme la lucidità:", "resti stordito per 3 Rd.", ""}},
    {{"Per poco non ti mutili da solo: l'arma si spezza e subisci",
      "un colpo critico da taglio di tipo 'B':", ""},
     {Critical::slash, 2}},
    {{"Colpisci un compagno che combatte vicino a te: subisce",
      "un colpo critico da impatto di tipo 'B':", ""},
     {Critical::impact, 2}},
    {{"Inciampi su un ostacolo che non c'è e, frastornato,", "resti stordito per 3 Rd.", ""}},
    {{"Ti colpisci da solo al basso ventre e hai -60 alle attività;",
      "il tuo avversario, piegato in due dalle risate, resta", "stordito per 3 Rd."}},
    {{"Barcolli e cadi a terra, resti stordito per 2 Rd; se usi un'arma in asta,",
      "l'asta ti va in frantumi tra le mani.", ""}},
    {{"Mossa disastrosa: l'arma si spezza e resti stordito per 4 Rd.", "", ""}},
    {{"La punta dell'arma si conficca nel terreno; se sei a cavallo,",
      "la lancia fa leva e ti sbalza a 10 m di distanza. Subisci",
      "un colpo critico da impatto di tipo 'C':"},
     {Critical::impact, 3}},
    {{"La tua cavalcatura si impenna e resti stordito per 3 Rd.", "", ""}},
    {{"Perdi il passo del cavallo e ti ritrovi sbilanciato in sella:",
      "-90 alle attività per 3 Rd.", ""}},
    {{"Cadi da cavallo e subisci un colpo critico da impatto di tipo 'D':", "", ""},
     {Critical::impact, 4}},
}};

constexpr std::array<Call, 5> calls = {{
    {7, {Critical::impact, 2}},  {10, {Critical::slash, 2}}, {11, {Critical::impact, 2}},
    {16, {Critical::impact, 3}}, {19, {Critical::impact, 4}},
}};

static_assert(header_fits(header));
static_assert(table_fits(rows));
static_assert(calls_exactly(rows, calls));

constexpr FailureTable table{"tmm", "Colpo maldestro con armi da mischia", header, std::span<const Shift>{}, rows};

}  // namespace

// Melee weapon failure: no selector, the roll picks the row as it stands.
constinit const FailureTable melee_failure = table;

}  // namespace zedul::tables
