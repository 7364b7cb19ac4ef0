#include "web/requests/fight.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/text/text.hpp"
#include "core/roll/tiro.hpp"
#include "fight/dialog.hpp"
#include "fight/model/fight.hpp"
#include "tables/words/words.hpp"
#include "web/requests/answers.hpp"
#include "web/requests/consult.hpp"
#include "web/requests/json.hpp"

namespace zedul::web {

namespace {

using fight::Plight;
using fight::State;
using fight::Status;

// The program's name in the journal's headings.
constexpr std::string_view program = "pagina";

// The most results the list gives, newest first.
constexpr std::size_t listed_results = 500;

// The browser's clock in local time, as the journal writes it: the page
// gives it with each request (the C library's clock would weigh on it).
std::string now_given = "2026-01-01 00:00:00";
std::string page_time() { return now_given; }

// The page's journals and its game session, open until the page closes.
struct Page {
    fight::MemoryFolder folder;
    std::unique_ptr<fight::Session> session;
    std::map<std::string, std::string> saved;  // each file as the page last saved it
};

Page& page()
{
    static Page p;
    return p;
}

fight::Session& session()
{
    Page& p = page();
    if (!p.session) {
        p.session = std::make_unique<fight::Session>(p.folder, std::string(program), page_time);
    }
    return *p.session;
}

// The request's lines; a "\r" before a line end is dropped.
std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        out.emplace_back(line);
        at = end + 1;
    }
    return out;
}

// A question of the dialog that applies a result's effects.
struct Question {
    std::string kind;  // "nome", "scelta" or "tiro"
    std::string label;
    std::vector<std::string> items{};
};

// The questions of the dialog of applying, answered by the words the page
// gave so far, in order ("cN" the Nth of a choice, "nNAME" a new name,
// "mN" a typed roll, "t" a roll made now, kept as "pN:N"). The first
// question whose answer is missing, or bad, stops the dialog: it is what
// the page asks next.
class PageQuestions : public fight::Questions, public AnswerQueue {
public:
    using AnswerQueue::AnswerQueue;

    // One of the names by its number, or a new name.
    std::optional<std::string> name(const std::string& who, const std::vector<std::string>& names) override
    {
        const auto word = next();
        if (auto chosen = named(word, names)) {
            return chosen;
        }
        question_ = Question{"nome", words::capitalised(who), names};
        return std::nullopt;
    }

    // Who struck: "a" the one whose action it is, "k" the last attacker
    // again (each when offered), "x" not known, "cN" one of the names by
    // its number, "nNAME" a new name.
    std::optional<std::string> attacker(const fight::Attackers& offered) override
    {
        const std::vector<std::string>& names = offered.names;
        const auto word = next();
        if ((word == "a" && !offered.acting.empty()) || (word == "k" && !offered.last.empty()) || word == "x") {
            taken_.push_back(*word);
            return *word == "a" ? offered.acting : *word == "k" ? offered.last : std::string();
        }
        if (auto chosen = named(word, names)) {
            return chosen;
        }
        question_ = Question{"attaccante", std::string(fight::attacker_question), names};
        offered_ = offered;
        return std::nullopt;
    }

    const fight::Attackers& offered() const { return offered_; }

    // "c1" yes, "c2" no.
    std::optional<bool> condition(const std::string& question) override
    {
        const auto word = next();
        if (word == "c1" || word == "c2") {
            taken_.push_back(*word);
            return *word == "c1";
        }
        if (word) {
            error_ = "Scelta non valida.";
        }
        question_ = Question{"scelta", question, {"Sì", "No"}};
        return std::nullopt;
    }

