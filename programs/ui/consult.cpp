#include "programs/ui/consult.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/data/armours.hpp"
#include "core/console/console.hpp"
#include "core/data/severity.hpp"
#include "core/text/text.hpp"
#include "fight/dialog.hpp"
#include "fight/rows.hpp"
#include "fight/storage/storage.hpp"
#include "programs/ui/fight_screen.hpp"
#include "programs/ui/suite.hpp"
#include "tables/words/words.hpp"

namespace zedul::ui {

namespace {

// The box of a consultation's sections: the first opens it under its
// name (or its header line), each later one below a rule; in each the
// working, the row and its effects, bright.
Box box_of(const std::vector<words::Section>& sections)
{
    Box box;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const words::Section& s = sections[i];
        if (i == 0) {
            s.header_line ? box.head_line(s.title) : box.head(s.title);
        } else {
            box.divider(s.title);
        }
        box.line(s.working);
        for (const std::string& l : s.lines) {
            box.line(l);
        }
        for (const std::string& l : s.effects) {
            box.bright_line(l);
        }
    }
    return box;
}

void show(const std::vector<words::Section>& sections)
{
    show_box(box_of(sections).closed(words::owner_lines(sections)));
}

// The master's rolls: the first with the roll question, each later one (a
// critical that follows) with the box so far on the screen and a question
// that names the critical.
tables::RollSource master_rolls(const std::string& name)
{
    return [name](const tables::RollRequest& r) -> std::optional<Roll> {
        if (!words::first_roll(r)) {
            show(words::report(r.so_far, name));
            con::print("\n");
        }
        return ask_roll(words::roll_label(r) + " " + std::string(roll_enter), r.dice, r.lo, r.hi);
    };
}

// Shows a resolution whole and gives its record; nothing when a roll was
// not given.
std::optional<Record> finished(const tables::Resolution& r, const std::string& name)
{
    if (r.stopped) {
        return std::nullopt;
    }
    Record record = show_result(name, words::report(r, name));
    record.resolution = r;
    return record;
}

// The selector choices of a failure table, from its shift list.
std::vector<std::string> selector_choices(const tables::FailureTable& table)
{
    std::vector<std::string> items;
    for (const tables::Shift& s : table.shifts) {
        items.push_back(words::selector_choice(s));
    }
    return items;
}

// A spell attack with all its choices made.
struct SpellChoices {
    const tables::SpellFamily* family;
    std::int16_t cap;  // selector; 0 caps nothing
    int armour;
    std::int16_t modifier;
    // The answer given to the critical that follows, once asked: a repeat
    // of the attack takes it again and asks only for the rolls.
    std::shared_ptr<std::optional<int>> critical = std::make_shared<std::optional<int>>();
};

// The attack, then, when a critical follows, the master's choice of its
// table (asked once for the consultation, kept for its repeats) and its
// roll, in the same box.
std::optional<Record> resolve_spell(const SpellChoices& c)
{
    const std::string name = words::spell_name(*c.family, c.armour);
    const tables::RollSource rolls = master_rolls(name);
    tables::Resolution r = tables::resolve_spell(*c.family, c.armour, c.modifier, c.cap, rolls);
    if (r.stopped) {
        return std::nullopt;
    }
    if (r.spell->attack.code == 0) {
        return finished(r, name);
    }
    std::optional<int> choice = *c.critical;
    if (!choice) {
        show(words::report(r, name));
        con::print("\n");
        choice = choose(words::follow_question, words::follow_choices());
        if (!choice) {
            return std::nullopt;
        }
        *c.critical = choice;
    }
    words::add_chosen_critical(r, *choice, rolls);
    return finished(r, name);
}

}  // namespace

Record show_result(std::string name, const std::vector<words::Section>& sections, bool owners)
{
    BoxLines box = box_of(sections).closed(owners ? words::owner_lines(sections) : std::vector<std::string>{});
    show_box(box);
    words::Listing l = words::listing(sections);
    return Record{std::move(name), std::move(l.working), std::move(l.details), std::move(box)};
}

