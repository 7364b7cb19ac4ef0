/*
 * Holds the grapple critical table as constant data, checked while compiling and then published as
 * grapple_table. Each row states its outcome twice, as Italian lines to print and as effects to
 * apply, so a change to one needs the same change in the other. Effects marked with() or without()
 * belong to one side of the row's condition, such as a helmet or a covered neck; unmarked ones
 * hold on both sides. The severity shift decides which rows can come up: code 6 takes 50 off, so a
 * roll of 100 stops at the band 36 to 50.
 */
#include "tables/critical/lookup.hpp"

namespace zedul::tables {

namespace {

// Grapple critical table (cpr): seizing, holding, squeezing, throttling.
// One row per band, lowest first; unused lines are written out empty.
constexpr CriticalTable table{Critical::grapple, "cpr", "Presa", "critico da presa", {{
    // 5 or less
    Row{{"Un'opportunità sprecata.", "", ""}, {},
        Effects{}},
    // 6 to 20
    Row{{"Il bersaglio viene graffiato: +2 Pf.", "", ""}, {},
        Effects{{hits(2)}}},
    // 21 to 35
    Row{{"Presa schivata: +3 Pf. Se l'armatura non copre il braccio, stordito per 1 Rd.", "", ""}, {},
        Effects{{hits(3), stunned_rounds(1).without()}, {"braccio protetto", "braccio scoperto"}}},
    // 36 to 50
    Row{{"Presa alla coscia: strattonato, il bersaglio si libera. Stordito per 1 Rd.", "", ""}, {},
        Effects{{stunned_rounds(1), other("si libera dalla presa")}}},
    // 51 to 65
    Row{{"Il braccio dello scudo è bloccato: -50 all'attività finché il bersaglio",
          "non si libera. Se non ha scudo, subisce comunque -50 all'attività.", ""}, {},
        Effects{{penalty(-50).lasting(until("si libera")).with(), penalty(-50).without()}, shield}},
    // 66 to 79
    Row{{"Presa al braccio armato: il bersaglio è disarmato",
          "e si sloga il polso. -25 all'attività, stordito per 2 Rd.", ""}, {},
        Effects{{penalty(-25), stunned_rounds(2), disarmed(), injury("polso slogato")}}},
    // 80
    Row{{"Presa a entrambe le gambe: il bersaglio cade a terra. +9 Pf.", "", ""}, {},
        Effects{{hits(9), down()}}},
    // 81 to 86
    Row{{"Il braccio armato viene torto: il bersaglio, disarmato, ha una distorsione",
          "ai legamenti e uno stiramento muscolare. -40 all'attività, stordito per 3 Rd.", ""}, {},
        Effects{{penalty(-40), stunned_rounds(3), disarmed(), injury("distorsione ai legamenti"), injury("stiramento muscolare")}}},
    // 87 to 89
    Row{{"Il bersaglio è afferrato completamente e bloccato a terra,",
          "immobile ma cosciente: nessuna attività possibile.", ""}, {},
        Effects{{effect(Kind::no_activity), effect(Kind::held), down()}}},
    // 90
    Row{{"Violenta stretta al collo: il bersaglio cade a terra, -60 all'attività.", "", ""}, {},
        Effects{{penalty(-60), down()}}},
    // 91 to 96
    Row{{"Presa alla testa: il bersaglio è stordito per 9 Rd. Se non porta",
          "l'elmo, subisce la frattura del cranio e cade in coma.", ""}, {},
        Effects{{stunned_rounds(9), broken("cranio fratturato").without(), coma({}).without()}, helmet}},
    // 97 to 99
    Row{{"Entrambe le braccia bloccate contro il petto: -75 all'attività",
          "e il bersaglio non può muoversi finché non si libera dalla presa.", ""}, {},
        Effects{{penalty(-75), effect(Kind::held).lasting(until("si libera"))}}},
    // 100
    Row{{"Preso per il collo: se il collo è protetto dall'armatura, -60 all'attività",
          "e stordito per 3 Rd; altrimenti il bersaglio muore strangolato all'istante.", ""}, {},
        Effects{{penalty(-60).with(), stunned_rounds(3).with(), dies().without()}, neck_covered}},
    // 101 to 106
    Row{{"Stretta al torace: costola fratturata, -10 all'attività, stordito per 2 Rd.", "", ""}, {},
        Effects{{penalty(-10), stunned_rounds(2), broken("costola fratturata")}}},
    // 107 to 109
    Row{{"Gambe afferrate e bloccate: il bersaglio cade, si rompe",
          "il braccio armato e resta disarmato, fuori combattimento. +20 Pf.", ""}, {},
        Effects{{hits(20), down(), broken("braccio armato rotto"), disarmed(), other("fuori combattimento")}}},
    // 110
    Row{{"Preso per il collo: se il collo è protetto dall'armatura, il bersaglio",
          "è disarmato e stordito per 5 Rd; altrimenti muore entro 6 Rd.", ""}, {},
        Effects{{disarmed().with(), stunned_rounds(5).with(), dies_in(rounds(6)).without()}, neck_covered}},
    // 111 to 116
    Row{{"Presa ai piedi.",
          "Inciampa, cade, rompe l'arma nell'impatto e resta stordito per 2 Rd.",
          "Se il torace non è protetto da armatura: subisce un critico 'D' da impatto:"},
        {Critical::impact, 4},
        Effects{{stunned_rounds(2), down(), weapon_broken()}, {"torace protetto", "torace scoperto"}, Who::subject, Case::without}},
    // 117 to 119
    Row{{"Presa a entrambe le gambe: il bersaglio cade e si frattura",
          "l'anca e un braccio. +20 Pf e -80 all'attività.", ""}, {},
        Effects{{hits(20), penalty(-80), down(), broken("anca e un braccio fratturati")}}},
    // 120 or more
    Row{{"La trachea viene schiacciata: il bersaglio",
          "soffoca e muore all'istante per lo shock.", ""}, {},
        Effects{{dies()}}},
}}};

// The checks read the constexpr table, since a variable that is only constinit const could not be
// used in a static_assert. A row edited so that it breaks one of them stops the build.
static_assert(table_fits(table.rows));
static_assert(announcement_fits(table));
// Rows count from 1 here, so 17 is rows[16], the band 111 to 116; a row inserted above it changes
// both numbers. With rolls of 1 to 100 only code 5 gets there: 91 to 96 plus 20. The 4 is severity
// D, which adds 10 to the new roll on the impact table. run_critical prints that follow-on without
// asking about armour, which is why the row's own text states the condition.
static_assert(calls_exactly(table.rows, std::array<Call, 1>{{{17, {Critical::impact, 4}}}}));
// This is the one row that fills all three text lines. The last of them ends in a colon and leads
// into the impact critical printed after it, so it has to stay last.
static_assert(table.rows[16].count() == 3);

}  // namespace

// Initialised while compiling, so code that runs during the start-up of other sources can already
// read it. The table above is private to this source; this copy carries the shared name.
constinit const CriticalTable grapple_table = table;

}  // namespace zedul::tables
