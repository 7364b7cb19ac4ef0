/*
 * Asks the master's questions on the console and draws the frames around titles and results. A
 * question is printed in fixed columns, then an answer is read; a bad one is refused with a
 * message and asked again, while an empty optional means that the input ended. ask_roll returns a
 * Roll that remembers who rolled and with which dice, and roll_text makes a line of it. run
 * repeats a consultation and its closing prompt between con::start and con::finish.
 */
#include "programs/dialog.hpp"

#include <algorithm>
#include <array>

#include "core/armour.hpp"
#include "core/console.hpp"
#include "core/text.hpp"
#include "core/tiro.hpp"

namespace zedul::ui {

namespace {

// Prompts start in column 22 and are filled to 38 characters, so that
// every answer starts in column 60, as in the resistance roll.
const std::string indent(21, ' ');
constexpr std::size_t question_width = 38;

// Pads by columns, not bytes, since an accented letter takes more than one byte in UTF-8. A
// question of 22 columns gets 16 blanks; one of 38 or more is left whole.
std::string filled(std::string_view question)
{
    std::string text(question);
    const std::size_t width = columns(question);
    if (width < question_width) {
        text.append(question_width - width, ' ');
    }
    return text;
}

// Shows a question; a refusal shows its message on the next line and the
// question again below it.
void show(std::string_view question) { con::print("\n" + indent + filled(question)); }

// con::refuse takes the question first and the message second, the reverse of the order here.
void refuse(std::string_view message, std::string_view question)
{
    con::refuse(indent + filled(question), indent + std::string(message));
}

// The position is the number the master types less one: 1 is impact, 5 is grapple.
constexpr std::array<tables::Critical, 5> critical_order = {
    tables::Critical::impact, tables::Critical::slash, tables::Critical::puncture, tables::Critical::heavy_blow,
    tables::Critical::grapple};

}  // namespace

void title(std::string_view name)
{
    con::clear_screen();
    // The 6 is three blanks on either side of the name. A name of 14 columns gives a width of 20
    // and a left margin of (80 - 20 - 2) / 2 = 29.
    const std::size_t width = columns(name) + 6;
    const std::string left((80 - width - 2) / 2, ' ');
    con::print("\n\n" + left + "╔" + repeat("═", width) + "╗");
    con::print("\n" + left + "║   " + std::string(name) + "   ║");
    con::print("\n" + left + "╚" + repeat("═", width) + "╝");
    con::print("\n");
}

std::optional<int> choose(std::string_view question, std::span<const std::string_view> items)
{
    // The widest item is found before printing, so that every closing "<" lands in the same
    // column.
    std::size_t width = 0;
    for (auto item : items) {
        width = std::max(width, columns(item));
    }
    int n = 0;
    for (auto item : items) {
        ++n;
        con::print(con::format("\n%s>  %d: ", indent.c_str(), n) + std::string(item) +
                   std::string(width - columns(item) + 3, ' ') + "<");
    }
    con::print("\n");
    const std::string message = con::format("Selezione non valida: inserire un numero da 1 a %d.", n);
    show(question);
    return con::ask_int(indent + filled(question), 1, n, indent + message);
}

std::optional<std::int16_t> ask_number(std::string_view question, int lo, int hi)
{
    const std::string message = con::format("Valore non valido: inserire un numero da %d a %d.", lo, hi);
    show(question);
    return con::ask_int(indent + filled(question), lo, hi, indent + message);
}

std::optional<std::int16_t> ask_severity(std::string_view question)
{
    show(question);
    for (;;) {
        const auto line = con::read_line();
        if (!line) {
            return std::nullopt;
        }
        const auto first = line->find_first_not_of(" \t\r");
        const auto last = line->find_last_not_of(" \t\r");
        // Holds only when the line has exactly one character that is not blank: " b " passes, "ab"
        // and an empty line are refused.
        if (first != std::string::npos && first == last) {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>((*line)[first])));
            for (std::int16_t c = 1; c <= 6; ++c) {
                if (tcri(c) == letter) {
                    return c;
                }
            }
        }
        refuse("Lettera non valida: inserire t, a, b, c, d o e.", question);
    }
}

std::optional<Roll> ask_roll(std::string_view question, Dice dice, int lo, int hi)
{
    // Short enough for the widest range (-32768 to 32767) to fit its row.
    const std::string message = con::format("Tiro non valido: da %d a %d, o Invio per tirare.", lo, hi);
    show(question);
    for (;;) {
        const auto line = con::read_line();
        if (!line) {
            return std::nullopt;
        }
        // A blank line lets the program roll. lo and hi bind only a typed roll; the program's
        // result is returned as it comes.
        if (line->find_first_not_of(" \t\r") == std::string::npos) {
            const RollDice made = dice == Dice::plain ? tiro_dadi(0, 101) : tiro_dadi(6, 96);
            return Roll{made.result, true, made.dice};
        }
        const auto typed = parse_number(*line);
        if (typed && *typed >= lo && *typed <= hi) {
            return Roll{static_cast<std::int16_t>(*typed), false, {}};
        }
        refuse(message, question);
    }
}

std::string dice_text(const Roll& roll)
{
    // A typed roll has no dice and one die needs no sum, so both show the value alone.
    if (roll.dice.size() < 2) {
        return con::format("%d", roll.value);
    }
    std::string sum;
    for (std::size_t i = 0; i < roll.dice.size(); ++i) {
        sum += (i ? " + " : "") + std::to_string(roll.dice[i]);
    }
    if (roll.value < 0) {
        return "-(" + sum + ") = " + std::to_string(roll.value);
    }
    return sum + " = " + std::to_string(roll.value);
}

std::string roll_text(const Roll& roll)
{
    return roll.by_program ? "Tiro del programma: " + dice_text(roll) : "Tiro del Master: " + dice_text(roll);
}

void box_head(std::string_view name)
{
    // The 2 counts the blanks around the name. The minimum keeps the unsigned subtraction from
    // wrapping when the name is too wide; an odd rule goes to the right side.
    const std::size_t rules = tables::box_text_width - std::min(columns(name) + 2, tables::box_text_width);
    const std::size_t left = rules / 2;
    con::print("\n┌" + repeat("─", left) + " " + std::string(name) + " " + repeat("─", rules - left) + "┐");
    tables::print_outcome_line("");
}

void box_bottom() { con::print("\n└" + repeat("─", tables::box_text_width) + "┘"); }

std::string_view critical_name(tables::Critical table)
{
    switch (table) {
    case tables::Critical::impact: return "Impatto";
    case tables::Critical::slash: return "Taglio";
    case tables::Critical::puncture: return "Punta";
    case tables::Critical::heavy_blow: return "Colpo pesante";
    case tables::Critical::grapple: return "Presa";
    case tables::Critical::none: break;
    }
    return "";
}

tables::Critical critical_of(int choice)
{
    // at throws std::out_of_range for a choice outside 1 to 5.
    return critical_order.at(static_cast<std::size_t>(choice - 1));
}

bool next_consultation()
{
    con::print("\n");
    con::print("\n          -■[ Premere un tasto per continuare, 'f' per terminare. ]■-   ");
    const int key = con::read_key();
    return key != 'f' && key != con::key_end;
}

int run(const std::function<bool()>& consultation)
{
    con::start();
    con::set_text_colour(con::blue);
    // The order matters: when a consultation returns false, the closing prompt is not asked.
    while (consultation() && next_consultation()) {
    }
    con::finish();
    return 0;
}

}  // namespace zedul::ui