    // A roll from 1 to 100: typed ("mN"), made now ("t", kept as "pN:N")
    // or made before.
    std::optional<int> chance(const std::string& question) override
    {
        const auto word = next();
        if (word && word->size() > 1 && (word->front() == 'm' || word->front() == 'p')) {
            const std::string_view text = std::string_view(*word).substr(1);
            std::optional<int> n = whole(text.substr(0, text.find(':')));
            if (word->front() == 'm') {
                const auto typed = parse_number(text);
                n = typed ? std::optional<int>(*typed) : std::nullopt;
            }
            if (n && *n >= 1 && *n <= 100) {
                taken_.push_back(*word);
                return *n;
            }
        } else if (word == "t") {
            const RollDice made = tiro_dadi(0, 101);
            taken_.push_back("p" + std::to_string(made.result) + ":" + std::to_string(made.result));
            return made.result;
        }
        if (word) {
            error_ = "Tiro non valido: da 1 a 100.";
        }
        question_ = Question{"tiro", question};
        return std::nullopt;
    }

    const std::optional<Question>& question() const { return question_; }

private:
    // A name answered "cN" (the Nth of names) or "nNAME" (a new one),
    // taken; nothing, and why in the error, for any other answer.
    std::optional<std::string> named(const std::optional<std::string>& word, const std::vector<std::string>& names)
    {
        if (word && word->size() > 1 && word->front() == 'c') {
            const auto n = whole(std::string_view(*word).substr(1));
            if (n && *n >= 1 && *n <= static_cast<int>(names.size())) {
                taken_.push_back(*word);
                return names[static_cast<std::size_t>(*n - 1)];
            }
            error_ = "Scelta non valida.";
        } else if (word && !word->empty() && word->front() == 'n') {
            const std::string clean = fight::clean_name(std::string_view(*word).substr(1));
            if (!clean.empty()) {
                taken_.push_back("n" + clean);
                return clean;
            }
            error_ = fight::name_refusal();
        } else if (word) {
            error_ = "Scelta non valida.";
        }
        return std::nullopt;
    }

    std::optional<Question> question_;
    fight::Attackers offered_;
};

// A journal file opened on the page becomes the newest game session: a
// name after every one the folder has. Nothing kept is lost.
std::string import_journal(const std::string& text)
{
    const fight::Reading reading = fight::read_entries(text);
    if (reading.entries.empty()) {
        return "Nel file non c'è alcuna voce di un giornale: nulla è cambiato.";
    }
    Page& p = page();
    const std::string name = fight::new_session_name(p.folder, page_time());
    if (name.empty()) {
        return "Nessun nome di giornale nuovo può venire dopo quelli che la pagina ha già: nulla è cambiato.";
    }
    p.folder.bytes(name) = text;
    p.session.reset();
    session();
    return "Giornale aperto come " + name + ": " + std::to_string(reading.entries.size()) + " voci.";
}

// A result of the journal as the list gives it: the name, the working,
// the details, and no box.
// Under it, to whom it was applied and by whom, undone ones marked, as
// the fight keeps them by the result's entry.
void write_result(Json& json, const fight::Entry& e, std::size_t number, const fight::Fight& f)
{
    const fight::Result r = fight::read_result(e.lines);
    json.open_object().key("number").number(static_cast<long>(number)).key("program").string(e.program);
    json.key("name").string(r.name).key("working").string(r.working).key("details").strings(r.details);
    json.key("entry").number(e.number).key("applied").string(fight::applications_text(f.applications_of(e.number)));
    json.close_object();
}

// The words of the fight's tab and of the journal's list that the page
// writes around the figures: the heads of the figures, how a figure is
// typed by hand, the label of the states, the list with no result.
void write_words(Json& json)
{
    json.key("words").open_object().key("heads").open_array();
    for (const std::string_view h : fight::table_heads) {
        json.string(h);
    }
    json.close_array().key("rule").string(fight::hand_rule);
    json.key("states").string(fight::states_label).key("noResults").string(fight::no_results);
    json.key("spent").string(fight::spent_word).key("damage").string(fight::damage_question);
    json.key("name").string(fight::name_question).key("longest").number(static_cast<long>(fight::name_length));
    json.key("hitPoints").string(fight::new_hit_points_question);
    json.key("initiative").string(fight::new_initiative_question);
    json.key("unknownAttacker").string(fight::unknown_attacker_words);
    json.close_object();
}