Consultation critical_consultation(tables::Critical kind, std::int16_t code)
{
    const std::string name = words::critical_label(kind, code);
    return {name, "", [kind, code, name]() { return finished(tables::resolve_critical(kind, code, master_rolls(name)), name); }};
}

std::optional<Consultation> critical_strike()
{
    std::vector<std::string> kinds;
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        kinds.emplace_back(t->name);
    }
    const auto kind = choose("Tipo di colpo critico:", kinds);
    if (!kind) {
        return std::nullopt;
    }
    con::print("\n");
    const auto code = ask_severity();
    if (!code) {
        return std::nullopt;
    }
    con::print("\n");
    return critical_consultation(tables::critical_tables()[static_cast<std::size_t>(*kind - 1)]->kind, *code);
}

Consultation failure_consultation(const tables::FailureTable& table, std::int16_t selector)
{
    const std::string name = words::failure_name(table, selector);
    return {name, "", [&table, selector, name]() {
                return finished(tables::resolve_failure(table, selector, master_rolls(name)), name);
            }};
}

std::optional<Consultation> failure(const tables::FailureTable& table)
{
    std::int16_t selector = 0;
    if (!table.shifts.empty()) {
        const auto choice = choose(selector_question, selector_choices(table));
        if (!choice) {
            return std::nullopt;
        }
        selector = table.shifts[static_cast<std::size_t>(*choice - 1)].code;
        con::print("\n");
    }
    return failure_consultation(table, selector);
}

std::optional<Consultation> spell_attack(std::string_view program, const tables::SpellFamily& family)
{
    std::int16_t cap = 0;
    if (!family.caps.empty()) {
        const auto choice = choose("Limite al tiro:", words::cap_choices(family));
        if (!choice) {
            return std::nullopt;
        }
        if (*choice > 1) {
            cap = family.caps[static_cast<std::size_t>(*choice - 2)].selector;
        }
    }
    title(program);
    const auto armour = ask_armour();
    if (!armour) {
        return std::nullopt;
    }
    con::print("\n");
    const auto modifier = ask_modifier("Modificatore dell'attacco (Invio: 0):");
    if (!modifier) {
        return std::nullopt;
    }
    con::print("\n");
    const SpellChoices c{&family, cap, *armour, *modifier};
    std::string details = "Modificatore " + signed_text(c.modifier);
    if (const tables::SpellCap* chosen = tables::cap_of(family, cap)) {
        details += "; " + words::lowered_first(words::cap_choice(*chosen));
    }
    return Consultation{words::spell_name(family, c.armour), details, [c] { return resolve_spell(c); }};
}

void Results::add(Record record)
{
    ++made_;
    records_.push_back(std::move(record));
    if (records_.size() > kept) {
        records_.erase(records_.begin());
    }
}

