/*
 * Supplies the constant data for heavy-blow criticals: nineteen rows, each pairing up to three
 * Italian display lines with a list of Effects that states the outcome as data. The table is built
 * as a constexpr object private to this file, checked at compile time, then copied into
 * heavy_blow_table, the name that other files link to. look_up_critical finds it through
 * critical_table, which compares kind, and takes a row by its position. The order of the rows
 * therefore carries meaning, while the band comments above them are only a guide for the reader.
 */
#include "tables/critical/lookup.hpp"

namespace zedul::tables {

namespace {

// Heavy-blow critical table (cpe): blows that push, hurl or fell the target.
// One row per band, lowest first; unused lines are written out empty.
constexpr CriticalTable table{Critical::heavy_blow, "cpe", "Colpo pesante", "critico da colpo pesante", {{
    // 5 or less
    Row{{"Colpo troppo debole: nessun danno addizionale.", "", ""}, {},
        Effects{}},
    // 6 to 20
    Row{{"Colpo al braccio: +2 Pf e -5 all'attività per 2 Rd.", "", ""}, {},
        Effects{{hits(2), penalty(-5).lasting(rounds(2))}}},
    // 21 to 35
    Row{{"Colpo alla gamba: +4 Pf. Se la gamba non è protetta, subisce 7 Pf per 1 Rd.", "", ""}, {},
        Effects{{hits(4), per_round(7).lasting(rounds(1)).without()}, leg_covered}},
    // 36 to 50
    Row{{"Colpo al petto che fa arretrare il bersaglio",
          "di 1m: +5 Pf e -10 all'attività per 2 Rd.", ""}, {},
        Effects{{hits(5), penalty(-10).lasting(rounds(2)), thrown(1, "indietro")}}},
    // 51 to 65
    Row{{"Colpo al braccio dello scudo: +5 Pf e lo scudo viene strappato via.",
          "Se non ha scudo, il bersaglio subisce +8 Pf ed è stordito per 2 Rd.", ""}, {},
        Effects{{hits(5), other("scudo strappato via").with(), hits(8).without(), stunned_rounds(2).without()}, shield}},
    // 66 to 79
    Row{{"Colpo al gomito: l'avambraccio si intorpidisce e il bersaglio",
          "lascia cadere l'arma. +8 Pf e -10 all'attività per 10 Rd.", ""}, {},
        Effects{{hits(8), penalty(-10).lasting(rounds(10)), injury("avambraccio intorpidito"), weapon_dropped()}}},
    // 80
    Row{{"Anca fracassata: il bersaglio cade a terra con i tendini strappati",
          "e l'articolazione fratturata. La gamba è inservibile, -80 all'attività.", ""}, {},
        Effects{{penalty(-80), down(), injury("tendini strappati"), broken("articolazione fratturata"), useless("gamba inservibile")}}},
    // 81 to 86
    Row{{"Colpo al fianco: il bersaglio viene scagliato di lato di 2m",
          "e lascia cadere ciò che tiene in mano. Stordito per 3 Rd.", ""}, {},
        Effects{{stunned_rounds(3), thrown(2, "di lato"), weapon_dropped("lascia cadere ciò che tiene")}}},
    // 87 to 89
    Row{{"Duro colpo al fianco: il bersaglio barcolla e finisce",
          "a terra a faccia in giù, stordito per 6 Rd.", ""}, {},
        Effects{{stunned_rounds(6), down()}}},
    // 90
    Row{{"Gran colpo alla schiena: il bersaglio vola per 3m e atterra di faccia.",
          "Il sistema nervoso è danneggiato: paralizzato dalla vita in giù.", ""}, {},
        Effects{{thrown(3, "in volo"), down(), injury("sistema nervoso danneggiato"), paralysed("dalla vita in giù")}}},
    // 91 to 96
    Row{{"Duro colpo alla testa: il bersaglio è scagliato indietro di 3m e stordito",
          "per 6 Rd. Se non porta l'elmo, perde i sensi per 24 ore.", ""}, {},
        Effects{{stunned_rounds(6), thrown(3, "indietro"), unconscious(hours(24)).without()}, helmet}},
    // 97 to 99
    Row{{"Tremenda mazzata: il bersaglio crolla",
          "in ginocchio ed è stordito per 15 Rd. Se impugna",
          "un'arma a una mano, l'arma vola 3m all'indietro."}, {},
        Effects{{stunned_rounds(15), other("in ginocchio"), effect(Kind::weapon_dropped, 3, "l'arma vola 3m indietro").with()}, {"arma a una mano", "altra arma"}}},
    // 100
    Row{{"Violento colpo alla cassa toracica. Il bersaglio viene gettato a terra 3m",
          "lateralmente e subisce la frattura di entrambe le braccia.",
          "vittima in coma per 2 mesi."}, {},
        Effects{{thrown(3, "di lato"), down(), broken("entrambe le braccia fratturate"), coma(months(2))}}},
    // 101 to 106
    Row{{"Il colpo spacca una gamba: 12 Pf,-50 all'attività. Stordito per 1 Rd.", "", ""}, {},
        Effects{{hits(12), penalty(-50), stunned_rounds(1)}}},
    // 107 to 109
    Row{{"Colpo alla testa: +9 Pf e il bersaglio è scagliato indietro di 3m, stordito",
          "per 6 Rd. Se non porta l'elmo, cade in coma per 4 settimane.", ""}, {},
        Effects{{hits(9), stunned_rounds(6), thrown(3, "indietro"), coma(weeks(4)).without()}, helmet}},
    // 110
    Row{{"Brutale colpo alla testa: il bersaglio cade",
          "a terra e muore in 12 Rd per emorragia interna.", ""}, {},
        Effects{{down(), dies_in(rounds(12))}}},
    // 111 to 116
    Row{{"Tremendo colpo laterale: il bersaglio è scagliato a terra di lato di 2m",
          "con la tibia fratturata. -40 all'attività, stordito per 7 Rd.", ""}, {},
        Effects{{penalty(-40), stunned_rounds(7), thrown(2, "di lato"), down(), broken("tibia fratturata")}}},
    // 117 to 119
    Row{{"Colpo alla spalla: -20 all'attività e il bersaglio è stordito",
          "per 9 Rd. Se non usa lo scudo, perde i sensi e si frattura un braccio.", ""}, {},
        Effects{{penalty(-20), stunned_rounds(9), unconscious().without(), broken("braccio fratturato").without()}, shield}},
    // 120 or more
    Row{{"Colpo spaventoso alla tempia: scagliato indietro di 6m, il bersaglio muore.",
          "Orrore!", ""}, {},
        Effects{{thrown(6, "indietro"), dies()}}},
}}};

// The figures of a row stand both in its text and in its Effects, so an edit has to touch both:
// "+2 Pf e -5 all'attività per 2 Rd" is also hits(2) and penalty(-5).lasting(rounds(2)). Effects
// marked with() or without() hang on the condition that closes the list; unmarked ones do not. For
// 51 to 65 the condition is shield: hits(5) is unmarked, the loss of the shield is marked with(),
// and hits(8) and the 2-round stun are marked without().
static_assert(table_fits(table.rows));
// word() cuts the 11 characters of "critico da " off the announcement, which leaves "colpo
// pesante" here. This check guarantees that the prefix is there and that at least one character
// follows it.
static_assert(announcement_fits(table));
// With an empty call list the wanted follow-on of every row is a default FollowOn. Giving a row a
// follow-on critical stops the build until its band and code are listed here.
static_assert(calls_exactly(table.rows, std::array<Call, 0>{}));

}  // namespace

// lookup.cpp stores the address of this object, so it needs external linkage; the extern
// declaration in lookup.hpp provides that, as a const at namespace scope is otherwise internal.
// constinit rules out initialisation at run time.
constinit const CriticalTable heavy_blow_table = table;

}  // namespace zedul::tables
