// Private to the journal's folder: what the journal's file (journal.cpp)
// shares with its format (format.cpp) beyond the library's own header, the
// opening of a heading line and the check of a program's name. Nothing
// outside this folder includes it.
#pragma once

#include <string_view>

namespace zedul::fight {

// What every heading line begins with.
inline constexpr std::string_view heading_open = "=== n.";

// Whether a heading may carry this program's name: lowercase letters,
// digits, '-' and '_', at most 32 of them.
bool program_name_ok(std::string_view p);

}  // namespace zedul::fight