namespace {

constexpr std::size_t list_width = 78;

// The same, broken first at the partings of an effects line (" · "),
// which stays at the end of the line it closes.
std::vector<std::string> wrapped(std::string_view text, std::size_t width)
{
    const std::string_view parting = " · ";
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(parting, at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string piece(text.substr(at, end - at));
        const std::string joined = line.empty() ? piece : line + std::string(parting) + piece;
        if (columns(joined) <= width) {
            line = joined;
        } else {
            if (!line.empty()) {
                lines.push_back(line + " ·");
            }
            std::vector<std::string> parts = wrapped_words(piece, width);
            line = parts.back();
            parts.pop_back();
            lines.insert(lines.end(), parts.begin(), parts.end());
        }
        at = end + parting.size();
    }
    lines.push_back(line);
    return lines;
}

// A result as the list shows it: its number and name with the working
// beside it when there is room (else at the head of the next line), then
// each of its details, every line under the name.
std::vector<std::string> list_lines(const Record& r, std::size_t number)
{
    const std::string head = con::format("%4zu. ", number);
    const std::string under(head.size(), ' ');
    const std::size_t room = list_width - under.size();
    std::vector<std::string> lines;
    std::vector<std::string> details = r.details;
    std::string first = head + r.name;
    if (!r.working.empty()) {
        if (columns(first) + 2 + columns(r.working) <= list_width) {
            first += "  " + r.working;
        } else {
            details.insert(details.begin(), r.working);
        }
    }
    if (columns(first) <= list_width) {
        lines.push_back(first);
    } else {
        for (const std::string& l : wrapped_words(r.name, room)) {
            lines.push_back((lines.empty() ? head : under) + l);
        }
    }
    if (!r.applied.empty()) {
        details.push_back(r.applied);
    }
    for (const std::string& d : details) {
        for (const std::string& l : wrapped(d, room)) {
            lines.push_back(under + l);
        }
    }
    return lines;
}

// The results of each page, newest first: as many as their lines fit in
// the page's rows (one at least).
std::vector<std::pair<std::size_t, std::size_t>> pages_of(const Results& results)
{
    std::vector<std::pair<std::size_t, std::size_t>> pages;
    std::size_t first = 0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const std::size_t rows = list_lines(results.at(i), results.number(i)).size();
        if (i > first && used + rows > list_rows) {
            pages.emplace_back(first, i);
            first = i;
            used = 0;
        }
        used += rows;
    }
    if (first < results.size()) {
        pages.emplace_back(first, results.size());
    }
    return pages;
}

void show_page(const Results& results, const std::vector<std::pair<std::size_t, std::size_t>>& pages,
               std::size_t page)
{
    con::clear_screen();
    std::string heading = "Risultati, dal più recente";
    if (pages.size() > 1) {
        heading += con::format(" (pagina %zu di %zu)", page + 1, pages.size());
    }
    con::print(new_line(std::string((80 - columns(heading)) / 2, ' ') + heading + "\n"));
    std::size_t rows = 0;
    for (std::size_t i = pages[page].first; i < pages[page].second; ++i) {
        for (const std::string& l : list_lines(results.at(i), results.number(i))) {
            con::print(new_line(l));
            ++rows;
        }
    }
    for (; rows < list_rows; ++rows) {
        con::print("\n");  // the prompt stays on the last row
    }
}

// The result of a number in the run, if the list still holds it.
std::optional<std::size_t> result_numbered(const Results& results, int number)
{
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results.number(i) == static_cast<std::size_t>(number)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

// Shows the list a page at a time, newest first. False when the master
// pressed "f" or the input ended.
bool list_results(const Results& results)
{
    if (results.size() == 0) {
        // A new game session has no result yet.
        con::clear_screen();
        con::print(new_line(std::string(22, ' ') + "Nessun risultato in questa partita."));
        return next_page("-■[ Premi un tasto per tornare alla consultazione, f per uscire. ]■-");
    }
    const auto pages = pages_of(results);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        for (;;) {
            show_page(results, pages, page);
            const bool last = page + 1 == pages.size();
            const int key = page_key(last ? "-■[ Premi v per vedere un risultato, f per uscire, altro per tornare. ]■-"
                                          : "-■[ Premi v per vedere un risultato, f per uscire, altro per proseguire. ]■-");
            if (key == 'f' || key == con::key_end) {
                return false;
            }
            if (key != 'v') {
                break;
            }
            // One result whole, as its box showed it; then the same page.
            const std::size_t newest = results.number(0);
            const std::size_t oldest = results.number(results.size() - 1);
            // The question takes the prompt's row, the page standing above it.
            show_page(results, pages, page);
            con::print("\n");
            const auto number = ask_number("Numero del risultato:", static_cast<int>(oldest), static_cast<int>(newest));
            if (!number && no_answer() == NoAnswer::back) {
                continue;  // Esc: the same page
            }
            if (!number) {
                return false;
            }
            show_box(results.at(*result_numbered(results, *number)).box);
            if (!next_page("-■[ Premi un tasto per tornare all'elenco, f per uscire. ]■-")) {
                return false;
            }
        }
    }
    return true;
}

