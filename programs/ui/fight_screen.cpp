#include "programs/ui/fight_screen.hpp"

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
        std::vector<std::string> items;
        for (const std::string& n : names) {
            items.push_back(clipped(n, 40));
        }
        items.emplace_back(fight::another_name);
        const auto n = choose_in_pages(fight::applying_title, words::capitalised(who) + ":", items);
        if (!n) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(*n) <= names.size()) {
            return names[static_cast<std::size_t>(*n - 1)];
        }
        return ask_text(std::string(fight::name_question) + ":", refusal, typed_name);
    }

    std::optional<bool> condition(const std::string& question) override { return ask_yes_no(question + " (s/n)"); }

    std::optional<int> chance(const std::string& question) override
    {
        const auto roll = ask_roll(question + " (Invio: tira):", tables::Dice::plain, 1, 100);
        if (!roll) {
            return std::nullopt;
        }
        return roll->value;
    }

    void step(const std::string& title) override { con::print("\n" + below_line(title)); }

private:
    int asked_names_ = 0;
};

// ---------------------------------------------------------------------------
// The fight screen

// A cell of the table: the text cut to its columns, then blanks.
std::string cell(std::string_view text, std::size_t cols, bool right = false)
{
    const std::string t = clipped(text, cols);
    const std::string pad(cols - columns(t), ' ');
    return right ? pad + t : t + pad;
}

constexpr std::size_t table_rows = 10;

// The keys of the fight screen, on the row above its prompt.
constexpr std::string_view fight_keys = "'n' round seguente · 'm' modifica · 't' togli · 'u' annulla · 'p' partita nuova";

// The combatants, the round and the messages: 23 rows, the prompt's two
// below.
void draw(Session& session, const std::vector<std::string>& messages)
{
    const fight::Fight& f = session.fight();
    con::clear_screen();
    const std::string heading = fight::fight_heading(f.round());
    con::print(new_line(std::string((80 - columns(heading)) / 2, ' ') + heading));
    const fight::Journal& j = session.journal();
    con::print(new_line(" " + clipped(j.status() ? "Giornale: " + j.where() + "/" + j.name()
                                                 : fight::write_message(j.status()),
                                      width)));
    con::print("\n");
    const auto& heads = fight::figure_heads;
    con::print(new_line("  N. " + cell("Combattente", 24) + cell(heads[0], 5, true) + cell(heads[1], 7, true) +
                        cell(heads[2], 7, true) + cell(heads[3], 9, true) + "  Stato"));
    con::print(new_line(" " + repeat("─", width)));
    std::size_t rows = 0;
    const auto& all = f.combatants();
    for (std::size_t i = 0; i < all.size() && rows < table_rows; ++i, ++rows) {
        const Plight& c = all[i].condition;
        if (rows + 1 == table_rows && all.size() > table_rows) {
            con::print(new_line(con::format("  ... e altri %zu", all.size() - i)));
            break;
        }
        con::print(new_line(con::format("%3zu. ", i + 1) + cell(all[i].name, 24) + cell(std::to_string(c.hits), 5, true) +
                            cell(std::to_string(c.per_round()), 7, true) + cell(std::to_string(c.stun), 7, true) +
                            cell(std::to_string(c.penalty()), 9, true) + "  " + clipped(fight::states_text(c), 24)));
    }
    if (all.empty()) {
        con::print(new_line("  Nessun combattente: 'a' al risultato applica i suoi effetti a uno."));
        ++rows;
    }
    for (; rows < table_rows; ++rows) {
        con::print("\n");
    }
    con::print("\n");
    std::vector<std::string> lines;
    for (const std::string& m : messages) {
        for (const std::string& l : broken(m)) {
            lines.push_back(l);
        }
    }
    constexpr std::size_t message_rows = 5;
    for (std::size_t i = 0; i < message_rows; ++i) {
        con::print(i < lines.size() ? new_line(" " + lines[i]) : "\n");
    }
    con::print(new_line(std::string(fight_keys)));
}

