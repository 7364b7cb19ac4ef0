#include "programs/ui/dialog.hpp"

#include <algorithm>
#include <functional>

#include "core/armour/armour.hpp"
#include "core/data/armours.hpp"
#include "core/console/ask.hpp"
#include "core/console/console.hpp"
#include "core/data/severity.hpp"
#include "core/text/text.hpp"
#include "core/roll/tiro.hpp"
#include "tables/print/print.hpp"
#include "tables/print/tiro_rolls.hpp"
#include "tables/words/words.hpp"

namespace zedul::ui {

namespace {

// Prompts start in column 22 and are filled to 38 characters, so that
// every answer starts in column 60, as in the resistance roll.
const std::string indent(21, ' ');
constexpr std::size_t question_width = 38;

std::string filled(std::string_view question)
{
    // A question too long for the column still leaves a blank before the answer.
    std::string text(question);
    const std::size_t width = columns(question);
    text.append(width < question_width ? question_width - width : 1, ' ');
    return text;
}

std::string_view trimmed(std::string_view line)
{
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

Presets* known = nullptr;
// What stands beside a box or a question on a wide window (set_beside).
Beside beside_box;
// A target's figure is being asked: its answer is not a usual one.
bool asking_figure = false;

// Whether a line or a key asks again the answers shown.
bool asks_again(std::string_view answer)
{
    if (known != nullptr && known->shown && answer == again_answer) {
        known->again = true;
        return true;
    }
    return false;
}

// The next usual answer, when one is known for this question and lies
// within lo..hi (else it is asked, and the rest are no longer taken).
std::optional<int> usual_answer(int lo, int hi)
{
    if (known == nullptr || asking_figure || known->at >= known->usual.size()) {
        return std::nullopt;
    }
    const int a = known->usual[known->at];
    if (a < lo || a > hi) {
        known->at = known->usual.size();
        return std::nullopt;
    }
    ++known->at;
    known->given.push_back(a);
    known->shown = true;
    return a;
}

template <typename T>
std::optional<T> taken_down(std::optional<T> answer)
{
    if (answer && known != nullptr && !asking_figure) {
        known->given.push_back(static_cast<int>(*answer));
        known->at = known->usual.size();
    }
    return answer;
}

// A question shown with its answer, as if typed.
void show_answered(std::string_view question, std::string_view answer);

std::optional<int> choose_asked(std::string_view question, std::span<const std::string> items);
std::optional<int> ask_armour_panel();

NoAnswer why_none = NoAnswer::end;

// The line answering a question; nothing for "f" alone, the end of input
// and Esc, with why.
std::optional<std::string> answer_line()
{
    auto line = con::read_line();
    why_none = con::escaped() ? NoAnswer::back : NoAnswer::end;
    if (!line || trimmed(*line) == quit_answer || con::escaped()) {
        return std::nullopt;
    }
    return line;
}

// The loop of every question: reads a line, hands it to judge, which gives
// the answer, or nothing for a bad one and the words that refuse it; a bad
// answer shows the refusal on the next line (under the prompt's column)
// and the prompt again. "f" alone and the end of input end it with
// nothing. The prompt has been shown by the caller.
template <typename T>
std::optional<T> ask_judging(const std::string& prompt, const std::string& at,
                             const std::function<std::optional<T>(std::string_view, std::string&)>& judge)
{
    for (;;) {
        const auto line = answer_line();
        if (!line || asks_again(trimmed(*line))) {
            return std::nullopt;
        }
        std::string refusal;
        if (auto answer = judge(*line, refusal)) {
            return answer;
        }
        con::refuse(prompt, at + refusal);
    }
}

// The same loop with one refusal for every bad answer.
template <typename T>
std::optional<T> ask(const std::string& prompt, const std::string& refusal,
                     const std::function<std::optional<T>(std::string_view)>& take)
{
    return ask_judging<T>(prompt, "", [&](std::string_view line, std::string& words) {
        auto answer = take(line);
        if (!answer) {
            words = refusal;
        }
        return answer;
    });
}

// Where a question starts: in the common column, or, for a question too
// long for it, further left, so that its answer still has room on the row.
std::string question_indent(std::string_view question)
{
    const std::size_t width = columns(question);
    return width + 8 + indent.size() > 80 ? std::string(width + 8 < 80 ? 80 - width - 8 : 0, ' ') : indent;
}

void show_answered(std::string_view question, std::string_view answer)
{
    const std::string prompt = question_indent(question) + filled(question);
    const std::size_t used = columns(prompt);
    con::print("\n" + prompt + (used + 10 < 80 ? clipped(answer, 79 - used) : std::string(answer)));
}

// A question in the common column, and its loop: judge gives the answer,
// or nothing and the words that refuse the answer refused.
template <typename T>
std::optional<T> ask_numbered(std::string_view question,
                              const std::function<std::optional<T>(std::string_view, std::string&)>& judge)
{
    const std::string at = question_indent(question);
    const std::string prompt = at + filled(question);
    con::print("\n" + prompt);
    return ask_judging<T>(prompt, at, judge);
}

// The same with one refusal for every bad answer.
template <typename T>
std::optional<T> ask_question(std::string_view question, std::string_view message,
                              const std::function<std::optional<T>(std::string_view)>& take)
{
    return ask_numbered<T>(question, [&](std::string_view line, std::string& refusal) {
        auto answer = take(line);
        if (!answer) {
            refusal = std::string(message);
        }
        return answer;
    });
}

// The loop of a one-key question: on the keyboard the key is taken at once,
// without Enter, and shown on the prompt's line; from a script the first
// character of a line. "f" and the end of input end it with nothing; on
// the keyboard Enter, the space bar and keys that are no character are
// passed over, and the first bad key shows the refusal and the prompt
// again (later ones are passed over); from a script every bad line does.
template <typename T>
std::optional<T> ask_key(const std::string& prompt, const std::string& refusal,
                         const std::function<std::optional<T>(int)>& take, bool enter_answers = false)
{
    bool refused = false;
    for (;;) {
        const int key = con::read_answer_key();
        if (key == con::key_end || key == quit_answer[0] || con::escaped() ||
            (key == again_answer[0] && asks_again(again_answer))) {
            why_none = con::escaped() ? NoAnswer::back : NoAnswer::end;
            return std::nullopt;
        }
        const bool keyboard = con::input_echoed();
        if (enter_answers && key == '\n') {
            return take(key);  // an answer, or the end of the question
        }
        if (keyboard && (key == '\n' || key == ' ' || con::key_text(key).empty())) {
            continue;
        }
        auto answer = take(key);
        // On the keyboard the refusal stands once above the prompt: a
        // further bad key adds no rows, and the dialog keeps to the screen.
        if (!answer && keyboard && refused) {
            continue;
        }
        if (keyboard) {
            con::print(con::key_text(key));
        }
        if (answer) {
            return answer;
        }
        con::print("\n" + refusal + "\n" + prompt);
        refused = true;
    }
}

// A one-key question in the common column, and its loop.
template <typename T>
std::optional<T> ask_key_question(std::string_view question, std::string_view message,
                                  const std::function<std::optional<T>(int)>& take, bool enter_answers = false)
{
    const std::string at = question_indent(question);
    const std::string prompt = at + filled(question);
    con::print("\n" + prompt);
    return ask_key<T>(prompt, at + std::string(message), take, enter_answers);
}

std::optional<int> number_within(std::string_view line, int lo, int hi)
{
    const auto n = parse_number(line);
    if (n && *n >= lo && *n <= hi) {
        return static_cast<int>(*n);
    }
    return std::nullopt;
}

// "┌── name ──┐" or "├── name ──┤": a name in a rule across the box.
std::string named_rule(std::string_view left, std::string_view name, std::string_view right)
{
    const std::size_t rules = tables::box_text_width - std::min(columns(name) + 2, tables::box_text_width);
    const std::size_t before = rules / 2;
    return std::string(left) + repeat("─", before) + " " + std::string(name) + " " + repeat("─", rules - before) +
           std::string(right);
}

}  // namespace

NoAnswer no_answer() { return why_none; }

// The title's box; on a wide window, what set_beside gives stands beside
// the questions that follow, right of the screen's 80 columns.
void title_text(const std::string& name, const std::string& header)
{
    const std::size_t width = columns(name) + 6;
    const std::string left((80 - width - 2) / 2, ' ');
    con::print("\n\n" + left + "╔" + repeat("═", width) + "╗");
    con::print("\n" + left + "║   " + name + "   ║");
    con::print("\n" + left + "╚" + repeat("═", width) + "╝");
    con::print("\n");
    if (!header.empty()) {
        con::print(new_line(indent + clipped(header, 80 - indent.size() - 1)));
    }
}

void draw_beside()
{
    int rows = 0;
    int cols = 0;
    con::window_size(rows, cols);
    std::vector<std::string> right;
    if (beside_box && static_cast<std::size_t>(cols) >= beside_from && rows > 4) {
        right = beside_box(static_cast<std::size_t>(cols) - 81 - 3, static_cast<std::size_t>(rows) - 4);
    }
    // Nothing to stand beside (no fight yet): the screen in the middle.
    con::use_whole_window(!right.empty());
    for (std::string& l : right) {
        l = "│ " + l;
    }
    con::print_beside(right, 81);
}

void title(std::string_view name)
{
    con::clear_screen();
    const std::string text(name);
    const std::string header = known != nullptr ? known->header : std::string();
    draw_beside();
    title_text(text, header);
    // A resize lays it out again, the questions below it kept.
    con::redraw_with([text, header] {
        draw_beside();
        title_text(text, header);
    });
}

void set_presets(Presets* presets) { known = presets; }
Presets* presets() { return known; }

std::optional<int> target_figure(TargetFigure which, std::string_view question,
                                 const std::function<std::optional<int>()>& ask)
{
    if (known == nullptr || known->target.empty()) {
        return ask();
    }
    std::optional<int>& v = which == TargetFigure::armour ? known->armour
                            : which == TargetFigure::level ? known->level : known->bonus;
    bool& learnt = which == TargetFigure::armour ? known->armour_learnt
                   : which == TargetFigure::level ? known->level_learnt : known->bonus_learnt;
    if (v) {
        const std::string answer = which == TargetFigure::bonus ? signed_text(*v) : std::to_string(*v);
        show_answered(question, answer + " (" + clipped(known->target, 24) + ")");
        known->shown = true;
        return v;
    }
    asking_figure = true;
    const auto a = ask();
    asking_figure = false;
    if (a) {
        v = a;
        learnt = true;
    }
    return a;
}

std::optional<int> choose(std::string_view question, std::span<const std::string> items)
{
    if (const auto a = usual_answer(1, static_cast<int>(items.size()))) {
        show_answered(question, con::format("%d. ", *a) + clipped(items[static_cast<std::size_t>(*a - 1)], 40));
        return a;
    }
    return taken_down(choose_asked(question, items));
}

namespace {

std::optional<int> choose_asked(std::string_view question, std::span<const std::string> items)
{
    std::size_t width = 0;
    for (const auto& item : items) {
        width = std::max(width, columns(item));
    }
    int n = 0;
    for (const auto& item : items) {
        ++n;
        con::print(con::format("\n%s>  %d: ", indent.c_str(), n) + item + std::string(width - columns(item) + 3, ' ') +
                   "<");
    }
    con::print("\n");
    if (n > 9) {
        // More than one key can number: the number is typed and Enter.
        const std::string message = con::format("Selezione non valida: scrivi un numero da 1 a %d.", n);
        return ask_question<int>(question, message, [n](std::string_view line) { return number_within(line, 1, n); });
    }
    const std::string message = con::format("Selezione non valida: premi un numero da 1 a %d.", n);
    return ask_key_question<int>(question, message, [n](int key) -> std::optional<int> {
        if (key >= '1' && key < '1' + n) {
            return key - '0';
        }
        return std::nullopt;
    });
}

}  // namespace

namespace {

// The items of a page of a long list: with the title above them (six rows)
// and below them a blank row, the page's note, a refusal's row and the
// question, the page leaves the screen's last row to the echo of Enter.
constexpr std::size_t page_items = 14;

}  // namespace

std::optional<int> choose_in_pages(std::string_view heading, std::string_view question,
                                   std::span<const std::string> items)
{
    if (items.size() <= page_items) {
        return choose(question, items);
    }
    const int n = static_cast<int>(items.size());
    const std::size_t pages = (items.size() + page_items - 1) / page_items;
    std::size_t width = 0;
    for (const auto& item : items) {
        width = std::max(width, columns(item));
    }
    const int digits = static_cast<int>(std::to_string(n).size());
    const auto item_line = [&](std::size_t i) {
        return con::format("\n%s>  %*zu: ", indent.c_str(), digits, i + 1) + items[i] +
               std::string(width - columns(items[i]) + 3, ' ') + "<";
    };
    const std::string prompt = question_indent(question) + filled(question);
    const std::string message = con::format("Selezione non valida: scrivi un numero da 1 a %d.", n);
    std::size_t page = 0;
    bool refused = false;
    for (;;) {
        title(heading);
        const std::size_t first = page * page_items;
        const std::size_t last = std::min(first + page_items, items.size());
        for (std::size_t i = first; i < first + page_items; ++i) {
            // The last page's rows filled, so that its question stands where the others' do.
            con::print(i < last ? item_line(i) : "\n");
        }
        con::print("\n");
        con::print(new_line(indent + con::format("Pagina %zu di %zu · Invio: pagina seguente", page + 1, pages)));
        con::print(refused ? new_line(indent + message) : "\n");
        con::print("\n" + prompt);
        const auto line = answer_line();
        if (!line) {
            return std::nullopt;
        }
        if (trimmed(*line).empty()) {
            page = (page + 1) % pages;
            refused = false;
            continue;
        }
        if (const auto chosen = number_within(*line, 1, n)) {
            // What a short list leaves for the questions below: the title,
            // the item chosen, and the question with its answer.
            title(heading);
            con::print(item_line(static_cast<std::size_t>(*chosen - 1)));
            con::print("\n");
            con::print("\n" + prompt + std::to_string(*chosen));
            return chosen;
        }
        refused = true;
    }
}

std::optional<int> choose(std::string_view question, std::initializer_list<std::string_view> items)
{
    const std::vector<std::string> list(items.begin(), items.end());
    return choose(question, list);
}

std::optional<std::int16_t> ask_modifier(std::string_view question, std::string_view what)
{
    if (const auto a = usual_answer(INT16_MIN, INT16_MAX)) {
        show_answered(question, signed_text(*a));
        return static_cast<std::int16_t>(*a);
    }
    return taken_down(ask_numbered<std::int16_t>(question, [what](std::string_view line, std::string& refusal) -> std::optional<std::int16_t> {
        if (trimmed(line).empty()) {
            return std::int16_t{0};
        }
        if (const auto n = number_within(line, INT16_MIN, INT16_MAX)) {
            return static_cast<std::int16_t>(*n);
        }
        refusal = words::number_refusal(what, line, INT16_MIN, INT16_MAX) + ", o Invio per 0.";
        return std::nullopt;
    }));
}

std::optional<std::int16_t> ask_severity()
{
    // "t, a-e" and "t, a, b, c, d o e": the letters of the severities,
    // lightest first.
    std::string each;
    const auto& codes = data::lettered_codes;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string letter(1, data::severity_letter(codes[i]));
        each += (i == 0 ? "" : i + 1 == codes.size() ? " o " : ", ") + letter;
    }
    const std::string range = std::string(1, data::severity_letter(codes[0])) + ", " + data::severity_letter(codes[1]) + "-" +
            data::severity_letter(codes.back());
    // After a blow's hits, Enter alone is the blow without a critical.
    const bool blow = known != nullptr && known->weapon;
    return ask_key_question<std::int16_t>("Gravità del critico (" + range + (blow ? "; Invio: nessuno" : "") + "):",
                                          "Lettera non valida: premi " + each + (blow ? ", o Invio." : "."),
                                          [blow](int key) -> std::optional<std::int16_t> {
                                              if (blow && key == '\n') {
                                                  known->blow_alone = true;
                                                  return std::nullopt;
                                              }
                                              if (key < 0x20 || key >= 0x7f) {
                                                  return std::nullopt;
                                              }
                                              const int code = data::severity_code_of(static_cast<char>(key));
                                              if (code < 0) {
                                                  return std::nullopt;
                                              }
                                              return static_cast<std::int16_t>(code);
                                          },
                                          blow);
}

std::optional<int> ask_armour()
{
    return target_figure(TargetFigure::armour, "Armatura del bersaglio:", [] { return ask_armour_panel(); });
}

namespace {

std::optional<int> ask_armour_panel()
{
    tcor();
    // The panel's own prompt, as tcor leaves it.
    const std::string prompt = std::string(19, ' ') + "Inserire il numero della selezione: ";
    const int last = static_cast<int>(data::armours.size());
    return ask<int>(prompt, std::string(19, ' ') + con::format("Selezione non valida: scrivi un numero da 1 a %d.", last),
                    [last](std::string_view line) { return number_within(line, 1, last); });
}

}  // namespace

std::optional<Roll> ask_roll(std::string_view question, Dice dice, int lo, int hi)
{
    // Short enough for the widest range (-32768 to 32767) to fit its row.
    return ask_numbered<Roll>(question, [&](std::string_view line, std::string& refusal) -> std::optional<Roll> {
        if (trimmed(line).empty()) {
            return tables::roll_with_tiro(dice);
        }
        if (const auto typed = number_within(line, lo, hi)) {
            return Roll{static_cast<std::int16_t>(*typed), false, {}};
        }
        refusal = words::number_refusal("Tiro", line, lo, hi) + ", o Invio per tirare.";
        return std::nullopt;
    });
}

std::string dice_text(const Roll& roll) { return words::dice_text(roll); }

std::string signed_text(int n) { return words::signed_text(n); }

void Box::head(std::string_view name)
{
    head_line(named_rule("┌", name, "┐"));
}

void Box::head_line(std::string_view line)
{
    lines_.push_back({std::string(line)});
    lines_.push_back(tables::centred_line(""));
}

void Box::divider(std::string_view name)
{
    lines_.push_back({named_rule("├", name, "┤")});
}

void Box::line(std::string_view text) { lines_.push_back(tables::centred_line(text)); }

void Box::bright_line(std::string_view text) { lines_.push_back(tables::centred_line(text, true)); }

BoxLines Box::closed(std::span<const std::string> below) const
{
    BoxLines lines = lines_;
    lines.push_back({"└" + repeat("─", tables::box_text_width) + "┘"});
    if (!below.empty()) {
        lines.emplace_back();
    }
    for (const std::string& l : below) {
        lines.push_back({below_line(l)});
    }
    return lines;
}

// The whole box in one print, under two blank rows; the escapes that make
// a part bright are added here, and only here.
namespace {

// The box's rows as the screen shows them from its top: three blank rows,
// then its lines; with the lines beside it, if any, right of its columns.
std::string box_text(const BoxLines& box)
{
    std::vector<std::string> left(3);
    std::vector<std::size_t> widths(3, 0);
    for (const tables::BoxLine& l : box) {
        const std::string_view t = l.text;
        widths.push_back(columns(t));
        if (l.bright_size == 0) {
            left.emplace_back(t);
            continue;
        }
        left.push_back(std::string(t.substr(0, l.bright_at)) + con::bright(t.substr(l.bright_at, l.bright_size)) +
                       std::string(t.substr(l.bright_at + l.bright_size)));
    }
    std::vector<std::string> right;
    int rows = 0;
    int cols = 0;
    con::window_size(rows, cols);
    constexpr std::size_t box_cols = 81;  // the box and a blank column
    // Beside it the whole window is the screen, the box from its left edge;
    // else the box stands in the middle, as every screen does.
    if (beside_box && static_cast<std::size_t>(cols) >= beside_from && rows > 4) {
        // The prompt's rows are left under it.
        right = beside_box(static_cast<std::size_t>(cols) - box_cols - 3, static_cast<std::size_t>(rows) - 4);
    }
    // Nothing to stand beside (no fight yet): the box in the middle.
    con::use_whole_window(!right.empty());
    std::string text;
    for (std::size_t r = 0; r < std::max(left.size(), right.size()); ++r) {
        if (r > 0) {
            text += "\n";
        }
        if (r < left.size()) {
            text += left[r];
        }
        if (r < right.size()) {
            const std::size_t used = r < widths.size() ? widths[r] : 0;
            text += std::string(box_cols - std::min(used, box_cols), ' ') + "│ " + right[r];
        }
    }
    return text;
}

}  // namespace

void set_beside(Beside beside) { beside_box = std::move(beside); }

void show_box(const BoxLines& box)
{
    con::clear_screen();
    if (box.empty()) {
        return;
    }
    con::print(box_text(box));
    con::redraw_with([box] { con::print(box_text(box)); });
}

std::string clipped(std::string_view text, std::size_t width)
{
    if (columns(text) <= width) {
        return std::string(text);
    }
    const std::string_view cut = "...";
    std::string out(text.substr(0, fitting(text, width > cut.size() ? width - cut.size() : 0)));
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out + std::string(cut);
}

// A text broken at its blanks into lines of at most width columns (a word
// wider than a line goes on over the next, broken between characters):
// nothing of it is ever cut.
std::vector<std::string> wrapped_words(std::string_view text, std::size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view word = text.substr(at, end - at);
        if (!line.empty() && columns(line) + 1 + columns(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        // A word wider than a line fills lines of its own, the last piece
        // left for the words after it; each line holds one character at least.
        while (columns(word) > width) {
            std::size_t piece = fitting(word, width);
            if (piece == 0) {
                piece = character_at(word, 0).size;
            }
            lines.emplace_back(word.substr(0, piece));
            word.remove_prefix(piece);
        }
        if (!word.empty()) {
            line += (line.empty() ? "" : " ") + std::string(word);
        }
        at = end + 1;
    }
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string below_line(std::string_view text) { return indent + std::string(text); }

Next next_consultation(const BoxLines& shown, std::string_view message, bool can_apply)
{
    con::print("\n");
    if (!message.empty()) {
        // The box and its lines take the rows above, from the fourth on, and
        // a blank row under them: the message stands on the row above the
        // prompt when one is free, else in its place.
        const std::size_t rows = 3 + shown.size() + 1;
        if (rows + 2 <= 25) {
            con::print(new_line(clipped(message, 79)));
        } else {
            con::print(new_line(clipped(std::string(message) + " (un tasto)", 79)));
            if (const int key = con::read_key(); key == con::key_end) {
                return Next::end;
            }
            show_box(shown);
            con::print("\n");
        }
    }
    con::print(new_line(std::string(can_apply ? closing_prompt : closing_prompt_no_apply) + " "));
    switch (con::read_key()) {
    case 'f':
    case con::key_end: return Next::end;
    case 'r': return Next::repeat;
    case 's': return Next::results;
    case 'a': return can_apply ? Next::apply : Next::another;
    case 'c': return Next::fight;
    default: return Next::another;
    }
}

int page_key(std::string_view prompt)
{
    con::print("\n");
    const std::size_t width = columns(prompt);
    con::print(new_line(std::string(width < 78 ? (78 - width) / 2 : 0, ' ') + std::string(prompt) + " "));
    return con::read_key();
}

bool next_page(std::string_view prompt)
{
    const int key = page_key(prompt);
    return key != 'f' && key != con::key_end;
}

std::optional<int> ask_number(std::string_view question, int lo, int hi)
{
    if (const auto a = usual_answer(lo, hi)) {
        show_answered(question, std::to_string(*a));
        return a;
    }
    const std::string message = con::format("Numero non valido: da %d a %d.", lo, hi);
    return taken_down(
        ask_question<int>(question, message, [lo, hi](std::string_view line) { return number_within(line, lo, hi); }));
}

std::optional<bool> ask_yes_no(std::string_view question)
{
    return ask_key_question<bool>(question, "Risposta non valida: premi s (sì) o n (no).",
                                  [](int key) -> std::optional<bool> {
                                      if (key == 's' || key == 'S') {
                                          return true;
                                      }
                                      if (key == 'n' || key == 'N') {
                                          return false;
                                      }
                                      return std::nullopt;
                                  });
}

std::optional<int> ask_judged(std::string_view question,
                              const std::function<std::optional<int>(std::string_view, std::string&)>& judge)
{
    const std::string at = question_indent(question);
    const std::string prompt = at + filled(question);
    con::print("\n" + prompt);
    return ask_judging<int>(prompt, at, judge);
}

std::optional<std::string> ask_text(std::string_view question, std::string_view message,
                                    const std::function<std::string(std::string_view)>& take)
{
    return ask_question<std::string>(question, message, [&](std::string_view line) -> std::optional<std::string> {
        std::string kept = take(line);
        if (kept.empty()) {
            return std::nullopt;
        }
        return kept;
    });
}

}  // namespace zedul::ui