std::vector<std::string> journal_lines(const Record& record)
{
    fight::Result kept{record.name, record.working, record.details, {}};
    for (const tables::BoxLine& l : record.box) {
        kept.box.push_back(l.text);
    }
    return fight::result_lines(kept);
}

Record record_from(const std::vector<std::string>& lines)
{
    fight::Result kept = fight::read_result(lines);
    Record r{std::move(kept.name), std::move(kept.working), std::move(kept.details), {}};
    for (std::string& l : kept.box) {
        r.box.push_back({std::move(l)});
    }
    return r;
}

Results results_of(const fight::Journal& journal, const fight::Fight* f)
{
    Results results;
    results.skip(journal.results_made() - journal.results().size());
    for (const fight::Entry& e : journal.results()) {
        Record r = record_from(e.lines);
        if (f != nullptr) {
            r.applied = fight::applications_text(f->applications_of(e.number));
        }
        results.add(std::move(r));
    }
    return results;
}

namespace {

// What 'r' on the fight screen says when it has nothing to repeat.
constexpr std::string_view no_one_on_turn = "Nessuno è di turno: 'r' ripete l'ultima consultazione di chi agisce.";
std::string nothing_to_repeat_text(const std::string& name)
{
    return name + " non ha ancora consultato niente dallo scontro: scegli la consultazione con la sua cifra.";
}

// What the journal set aside at start, and why it cannot be written, on
// a screen of its own before the first question. False to end.
bool show_notices(std::string_view program, fight::Session& session)
{
    std::vector<std::string> lines = session.journal().take_notices();
    for (std::string& n : session.take_notes()) {
        lines.push_back(std::move(n));
    }
    if (!session.journal().status()) {
        lines.push_back(fight::write_message(session.journal().status()));
    }
    if (lines.empty()) {
        return true;
    }
    title(program);
    for (const std::string& l : lines) {
        con::print("\n");
        for (const std::string& w : wrapped_words(l, 76)) {
            con::print(new_line("  " + w));
        }
    }
    con::print("\n");
    return next_page("-■[ Premi un tasto per continuare, f per uscire. ]■-");
}

}  // namespace

