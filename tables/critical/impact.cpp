/*
 * Defines the impact critical as compile-time data and publishes it as impact_table, the first
 * entry in the list that critical_tables returns. Each of the nineteen rows holds the words to
 * show and the matching Effects. A lookup adds the severity modifier to the roll, turns the sum
 * into a band number and indexes the rows with that number less one. Nothing here changes after
 * compilation, so callers can keep pointers to the table and its rows for the whole run.
 */
#include "tables/critical/lookup.hpp"

namespace zedul::tables {

namespace {

// Impact critical table (cim): a "critico da impatto".
// One row per band, lowest first; unused lines are written out empty.
constexpr CriticalTable table{Critical::impact, "cim", "Impatto", "critico da impatto", {{
    // 5 or less
    Row{{"Colpo vibrato debolmente. nessun danno addizionale.", "", ""}, {},
        Effects{}},
    // 6 to 20
    Row{{"Costole incrinate: +5 Pf e -5 all'attività.", "", ""}, {},
        Effects{{hits(5), penalty(-5)}}},
    // 21 to 35
    Row{{"Colpo al fianco: +4 Pf e -40 all'attività per 1 Rd.", "", ""}, {},
        Effects{{hits(4), penalty(-40).lasting(rounds(1))}}},
    // 36 to 50
    Row{{"Colpo all'avambraccio: +5 Pf e il bersaglio è stordito per 1 Rd.", "", ""}, {},
        Effects{{hits(5), stunned_rounds(1)}}},
    // 51 to 65
    Row{{"Colpo alla spalla: lo scudo del bersaglio va in pezzi. Se non ha",
          "scudo, la spalla si rompe e il braccio resta inservibile.", ""}, {},
        Effects{{other("scudo in pezzi").with(), broken("spalla rotta").without(), useless("braccio inservibile").without()}, shield}},
    // 66 to 79
    Row{{"Tibia spezzata: +12 Pf, -40 all'attività e il bersaglio è stordito per 2 Rd.", "", ""}, {},
        Effects{{hits(12), penalty(-40), stunned_rounds(2)}}},
    // 80
    Row{{"Colpo alla fronte che distrugge un occhio: +30 Pf e il bersaglio è",
          "stordito per 24 Rd. Se non porta l'elmo, cade in coma per 1 mese.", ""}, {},
        Effects{{hits(30), stunned_rounds(24), eye_lost(), coma(months(1)).without()}, helmet}},
    // 81 to 86
    Row{{"Il braccio armato si spezza e i tendini sono danneggiati:",
          "il braccio è inservibile. +8 Pf e il bersaglio è stordito per 2 Rd.", ""}, {},
        Effects{{hits(8), stunned_rounds(2), broken("braccio armato rotto e inservibile"), injury("tendini lesi")}}},
    // 87 to 89
    Row{{"Ginocchio rotto: cade a terra, +9 Pf, -60 all'attività e stordito per 2 Rd.", "", ""}, {},
        Effects{{hits(9), penalty(-60), stunned_rounds(2), down()}}},
    // 90
    Row{{"Colpo al collo: +25 Pf. Il bersaglio resta paralizzato dalle",
          "spalle in giù e stordito per il resto del combattimento.", ""}, {},
        Effects{{hits(25), stunned(rest_of_fight()), paralysed("dalle spalle in giù")}}},
    // 91 to 96
    Row{{"Colpo alla tempia: il bersaglio perde i sensi per 4 ore.",
          "Se non porta l'elmo, subisce la frattura del cranio e +20 Pf.", ""}, {},
        Effects{{unconscious(hours(4)), broken("cranio fratturato").without(), hits(20).without()}, helmet}},
    // 97 to 99
    Row{{"Le costole spezzate si conficcano nei polmoni:",
          "il bersaglio si accascia e muore in 6 Rd.", ""}, {},
        Effects{{down(), dies_in(rounds(6))}}},
    // 100
    Row{{"La mascella fracassata si conficca nel cervello: muore all'istante.", "", ""}, {},
        Effects{{dies()}}},
    // 101 to 106
    Row{{"Il colpo rompe l'anca:+15 Pf,-75 all'attività. Il bersaglio è gettato a",
          "terra e stordito per 3 Rd.", ""}, {},
        Effects{{hits(15), penalty(-75), stunned_rounds(3), down()}}},
    // 107 to 109
    Row{{"Gola schiacciata: il bersaglio non riesce più a respirare",
          "ed è stordito per 12 Rd, al termine dei quali muore.", ""}, {},
        Effects{{stunned_rounds(12), other("non respira"), dies_in(rounds(12))}}},
    // 110
    Row{{"L'anca va in frantumi: +35 Pf e stordito per 2 Rd. Il bersaglio",
          "resta attivo per 4 Rd, poi muore per i danni al sistema nervoso.", ""}, {},
        Effects{{hits(35), stunned_rounds(2), dies_in(rounds(4))}}},
    // 111 to 116
    Row{{"Il gomito del braccio armato va in frantumi: il braccio",
          "è inservibile e il bersaglio è stordito per 5 Rd.", ""}, {},
        Effects{{stunned_rounds(5), useless("braccio armato inservibile")}}},
    // 117 to 119
    Row{{"La cassa toracica è sfondata:",
          "il bersaglio si accascia e muore in 3 Rd.", ""}, {},
        Effects{{down(), dies_in(rounds(3))}}},
    // 120 or more
    Row{{"Il colpo schiaccia il cuore del bersaglio, che subisce",
          "+25 Pf e muore all'istante. Che colpo magnifico!", ""}, {},
        Effects{{hits(25), dies()}}},
}}};

// Rows are found by position alone, so one inserted, dropped or swapped gives wrong results for
// other rolls. A roll of 95 with a modifier of 10 makes 105, which lies in 101 to 106, band 14,
// and so reads rows[13], the broken hip. Severity does not rise steadily from row to row: 100
// kills at once, while 101 to 106 gives 15 hits, a penalty and a stun. The rows must not be sorted
// by how grave they look.
static_assert(table_fits(table.rows));
// The announcement has to keep the shared prefix, because word() drops it by length without
// comparing: "critico da impatto" becomes "impatto". A different opening of the same length would
// otherwise yield a wrong word unnoticed.
static_assert(announcement_fits(table));
// No impact row leads to a second critical. The comparison covers both the table and the code of
// each follow, so a stray code fails the build too.
static_assert(calls_exactly(table.rows, std::array<Call, 0>{}));

}  // namespace

// The checks above run on the constexpr table because this object, being const but not constexpr,
// cannot be read in a constant expression. It is a copy of the checked value.
constinit const CriticalTable impact_table = table;

}  // namespace zedul::tables
