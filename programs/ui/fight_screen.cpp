#include "programs/ui/fight_screen.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/console/console.hpp"
#include "core/text/text.hpp"
#include "fight/dialog.hpp"
#include "programs/ui/dialog.hpp"
#include "tables/words/words.hpp"

namespace zedul::ui {

namespace {

using fight::Plight;
using fight::Session;
using fight::State;
using fight::Status;

constexpr std::size_t width = 78;

// A text broken into the screen's lines.
std::vector<std::string> broken(std::string_view text, std::size_t cols = width) { return wrapped_words(text, cols); }

void say(std::string_view text)
{
    for (const std::string& l : broken(text)) {
        con::print(new_line(" " + l));
    }
}

// The name of a combatant as the master types it; empty for no name.
std::string typed_name(std::string_view line) { return fight::clean_name(line); }

// The questions of applying a result's effects, asked on the screen: a
// combatant chosen from a numbered list or typed, a condition answered
// s or n, a chance's roll typed or made by the program.
class ScreenQuestions : public fight::Questions {
public:
    // The name offered first among the fight's, when it is one of them.
    explicit ScreenQuestions(std::string first = {}) : first_(std::move(first)) {}

    // Who a share falls on. The question names the one asked for ("Il
    // bersaglio", "L'attaccante"); each after the first stands below a blank.
    std::optional<std::string> name(const std::string& who, const std::vector<std::string>& names) override
    {
        if (asked_names_++ > 0) {
            con::print("\n");
        }
        const std::string refusal = fight::name_refusal();
        if (names.empty()) {
            con::print("\n");
            return ask_text(std::string(fight::name_question) + " (" + who + "):", refusal, typed_name);
        }
        std::vector<std::string> offered = names;
        if (const auto at = std::find(offered.begin(), offered.end(), first_); at != offered.end()) {
            std::rotate(offered.begin(), at, at + 1);
        }
        std::vector<std::string> items;
        for (const std::string& n : offered) {
            items.push_back(clipped(n, 40));
        }
        items.emplace_back(fight::another_name);
        const auto n = choose_in_pages(fight::applying_title, words::capitalised(who) + ":", items);
        if (!n) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(*n) <= offered.size()) {
            return offered[static_cast<std::size_t>(*n - 1)];
        }
        return ask_text(std::string(fight::name_question) + ":", refusal, typed_name);
    }

    std::optional<bool> condition(const std::string& question) override { return ask_yes_no(question + " (s/n)"); }

    std::optional<int> chance(const std::string& question) override
    {
        const auto roll = ask_roll(question + " " + std::string(roll_enter), tables::Dice::plain, 1, 100);
        if (!roll) {
            return std::nullopt;
        }
        return roll->value;
    }

    // Who struck, on a list whose first choices take the one whose action
    // it is, the last attacker and none, each one key.
    std::optional<std::string> attacker(const fight::Attackers& offered) override
    {
        con::print("\n");
        std::vector<std::string> items;
        std::vector<std::string> picks;
        if (!offered.acting.empty()) {
            items.push_back(fight::acting_attacker_words(clipped(offered.acting, 40)));
            picks.push_back(offered.acting);
        }
        if (!offered.last.empty()) {
            items.push_back(fight::keep_attacker_words(clipped(offered.last, 40)));
            picks.push_back(offered.last);
        }
        items.emplace_back(fight::unknown_attacker_words);
        picks.emplace_back();
        for (const std::string& n : offered.names) {
            items.push_back(clipped(n, 40));
            picks.push_back(n);
        }
        items.emplace_back(fight::another_name);
        const auto n = choose_in_pages(fight::applying_title, std::string(fight::attacker_question) + ":", items);
        if (!n) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(*n) <= picks.size()) {
            return picks[static_cast<std::size_t>(*n - 1)];
        }
        return ask_text(std::string(fight::name_question) + " (l'attaccante):", fight::name_refusal(), typed_name);
    }

    void step(const std::string& title) override { con::print("\n" + below_line(title)); }

private:
    int asked_names_ = 0;
    std::string first_;
};

// The same, with the target and the attacker known: the first name asked
// is the target (the attacker, for a failure, whose subject is the one who
// acted), the attacker is the one given.
class KnownQuestions : public ScreenQuestions {
public:
    KnownQuestions(std::string target, std::string attacker, bool failure)
        : target_(std::move(target)), attacker_(std::move(attacker)), failure_(failure)
    {
    }

    std::optional<std::string> name(const std::string& who, const std::vector<std::string>& names) override
    {
        if (!first_done_) {
            first_done_ = true;
            const std::string& known = failure_ ? attacker_ : target_;
            if (!known.empty()) {
                return known;
            }
        }
        return ScreenQuestions::name(who, names);
    }

    std::optional<std::string> attacker(const fight::Attackers& offered) override
    {
        if (!attacker_.empty()) {
            return attacker_;
        }
        return ScreenQuestions::attacker(offered);
    }

private:
    std::string target_;
    std::string attacker_;
    bool failure_;
    bool first_done_ = false;
};

// The one whom the combatant on turn struck last, as the fight's standing
// applications say; empty when none.
std::string last_struck_by_acting(const fight::Fight& f)
{
    const fight::Combatant* turn = f.on_turn();
    if (turn == nullptr) {
        return {};
    }
    const auto& all = f.applications();
    for (auto a = all.rbegin(); a != all.rend(); ++a) {
        if (!a->undone && a->attacker == turn->name) {
            return a->target;
        }
    }
    return {};
}

// ---------------------------------------------------------------------------
// The fight screen

// A cell of the table: the text cut to its columns, then blanks.
std::string cell(std::string_view text, std::size_t cols, bool right = false)
{
    const std::string t = clipped(text, cols);
    const std::string pad(cols - columns(t), ' ');
    return right ? pad + t : t + pad;
}

// The keys of the fight screen, on the two rows above its prompt; the key
// that turns the table's page stands on the row under the table.
constexpr std::array<std::string_view, 2> fight_keys = {
    "'n' round seguente · 'o' turno seguente · 'd' danno · 'c' cancella stato",
    "'i' inserisci · 'm' modifica · 't' togli · 'u' annulla · 'p' nuova partita",
};
constexpr int page_key_letter = 'v';
constexpr std::string_view back_prompt = "-■[ Premi un tasto per tornare al risultato, f per uscire. ]■-";
// The digits of the menu's options start a consultation from the screen.
constexpr std::string_view consult_keys = "1-8 consulta, come nel menu";
constexpr std::string_view short_consult_keys = "1-8 consulta";
// Every combatant's initiative for the round, on a screen of its own; the
// last consultation of the one on turn again.
constexpr std::string_view initiatives_key = "'e' iniziative";
constexpr int repeat_key = 'r';
constexpr std::string_view repeat_words = "'r' ripeti";
// A note of the master's on a combatant, which 'c' takes off as any other.
constexpr std::string_view note_key = " · 'k' nota";
// The turn given to one chosen, who need not be the next.
constexpr std::string_view give_key = " · 'g' dai il turno";