// A figure that may be unknown: its number, or null.
Json& optional_number(Json& json, const std::optional<int>& n)
{
    return n ? json.number(*n) : json.null();
}

// A combatant's profile figures as the page types them, in the order of
// the journal's lines: the armour (as the armour panel numbers them), the
// level and the bonus for resistance rolls. Blank keeps a figure, "-"
// makes it unknown.
struct ProfileFigure {
    std::string_view label;
    std::string_view word;  // in the card's line
    int lo;
    int hi;
    std::string_view unknown;
};
constexpr ProfileFigure profile_figures[] = {
    {"Armatura", "armatura", 1, fight::most_armour, "ignota"},
    {"Livello", "livello", 1, fight::most_level, "ignoto"},
    {"Bonus resistenza", "bonus resistenza", -fight::most_bonus, fight::most_bonus, "ignoto"},
};

std::optional<int> fight::Profile::*const profile_fields[] = {&fight::Profile::armour, &fight::Profile::level,
                                                              &fight::Profile::bonus};

std::string signed_figure(std::size_t i, int n) { return (i == 2 && n >= 0 ? "+" : "") + std::to_string(n); }

// "Armatura (ora 3; Invio: invariata, -: ignota)".
std::string profile_question(std::size_t i, const std::optional<int>& now)
{
    const ProfileFigure& f = profile_figures[i];
    return std::string(f.label) + " (ora " + (now ? signed_figure(i, *now) : std::string(f.unknown)) + "; Invio: " +
           (i == 0 ? "invariata" : "invariato") + ", -: " + std::string(f.unknown) + ")";
}

// The figures typed into a sheet; false, and why in refusal, for one that
// is not a figure of its range.
bool typed_profile(const std::vector<std::string>& a, std::size_t at, fight::Sheet& sheet, std::string& refusal)
{
    bool fight::Sheet::*const sets[] = {&fight::Sheet::sets_armour, &fight::Sheet::sets_level, &fight::Sheet::sets_bonus};
    std::optional<int> fight::Sheet::*const values[] = {&fight::Sheet::armour, &fight::Sheet::level, &fight::Sheet::bonus};
    for (std::size_t i = 0; i < std::size(profile_figures); ++i) {
        std::string_view t = at + i < a.size() ? std::string_view(a[at + i]) : std::string_view();
        while (!t.empty() && t.front() == ' ') {
            t.remove_prefix(1);
        }
        while (!t.empty() && t.back() == ' ') {
            t.remove_suffix(1);
        }
        if (t.empty()) {
            continue;
        }
        const ProfileFigure& f = profile_figures[i];
        const auto n = parse_whole(t, f.lo, f.hi, {.blanks = false, .plus = true});
        if (t != "-" && !n) {
            refusal = std::string(f.label) + ": un numero da " + std::to_string(f.lo) + " a " + std::to_string(f.hi) +
                      ", - se " + std::string(f.unknown) + ".";
            return false;
        }
        sheet.*sets[i] = true;
        sheet.*values[i] = n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
    }
    return true;
}

// The card's line of a combatant's profile: "armatura 3 · livello 5 ·
// bonus resistenza +10", the figures known alone.
std::string profile_text(const fight::Profile& p)
{
    std::string text;
    for (std::size_t i = 0; i < std::size(profile_figures); ++i) {
        if (const std::optional<int>& v = p.*profile_fields[i]) {
            text += (text.empty() ? "" : " · ") + std::string(profile_figures[i].word) + " " + signed_figure(i, *v);
        }
    }
    return text;
}

// Those whose hit points were spent before the request's change, for
// what is said of those who spend them with it; none is told for a
// request that changes nothing of the fight or opens another session.
std::optional<std::vector<std::string>> spent_before;

