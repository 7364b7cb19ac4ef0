#include "tables/critical/lookup.hpp"

namespace zedul::tables {

namespace {

// Grapple critical table (cpr): seizing, holding, squeezing, throttling.
// One row per band, lowest first; unused lines are written out empty.
constexpr CriticalTable table{Critical::grapple, "cpr", "Presa", "critico da presa", {{
    // 5 or less
    Row{{"Un'opportunità sprecata.", "", ""}},
    // 6 to 20
    Row{{"Il bersaglio viene graffiato: +2 Pf.", "", ""}},
    // 21 to 35
    Row{{"Presa schivata: +3 Pf. Se l'armatura non copre il braccio, stordito per 1 Rd.", "", ""}},
    // 36 to 50
    Row{{"Presa alla coscia: strattonato, il bersaglio si libera. Stordito per 1 Rd.", "", ""}},
    // 51 to 65
    Row{{"Il braccio dello scudo è bloccato: -50 all'attività finché il bersaglio",
          "non si libera. Se non ha scudo, subisce comunque -50 all'attività.", ""}},
    // 66 to 79
    Row{{"Presa al braccio armato: il bersaglio è disarmato",
          "e si sloga il polso. -25 all'attività, stordito per 2 Rd.", ""}},
    // 80
    Row{{"Presa a entrambe le gambe: il bersaglio cade a terra. +9 Pf.", "", ""}},
    // 81 to 86
    Row{{"Il braccio armato viene torto: il bersaglio è disarmato, con una distorsione",
          "ai legamenti e muscoli stirati. -40 all'attività, stordito per 3 Rd.", ""}},
    // 87 to 89
    Row{{"Il bersaglio è afferrato completamente e bloccato a terra,",
          "immobile ma cosciente: nessuna attività possibile.", ""}},
    // 90
    Row{{"Violenta stretta al collo: il bersaglio cade a terra, -60 all'attività.", "", ""}},
    // 91 to 96
    Row{{"Presa alla testa: il bersaglio è stordito per 9 Rd. Se non porta",
          "l'elmo, subisce la frattura del cranio e cade in coma.", ""}},
    // 97 to 99
    Row{{"Entrambe le braccia bloccate contro il petto: -75 all'attività",
          "e il bersaglio non può muoversi finché non si libera dalla presa.", ""}},
    // 100
    Row{{"Preso per il collo: se il collo è protetto dall'armatura, -60 all'attività",
          "e stordito per 3 Rd; altrimenti il bersaglio muore strangolato all'istante.", ""}},
    // 101 to 106
    Row{{"Stretta al torace: costola fratturata, -10 all'attività, stordito per 2 Rd.", "", ""}},
    // 107 to 109
    Row{{"Gambe afferrate e bloccate: il bersaglio cade, si rompe",
          "il braccio armato e resta disarmato, fuori combattimento. +20 Pf.", ""}},
    // 110
    Row{{"Preso per il collo: se il collo è protetto dall'armatura, il bersaglio",
          "è disarmato e stordito per 5 Rd; altrimenti muore entro 6 Rd.", ""}},
    // 111 to 116
    Row{{"Presa ai piedi.",
          "Inciampa, cade, rompe l'arma nell'impatto e resta stordito per 2 Rd.",
          "Se il torace non è protetto da armatura: subisce un critico 'D' da impatto:"},
        {Critical::impact, 4}},
    // 117 to 119
    Row{{"Presa a entrambe le gambe: il bersaglio cade e si frattura",
          "l'anca e un braccio. +20 Pf e -80 all'attività.", ""}},
    // 120 or more
    Row{{"La trachea viene schiacciata: il bersaglio",
          "soffoca e muore all'istante per lo shock.", ""}},
}}};

static_assert(table_fits(table.rows));
static_assert(announcement_fits(table));
static_assert(calls_exactly(table.rows, std::array<Call, 1>{{{17, {Critical::impact, 4}}}}));
static_assert(table.rows[16].count() == 3);

}  // namespace

constinit const CriticalTable grapple_table = table;

}  // namespace zedul::tables
