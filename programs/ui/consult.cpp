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

namespace {

// The programs whose critical strikes follow a weapon's blow: the blow's
// ordinary hits are asked with the target.
bool strikes_blows(std::string_view key) { return key == "kelto" || key == "varno" || key == "drumo"; }

// The key of the resistance roll's usual answers, started by its digit.
constexpr std::string_view resistance_key = "resistenza";

// An action of the one on turn, started from the fight screen: who acts,
// on whom, what the fight knows for its questions.
struct Action {
    bool on = false;
    std::string actor;
    std::string target;
    bool targeted = true;
    Presets presets;
};

// The target first (unless the program's usual answers had none), then a
// blow's hits, and the answers the fight knows. False when the master left.
bool prepare(fight::Session& session, std::string_view program, std::string_view key, bool use_usual,
             const std::string& first, Action& a)
{
    const fight::Combatant* turn = session.fight().on_turn();
    // Asked again ('x'): the target and the blow as they were answered.
    const std::optional<Action> kept =
        !use_usual && a.on && turn != nullptr ? std::optional<Action>(a) : std::nullopt;
    a = Action{};
    if (turn == nullptr) {
        return true;
    }
    a.on = true;
    // The one on turn acts, unless the master names another at the
    // target's question; its own usual answers then.
    std::string actor = kept ? kept->actor : turn->name;
    std::string header;
    for (;;) {
        a.actor = actor;
        a.presets = Presets{};
        a.targeted = true;
        const fight::Combatant* who = session.known().find(actor);
        const fight::Usual* usual = use_usual && who != nullptr ? who->profile.usual_of(key) : nullptr;
        if (usual != nullptr) {
            a.presets.usual = usual->answers;
            a.targeted = usual->targeted;
        }
        header = (actor == turn->name ? "Di turno: " : "Attacca: ") + clipped(a.actor, 24);
        title(program);
        con::print(new_line(std::string(21, ' ') + header + (a.presets.usual.empty() ? "" : " · x: scegli di nuovo")));
        if (kept) {
            a.target = kept->target;
            a.targeted = kept->targeted || !kept->target.empty();
            break;
        }
        if (!a.targeted) {
            break;
        }
        const auto target = ask_target(session, first, actor);
        if (!target) {
            return false;
        }
        if (target->other) {
            actor = target->name;
            continue;
        }
        a.target = target->name;
        a.targeted = !a.target.empty();
        break;
    }
    if (const fight::Combatant* t = a.target.empty() ? nullptr : session.known().find(a.target)) {
        a.presets.target = t->name;
        a.presets.armour = t->profile.armour;
        a.presets.level = t->profile.level;
        a.presets.bonus = t->profile.bonus;
        header += " · bersaglio: " + clipped(t->name, 24);
    }
    if (!a.presets.usual.empty()) {
        header += " · x: scegli di nuovo";
    }
    a.presets.header = header;
    if (kept && kept->presets.weapon) {
        a.presets.blow = kept->presets.blow;
        a.presets.weapon = true;
    } else if (strikes_blows(key) && !a.target.empty() && !kept) {
        const auto blow = ask_judged("Pf inflitti su " + clipped(a.target, 20) + " (Invio: nessuno):",
                                     [](std::string_view typed, std::string& refusal) -> std::optional<int> {
                                         if (typed.find_first_not_of(" \t\r") == std::string_view::npos) {
                                             return 0;
                                         }
                                         const fight::Typed t = fight::typed_damage(typed);
                                         refusal = t.refusal;
                                         return t.value;
                                     });
        if (!blow) {
            return false;
        }
        a.presets.blow = *blow;
        a.presets.weapon = true;
    }
    return true;
}

// What the action taught the fight: the actor's usual answers for the
// program, the target's figures answered; each combatant's in one entry.
fight::Status learn(fight::Session& session, const Action& a, std::string_view key, const Record& record)
{
    // A failure falls on the one who acted: its next one needs no target.
    const bool targeted = a.targeted && !(record.resolution && record.resolution->failure);
    const fight::Combatant* actor = session.known().find(a.actor);
    if (actor == nullptr) {
        return {};
    }
    fight::Sheet mine;
    const fight::Usual now{std::string(key), targeted, a.presets.given};
    if (const fight::Usual* was = actor->profile.usual_of(key); (was == nullptr || !(*was == now)) &&
                                                                now.answers.size() <= fight::most_usual_answers) {
        mine.usual.push_back(now);
    }
    fight::Sheet theirs;
    const Presets& p = a.presets;
    if (p.armour_learnt) {
        theirs.sets_armour = true;
        theirs.armour = p.armour;
    }
    if (p.level_learnt) {
        theirs.sets_level = true;
        theirs.level = p.level;
    }
    if (p.bonus_learnt) {
        theirs.sets_bonus = true;
        theirs.bonus = p.bonus;
    }
    if (p.target == a.actor) {
        theirs.usual = mine.usual;
        mine = {};
    }
    // One change for both, written only for those still in the fight.
    std::vector<std::pair<std::string, fight::Sheet>> sheets;
    for (const auto& [who, sheet] : {std::pair{a.actor, mine}, std::pair{p.target, theirs}}) {
        if (!who.empty() && sheet.sets_any()) {
            sheets.emplace_back(who, sheet);
        }
    }
    return session.enter(sheets, fight::Session::Whom::in_fight);
}

}  // namespace