// The whole state the page shows, with the messages of the request and
// the files to save.
std::string state(const std::vector<std::string>& messages, const std::string& error = {})
{
    fight::Session& s = session();
    const fight::Fight& f = s.fight();
    Json json;
    json.open_object().key("round").number(f.round()).key("heading").string(fight::fight_heading(f.round()));
    json.key("turn").string(fight::turn_text(f)).key("lastAttacker").string(f.last_attacker());
    json.key("combatants").open_array();
    const fight::Combatant* turn = f.on_turn();
    for (const fight::Combatant& c : f.combatants()) {
        const Plight& k = c.condition;
        json.open_object()
            .key("name").string(c.name)
            .key("hits").number(k.hits)
            .key("perRound").number(k.per_round())
            .key("stun").number(k.stun)
            .key("penalty").number(k.penalty())
            .key("dying").number(k.dying)
            .key("states").number(k.states)
            .key("text").string(fight::states_text(k))
            .key("hitPoints");
        optional_number(json, c.hit_points).key("initiative");
        optional_number(json, c.initiative).key("spent").boolean(c.spent()).key("onTurn").boolean(turn == &c);
        // The cells of the fight's table, and what can be taken off.
        json.key("cells").open_array();
        for (const std::string& cell : fight::table_cells(c)) {
            json.string(cell);
        }
        json.close_array().key("items").open_array();
        for (const fight::Item& item : fight::items_of(k)) {
            json.string(item.text);
        }
        json.close_array().key("questions").open_array();
        // The questions of its figures by hand, each with the figure now,
        // then those of its hit points and initiative.
        const fight::Figures now = fight::figures_of(k);
        for (std::size_t i = 0; i < now.size(); ++i) {
            json.string(fight::figure_question(fight::hand_figures[i], now[i]));
        }
        json.string(fight::hit_points_question(c.hit_points)).string(fight::initiative_question(c.initiative));
        for (std::size_t i = 0; i < std::size(profile_figures); ++i) {
            json.string(profile_question(i, c.profile.*profile_fields[i]));
        }
        // Its profile: the figures (null unknown), their line, and the
        // usual answers of each program, the last learnt last.
        json.close_array().key("profile").open_array();
        for (const auto field : profile_fields) {
            optional_number(json, c.profile.*field);
        }
        json.close_array().key("profileText").string(profile_text(c.profile)).key("usual").open_array();
        for (const fight::Usual& u : c.profile.usual) {
            json.open_object().key("program").string(u.program).key("targeted").boolean(u.targeted);
            json.key("answers").open_array();
            for (const int n : u.answers) {
                json.number(n);
            }
            json.close_array().close_object();
        }
        json.close_array().close_object();
    }
    json.close_array().key("stateWords").open_array();
    for (int i = 0; i < fight::state_count; ++i) {
        json.string(fight::state_word(static_cast<State>(i)));
    }
    json.close_array();
    write_words(json);
    json.key("results").open_array();
    // Numbered from the first of the game session, as the programs' list does.
    const auto& results = s.journal().results();
    std::size_t number = s.journal().results_made();
    const std::size_t oldest = number > listed_results ? number - listed_results : 0;
    for (auto e = results.rbegin(); e != results.rend() && number > oldest; ++e) {
        write_result(json, *e, number--, f);
    }
    json.close_array();
    json.key("journal").string(s.journal().name());
    std::vector<std::string> all = messages;
    if (spent_before) {
        for (std::string& t : fight::spent_texts(*spent_before, f)) {
            all.push_back(std::move(t));
        }
        spent_before.reset();
    }
    for (std::string& n : s.journal().take_notices()) {
        all.push_back(std::move(n));
    }
    for (std::string& n : s.take_notes()) {
        all.push_back(std::move(n));
    }
    json.key("messages").strings(all).key("error").string(error);
    // The files changed since the page last saved them: what was added to
    // one (a journal only grows), or the whole file when it changed else.
    Page& p = page();
    std::vector<std::string> names;
    p.folder.list(names);
    json.key("files").open_array();
    for (const std::string& n : names) {
        const std::string& bytes = p.folder.bytes(n);
        auto kept = p.saved.find(n);
        if (kept != p.saved.end() && kept->second == bytes) {
            continue;
        }
        json.open_object().key("name").string(n);
        if (kept != p.saved.end() && bytes.size() > kept->second.size() &&
            bytes.compare(0, kept->second.size(), kept->second) == 0) {
            const std::string_view added = std::string_view(bytes).substr(kept->second.size());
            json.key("added").string(added);
            kept->second.append(added);
        } else {
            json.key("text").string(bytes);
            p.saved[n] = bytes;
        }
        json.close_object();
    }
    json.close_array().close_object();
    return json.text();
}

