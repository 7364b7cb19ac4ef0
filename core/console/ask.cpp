// The console's dialog policy: an answer outside its range is refused with
// a message, and the question is asked again.

#include "core/console/ask.hpp"

#include "core/console/console.hpp"

namespace zedul::con {

std::optional<std::int16_t> ask_int(std::string_view prompt, int lo, int hi, std::string_view refusal)
{
    for (;;) {
        const auto answer = read_int();
        if (!answer && input_ended()) {
            return std::nullopt;
        }
        if (answer && *answer >= lo && *answer <= hi) {
            return answer;
        }
        refuse(prompt, refusal);
    }
}

void refuse(std::string_view prompt, std::string_view refusal)
{
    // On a terminal the echo of Enter has already ended the answer's line.
    std::string text = input_echoed() ? "" : "\n";
    text.append(refusal);
    text.append("\n");
    text.append(prompt);
    print(text);
}

}  // namespace zedul::con
