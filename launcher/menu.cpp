/*
 * Draws the menu from one table and carries out a single selection per call; the caller repeats
 * the call until it gets menu_end. A row's position is its selection number and an empty command
 * marks the row that ends the menu, so drawing, range check and choice all follow the table.
 */
#include <array>
#include <string>

#include "core/console/console.hpp"
#include "core/text/text.hpp"
#include "launcher/launcher.hpp"

namespace zedul {

namespace {

struct Option {
    const char* label;
    const char* command;  // empty: ends the menu
};

// The options in menu order, selections 1 to 9.
constexpr std::array<Option, 9> options = {{
    {"Attacco con armi", "kelto.EXE"},
    {"Attacco animali", "varno.EXE"},
    {"Attacco mostri", "drumo.EXE"},
    {"Attacco magico", "sibra.EXE"},
    {"Incantesimo / T.r.", "pelum.EXE"},
    {"Manovre statiche", "tasko.EXE"},
    {"Manovre movimento", "wendo.EXE"},
    {"Tira dadi", "zolti.EXE"},
    {"Termina il programma", ""},
}};

}  // namespace

int menu()
{
    con::clear_screen();
    const std::string indent(24, ' ');
    std::string t = "\n\n\n\n\n" + indent + "╔" + repeat("═", 30) + "╗";
    t += "\n" + indent + "║   Menù principale funzioni   ║";
    t += "\n" + indent + "╚" + repeat("═", 30) + "╝";
    t += "\n";
    for (std::size_t i = 0; i < options.size(); ++i) {
        // The empty string padded to 25 makes the left margin, and labels are padded to 23 so that
        // the closing "<" lines up.
        t += con::format("\n%25s>  %zu: %-23s<", "", i + 1, options[i].label);
    }
    t += "\n";
    t += "\n" + std::string(30, ' ') + "Immetti la selezione: ";
    con::print(t);

    const auto se = con::read_int();
    if (!se) {
        // No number: redraw, unless the input is over, which ends as 9 does.
        return con::input_ended() ? menu_end : 0;
    }
    if (*se < 1 || *se > static_cast<int>(options.size())) {
        return 0;
    }
    // Selections count from 1 and rows from 0: 3 picks row 2, "drumo.EXE". The range check above
    // keeps the index inside the table.
    const Option& option = options[static_cast<std::size_t>(*se - 1)];
    if (*option.command == '\0') {
        return menu_end;
    }
    con::clear_screen();
    run_command(option.command);
    return 0;
}

}  // namespace zedul
