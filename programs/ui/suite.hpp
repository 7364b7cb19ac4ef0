// The suite's function programs, each by its name, its title and the digit
// of its option in the menu, with the choices of its consultations; the
// programs' mains run them, and the fight screen starts any of them in
// place by that digit.
#pragma once

#include <string_view>

#include "programs/ui/consult.hpp"

namespace zedul::ui {

struct Program {
    std::string_view name;   // "kelto"
    std::string_view title;  // "Attacco con armi", as the menu names it
    int option;              // its digit in the menu
    Choices choices;
};

// The program of a menu's digit (1 to 3, 5 to 8), or none.
const Program* program_of_option(int option);

// A resistance roll with its working: the levels of the spell and of its
// victim and the victim's bonus, then the roll, typed or the program's;
// the box shows the table's value, the bonus, the number to reach and the
// margin. The fight screen starts it with the menu's digit of the
// resistance roll, and pelum offers it.
inline constexpr std::string_view resistance_name = "Tiro resistenza";
inline constexpr int resistance_option = 4;
std::optional<Consultation> resistance();

// The program of a name, which is one of the seven.
const Program& program_named(std::string_view name);

}  // namespace zedul::ui
