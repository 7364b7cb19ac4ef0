// The console's dialog policy, above its operations (core/console/console.hpp): an
// answer outside its range is refused with a message, and the question is
// asked again.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zedul::con {

// Reads numbers until one lies within lo..hi, for a prompt already shown.
// A refusal shows its message on the next line, then the prompt again
// (both given with their indent). Nothing at the end of input.
std::optional<std::int16_t> ask_int(std::string_view prompt, int lo, int hi, std::string_view refusal);

// Shows a refusal on the line after the answer, and the prompt again.
void refuse(std::string_view prompt, std::string_view refusal);

}  // namespace zedul::con