// The table's columns: the mark of the one on turn and the number, the
// name, then the figures (fight::table_heads), each right-aligned under its
// head in its columns. The name's columns at 80 columns, and at most: a
// wider window gives half of its further columns to the names.
constexpr std::size_t least_name_cols = 14;
constexpr std::size_t most_name_cols = 40;
constexpr std::array<std::size_t, fight::table_heads.size()> figure_cols = {9, 6, 6, 7, 6, 6};
// What a combatant's row holds before its states, but for the name: mark,
// number, figures, two blanks.
constexpr std::size_t around_name = [] {
    std::size_t n = 6 + 2;
    for (const std::size_t c : figure_cols) {
        n += c;
    }
    return n;
}();
// The rows of the screen besides the table's: heading, journal, head and
// rule of the table above it; the page's row, two for the whole states of
// the one on turn (or the one chosen last), four of messages, two of keys,
// a blank and the prompt below it.
constexpr std::size_t rows_around_table = 15;
constexpr std::size_t detail_rows = 2;
constexpr std::size_t message_rows = 4;

// Words kept together that are wider than a column, in pieces that fit:
// parted at their blanks after all, a number still with the word after it
// ("999999 Rd") where the two fit, and a single word wider than the column
// broken at its columns, so that nothing of a state is cut away.
std::vector<std::string> pieces_within(const std::string& words, std::size_t cols)
{
    if (columns(words) <= cols) {
        return {words};
    }
    std::vector<std::string> single;
    for (std::string_view rest = words; !rest.empty();) {
        const std::size_t blank = rest.find(' ');
        single.emplace_back(rest.substr(0, blank));
        rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
    }
    const auto number = [](const std::string& w) {
        return !w.empty() && w.find_first_not_of("-0123456789") == std::string::npos;
    };
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < single.size(); ++i) {
        std::string piece = single[i];
        if (number(piece) && i + 1 < single.size() && columns(piece) + 1 + columns(single[i + 1]) <= cols) {
            piece += " " + single[++i];
        }
        std::string_view w = piece;
        while (columns(w) > cols) {
            const std::size_t n = std::max<std::size_t>(fitting(w, cols), 1);
            pieces.emplace_back(w.substr(0, n));
            w.remove_prefix(n);
        }
        if (!w.empty()) {
            pieces.emplace_back(w);
        }
    }
    return pieces;
}

// A combatant's states broken over the lines of the state column, whole:
// an item goes on to the next line when it does not fit on this one, and
// only an item wider than the column is broken between its words, a number
// kept with the word after it ("6 Rd"). No state, one empty line.
std::vector<std::string> state_lines(const fight::Combatant& k, std::size_t cols)
{
    const std::vector<std::string> items = fight::combatant_items(k);
    std::vector<std::string> lines(1);
    const auto fits = [&](std::string_view piece) {
        return columns(lines.back()) + (lines.back().empty() ? 0 : 1) + columns(piece) <= cols;
    };
    const auto put = [&](std::string_view piece) {
        if (!lines.back().empty()) {
            lines.back() += ' ';
        }
        lines.back() += piece;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        if (fits(item)) {
            put(item);
            continue;
        }
        if (columns(item) <= cols) {
            lines.emplace_back(item);
            continue;
        }
        // An item broken over lines starts on a line of its own, its words
        // kept together where they belong: a number with the word after
        // it ("6 Rd"), "per" and "tra" with the number ("per 2 Rd").
        if (!lines.back().empty()) {
            lines.emplace_back();
        }
        std::vector<std::string> words;
        bool glue = false;
        std::string_view rest = item;
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            const std::string w(rest.substr(0, blank));
            rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
            if (glue) {
                words.back() += " " + w;
            } else {
                words.push_back(w);
            }
            glue = (!w.empty() && w.find_first_not_of("-0123456789") == std::string::npos) || w == "per" ||
                   w == "tra";
        }
        for (const std::string& w : words) {
            for (const std::string& piece : pieces_within(w, cols)) {
                if (!fits(piece) && !lines.back().empty()) {
                    lines.emplace_back();
                }
                put(piece);
            }
        }
    }
    return lines;
}

// The table laid out for a screen: the columns of the state column, the
// table's rows, and where each page of combatants starts: a page holds as
// many combatants as the table has rows, one line each at the least.
struct Layout {
    std::size_t cols = 80;
    std::size_t name_cols = least_name_cols;
    std::size_t state_cols = 17;
    std::size_t rows = 10;
    std::vector<std::size_t> starts{0};

    // The page that shows the combatant first.
    std::size_t page_of(std::size_t first) const
    {
        std::size_t p = 0;
        while (p + 1 < starts.size() && starts[p + 1] <= first) {
            ++p;
        }
        return p;
    }
};

// The window's size now, and the pages it makes of the combatants.
Layout layout(const fight::Fight& f)
{
    Layout l;
    int rows = 0;
    int cols = 0;
    con::window_size(rows, cols);
    l.cols = static_cast<std::size_t>(cols);
    l.name_cols = std::clamp(least_name_cols + (l.cols - std::min<std::size_t>(l.cols, 80)) / 2, least_name_cols,
                             most_name_cols);
    l.state_cols = l.cols - 1 - around_name - l.name_cols;
    l.rows = std::max<std::size_t>(static_cast<std::size_t>(rows) - rows_around_table, 1);
    for (std::size_t i = l.rows; i < f.combatants().size(); i += l.rows) {
        l.starts.push_back(i);
    }
    return l;
}

// The lines of states that each combatant of a page shows: one each, then
// the table's rows left over given in order to those whose states take
// more; the last line of one cut short says so ("…"), and its states are
// whole below the table when it is on turn or chosen.
std::vector<std::vector<std::string>> page_states(const std::vector<fight::Combatant>& page, const Layout& l)
{
    std::vector<std::vector<std::string>> shown;
    std::size_t spare = l.rows - std::min(l.rows, page.size());
    for (const fight::Combatant& k : page) {
        std::vector<std::string> lines = state_lines(k, l.state_cols);
        const std::size_t more = std::min(lines.size() - 1, spare);
        spare -= more;
        if (lines.size() > more + 1) {
            lines.resize(more + 1);
            // Whole items up to the mark: the last ones go to make room.
            std::string& last = lines.back();
            for (std::size_t comma; columns(last) + 2 > l.state_cols &&
                                    (comma = last.rfind(',', last.size() - 2)) != std::string::npos;) {
                last.resize(comma + 1);
            }
            last = columns(last) + 2 <= l.state_cols ? last + " …" : clipped(last, l.state_cols);
        }
        shown.push_back(std::move(lines));
    }
    return shown;
}