std::vector<std::string> status_lines(const Status& st, std::vector<std::string> lines)
{
    if (!st) {
        lines.push_back(fight::write_message(st));
    }
    return lines;
}

// A combatant's figures typed by hand, after the name, each as the
// programs take it (a field left blank keeps its figure); then the
// states' numbers, none for none; then its hit points and initiative as
// the programs take them (blank: unchanged). A figure refused gives
// nothing, and why in refusal, after the figure's label: "Penalità.
// Fuori dai limiti: ...".
struct ByHand {
    Plight condition;
    fight::Sheet sheet;
};
std::optional<ByHand> by_hand(const Plight& was, const std::vector<std::string>& a, std::string& refusal)
{
    const auto arg = [&](std::size_t i) { return i < a.size() ? a[i] : std::string(); };
    fight::Figures figures = fight::figures_of(was);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const fight::Figure& f = fight::hand_figures[i];
        const fight::Typed typed = fight::typed_figure(f, figures[i], arg(i + 2));
        if (!typed.value) {
            refusal = std::string(f.label) + ". " + typed.refusal;
            return std::nullopt;
        }
        figures[i] = *typed.value;
    }
    const std::size_t at = 2 + figures.size();
    const auto states = fight::typed_states(arg(at), 0);
    if (!states) {
        refusal = std::string(fight::states_label) + ". Numeri da 1 a " + std::to_string(fight::state_count) + ".";
        return std::nullopt;
    }
    const fight::TypedSheet hp = fight::typed_hit_points(arg(at + 1));
    const fight::TypedSheet in = fight::typed_initiative(arg(at + 2));
    if (!hp.ok || !in.ok) {
        refusal = hp.ok ? in.refusal : hp.refusal;
        return std::nullopt;
    }
    ByHand typed{fight::by_hand(was, figures, *states), {hp.sets, hp.value, in.sets, in.value}};
    if (!typed_profile(a, at + 3, typed.sheet, refusal)) {
        return std::nullopt;
    }
    return typed;
}

// A combatant entered by name, or its hit points and initiative set.
std::string enter(const std::vector<std::string>& a)
{
    const std::string name = fight::clean_name(a.size() > 1 ? a[1] : "");
    if (name.empty()) {
        return state({}, fight::name_refusal());
    }
    const fight::TypedSheet hp = fight::typed_hit_points(a.size() > 2 ? a[2] : "");
    const fight::TypedSheet in = fight::typed_initiative(a.size() > 3 ? a[3] : "");
    if (!hp.ok || !in.ok) {
        return state({}, hp.ok ? in.refusal : hp.refusal);
    }
    fight::Sheet sheet{hp.sets, hp.value, in.sets, in.value};
    std::string refusal;
    if (!typed_profile(a, 4, sheet, refusal)) {
        return state({}, refusal);
    }
    fight::Session& s = session();
    const Status st = s.enter(name, sheet);
    return state(status_lines(st, {fight::sheet_text(name, s.known().find(name))}));
}

