/*
 * Runs one resistance roll on the console. trs asks for the spell's level, the victim's level and
 * the bonus, giving up at the first question left without an answer. It then fills the table,
 * makes an open-ended roll, has resistance_result compare the two and frames the line from
 * result_line in a box.
 */
#include "resistance/roll/resistance.hpp"

#include <optional>
#include <string>

#include "core/console/ask.hpp"
#include "core/console/console.hpp"
#include "core/text/text.hpp"
#include "core/roll/tiro.hpp"

namespace zedul {

namespace {

const std::string indent(21, ' ');
// As wide as the text between the bars in result_line, 35 columns.
const std::string box_edge = repeat("═", 35);

// The three prompts, filled so that every answer starts in column 60.
constexpr const char* spell_level_prompt = "Inserise il livello dell'incantesimo: ";
constexpr const char* victim_level_prompt = "Inserire il livello della vittima:    ";
constexpr const char* bonus_prompt = "Inserire il bonus della vittima:      ";

constexpr const char* bad_level = "Livello non valido: inserire un numero da 1 a 15.";
constexpr const char* bad_bonus = "Bonus non valido: inserire un numero da -32768 a 32767.";

// Shows a prompt and asks until the answer is a number within lo..hi.
std::optional<std::int16_t> ask(const char* prompt, int lo, int hi, const char* refusal)
{
    con::print(indent + prompt);
    return con::ask_int(indent + prompt, lo, hi, indent + refusal);
}

}  // namespace

std::string result_line(const ResistanceResult& result)
{
    // Both texts come to 35 columns: the minus sign makes up for "fallito" being a letter shorter
    // than "riuscito". A margin above 999 outgrows its three places and pushes the right bar out.
    if (result.resisted) {
        return con::format("║   %3ld: Tiro resistenza riuscito   ║", result.margin);
    }
    return con::format("║   -%3ld: Tiro resistenza fallito   ║", result.margin);
}

void trs()
{
    con::clear_screen();
    con::print("\n\n\n\n\n\n\n\n\n");
    const auto la = ask(spell_level_prompt, lowest_level, highest_level, bad_level);
    if (!la) {
        return;
    }
    con::print("\n\n");
    const auto ld = ask(victim_level_prompt, lowest_level, highest_level, bad_level);
    if (!ld) {
        return;
    }
    con::print("\n\n");
    const auto b = ask(bonus_prompt, INT16_MIN, INT16_MAX, bad_bonus);
    if (!b) {
        return;
    }

    con::clear_screen();
    ResistanceTable tr{};
    tres(tr);
    const std::int16_t t = tiro(6, 96);
    // Victim first, then spell, each less 1: spell 3 against victim 2 reads tr[1][2], which is 55.
    const ResistanceResult result = resistance_result(tr[*ld - 1][*la - 1], *b, t);
    if (!result.resisted) {
        // Red is set before this second clear and kept until the box is written.
        con::set_text_colour(con::red);
        con::clear_screen();
    }
    con::print("\n\n\n\n\n\n\n\n\n\n");
    con::print("\n" + indent + "╔" + box_edge + "╗\n" + indent + result_line(result) + "\n" + indent + "╚" + box_edge + "╝");
    con::print("\n\n\n\n\n\n\n");
    // The box and the prompt after it stay red until the next clear.
    con::set_text_colour(con::blue);
}

}  // namespace zedul