// The row of a combatant before its states.
std::string combatant_row(const fight::Combatant& k, std::size_t number, bool on_turn, std::size_t name_cols)
{
    const auto figures = fight::table_cells(k);
    std::string row = std::string(on_turn ? "▶" : " ") + con::format("%3zu. ", number) + cell(k.name, name_cols);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        row += cell(figures[i], figure_cols[i], true);
    }
    return row + "  ";
}

// What the screen last showed of the fight: the combatants' names by
// their numbers, and the game session they belong to. A number the master
// types is read against what was on the screen when the answer came,
// whatever the journal holds by then.
struct Shown {
    std::vector<std::string> names;
    int session = 0;  // the journal's count of game sessions followed
    // The one whose states stand whole below the table, besides the one on
    // turn: the one chosen last, until the turn passes.
    std::string chosen;
};
Shown& shown_fight()
{
    static Shown shown;
    return shown;
}

// The page of the table that shows the combatant first, the round and the
// messages, over the whole window: the prompt's two rows are left below.
// Drawn again at a resize, for the new size.
void draw_page(Session& session, const std::vector<std::string>& messages, std::size_t first)
{
    const fight::Fight& f = session.fight();
    Shown& shown = shown_fight();
    shown.names.clear();
    for (const fight::Combatant& k : f.combatants()) {
        shown.names.push_back(k.name);
    }
    shown.session = session.journal().generation();
    const Layout l = layout(f);
    const std::size_t text_cols = l.cols - 2;
    const std::string heading = fight::fight_heading(f.round());
    con::print(std::string((l.cols - columns(heading)) / 2, ' ') + heading);
    const fight::Journal& j = session.journal();
    con::print(new_line(" " + clipped(j.status() ? "Giornale: " + j.path()
                                                 : fight::write_message(j.status()),
                                      text_cols)));
    std::string head = "   N. " + cell("Combattente", l.name_cols);
    for (std::size_t i = 0; i < figure_cols.size(); ++i) {
        head += cell(fight::table_heads[i], figure_cols[i], true);
    }
    con::print(new_line(head + "  Stato"));
    con::print(new_line(" " + repeat("─", text_cols)));
    const std::size_t page = l.page_of(first);
    const auto& all = f.combatants();
    const fight::Combatant* turn = f.on_turn();
    const std::size_t begin = std::min(l.starts[page], all.size());
    const std::size_t end = page + 1 < l.starts.size() ? l.starts[page + 1] : all.size();
    const std::vector<fight::Combatant> on_page(all.begin() + static_cast<std::ptrdiff_t>(begin),
                                                all.begin() + static_cast<std::ptrdiff_t>(end));
    const auto states = page_states(on_page, l);
    std::size_t rows = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const std::vector<std::string>& lines = states[i - begin];
        con::print(new_line(combatant_row(all[i], i + 1, turn == &all[i], l.name_cols) + lines[0]));
        for (std::size_t k = 1; k < lines.size(); ++k) {
            con::print(new_line(std::string(around_name + l.name_cols, ' ') + lines[k]));
        }
        rows += lines.size();
    }
    if (all.empty()) {
        con::print(new_line("  Nessun combattente: inseriscine uno con 'i', o con 'a' sotto un risultato."));
        ++rows;
    }
    for (; rows < l.rows; ++rows) {
        con::print("\n");
    }
    if (l.starts.size() > 1) {
        std::string keys = con::format("  Pagina %zu di %zu · '%c' seguente · ", page + 1, l.starts.size(),
                                       page_key_letter) +
                           std::string(short_consult_keys) + " · " + std::string(repeat_words) + " · " +
                           std::string(initiatives_key);
        for (const std::string_view more : {note_key, give_key}) {
            if (columns(keys) + columns(more) <= width) {
                keys += more;
            }
        }
        con::print(new_line(keys));
    } else {
        // The longer words of the digits where the row has room for them.
        std::string keys = "  " + std::string(consult_keys) + " · " + std::string(repeat_words) + " · " +
                           std::string(initiatives_key) + std::string(note_key) + std::string(give_key);
        if (columns(keys) > width) {
            keys = "  " + std::string(short_consult_keys) + " · " + std::string(repeat_words) + " · " +
                   std::string(initiatives_key) + std::string(note_key) + std::string(give_key);
        }
        con::print(new_line(keys));
    }
    // The whole states of the one chosen last, or else of the one on turn.
    const fight::Combatant* focus = shown.chosen.empty() ? nullptr : f.find(shown.chosen);
    focus = focus != nullptr ? focus : turn;
    std::vector<std::string> detail;
    if (focus != nullptr) {
        const std::vector<std::string> items = fight::combatant_items(*focus);
        std::string text;
        for (const std::string& item : items) {
            text += (text.empty() ? "" : ", ") + item;
        }
        detail = broken(std::string(focus == turn ? "▶ " : "") + focus->name + ": " +
                            (text.empty() ? "nessuno stato" : text) + ".",
                        text_cols);
        if (detail.size() > detail_rows) {
            detail.resize(detail_rows);
            detail.back() = clipped(detail.back() + " …", text_cols);
        }
    }
    for (std::size_t i = 0; i < detail_rows; ++i) {
        con::print(i < detail.size() ? new_line(" " + detail[i]) : "\n");
    }
    std::vector<std::string> lines;
    for (const std::string& m : messages) {
        for (const std::string& ml : broken(m, text_cols)) {
            lines.push_back(ml);
        }
    }
    // More messages than their rows: the last row says how many are not shown.
    if (lines.size() > message_rows) {
        const std::size_t hidden = lines.size() - message_rows + 1;
        lines.resize(message_rows - 1);
        lines.push_back(con::format("(e altre %zu righe)", hidden));
    }
    for (std::size_t i = 0; i < message_rows; ++i) {
        con::print(i < lines.size() ? new_line(" " + lines[i]) : "\n");
    }
    for (const std::string_view k : fight_keys) {
        con::print(new_line(" " + clipped(k, text_cols)));
    }
}

// The fight screen with the page that shows the combatant first; a resize
// lays it out again for the window's new size.
void draw(Session& session, const std::vector<std::string>& messages, std::size_t first)
{
    con::clear_window();
    draw_page(session, messages, first);
    con::redraw_with([&session, messages, first] { draw_page(session, messages, first); });
}