// The figures of a combatant typed by hand, each new or changed by an
// amount and kept with Enter, then its states by number.
std::optional<Plight> by_hand(const fight::Combatant& who)
{
    title("Modifica: " + clipped(who.name, 40));
    const Plight& was = who.condition;
    fight::Figures figures = fight::figures_of(was);
    for (const std::string& l : broken(std::string(fight::hand_rule) + " Invio: invariata.", 76)) {
        con::print(new_line("   " + l));
    }
    con::print("\n");
    for (std::size_t i = 0; i < figures.size(); ++i) {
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
    std::string legend;
    for (int s = 0; s < fight::state_count; ++s) {
        legend += con::format("%s%d %s", s == 0 ? "" : "  ", s + 1, std::string(fight::state_word(static_cast<State>(s))).c_str());
    }
    con::print("\n");
    for (const std::string& l : broken(legend, 76)) {
        con::print(new_line("   " + l));
    }
    con::print("\n");
    std::uint16_t chosen = was.states;
    const auto states = ask_text(std::string(fight::states_label) + ", per numero (0 nessuno, Invio: invariati):",
                                 "Numeri da 1 a 8 separati da spazi, 0 per nessuno.",
                                 [&](std::string_view line) -> std::string {
                                     const auto bits = fight::typed_states(line, was.states);
                                     chosen = bits.value_or(was.states);
                                     return bits ? "sì" : "";
                                 });
    if (!states) {
        return std::nullopt;
    }
    return fight::by_hand(was, figures, chosen);
}

// Asks, on the prompt's row under the table, for a combatant's number.
std::optional<fight::Combatant> numbered(Session& session, const std::vector<std::string>& messages)
{
    const auto& all = session.fight().combatants();
    draw(session, messages);
    con::print("\n");
    const auto n = ask_number("Numero del combattente:", 1, static_cast<int>(all.size()));
    if (!n) {
        return std::nullopt;
    }
    return session.known().combatants()[static_cast<std::size_t>(*n - 1)];
}

void note_status(const Status& s, std::vector<std::string>& messages)
{
    if (!s) {
        messages.push_back(fight::write_message(s));
    }
}

}  // namespace

bool apply_effects(Session& session, const tables::Resolution& resolution)
{
    title(fight::applying_title);
    if (!fight::has_effects(resolution)) {
        say(fight::nothing_to_apply);
        return next_page("-■[ Tasto: torna al risultato; 'f' termina. ]■-");
    }
    ScreenQuestions questions;
    const auto said = fight::apply_effects(session, resolution, questions);
    if (!said) {
        return false;
    }
    title(fight::applying_title);
    for (const std::string& l : *said) {
        say(l);
        con::print("\n");
    }
    return next_page("-■[ Tasto: torna al risultato; 'f' termina. ]■-");
}

bool fight_screen(Session& session)
{
    std::vector<std::string> messages = session.journal().take_notices();
    for (const std::string& n : session.take_notes()) {
        messages.push_back(n);
    }
    for (;;) {
        draw(session, messages);
        messages.clear();
        const int key = page_key("-■[ Tasto: torna al risultato; 'f' termina. ]■-");
        if (key == 'f' || key == con::key_end) {
            return false;
        }
        const bool none = session.fight().combatants().empty();
        switch (key) {
        case 'n': {
            std::vector<fight::RoundChange> changes;
            const Status s = session.next_round(changes);
            messages = {fight::round_text(changes, session.known())};
            note_status(s, messages);
            break;
        }
        case 'm':
        case 't': {
            if (none) {
                messages.emplace_back("Nessun combattente nello scontro.");
                break;
            }
            const auto who = numbered(session, {});
            if (!who) {
                return false;
            }
            const std::string name = who->name;
            if (key == 't') {
                note_status(session.remove(name), messages);
                messages.insert(messages.begin(), fight::removed_text(name));
                break;
            }
            const auto c = by_hand(*who);
            if (!c) {
                return false;
            }
            note_status(session.set(name, *c), messages);
            messages.insert(messages.begin(), fight::set_by_hand_text(name));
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
            draw(session, {});
            con::print("\n");
            const auto yes = ask_yes_no("Nuova partita? (s/n)");
            if (!yes) {
                return false;
            }
            if (*yes) {
                const std::string old = session.journal().name();
                const Status s = session.start_new();
                messages.push_back(fight::new_session_text(old, session.journal().name()));
                note_status(s, messages);
            }
            break;
        }
        default: return true;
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
