// The resistance roll's dialog on the console: prompts, the roll and the
// result box.
#pragma once

#include "resistance/table/table.hpp"

namespace zedul {

// trs ("tiro resistenza"): one resistance roll, from the first prompt to
// the result box. At the end of input it returns early; con::input_ended
// tells so.
void trs();

}  // namespace zedul