// The first combatant of the page after the one that shows first; after
// the last page comes the first again.
std::size_t next_page_start(const fight::Fight& f, std::size_t first)
{
    const Layout l = layout(f);
    const std::size_t page = l.page_of(first);
    return page + 1 < l.starts.size() ? l.starts[page + 1] : 0;
}

// Whether a question of the fight screen gave nothing for Esc, which
// takes the master back to the fight screen with nothing changed, rather
// than for "f" or the end of input: the read that ended it says so.
bool went_back() { return con::escaped(); }

// A question on the prompt's row under the table, the messages shown
// above it. A refused answer draws the screen again with why among the
// messages, so that nothing scrolls the table away; nothing at "f", Esc
// or the end of input. With keys, each answer is one key; else a line
// and Enter.
class UnderTable {
public:
    UnderTable(Session& session, std::size_t first) : session_(session), first_(first) {}

    std::optional<int> key(std::vector<std::string> shown, const std::string& question,
                           const std::function<std::optional<int>(int)>& take, const std::string& refusal)
    {
        for (;;) {
            ask(shown, question);
            const int k = con::read_answer_key();
            if (k == con::key_end || k == 'f' || con::escaped()) {
                return std::nullopt;
            }
            if (con::input_echoed() && (k == '\n' || k == ' ' || con::key_text(k).empty())) {
                continue;
            }
            if (const auto answer = take(k)) {
                if (con::input_echoed()) {
                    con::print(con::key_text(k));
                }
                return answer;
            }
            refuse(shown, refusal);
        }
    }

    // A number from 1 to count(): one key when that is at most 9. The
    // count is read again once the answer has come, since a redraw while
    // waiting may have changed it (0 then: nothing left to choose); check
    // gives why a number in range is not taken (empty: it is).
    std::optional<int> number(std::vector<std::string> shown, const std::string& question,
                              const std::function<int()>& count,
                              const std::function<std::string(int)>& check = {})
    {
        for (;;) {
            ask(shown, question);
            std::optional<long long> typed;
            int k = 0;
            if (count() <= 9) {
                k = con::read_answer_key();
                if (k == con::key_end || k == 'f' || con::escaped()) {
                    return std::nullopt;
                }
                if (con::input_echoed() && (k == '\n' || k == ' ' || con::key_text(k).empty())) {
                    continue;
                }
                if (k >= '1' && k <= '9') {
                    typed = k - '0';
                }
            } else {
                const auto line = con::read_line();
                if (!line || *line == "f" || con::escaped()) {
                    return std::nullopt;
                }
                typed = parse_whole(*line, 1, INT32_MAX, {.blanks = true});
            }
            const int n = count();
            if (n == 0) {
                return 0;  // no one left to choose
            }
            std::string why = con::format("Numero non valido: da 1 a %d.", n);
            if (typed && *typed <= n) {
                why = check ? check(static_cast<int>(*typed)) : std::string();
            }
            if (why.empty()) {
                if (k != 0 && con::input_echoed()) {
                    con::print(con::key_text(k));
                }
                return static_cast<int>(*typed);
            }
            refuse(shown, why);
        }
    }

    // A number from 1 to n, of a list that stays as it is.
    std::optional<int> number(const std::vector<std::string>& shown, const std::string& question, int n)
    {
        return number(shown, question, [n] { return n; });
    }

    std::optional<int> line(std::vector<std::string> shown, const std::string& question,
                            const std::function<std::optional<int>(std::string_view, std::string&)>& judge)
    {
        for (;;) {
            ask(shown, question);
            const auto typed = con::read_line();
            if (!typed || *typed == "f" || con::escaped()) {
                return std::nullopt;
            }
            std::string why;
            if (const auto answer = judge(*typed, why)) {
                return answer;
            }
            refuse(shown, why);
        }
    }

private:
    void ask(const std::vector<std::string>& shown, const std::string& question)
    {
        draw(session_, shown, first_);
        con::print("\n\n " + question + " ");
    }

    // Why an answer was refused, last among the messages, in place of any
    // refusal before it.
    void refuse(std::vector<std::string>& shown, const std::string& why)
    {
        if (refused_) {
            shown.pop_back();
        }
        shown.push_back(why);
        refused_ = true;
    }

    Session& session_;
    std::size_t first_;
    bool refused_ = false;
};

// The combatant whose number the master gives, on whichever page it
// stands: the one shown at that number when the answer comes, if it is
// still in the fight (another program may have taken it out, or begun a
// new game session); else the question again, saying what happened. Its
// name; empty when no one is left in the fight, none at the end.
std::optional<std::string> numbered(Session& session, std::size_t first, const std::string& question)
{
    UnderTable under(session, first);
    std::string chosen;
    const auto n = under.number({}, question, [] { return static_cast<int>(shown_fight().names.size()); },
                                [&](int number) -> std::string {
                                    const Shown seen = shown_fight();
                                    chosen = seen.names[static_cast<std::size_t>(number - 1)];
                                    session.fight();  // the journal as it is now
                                    if (session.journal().generation() != seen.session) {
                                        return std::string(fight::session_changed_refusal);
                                    }
                                    if (session.known().find(chosen) == nullptr) {
                                        return fight::gone_refusal(clipped(chosen, 40));
                                    }
                                    return {};
                                });
    if (!n) {
        return std::nullopt;
    }
    return *n == 0 ? std::string() : chosen;
}

// A figure typed on the screen of a combatant's figures: the question
// again, with why, until it is taken.
std::optional<fight::TypedSheet> ask_sheet(const std::string& question,
                                           fight::TypedSheet (*typed)(std::string_view))
{
    fight::TypedSheet got;
    const auto n = ask_judged(question + ":", [&](std::string_view line, std::string& refusal) -> std::optional<int> {
        got = typed(line);
        refusal = got.refusal;
        return got.ok ? std::optional<int>(0) : std::nullopt;
    });
    if (!n) {
        return std::nullopt;
    }
    return got;
}

// The hit points and initiative of a combatant, asked with what it has now.
std::optional<fight::Sheet> ask_sheet(const fight::Combatant* now)
{
    const auto hp = ask_sheet(now ? fight::hit_points_question(now->hit_points) : std::string(fight::new_hit_points_question),
                              fight::typed_hit_points);
    if (!hp) {
        return std::nullopt;
    }
    const auto in = ask_sheet(now ? fight::initiative_question(now->initiative)
                                  : std::string(fight::new_initiative_question),
                              fight::typed_initiative);
    if (!in) {
        return std::nullopt;
    }
    return fight::Sheet{hp->sets, hp->value, in->sets, in->value};
}

