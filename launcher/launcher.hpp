// hubra, the menu that the game master starts: title screen, main menu of
// the eight function programs, credits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zedul {

// Value of a menu pass that ends the program (not 9: the menu's own code).
inline constexpr int menu_end = 33;

// intro: clears the screen, shows the title screen and waits for a key.
void intro();
// derf: clears the screen and shows the credits screen; returns at once.
void derf();
// menu: shows the main menu once, reads one selection and carries it out.
// Returns menu_end for selection 9 (or at the end of input), 0 otherwise.
int menu();

// Runs a command line through the command interpreter and waits for it:
// COMSPEC when it is set and not empty, started as "INTERPRETER -c LINE"
// ("INTERPRETER /c LINE" on Windows); otherwise /bin/sh (cmd.exe on
// Windows). The programs of the suite beside this one come first on the
// search path. Whatever goes wrong is not reported.
void run_command(const std::string& line);

}  // namespace zedul