// What a consultation for the one on turn taught the fight, said by no
// message: a combatant's profile figures (as entra takes them) and the
// usual answers of a program, "kelto 1 1 2": the program, 1 when the
// action had a target (0 none), the answers. Only for one still there.
std::string learn(fight::Session& s, const std::vector<std::string>& a)
{
    fight::Sheet sheet;
    std::string refusal;
    if (a.size() < 2 || !typed_profile(a, 2, sheet, refusal)) {
        return state({}, refusal);
    }
    if (a.size() > 5 && !a[5].empty()) {
        fight::Usual u;
        std::size_t at = 0;
        for (std::size_t i = 0; at <= a[5].size(); ++i) {
            const std::size_t end = std::min(a[5].find(' ', at), a[5].size());
            const std::string_view w = std::string_view(a[5]).substr(at, end - at);
            const auto n = whole(w);
            if (i == 0) {
                u.program = std::string(w);
            } else if (i == 1 && n && (*n == 0 || *n == 1)) {
                u.targeted = *n == 1;
            } else if (i > 1 && n) {
                u.answers.push_back(*n);
            } else {
                return state({}, "Risposte abituali non valide.");
            }
            at = end + 1;
        }
        sheet.usual.push_back(std::move(u));
    }
    if (!sheet.sets_any()) {
        return state({});
    }
    // The figures were checked: what the core refuses is the answers.
    const Status st = s.enter(a[1], sheet, fight::Session::Whom::in_fight);
    if (fight::not_there(st)) {
        return state({fight::gone_text(a[1])});
    }
    if (!st && st.failure == fight::Failure::other) {
        return state({}, "Risposte abituali non valide.");
    }
    return state(status_lines(st, {}));
}

// The hits of an ordinary blow on a combatant, by an attacker or none.
std::string damage(fight::Session& s, const std::string& name, const std::vector<std::string>& a)
{
    const fight::Typed hits = fight::typed_damage(a.size() > 2 ? a[2] : "");
    if (!hits.value) {
        return state({}, hits.refusal);
    }
    const std::string by = fight::clean_name(a.size() > 3 ? a[3] : "");
    if (a.size() > 3 && !a[3].empty() && by.empty()) {
        return state({}, fight::name_refusal());
    }
    const Status st = s.damage(name, *hits.value, by);
    return state(status_lines(st, {fight::damage_text(name, *hits.value, by)}));
}

// A note of the master's on a combatant: its words, then its rounds
// (blank: until taken off).
std::string note(fight::Session& s, const std::string& name, const std::vector<std::string>& a)
{
    std::string refusal;
    const auto text = fight::typed_note(a.size() > 2 ? a[2] : "", refusal);
    if (!text) {
        return state({}, refusal);
    }
    const fight::Typed rounds = fight::typed_note_rounds(a.size() > 3 ? a[3] : "");
    if (!rounds.value) {
        return state({}, rounds.refusal);
    }
    if (fight::reminders_room(s.known(), name) == 0) {
        return state({}, fight::notes_full_text(name));
    }
    const fight::Reminder r{*text, *rounds.value};
    const Status st = s.apply({name, Plight{.reminders = {r}}});
    return state(status_lines(st, {fight::note_text(name, r)}));
}

// One of a combatant's items taken off, named by its words.
std::string clear(fight::Session& s, const fight::Combatant& who, const std::vector<std::string>& a)
{
    const std::string name = who.name;
    for (const fight::Item& item : fight::items_of(who.condition)) {
        if (a.size() > 2 && item.text == a[2]) {
            const Status st = s.clear(name, item);
            return state(status_lines(st, {fight::cleared_text(name, item.text)}));
        }
    }
    return state({}, name + ": questo non c'è più.");
}

// The turn passed to the next; after the last, the next round comes.
// Every combatant's initiative for the round, as pairs of a name and its
// figure typed as the programs take it (blank keeps it, "-" for none).
// One figure refused changes nothing; those changed are set in one change,
// and one taken out meanwhile is left out and said.
std::string initiatives(fight::Session& s, const std::vector<std::string>& a)
{
    for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
        if (const fight::TypedSheet in = fight::typed_initiative(a[i + 1]); !in.ok) {
            return state({}, a[i] + ". " + in.refusal);
        }
    }
    std::vector<std::string> lines{""};
    std::string said;
    std::vector<std::pair<std::string, fight::Sheet>> sheets;
    for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
        const fight::TypedSheet in = fight::typed_initiative(a[i + 1]);
        const fight::Combatant* who = s.fight().find(a[i]);
        if (!in.sets) {
            continue;
        }
        if (who == nullptr) {
            lines.push_back(fight::gone_text(a[i]));
        } else if (who->initiative != in.value) {
            const std::string name = who->name;
            sheets.emplace_back(name, fight::Sheet{false, {}, true, in.value});
            said += (said.empty() ? "" : ", ") + name + " " + (in.value ? std::to_string(*in.value) : "-");
        }
    }
    // All of them one change, which one undo takes back.
    if (!sheets.empty()) {
        if (const Status st = s.enter(sheets, fight::Session::Whom::in_fight); !st && !fight::not_there(st)) {
            lines.push_back(fight::write_message(st));
        }
    }
    lines[0] = said.empty() ? "Iniziative invariate." : "Iniziative: " + said + ".";
    return state(lines);
}