int run(std::string_view name, std::string_view first_program, const Choices& first_choices)
{
    // The program whose consultations are made: this one, until the fight
    // screen starts another's by its digit; key names its usual answers.
    std::string_view program = first_program;
    std::string_view key = name;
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
    std::optional<Record> record;
    // The last consultation started from the fight screen by each combatant
    // on turn, with its program's title and its target, for 'r' there.
    struct Acted {
        std::string_view program;
        std::string_view key;
        Choices choices;
        Consultation consultation;
        std::string target;
    };
    std::map<std::string, Acted> last_of;
    Action action;
    // The consultation is one of those again, by 'r' on the fight screen.
    bool again = false;
    // The choices are asked again, without the usual answers ('x').
    bool use_usual = true;
    // What the fight screen shows first when it comes.
    std::vector<std::string> applied;
    enum class Step { choose, repeat, resolve, closing, fight, end };
    Step step = show_notices(program, session) ? Step::choose : Step::end;
    Next next = Next::another;
    // What the fight screen changes to start a consultation, as it was:
    // Esc in that consultation brings it back, with the fight screen.
    struct Before {
        std::string_view program, key;
        Choices choices;
        std::optional<Consultation> last;
        bool again, from_fight;
        Action action;
        std::map<std::string, Acted> last_of;
    };
    std::optional<Before> before;
    // Where Esc goes when a question of the consultation gave nothing for
    // it: the fight screen the consultation was started from, or the first
    // question; else (f, the end of input) the end.
    const auto left = [&] {
        if (no_answer() != NoAnswer::back) {
            return Step::end;
        }
        if (!from_fight || !before) {
            return Step::choose;
        }
        program = before->program;
        key = before->key;
        choices = before->choices;
        last = before->last;
        again = before->again;
        from_fight = before->from_fight;
        action = before->action;
        last_of = before->last_of;
        use_usual = true;
        return Step::fight;
    };
    // The consultation's choices asked, with what the action knows shown
    // answered; gives the step that follows.
    const auto asked_choices = [&] {
        set_presets(action.on ? &action.presets : nullptr);
        std::optional<Consultation> made = choices();
        set_presets(nullptr);
        if (!made && action.presets.again) {
            use_usual = false;
            return Step::choose;
        }
        if (!made && action.presets.blow_alone) {
            // The blow without a critical: applied at once.
            const auto said = apply_to(session, {}, action.target, action.actor, action.presets.blow);
            if (!said) {
                return Step::end;
            }
            applied = *said;
            return Step::fight;
        }
        if (!made) {
            last.reset();
            return left();
        }
        last = std::move(made);
        if (action.on) {
            last_of.insert_or_assign(action.actor, Acted{program, key, choices, *last, action.target});
        }
        return Step::resolve;
    };
    while (step != Step::end) {
        switch (step) {
        case Step::choose: {
            again = false;
            if (use_usual) {
                action = Action{};
            }
            if (from_fight && !prepare(session, program, key, use_usual, {}, action)) {
                step = left();
                break;
            }
            use_usual = true;
            if (!action.on) {
                title(program);
            }
            step = asked_choices();
            break;
        }
        case Step::repeat: {
            if (action.on) {
                // The same action again: its target asked, the last one offered first.
                const auto was = last_of.find(action.actor);
                const std::string first = was != last_of.end() ? was->second.target : "";
                Action again_action;
                if (!prepare(session, program, key, false, first, again_action)) {
                    step = left();
                    break;
                }
                action = again_action;
                // On another target, a consultation that takes its target's
                // figures (a spell's armour, a victim's level and bonus) is
                // made again from the usual answers, with this one's.
                if ((key == "pelum" || key == resistance_key) && action.target != first) {
                    if (const fight::Combatant* who = session.known().find(action.actor)) {
                        if (const fight::Usual* u = who->profile.usual_of(key)) {
                            action.presets.usual = u->answers;
                        }
                    }
                    again = false;
                    step = asked_choices();
                    break;
                }
                last_of.insert_or_assign(action.actor, Acted{program, key, choices, *last, action.target});
            } else {
                title(program);
            }
            // Wider than the questions' column: the longest name fits from column 11.
            const std::string indent(10, ' ');
            con::print("\n" + indent + clipped("Di nuovo: " + last->name, 69));
            if (!last->details.empty()) {
                con::print("\n" + indent + clipped("          " + last->details, 69));
            }
            con::print("\n");
            step = Step::resolve;
            break;
        }
        case Step::resolve: {
            set_presets(action.on ? &action.presets : nullptr);
            auto made = last->resolve();
            set_presets(nullptr);
            if (!made && action.presets.again) {
                use_usual = false;
                step = Step::choose;
                break;
            }
            if (!made) {
                step = left();  // the result before stays, for the fight screen
                break;
            }
            record = std::move(made);
            // On the disk before the closing prompt shows.
            const fight::Status kept = session.record(journal_lines(*record));
            std::string said = kept ? "" : fight::write_message(kept);
            for (const std::string& n : session.journal().take_notices()) {
                said += (said.empty() ? "" : " ") + n;
            }
            if (action.on && !again) {
                if (const fight::Status l = learn(session, action, key, *record); !l && !fight::not_there(l)) {
                    said += (said.empty() ? "" : " ") + fight::write_message(l);
                }
            }
            next = next_consultation(record->box, said, record->resolution.has_value());
            step = Step::closing;
            break;
        }
        case Step::closing: {
            const tables::Resolution none;
            const tables::Resolution& r = record->resolution ? *record->resolution : none;
            switch (next) {
            case Next::end: step = Step::end; continue;
            case Next::fight: step = Step::fight; continue;
            case Next::another:
            case Next::repeat:
                from_fight = false;
                action = Action{};
                again = next == Next::repeat;
                step = again ? Step::repeat : Step::choose;
                continue;
            case Next::results:
                session.journal().refresh();
                if (!list_results(results_of(session.journal(), &session.fight()))) {
                    step = Step::end;
                    continue;
                }
                break;
            case Next::apply: {
                if (from_fight) {
                    const auto lines = action.on ? apply_to(session, r, action.target, action.actor, action.presets.blow)
                                                 : apply_asked(session, r, again);
                    if (!lines) {
                        // Esc applies nothing: the fight screen, as after applying.
                        step = no_answer() == NoAnswer::back ? Step::fight : Step::end;
                        continue;
                    }
                    applied = *lines;
                    step = Step::fight;
                    continue;
                }
                if (!apply_effects(session, r)) {
                    step = Step::end;
                    continue;
                }
                break;
            }
            }
            show_box(record->box);
            next = next_consultation(record->box, {}, record->resolution.has_value());
            break;
        }
        case Step::fight: {
            before = Before{program, key, choices, last, again, from_fight, action, last_of};
            const FightChoice chosen = fight_screen(session, std::move(applied));
            applied.clear();
            if (chosen.kind == FightChoice::end) {
                step = Step::end;
            } else if (chosen.kind == FightChoice::repeat) {
                // The last consultation of the one on turn, its choices
                // kept: the target and the roll alone are asked.
                const fight::Combatant* turn = session.known().on_turn();
                const auto acted = turn != nullptr ? last_of.find(turn->name) : last_of.end();
                if (acted == last_of.end()) {
                    applied.push_back(turn == nullptr ? std::string(no_one_on_turn) : nothing_to_repeat_text(turn->name));
                    break;
                }
                from_fight = true;
                again = true;
                program = acted->second.program;
                key = acted->second.key;
                choices = acted->second.choices;
                last = acted->second.consultation;
                action.on = true;
                action.actor = turn->name;
                step = Step::repeat;
            } else if (chosen.kind == FightChoice::consult) {
                from_fight = true;
                if (const Program* p = program_of_option(chosen.option)) {
                    program = p->title;
                    key = p->name;
                    choices = p->choices;
                } else {
                    program = resistance_name;
                    key = resistance_key;
                    choices = resistance;
                }
                step = Step::choose;
            } else if (record) {
                show_box(record->box);
                next = next_consultation(record->box, {}, record->resolution.has_value());
                step = Step::closing;
            } else {
                step = Step::choose;
            }
            break;
        }
        case Step::end: break;
        }
    }
    set_beside(nullptr);
    con::finish();
    return 0;
}

}  // namespace zedul::ui