// The figures of a combatant typed by hand: first what to change, one key
// among its figures (each with its value now), its states, its hit
// points, its initiative, or all of them in turn; then that one, new or
// changed by an amount, kept with Enter.
struct ByHand {
    Plight condition;
    fight::Sheet sheet;
};
std::optional<ByHand> by_hand(const fight::Combatant& who)
{
    title("Modifica: " + clipped(who.name, 40));
    const Plight& was = who.condition;
    fight::Figures figures = fight::figures_of(was);
    std::vector<std::string> items;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        items.push_back(std::string(fight::hand_figures[i].label) + " (ora " + std::to_string(figures[i]) + ")");
    }
    items.push_back(std::string(fight::states_label) + " (ora " +
                    (was.states == 0 ? std::string("nessuno") : fight::states_text(Plight{.states = was.states})) + ")");
    items.push_back(std::string("Punti ferita (ora ") +
                    (who.hit_points ? std::to_string(*who.hit_points) : std::string("ignoti")) + ")");
    items.push_back(std::string("Iniziativa (ora ") +
                    (who.initiative ? std::to_string(*who.initiative) : std::string("nessuna")) + ")");
    items.emplace_back("Altro: armatura, livello, bonus resistenza, o tutto");
    const auto what = choose("Che cosa cambi:", items);
    if (!what) {
        return std::nullopt;
    }
    std::size_t chosen_one = static_cast<std::size_t>(*what - 1);
    const fight::Profile& p = who.profile;
    const auto now_text = [](const std::optional<int>& v, bool sign) {
        return v ? (sign && *v >= 0 ? "+" : "") + std::to_string(*v) : std::string("ignoto");
    };
    if (chosen_one == items.size() - 1) {
        con::print("\n");
        const auto more = choose("Che cosa cambi:", {"Armatura (ora " + (p.armour ? std::to_string(*p.armour) : std::string("ignota")) + ")",
                                                     "Livello (ora " + now_text(p.level, false) + ")",
                                                     "Bonus resistenza (ora " + now_text(p.bonus, true) + ")",
                                                     std::string("Tutto, uno dopo l'altro")});
        if (!more) {
            return std::nullopt;
        }
        chosen_one = items.size() - 1 + static_cast<std::size_t>(*more - 1);
    }
    // After the items of the first list come the profile's three, then all.
    const std::size_t profile_at = items.size() - 1;
    const bool all = chosen_one == profile_at + 3;
    const auto asks = [&](std::size_t i) { return all || chosen_one == i; };
    con::print("\n");
    if (all || chosen_one < figures.size()) {
        for (const std::string& l : broken(std::string(fight::hand_rule) + " Invio: invariata.", 76)) {
            con::print(new_line("   " + l));
        }
        con::print("\n");
    }
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (!asks(i)) {
            continue;
        }
        const fight::Figure& f = fight::hand_figures[i];
        const int now = figures[i];
        const auto n = ask_judged(fight::figure_question(f, now) + ":", [&](std::string_view line, std::string& refusal) {
            fight::Typed t = fight::typed_figure(f, now, line);
            refusal = std::move(t.refusal);
            return t.value;
        });
        if (!n) {
            return std::nullopt;
        }
        figures[i] = *n;
    }
    std::uint16_t states = was.states;
    if (asks(figures.size())) {
        std::string legend;
        for (int s = 0; s < fight::state_count; ++s) {
            legend += con::format("%s%d %s", s == 0 ? "" : "  ", s + 1,
                                  std::string(fight::state_word(static_cast<State>(s))).c_str());
        }
        con::print("\n");
        for (const std::string& l : broken(legend, 76)) {
            con::print(new_line("   " + l));
        }
        con::print("\n");
        const auto typed = ask_text(std::string(fight::states_label) + ", per numero (0 nessuno, Invio: invariati):",
                                    "Numeri da 1 a 8 separati da spazi, 0 per nessuno.",
                                    [&](std::string_view line) -> std::string {
                                        const auto bits = fight::typed_states(line, was.states);
                                        states = bits.value_or(was.states);
                                        return bits ? "sì" : "";
                                    });
        if (!typed) {
            return std::nullopt;
        }
    }
    fight::Sheet sheet;
    if (asks(figures.size() + 1)) {
        con::print("\n");
        const auto hp = ask_sheet(fight::hit_points_question(who.hit_points), fight::typed_hit_points);
        if (!hp) {
            return std::nullopt;
        }
        sheet.sets_hit_points = hp->sets;
        sheet.hit_points = hp->value;
    }
    if (asks(figures.size() + 2)) {
        con::print("\n");
        const auto in = ask_sheet(fight::initiative_question(who.initiative), fight::typed_initiative);
        if (!in) {
            return std::nullopt;
        }
        sheet.sets_initiative = in->sets;
        sheet.initiative = in->value;
    }
    // The profile's figures: a number, "-" for unknown, Enter keeps it.
    const struct {
        const char* label;
        int lo, hi;
        const std::optional<int>& now;
        bool& sets;
        std::optional<int>& value;
        bool sign;
    } profile[] = {
        {"Armatura (1-5: come nel pannello delle armature", 1, fight::most_armour, p.armour, sheet.sets_armour,
         sheet.armour, false},
        {"Livello (1-15", 1, fight::most_level, p.level, sheet.sets_level, sheet.level, false},
        {"Bonus resistenza (", -fight::most_bonus, fight::most_bonus, p.bonus, sheet.sets_bonus, sheet.bonus, true},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        if (!asks(profile_at + i)) {
            continue;
        }
        const auto& f = profile[i];
        const std::string label = std::string(f.label) + (std::string_view(f.label).ends_with("(") ? "" : "; ") + "ora " +
                                  now_text(f.now, f.sign) + "; -: ignoto; Invio: invariato):";
        con::print("\n");
        bool unknown = false;
        bool blank = false;
        const auto n = ask_judged(label, [&](std::string_view line, std::string& refusal) -> std::optional<int> {
            const auto first = line.find_first_not_of(" \t\r");
            if (first == std::string_view::npos) {
                blank = true;
                return f.now.value_or(0);
            }
            if (line.substr(first, 1) == "-" && line.find_first_not_of(" \t\r", first + 1) == std::string_view::npos) {
                unknown = true;
                return 0;
            }
            const auto v = parse_number(line);
            if (v && *v >= f.lo && *v <= f.hi) {
                return static_cast<int>(*v);
            }
            refusal = con::format("Un numero da %d a %d, - per ignoto, o Invio.", f.lo, f.hi);
            return std::nullopt;
        });
        if (!n) {
            return std::nullopt;
        }
        const std::optional<int> typed = unknown ? std::nullopt : std::optional<int>(*n);
        if (!blank && typed != f.now) {
            f.sets = true;
            f.value = typed;
        }
    }
    return ByHand{fight::by_hand(was, figures, states), sheet};
}