std::string pass_turn(fight::Session& s)
{
    if (s.fight().combatants().empty()) {
        return state({std::string(fight::no_combatants)});
    }
    fight::TurnPass pass;
    const Status st = s.pass_turn(pass);
    std::vector<std::string> said = fight::turn_pass_lines(pass, s.known());
    said.push_back(fight::turn_text(s.known()));
    return state(status_lines(st, said));
}

std::string apply(const std::vector<std::string>& a)
{
    const Finished done = finished(a.size() > 1 ? a[1] : "");
    if (!done.done) {
        return state({}, "Il risultato non è completo.");
    }
    if (!done.resolution) {
        return state({std::string(fight::nothing_to_apply)});
    }
    // The hits of the same action's blow, "bN", before the answers.
    int blow = 0;
    const bool blown = a.size() > 2 && a[2].starts_with('b');
    if (blown) {
        const fight::Typed hits = fight::typed_damage(std::string_view(a[2]).substr(1));
        if (!hits.value) {
            return state({}, hits.refusal);
        }
        blow = *hits.value;
    }
    PageQuestions questions(std::vector<std::string>(a.begin() + (blown ? 3 : 2), a.end()));
    const auto said = fight::apply_effects(session(), *done.resolution, questions, blow);
    Json ask;
    ask.open_object().key("title").string(fight::applying_title);
    ask.key("answers").strings(questions.taken()).key("error").string(questions.error());
    ask.key("question");
    if (said) {
        ask.null();
    } else {
        // A name is chosen from the list, or typed: the field's label says
        // which, and how long a name can be.
        const Question& q = *questions.question();
        ask.open_object().key("kind").string(q.kind).key("label").string(q.label).key("items").strings(q.items);
        if (q.kind == "nome" || q.kind == "attaccante") {
            ask.key("typed").string(q.items.empty() && q.kind == "nome" ? fight::name_question : fight::another_name);
            ask.key("longest").number(static_cast<long>(fight::name_length));
        }
        // Who attacks: one tap takes the one whose action it is, the last
        // attacker again, or leaves it unsaid; each key with its words.
        if (q.kind == "attaccante") {
            const fight::Attackers& o = questions.offered();
            ask.key("acting").string(o.acting).key("actingWords");
            ask.string(o.acting.empty() ? "" : fight::acting_attacker_words(o.acting));
            ask.key("last").string(o.last).key("again").string(o.last.empty() ? "" : fight::keep_attacker_words(o.last));
            ask.key("unknown").string(fight::unknown_attacker_words);
        }
        ask.close_object();
    }
    ask.key("said").strings(said.value_or(std::vector<std::string>{})).close_object();
    std::string reply = state({});
    reply.pop_back();
    return reply + ",\"applying\":" + ask.text() + "}";
}

}  // namespace