int run(std::string_view name, std::string_view first_program, const Choices& first_choices)
{
    // The program whose consultations are made: this one, until the fight
    // screen starts another's by its digit.
    std::string_view program = first_program;
    Choices choices = first_choices;
    // The consultation was started from the fight screen: applying its
    // result goes back there.
    bool from_fight = false;
    con::start();
    con::set_text_colour(con::blue);
    con::set_enlarge_words("Allarga la finestra per continuare.");
    const std::unique_ptr<fight::Folder> folder = fight::state_folder();
    fight::Session session(*folder, std::string(name));
    // On a wide window the fight stands beside every result.
    set_beside([&session](std::size_t cols, std::size_t rows) { return fight_beside(session.known(), cols, rows); });
    std::optional<Consultation> last;
    // The last consultation started from the fight screen by each combatant
    // on turn, with its program's title, for 'r' there.
    struct Acted {
        std::string_view program;
        Choices choices;
        Consultation consultation;
    };
    std::map<std::string, Acted> last_of;
    // The consultation is one of those again, by 'r' on the fight screen.
    bool again = false;
    // The result shown last, and what the fight screen changed to start a
    // consultation: Esc in it goes back there, over that result, as before.
    std::optional<Record> record;
    struct Before {
        std::string_view program;
        Choices choices;
        std::optional<Consultation> last;
        bool again = false;
        bool from_fight = false;
    } before;
    Next next = show_notices(program, session) ? Next::another : Next::end;
    while (next != Next::end) {
        const bool chosen_now = next != Next::repeat;
        title(program);
        if (next == Next::repeat) {
            // Wider than the questions' column: the longest name fits from column 11.
            const std::string indent(10, ' ');
            con::print("\n" + indent + clipped("Di nuovo: " + last->name, 69));
            if (!last->details.empty()) {
                con::print("\n" + indent + clipped("          " + last->details, 69));
            }
            con::print("\n");
        } else {
            again = false;
            last = choices();
        }
        // Esc at any of its questions leaves the consultation, keeping nothing of it.
        std::optional<Record> made = last ? last->resolve() : std::nullopt;
        if (!made && no_answer() != NoAnswer::back) {
            break;
        }
        if (!made && !from_fight) {
            next = Next::another;  // the first question again
            continue;
        }
        // What was applied, for the fight screen that the consultation was
        // started from, which comes back with it.
        std::vector<std::string> applied;
        bool via_fight = false;
        if (!made) {
            // The fight screen again, the result before behind it.
            program = before.program;
            choices = before.choices;
            last = before.last;
            again = before.again;
            from_fight = before.from_fight;
            next = Next::fight;
        } else {
            record = std::move(made);
            if (chosen_now && from_fight) {
                if (const fight::Combatant* turn = session.known().on_turn()) {
                    last_of.insert_or_assign(turn->name, Acted{program, choices, *last});
                }
            }
            // On the disk before the closing prompt shows.
            const fight::Status kept = session.record(journal_lines(*record));
            std::string said = kept ? "" : fight::write_message(kept);
            for (const std::string& n : session.journal().take_notices()) {
                said += (said.empty() ? "" : " ") + n;
            }
            next = next_consultation(record->box, said, record->resolution.has_value());
        }
        while (next == Next::results || next == Next::apply || next == Next::fight) {
            bool go_on = true;
            if (next == Next::results) {
                session.journal().refresh();
                go_on = list_results(results_of(session.journal(), &session.fight()));
            } else if (next == Next::apply && from_fight) {
                const auto lines =
                    apply_asked(session, record->resolution ? *record->resolution : tables::Resolution{}, again);
                if (!lines && no_answer() == NoAnswer::back) {
                    next = Next::fight;  // Esc applies nothing: the fight screen, as after applying
                    continue;
                }
                if (!lines) {
                    next = Next::end;
                    break;
                }
                applied = *lines;
                next = Next::fight;
                continue;
            } else if (next == Next::apply) {
                go_on = apply_effects(session, record->resolution ? *record->resolution : tables::Resolution{});
            } else {
                before = {program, choices, last, again, from_fight};
                const FightChoice chosen = fight_screen(session, std::move(applied));
                applied.clear();
                go_on = chosen.kind != FightChoice::end;
                if (chosen.kind == FightChoice::repeat) {
                    // The last consultation of the one on turn, its choices
                    // kept: the roll alone is asked.
                    const fight::Combatant* turn = session.known().on_turn();
                    const auto acted = turn != nullptr ? last_of.find(turn->name) : last_of.end();
                    if (acted == last_of.end()) {
                        applied.push_back(turn == nullptr ? std::string(no_one_on_turn)
                                                          : nothing_to_repeat_text(turn->name));
                        continue;
                    }
                    via_fight = true;
                    again = true;
                    program = acted->second.program;
                    choices = acted->second.choices;
                    last = acted->second.consultation;
                    next = Next::repeat;
                    break;
                }
                if (chosen.kind == FightChoice::consult) {
                    via_fight = true;
                    again = false;
                    if (const Program* p = program_of_option(chosen.option)) {
                        program = p->title;
                        choices = p->choices;
                    } else {
                        program = resistance_name;
                        choices = resistance;
                    }
                    next = Next::another;
                    break;
                }
            }
            if (!go_on) {
                next = Next::end;
                break;
            }
            show_box(record->box);
            next = next_consultation(record->box, {}, record->resolution.has_value());
        }
        from_fight = via_fight;
    }
    set_beside(nullptr);
    con::finish();
    return 0;
}

}  // namespace zedul::ui