// Every combatant's initiative for the round, in the order of action, on
// one screen: a figure and Enter each, Enter alone keeping what it has.
// Gives those that changed, by name, in that order.
using Initiatives = std::vector<std::pair<std::string, std::optional<int>>>;
std::optional<Initiatives> ask_initiatives(const fight::Fight& f)
{
    title("Iniziative · round " + std::to_string(f.round()));
    con::print(new_line("   Invio: la lascia com'è · -: nessuna iniziativa."));
    con::print("\n");
    Initiatives changed;
    for (const fight::Combatant& k : std::vector<fight::Combatant>(f.combatants())) {
        const std::string now = k.initiative ? std::to_string(*k.initiative) : std::string("nessuna");
        const auto in = ask_sheet(clipped(k.name, 24) + " (ora " + now + ")", fight::typed_initiative);
        if (!in) {
            return std::nullopt;
        }
        if (in->sets && in->value != k.initiative) {
            changed.emplace_back(k.name, in->value);
        }
    }
    return changed;
}

// A combatant entered by name with its hit points and initiative; a name
// already in the fight has them set.
struct Entered {
    std::string name;
    fight::Sheet sheet;
};
std::optional<Entered> enter(Session& session)
{
    title("Nuovo combattente");
    con::print(new_line("   Invio lascia ignoti i punti ferita e senza iniziativa."));
    con::print("\n");
    const auto name = ask_text(std::string(fight::name_question) + ":", fight::name_refusal(), typed_name);
    if (!name) {
        return std::nullopt;
    }
    const fight::Combatant* now = session.fight().find(*name);
    if (now != nullptr) {
        con::print(new_line("   " + clipped(*name, 40) + " è già nello scontro: se ne cambiano i valori."));
    }
    auto sheet = ask_sheet(now);
    if (!sheet) {
        return std::nullopt;
    }
    if (now == nullptr) {
        // What the consultations take from it: typed now, or learnt later.
        con::print("\n");
        fight::Sheet profile;
        const auto typed = ask_judged(std::string(fight::new_profile_question) + ":",
                                      [&](std::string_view line, std::string& refusal) -> std::optional<int> {
                                          fight::TypedProfile t = fight::typed_profile(line);
                                          refusal = t.refusal;
                                          profile = t.sheet;
                                          return t.ok ? std::optional<int>(0) : std::nullopt;
                                      });
        if (!typed) {
            return std::nullopt;
        }
        sheet->sets_armour = profile.sets_armour;
        sheet->armour = profile.armour;
        sheet->sets_level = profile.sets_level;
        sheet->level = profile.level;
        sheet->sets_bonus = profile.sets_bonus;
        sheet->bonus = profile.bonus;
    }
    return Entered{*name, *sheet};
}

void note_status(const Status& s, std::vector<std::string>& messages)
{
    if (!s) {
        messages.push_back(fight::write_message(s));
    }
}

// The combatant a key's change is for, by its number on the screen, which
// then has its states whole below the table: none at the end of input, an
// empty name when no one is left (said among the messages).
std::optional<std::string> combatant_for(Session& session, std::size_t first, const std::string& question,
                                         std::vector<std::string>& messages)
{
    auto chosen = numbered(session, first, question);
    if (chosen && chosen->empty()) {
        messages.emplace_back(fight::no_combatants);
    } else if (chosen) {
        shown_fight().chosen = *chosen;
    }
    return chosen;
}

// Whether another program began a new game session since the journal's
// count of them was seen: then said among the messages, and nothing done.
bool session_moved(Session& session, int seen, std::vector<std::string>& messages)
{
    session.fight();
    if (session.journal().generation() == seen) {
        return false;
    }
    messages.emplace_back(fight::session_changed);
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> apply_asked(Session& session, const tables::Resolution& resolution,
                                                     bool first_struck)
{
    title(fight::applying_title);
    if (!fight::has_effects(resolution)) {
        return std::vector<std::string>{std::string(fight::nothing_to_apply)};
    }
    ScreenQuestions questions(first_struck ? last_struck_by_acting(session.fight()) : std::string());
    return fight::apply_effects(session, resolution, questions);
}

std::optional<Target> ask_target(Session& session, const std::string& first, const std::string& actor)
{
    // Numbered as the table numbers them; the last target of the same
    // action, when given, comes first.
    std::vector<std::string> picks;
    for (const fight::Combatant& k : session.fight().combatants()) {
        picks.push_back(k.name);
    }
    if (const auto at = std::find(picks.begin(), picks.end(), first); at != picks.end()) {
        std::rotate(picks.begin(), at, at + 1);
    }
    std::vector<std::string> items;
    for (const std::string& n : picks) {
        items.push_back(clipped(n, 40) + (!first.empty() && n == first ? " (l'ultimo)" : ""));
    }
    items.emplace_back("Nessun bersaglio");
    picks.emplace_back();
    const std::vector<std::string> others(picks.begin(), picks.end() - 1);
    if (!actor.empty() && others.size() > 1) {
        items.push_back("Attacca un altro, non " + clipped(actor, 30));
    }
    const auto n = choose_in_pages(fight::applying_title, "Bersaglio:", items);
    if (!n) {
        return std::nullopt;
    }
    con::print("\n");
    if (static_cast<std::size_t>(*n) <= picks.size()) {
        return Target{picks[static_cast<std::size_t>(*n - 1)]};
    }
    // Who acts instead, numbered as the table numbers them.
    std::vector<std::string> names;
    std::vector<std::string> by;
    for (const fight::Combatant& k : session.fight().combatants()) {
        if (k.name != actor) {
            names.push_back(clipped(k.name, 40));
            by.push_back(k.name);
        }
    }
    const auto who = choose_in_pages(fight::applying_title, std::string(fight::attacker_question) + ":", names);
    if (!who) {
        return std::nullopt;
    }
    con::print("\n");
    return Target{by[static_cast<std::size_t>(*who - 1)], true};
}

std::optional<std::vector<std::string>> apply_to(Session& session, const tables::Resolution& resolution,
                                                 const std::string& target, const std::string& attacker, int blow)
{
    title(fight::applying_title);
    const fight::Fight& f = session.fight();
    for (const std::string* who : {&target, &attacker}) {
        if (!who->empty() && f.find(*who) == nullptr) {
            return std::vector<std::string>{fight::gone_text(*who)};
        }
    }
    if (!fight::has_effects(resolution) && blow <= 0) {
        return std::vector<std::string>{std::string(fight::nothing_to_apply)};
    }
    KnownQuestions questions(target, attacker, resolution.failure.has_value());
    return fight::apply_effects(session, resolution, questions, blow);
}

bool apply_effects(Session& session, const tables::Resolution& resolution)
{
    const auto said = apply_asked(session, resolution);
    if (!said) {
        return no_answer() == NoAnswer::back;  // Esc: the result again, nothing applied
    }
    title(fight::applying_title);
    for (const std::string& l : *said) {
        say(l);
        con::print("\n");
    }
    return next_page("-■[ Premi un tasto per tornare al risultato, f per uscire. ]■-");
}

std::vector<std::string> fight_beside(const fight::Fight& f, std::size_t cols, std::size_t rows)
{
    if (f.combatants().empty()) {
        return {};  // no fight yet: nothing stands beside
    }
    std::vector<std::string> lines{clipped(fight::fight_heading(f.round()), cols), ""};
    const fight::Combatant* turn = f.on_turn();
    const auto& all = f.combatants();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const fight::Combatant& k = all[i];
        const Plight& c = k.condition;
        std::string head = std::string(turn == &k ? "▶" : " ") + con::format("%2zu. ", i + 1);
        head += cell(k.name, 14) + cell(fight::hits_text(k), 9, true) + " Pf";
        std::vector<std::string> items;
        if (c.per_round() > 0) {
            items.push_back(std::to_string(c.per_round()) + " Pf/Rd");
        } else if (c.per_round() < 0) {
            items.push_back("rigenera " + std::to_string(-c.per_round()) + " Pf/Rd");
        }
        if (c.stun > 0) {
            items.push_back("stordito " + std::to_string(c.stun) + " Rd");
        }
        // The lasting penalties: the timed ones are among the items.
        int lasting = 0;
        for (const fight::Penalty& p : c.penalties) {
            lasting += p.rounds == 0 ? p.amount : 0;
        }
        if (lasting != 0) {
            items.push_back(std::to_string(lasting) + " all'attività");
        }
        for (std::string& item : fight::combatant_items(k)) {
            items.push_back(std::move(item));
        }
        std::string what;
        for (const std::string& item : items) {
            what += (what.empty() ? "" : ", ") + item;
        }
        std::vector<std::string> block{clipped(head, cols)};
        if (!what.empty()) {
            for (const std::string& l : wrapped_words(what, cols > 6 ? cols - 6 : cols)) {
                block.push_back("      " + l);
            }
        }
        // A combatant whose lines do not fit is said among those left out.
        if (lines.size() + block.size() + (i + 1 < all.size() ? 1 : 0) > rows) {
            lines.push_back(con::format("  … e altri %zu", all.size() - i));
            break;
        }
        lines.insert(lines.end(), block.begin(), block.end());
    }
    if (all.empty()) {
        lines.emplace_back("  Nessun combattente.");
    }
    return lines;
}

