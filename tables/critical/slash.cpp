/*
 * Provides the slash critical as nineteen constant rows and exposes them as slash_table, second in
 * the list order kept by lookup.cpp. The private constexpr table is the source: the compile-time
 * checks read it, and the exported object is copied from it. At run time a lookup matches
 * Critical::slash, works out the band of the modified roll and hands back the row, whose text and
 * Effects describe the same wound. The row order ties each wound to its band.
 */
#include "tables/critical/lookup.hpp"

namespace zedul::tables {

namespace {

// Slash critical table (cta): a "critico da taglio".
// One row per band, lowest first; unused lines are written out empty.
constexpr CriticalTable table{Critical::slash, "cta", "Taglio", "critico da taglio", {{
    // 5 or less
    Row{{"Colpo vibrato debolmente. nessun danno addizionale.", "", ""}, {},
        Effects{}},
    // 6 to 20
    Row{{"Ferita leggera al polpaccio. 1 Pf per Rd.", "", ""}, {},
        Effects{{per_round(1)}}},
    // 21 to 35
    Row{{"Colpo alla coscia: +5 Pf. Se la gamba non è protetta, anche 2 Pf per Rd.", "", ""}, {},
        Effects{{hits(5), per_round(2).without()}, leg_covered}},
    // 36 to 50
    Row{{"Ferita leggera al corpo: +5 Pf, 1 Pf per Rd e -5 all'attività.", "", ""}, {},
        Effects{{hits(5), per_round(1), penalty(-5)}}},
    // 51 to 65
    Row{{"Ferita leggera all'avambraccio: +4 Pf, 2 Pf per Rd, stordito per 1 Rd.", "", ""}, {},
        Effects{{hits(4), per_round(2), stunned_rounds(1)}}},
    // 66 to 79
    Row{{"Ferita alla coscia: +6 Pf, 1 Pf per Rd, -10 all'attività, stordito per 2 Rd.", "", ""}, {},
        Effects{{hits(6), per_round(1), penalty(-10), stunned_rounds(2)}}},
    // 80
    Row{{"Il colpo recide l'arteria carotide:",
          "il bersaglio muore dopo 1 Rd.", ""}, {},
        Effects{{dies_in(rounds(1))}}},
    // 81 to 86
    Row{{"Tendini e muscoli del braccio armato recisi:",
          "il braccio è inservibile. +10 Pf e 1 Pf per Rd.", ""}, {},
        Effects{{hits(10), per_round(1), useless("braccio armato inservibile")}}},
    // 87 to 89
    Row{{"Un occhio distrutto: +10 Pf e il bersaglio è stordito per 30 Rd.", "", ""}, {},
        Effects{{hits(10), stunned_rounds(30), eye_lost()}}},
    // 90
    Row{{"Il bersaglio è sventrato e muore all'istante. Con il 25% di probabilità",
          "l'arma dell'attaccante resta conficcata nel bersaglio per 2 Rd.", ""}, {},
        Effects{{dies(), weapon_stuck(rounds(2)).on(Who::attacker).by_chance(25)}}},
    // 91 to 96
    Row{{"Colpo alla tempia: +15 Pf e il bersaglio perde i sensi",
          "per 6 ore. Se non porta l'elmo, muore all'istante.", ""}, {},
        Effects{{hits(15), unconscious(hours(6)), dies().without()}, helmet}},
    // 97 to 99
    Row{{"Il colpo tronca la gamba sotto il ginocchio:",
          "il bersaglio si accascia privo di sensi. 20 Pf per Rd.", ""}, {},
        Effects{{per_round(20), lost("la gamba sotto il ginocchio"), down(), unconscious()}}},
    // 100
    Row{{"Fendente al fianco: il bersaglio si accascia privo",
          "di sensi e muore in 3 Rd per i danni agli organi interni.", ""}, {},
        Effects{{down(), unconscious(), dies_in(rounds(3))}}},
    // 101 to 106
    Row{{"Grave ferita all'addome: +10 Pf, 8 Pf per Rd,",
          "-10 all'attività e il bersaglio è stordito per 4 Rd.", ""}, {},
        Effects{{hits(10), per_round(8), penalty(-10), stunned_rounds(4)}}},
    // 107 to 109
    Row{{"Il braccio armato è tranciato di netto: il bersaglio",
          "si accascia privo di sensi. 15 Pf per Rd.", ""}, {},
        Effects{{per_round(15), lost("il braccio armato"), down(), unconscious()}}},
    // 110
    Row{{"Il colpo trapassa il cuore e il bersaglio muore all'istante. Con il 25% di",
          "probabilità l'arma dell'attaccante resta conficcata nel bersaglio per 3 Rd.", ""}, {},
        Effects{{dies(), weapon_stuck(rounds(3)).on(Who::attacker).by_chance(25)}}},
    // 111 to 116
    Row{{"Mano mozzata: il bersaglio cade a terra, stordito per 6 Rd. 12 Pf per Rd.", "", ""}, {},
        Effects{{per_round(12), stunned_rounds(6), lost("la mano"), down()}}},
    // 117 to 119
    Row{{"Colonna vertebrale tranciata. Il bersaglio cade a terra immediatamente.",
          "Paralizzato permanentemente dal collo in giù +20 Pf.", ""}, {},
        Effects{{hits(20), down(), paralysed("dal collo in giù").lasting(permanent())}}},
    // 120 or more
    Row{{"Un colpo alla testa distrugge il cervello:",
          "il bersaglio muore all'istante.", ""}, {},
        Effects{{dies()}}},
}}};

// Calls chained on an effect refine that one effect, not the whole row. In the row for 90,
// on(Who::attacker) and by_chance(25) belong to weapon_stuck(rounds(2)), while dies() beside it
// has neither. In 21 to 35 only per_round(2) is marked without(), so the 5 hits do not hang on
// leg_covered. A modified roll of 90 is band 10 and reads rows[9]; 89 and 91 read the rows on
// either side.
static_assert(table_fits(table.rows));
// Keeps word() meaningful: what remains after the common prefix is "taglio". An announcement of
// the prefix alone would pass starts_with but fail the size test, since the word would be empty.
static_assert(announcement_fits(table));
// Rows are compared one by one with a default FollowOn, as no slash result sends the reader on to
// another critical table. Changing a row's follow means changing this list as well.
static_assert(calls_exactly(table.rows, std::array<Call, 0>{}));

}  // namespace

constinit const CriticalTable slash_table = table;

}  // namespace zedul::tables
