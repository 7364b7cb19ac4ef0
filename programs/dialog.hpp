// What the function programs of the menu share: the look of sibra (a blue
// screen cleared for every consultation, prompts filled so that answers
// start in one column), numbered choices like the menu's, a roll typed by
// the master or made by the program, and the result box.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/outcome.hpp"

namespace zedul::ui {

// Clears the screen and shows the program's title in a box.
void title(std::string_view name);

// Shows a numbered list, like the menu's, and asks for a number of it.
// Returns 1 to the number of items, nullopt at the end of input. A bad
// answer gets a message that names the valid numbers and the question again.
std::optional<int> choose(std::string_view question, std::span<const std::string_view> items);
inline std::optional<int> choose(std::string_view question, std::initializer_list<std::string_view> items)
{
    return choose(question, std::span<const std::string_view>(items.begin(), items.size()));
}

// Asks for a whole number within lo..hi, with the same refusals.
std::optional<std::int16_t> ask_number(std::string_view question, int lo, int hi);

// Asks for a severity letter ("t", "a" to "e", either case) and gives its
// severity code.
std::optional<std::int16_t> ask_severity(std::string_view question);

// How the program rolls when the master answers with Enter alone.
enum class Dice { plain, open_ended };

struct Roll {
    std::int16_t value;
    bool by_program;         // Enter: the program rolled it
    std::vector<int> dice;   // the program's dice, in order
};

// Asks for the roll of the master's dice; Enter alone lets the program roll.
// A typed roll must lie within lo..hi.
std::optional<Roll> ask_roll(std::string_view question, Dice dice, int lo, int hi);

// "96 + 30 = 126", "-(3 + 50) = -53", or the roll alone.
std::string dice_text(const Roll& roll);
// Which roll was used: "Tiro del Master: 57" or "Tiro del programma: 96 + 30 = 126".
std::string roll_text(const Roll& roll);

// The result box: a header line naming the table ("┌── name ──┐", 79
// characters), a blank line, the outcome lines, the bottom edge.
void box_head(std::string_view name);
void box_bottom();

// The name of a critical strike table, as the lists show it.
std::string_view critical_name(tables::Critical table);
// The five critical strike tables in list order (impact to grapple).
tables::Critical critical_of(int choice);

// The closing prompt of a consultation: one key, "f" ends the program.
// Returns false for "f" and at the end of input.
bool next_consultation();

// The program's loop: one consultation after another until "f" or the end
// of input. A consultation returns false when the input has ended.
int run(const std::function<bool()>& consultation);

}  // namespace zedul::ui