FightChoice fight_screen(Session& session, std::vector<std::string> said)
{
    std::vector<std::string> messages = std::move(said);
    for (const std::string& n : session.journal().take_notices()) {
        messages.push_back(n);
    }
    for (const std::string& n : session.take_notes()) {
        messages.push_back(n);
    }
    if (const std::string turn = fight::turn_text(session.fight()); !turn.empty()) {
        messages.push_back(turn);
    }
    // Once the screen is left, a resize no longer draws it from the session.
    struct Forget {
        ~Forget() { con::redraw_with(nullptr); }
    } forget;
    // The first combatant of the page shown.
    std::size_t first = 0;
    // The page follows the mark of the one on turn whenever the turn passes.
    std::string followed;
    shown_fight().chosen.clear();
    for (;;) {
        const fight::Fight& now = session.fight();
        if (const fight::Combatant* turn = now.on_turn(); turn != nullptr && turn->name != followed) {
            followed = turn->name;
            first = static_cast<std::size_t>(turn - now.combatants().data());
            shown_fight().chosen.clear();
        }
        draw(session, messages, first);
        messages.clear();
        const int key = page_key(back_prompt);
        if (key == 'f' || key == con::key_end) {
            return {FightChoice::end};
        }
        if (key >= '1' && key <= '8') {
            return {FightChoice::consult, key - '0'};
        }
        if (key == repeat_key) {
            return {FightChoice::repeat};
        }
        const bool none = session.fight().combatants().empty();
        const std::vector<std::string> spent = fight::spent_names(session.known());
        switch (key) {
        case page_key_letter: first = next_page_start(session.fight(), first); break;
        case 'n':
        case 'o': {
            fight::TurnPass pass;
            const Status s = key == 'n' ? session.next_round(pass) : session.pass_turn(pass);
            messages = fight::turn_pass_lines(pass, session.known());
            if (const std::string turn = fight::turn_text(session.known()); !turn.empty()) {
                messages.push_back(turn);
            } else if (key == 'o') {
                messages.emplace_back("Nessun combattente nello scontro.");
            }
            note_status(s, messages);
            break;
        }
        case 'i': {
            const auto entered = enter(session);
            if (!entered) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            const Status s = session.enter(entered->name, entered->sheet);
            messages.push_back(fight::sheet_text(entered->name, session.known().find(entered->name)));
            note_status(s, messages);
            break;
        }
        case 'm':
        case 't':
        case 'd':
        case 'c': {
            if (none) {
                messages.emplace_back(fight::no_combatants);
                break;
            }
            const char* questions[] = {"Numero del combattente:", "Numero del combattente colpito:",
                                       "Numero del combattente, per togliergli uno stato:"};
            const auto chosen = combatant_for(session, first, questions[key == 'd' ? 1 : key == 'c' ? 2 : 0], messages);
            if (!chosen) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            if (chosen->empty()) {
                break;
            }
            const std::string name = *chosen;
            const int seen = session.journal().generation();
            // The words of the change made, or why it was not: the one chosen
            // gone, or a new game session begun, meanwhile.
            const auto said = [&](const Status& s, std::string done) {
                if (fight::not_there(s)) {
                    messages.push_back(fight::gone_text(name));
                    return;
                }
                messages.push_back(std::move(done));
                note_status(s, messages);
            };
            const auto moved = [&] { return session_moved(session, seen, messages); };
            if (key == 't') {
                said(session.remove(name), fight::removed_text(name));
                break;
            }
            if (key == 'd') {
                // The blow is of the one whose action it is, when there is one.
                const fight::Combatant* turn = session.known().on_turn();
                const std::string by = turn != nullptr && turn->name != name ? turn->name : std::string();
                UnderTable under(session, first);
                const auto hits = under.line({}, std::string(fight::damage_question) + " per " + clipped(name, 30) + ":",
                                             [](std::string_view typed, std::string& why) {
                                                 fight::Typed t = fight::typed_damage(typed);
                                                 why = t.refusal;
                                                 return t.value;
                                             });
                if (!hits) {
                    if (went_back()) {
                        break;  // Esc: the fight screen again, nothing changed
                    }
                    return {FightChoice::end};
                }
                if (!moved()) {
                    said(session.damage(name, *hits, by, Session::Whom::in_fight), fight::damage_text(name, *hits, by));
                }
                break;
            }
            const fight::Combatant who = *session.known().find(name);
            if (key == 'c') {
                const std::vector<fight::Item> items = fight::items_of(who.condition);
                if (items.empty()) {
                    messages.push_back(name + ": nessuno stato da togliere.");
                    break;
                }
                std::string list = clipped(name, 30) + " —";
                for (std::size_t i = 0; i < items.size(); ++i) {
                    list += con::format(" %zu: ", i + 1) + items[i].text + (i + 1 < items.size() ? " ·" : "");
                }
                UnderTable under(session, first);
                const auto n = under.number({list}, "Numero dello stato da togliere:", static_cast<int>(items.size()));
                if (!n) {
                    if (went_back()) {
                        break;  // Esc: the fight screen again, nothing changed
                    }
                    return {FightChoice::end};
                }
                if (moved()) {
                    break;
                }
                const fight::Item& item = items[static_cast<std::size_t>(*n - 1)];
                const Status s = session.clear(name, item);
                if (s.failure == fight::Failure::missing && !fight::not_there(s)) {
                    messages.push_back(fight::state_gone_text(name));
                } else {
                    said(s, fight::cleared_text(name, item.text));
                }
                break;
            }
            const auto c = by_hand(who);
            if (!c) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            if (!moved()) {
                said(session.set(name, c->condition, c->sheet, Session::Whom::in_fight), fight::set_by_hand_text(name));
            }
            break;
        }
        case 'e': {
            if (none) {
                messages.emplace_back(fight::no_combatants);
                break;
            }
            const auto changed = ask_initiatives(session.fight());
            if (!changed) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            // All of them one change, which one undo takes back; one taken
            // out meanwhile by another program is left out.
            std::string said;
            std::vector<std::pair<std::string, fight::Sheet>> sheets;
            for (const auto& [name, value] : *changed) {
                if (session.fight().find(name) == nullptr) {
                    messages.push_back(fight::gone_text(name));
                    continue;
                }
                sheets.emplace_back(name, fight::Sheet{false, {}, true, value});
                said += (said.empty() ? "" : ", ") + name + " " + (value ? std::to_string(*value) : std::string("-"));
            }
            if (!sheets.empty()) {
                const Status s = session.enter(sheets, Session::Whom::in_fight);
                if (!fight::not_there(s)) {
                    note_status(s, messages);
                }
            }
            messages.insert(messages.begin(), said.empty() ? std::string("Iniziative invariate.") : "Iniziative: " + said + ".");
            break;
        }
        case 'k': {
            if (none) {
                messages.emplace_back(fight::no_combatants);
                break;
            }
            const auto chosen = combatant_for(session, first, "Numero del combattente, per una nota:", messages);
            if (!chosen) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            if (chosen->empty()) {
                break;
            }
            const std::string name = *chosen;
            if (fight::reminders_room(session.known(), name) == 0) {
                messages.push_back(fight::notes_full_text(name));
                break;
            }
            const int seen = session.journal().generation();
            UnderTable under(session, first);
            std::string text;
            const auto typed = under.line({}, std::string(fight::note_question) + " per " + clipped(name, 30) + ":",
                                          [&](std::string_view line, std::string& why) -> std::optional<int> {
                                              const auto words = fight::typed_note(line, why);
                                              text = words.value_or(std::string());
                                              return words ? std::optional<int>(0) : std::nullopt;
                                          });
            if (!typed) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            const auto rounds = under.line({name + ": «" + text + "»"}, std::string(fight::note_rounds_question) + ":",
                                           [](std::string_view line, std::string& why) {
                                               fight::Typed t = fight::typed_note_rounds(line);
                                               why = t.refusal;
                                               return t.value;
                                           });
            if (!rounds) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            // The one chosen may have gone, or a new game session begun, meanwhile.
            if (session_moved(session, seen, messages)) {
                break;
            }
            if (session.known().find(name) == nullptr) {
                messages.push_back(fight::gone_text(name));
                break;
            }
            if (fight::reminders_room(session.known(), name) == 0) {
                messages.push_back(fight::notes_full_text(name));
                break;
            }
            const fight::Reminder note{text, *rounds};
            const Status s = session.apply({name, Plight{.reminders = {note}}});
            messages.push_back(fight::note_text(name, note));
            note_status(s, messages);
            break;
        }
        case 'g': {
            if (none) {
                messages.emplace_back(fight::no_combatants);
                break;
            }
            const auto chosen = combatant_for(session, first, "Numero del combattente, a cui dai il turno:", messages);
            if (!chosen) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            if (chosen->empty()) {
                break;
            }
            if (const fight::Combatant* turn = session.fight().on_turn(); turn != nullptr && turn->name == *chosen) {
                messages.push_back(fight::turn_text(session.known()));
                break;
            }
            fight::TurnPass pass;
            const Status s = session.give_turn(*chosen, pass);
            if (fight::not_there(s)) {
                messages.push_back(fight::gone_text(*chosen));
                break;
            }
            messages = fight::turn_pass_lines(pass, session.known());
            messages.push_back(fight::turn_text(session.known()));
            note_status(s, messages);
            break;
        }
        case 'u': {
            std::optional<fight::Undone> undone;
            const Status s = session.undo(undone);
            messages.push_back(fight::undo_text(undone));
            note_status(s, messages);
            break;
        }
        case 'p': {
            UnderTable under(session, first);
            const auto yes = under.key({}, "Nuova partita? (s/n)", [](int k) -> std::optional<int> {
                if (k == 's' || k == 'S' || k == 'n' || k == 'N') {
                    return k == 's' || k == 'S';
                }
                return std::nullopt;
            }, "Risposta non valida: premi s (sì) o n (no).");
            if (!yes) {
                if (went_back()) {
                    break;  // Esc: the fight screen again, nothing changed
                }
                return {FightChoice::end};
            }
            if (*yes != 0) {
                const std::string old = session.journal().name();
                const Status s = session.start_new();
                messages.push_back(fight::new_session_text(old, session.journal().name(), s));
                note_status(s, messages);
            }
            break;
        }
        default: return {FightChoice::back};
        }
        for (std::string& t : fight::spent_texts(spent, session.known())) {
            messages.push_back(std::move(t));
        }
        for (const std::string& n : session.journal().take_notices()) {
            messages.push_back(n);
        }
        for (const std::string& n : session.take_notes()) {
            messages.push_back(n);
        }
    }
}

}  // namespace zedul::ui
