/*
 * Holds the results of puncture criticals as constant rows, lowest band first, and exports them as
 * puncture_table. A row carries its outcome in two forms, lines of text for display and Effects
 * for code that needs the figures. critical_table selects this table by its kind, and
 * look_up_critical returns a pointer to one of its rows. The string views refer to literals, so
 * they stay valid for the whole run.
 */
#include "tables/critical/lookup.hpp"

namespace zedul::tables {

namespace {

// Puncture critical table (cpu): a "colpo critico da punta".
// One row per band, lowest first; unused lines are written out empty.
constexpr CriticalTable table{Critical::puncture, "cpu", "Punta", "critico da punta", {{
    // 5 or less
    Row{{"Colpo di striscio nessun danno addizionale.", "", ""}, {},
        Effects{}},
    // 6 to 20
    Row{{"Colpo di striscio al fianco: +3 Pf.", "", ""}, {},
        Effects{{hits(3)}}},
    // 21 to 35
    Row{{"Colpo alla coscia: +3 Pf. Se la gamba non è protetta, anche 3 Pf per Rd.", "", ""}, {},
        Effects{{hits(3), per_round(3).without()}, leg_covered}},
    // 36 to 50
    Row{{"Ferita leggera all'avambraccio: +2 Pf e il bersaglio è stordito per 1 Rd.", "", ""}, {},
        Effects{{hits(2), stunned_rounds(1)}}},
    // 51 to 65
    Row{{"Colpo di striscio alla cassa toracica: 1 Pf per Rd e stordito per 1 Rd.", "", ""}, {},
        Effects{{per_round(1), stunned_rounds(1)}}},
    // 66 to 79
    Row{{"Colpo al ginocchio: tendini lesi, +3 Pf, -25 all'attività, stordito per 2 Rd.", "", ""}, {},
        Effects{{hits(3), penalty(-25), stunned_rounds(2)}}},
    // 80
    Row{{"Il colpo recide i nervi e i vasi sanguigni",
          "del collo: il bersaglio muore per arresto cardiaco.", ""}, {},
        Effects{{dies()}}},
    // 81 to 86
    Row{{"Osso del braccio armato spezzato: +10 Pf e il bersaglio è stordito per 3 Rd.", "", ""}, {},
        Effects{{hits(10), stunned_rounds(3), broken("braccio armato rotto")}}},
    // 87 to 89
    Row{{"Il colpo recide il muscolo sotto il ginocchio:",
          "-50 all'attività e il bersaglio è stordito per 3 Rd.", ""}, {},
        Effects{{penalty(-50), stunned_rounds(3)}}},
    // 90
    Row{{"Entrambi i polmoni perforati:",
          "il bersaglio si accascia e muore in 6 Rd.", ""}, {},
        Effects{{down(), dies_in(rounds(6))}}},
    // 91 to 96
    Row{{"Colpo alla tempia: +10 Pf e il bersaglio perde i sensi",
          "per 6 ore. Se non porta l'elmo, muore all'istante.", ""}, {},
        Effects{{hits(10), unconscious(hours(6)), dies().without()}, helmet}},
    // 97 to 99
    Row{{"Il colpo trapassa il collo e recide la colonna vertebrale:",
          "il bersaglio resta paralizzato permanentemente dal collo in giù.", ""}, {},
        Effects{{paralysed("dal collo in giù").lasting(permanent())}}},
    // 100
    Row{{"Colpo all'occhio che arriva al cervello: il bersaglio muore all'istante.", "", ""}, {},
        Effects{{dies()}}},
    // 101 to 106
    Row{{"Grave ferita all'addome: +10 Pf, 6 Pf per Rd,",
          "-20 all'attività e il bersaglio è stordito per 4 Rd.", ""}, {},
        Effects{{hits(10), per_round(6), penalty(-20), stunned_rounds(4)}}},
    // 107 to 109
    Row{{"Il colpo trafigge la parte bassa della schiena: il bersaglio",
          "si accascia privo di sensi e muore per emorragia interna in 6 Rd.", ""}, {},
        Effects{{down(), unconscious(), dies_in(rounds(6))}}},
    // 110
    Row{{"Il cuore è trafitto: il bersaglio rotola via per 3m e muore.",
          "L'arma resta conficcata nel bersaglio per almeno 3 Rd.", ""}, {},
        Effects{{thrown(3, "rotolando"), dies(), other("arma conficcata per almeno 3 Rd").on(Who::attacker)}}},
    // 111 to 116
    Row{{"Perforata la gamba. Arteria tranciata. Il bersaglio si accascia,",
          "perde i sensi. 12 Pf per round.", ""}, {},
        Effects{{per_round(12), down(), unconscious()}}},
    // 117 to 119
    Row{{"Reni perforati: +9 Pf. Il bersaglio cade",
          "a terra e muore dopo 6 Rd di agonia.", ""}, {},
        Effects{{hits(9), down(), dies_in(rounds(6))}}},
    // 120 or more
    Row{{"Il colpo passa da un orecchio all'altro e distrugge l'udito: il bersaglio",
          "è morto. Ora non sentirà più niente!", ""}, {},
        Effects{{dies(), other("udito distrutto")}}},
}}};

// The outer bands are open: a modified roll of -10 reads the first row and one of 150 the last.
// Between them 80, 90, 100 and 110 have rows of their own, so one point can change everything: 79
// is a knee wound with 3 hits, 80 is death, 81 a broken arm. In 91 to 96 the helmet condition
// touches only dies().without(); the 10 hits and the 6 hours unconscious are unmarked.
static_assert(table_fits(table.rows));
// Tested at compile time because substr in word() throws when the text is shorter than the
// 11-character prefix. Here 16 characters leave the 5 of "punta".
static_assert(announcement_fits(table));
// The empty array states that no puncture row calls another critical. A new call has to be entered
// here with its band counted from 1, not with the row's index from 0.
static_assert(calls_exactly(table.rows, std::array<Call, 0>{}));

}  // namespace

// Being constant-initialised, the table is ready before any dynamic initialisation runs, so code
// in other files may read it even while their own globals are being set up.
constinit const CriticalTable puncture_table = table;

}  // namespace zedul::tables