std::string fight(std::string_view request)
{
    const std::size_t first = request.find('\n');
    const std::string_view when = request.substr(0, first);
    if (when.size() == 19) {
        now_given = std::string(when);
    }
    request = first == std::string_view::npos ? std::string_view{} : request.substr(first + 1);
    const std::vector<std::string> a = lines_of(request);
    const std::string& command = a[0];
    Page& p = page();
    if (command == "metti" && a.size() >= 2 && !p.session) {
        std::string text;
        const std::size_t start = a[0].size() + a[1].size() + 2;
        if (start <= request.size()) {
            text = std::string(request.substr(start));
        }
        p.folder.bytes(a[1]) = text;
        p.saved[a[1]] = text;
        return "{}";
    }
    fight::Session& s = session();
    if (command == "apri" || command == "stato") {
        return state({});
    }
    if (command == "risultato" && a.size() >= 2) {
        const Finished done = finished(a[1]);
        if (!done.done) {
            return state({}, "Il risultato non è completo.");
        }
        return state(status_lines(s.record(done.lines), {}));
    }
    if (command == "applica") {
        return apply(a);
    }
    // What follows changes the fight: whoever spends their hit points with
    // it is said after.
    spent_before = fight::spent_names(s.fight());
    if (command == "round") {
        fight::TurnPass pass;
        const Status st = s.next_round(pass);
        std::vector<std::string> said = fight::turn_pass_lines(pass, s.known());
        if (const std::string turn = fight::turn_text(s.known()); !turn.empty()) {
            said.push_back(turn);
        }
        return state(status_lines(st, said));
    }
    if (command == "turno") {
        return pass_turn(s);
    }
    if (command == "dai" && a.size() >= 2) {
        // The turn given to one chosen, out of the order.
        const fight::Combatant* who = s.fight().find(a[1]);
        if (who == nullptr) {
            return state({}, "Nessun combattente con questo nome.");
        }
        if (const fight::Combatant* turn = s.known().on_turn(); turn != nullptr && turn->name == who->name) {
            return state({fight::turn_text(s.known())});
        }
        const std::string name = who->name;
        fight::TurnPass pass;
        const Status st = s.give_turn(name, pass);
        if (fight::not_there(st)) {
            return state({fight::gone_text(name)});
        }
        std::vector<std::string> said = fight::turn_pass_lines(pass, s.known());
        said.push_back(fight::turn_text(s.known()));
        return state(status_lines(st, said));
    }
    if (command == "entra") {
        return enter(a);
    }
    if (command == "impara") {
        return learn(s, a);
    }
    if (command == "iniziative") {
        return initiatives(s, a);
    }
    if ((command == "mano" || command == "togli" || command == "colpi" || command == "leva" || command == "nota") &&
        a.size() >= 2) {
        const fight::Combatant* who = s.fight().find(a[1]);
        if (who == nullptr) {
            return state({}, "Nessun combattente con questo nome.");
        }
        const std::string name = who->name;
        if (command == "togli") {
            return state(status_lines(s.remove(name), {fight::removed_text(name)}));
        }
        if (command == "colpi") {
            return damage(s, name, a);
        }
        if (command == "leva") {
            return clear(s, *who, a);
        }
        if (command == "nota") {
            return note(s, name, a);
        }
        std::string refusal;
        const auto c = by_hand(who->condition, a, refusal);
        if (!c) {
            return state({}, refusal);
        }
        return state(status_lines(s.set(name, c->condition, c->sheet), {fight::set_by_hand_text(name)}));
    }
    if (command == "annulla") {
        std::optional<fight::Undone> undone;
        const Status st = s.undo(undone);
        return state(status_lines(st, {fight::undo_text(undone)}));
    }
    spent_before.reset();
    if (command == "nuova") {
        const std::string old = s.journal().name();
        const Status st = s.start_new();
        return state(status_lines(st, {fight::new_session_text(old, s.journal().name(), st)}));
    }
    if (command == "esporta") {
        Json json;
        const std::string& name = s.journal().name();
        json.open_object().key("name").string(name).key("text").string(p.folder.bytes(name)).close_object();
        return json.text();
    }
    if (command == "importa") {
        const std::size_t start = a[0].size() + 1;
        const std::string said = import_journal(start <= request.size() ? std::string(request.substr(start)) : "");
        return state({said});
    }
    return state({}, "Richiesta sconosciuta.");
}

}  // namespace zedul::web
