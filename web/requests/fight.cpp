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
        if (word && word->size() > 1 && word->front() == 'c') {
            const auto n = whole(std::string_view(*word).substr(1));
            if (n && *n >= 1 && *n <= static_cast<int>(names.size())) {
                taken_.push_back(*word);
                return names[static_cast<std::size_t>(*n - 1)];
            }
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
        question_ = Question{"nome", words::capitalised(who), names};
        return std::nullopt;
    }

    // Who struck: "k" keeps the last attacker, "x" leaves it unsaid, "cN"
    // one of the names by its number, "nNAME" a new name.
    std::optional<std::string> attacker(const fight::Attackers& offered) override
    {
        const std::vector<std::string>& names = offered.names;
        const std::string& last = offered.last;
        const auto word = next();
        if ((word == "k" && !last.empty()) || word == "x") {
            taken_.push_back(*word);
            return *word == "k" ? last : std::string();
        }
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
        question_ = Question{"attaccante", std::string(fight::attacker_question), names};
        last_ = last;
        return std::nullopt;
    }

    const std::string& last() const { return last_; }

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
    std::optional<Question> question_;
    std::string last_;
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
    p.folder.bytes(name) = text;
    p.session.reset();
    session();
    return "Giornale aperto come " + name + ": " + std::to_string(reading.entries.size()) + " voci.";
}

// A result of the journal as the list gives it: the name, the working,
// the details, and no box.
void write_result(Json& json, const fight::Entry& e, std::size_t number)
{
    const fight::Result r = fight::read_result(e.lines);
    json.open_object().key("number").number(static_cast<long>(number)).key("program").string(e.program);
    json.key("name").string(r.name).key("working").string(r.working).key("details").strings(r.details);
    json.close_object();
}

// The words of the fight's tab and of the journal's list that the page
// writes around the figures: the heads of the figures, how a figure is
// typed by hand, the label of the states, the list with no result.
void write_words(Json& json)
{
    json.key("words").open_object().key("heads").open_array();
    for (const std::string_view h : fight::figure_heads) {
        json.string(h);
    }
    json.close_array().key("rule").string(fight::hand_rule);
    json.key("states").string(fight::states_label).key("noResults").string(fight::no_results);
    json.close_object();
}

// The whole state the page shows, with the messages of the request and
// the files to save.
std::string state(const std::vector<std::string>& messages, const std::string& error = {})
{
    fight::Session& s = session();
    const fight::Fight& f = s.fight();
    Json json;
    json.open_object().key("round").number(f.round()).key("heading").string(fight::fight_heading(f.round()));
    json.key("combatants").open_array();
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
            .key("questions").open_array();
        // The questions of its figures by hand, each with the figure now.
        const fight::Figures now = fight::figures_of(k);
        for (std::size_t i = 0; i < now.size(); ++i) {
            json.string(fight::figure_question(fight::hand_figures[i], now[i]));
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
        write_result(json, *e, number--);
    }
    json.close_array();
    json.key("journal").string(s.journal().name());
    std::vector<std::string> all = messages;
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
// states' numbers, none for none. A figure refused gives nothing, and
// why in refusal, after the figure's label: "Penalità. Fuori dai limiti: ...".
std::optional<Plight> by_hand(const Plight& was, const std::vector<std::string>& a, std::string& refusal)
{
    fight::Figures figures = fight::figures_of(was);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const std::string& t = i + 2 < a.size() ? a[i + 2] : std::string();
        const fight::Figure& f = fight::hand_figures[i];
        const fight::Typed typed = fight::typed_figure(f, figures[i], t);
        if (!typed.value) {
            refusal = std::string(f.label) + ". " + typed.refusal;
            return std::nullopt;
        }
        figures[i] = *typed.value;
    }
    const std::size_t at = 2 + figures.size();
    const auto states = fight::typed_states(a.size() > at ? a[at] : std::string(), 0);
    if (!states) {
        refusal = std::string(fight::states_label) + ". Numeri da 1 a " + std::to_string(fight::state_count) + ".";
        return std::nullopt;
    }
    return fight::by_hand(was, figures, *states);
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
    PageQuestions questions(std::vector<std::string>(a.begin() + 2, a.end()));
    const auto said = fight::apply_effects(session(), *done.resolution, questions);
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
        if (q.kind == "attaccante") {
            ask.key("last").string(questions.last()).key("unknown").string("Non si sa");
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
    if (command == "round") {
        std::vector<fight::RoundChange> changes;
        const Status st = s.next_round(changes);
        return state(status_lines(st, {fight::round_text(changes, s.known())}));
    }
    if ((command == "mano" || command == "togli") && a.size() >= 2) {
        const fight::Combatant* who = s.fight().find(a[1]);
        if (who == nullptr) {
            return state({}, "Nessun combattente con questo nome.");
        }
        const std::string name = who->name;
        if (command == "togli") {
            return state(status_lines(s.remove(name), {fight::removed_text(name)}));
        }
        std::string refusal;
        const auto c = by_hand(who->condition, a, refusal);
        if (!c) {
            return state({}, refusal);
        }
        return state(status_lines(s.set(name, *c), {fight::set_by_hand_text(name)}));
    }
    if (command == "annulla") {
        std::optional<fight::Undone> undone;
        const Status st = s.undo(undone);
        return state(status_lines(st, {fight::undo_text(undone)}));
    }
    if (command == "nuova") {
        const std::string old = s.journal().name();
        const Status st = s.start_new();
        return state(status_lines(st, {fight::new_session_text(old, s.journal().name())}));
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
