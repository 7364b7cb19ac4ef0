/*
 * Answers the page's requests about the fight: the first line is the time, the second a command,
 * the rest its arguments. fight() runs the command on a single session, opened when first needed
 * and kept with its in-memory files in a static Page. Replies, except those to metti and esporta,
 * go through state(), which gives the whole table and the files that differ from what was last
 * sent. Files must be put in with metti before any other command, as that opens the session.
 * Applying a result keeps nothing between requests: Applying replays the answers so far up to the
 * first one missing.
 */
#include "web/fight.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/text.hpp"
#include "core/tiro.hpp"
#include "fight/fight.hpp"
#include "fight/rows.hpp"
#include "tables/words.hpp"
#include "web/consult.hpp"
#include "web/json.hpp"

namespace zedul::web {

namespace {

using fight::Condition;
using fight::State;
using fight::Status;

// The program's name in the journal's headings.
constexpr std::string_view program = "pagina";

// The most results the list gives, newest first.
constexpr std::size_t listed_results = 500;

// The browser's clock in local time, as the journal writes it: the page
// gives it with each request (the C library's clock would weigh on it).
std::string now_given = "2026-01-01 00:00:00";
// Handed to the session as its clock: it gives the time of the latest request that brought one,
// which fight() stores before it runs the command.
std::string page_time() { return now_given; }

// The page's journals and its game session, open until the page closes.
struct Page {
    // Declared before the session, which is made over it, so the folder is destroyed after the
    // session.
    fight::MemoryFolder folder;
    std::unique_ptr<fight::Session> session;
    std::map<std::string, std::string> saved;  // each file as the page last saved it
};

// Made at the first call and then shared by all the requests, which is how the fight carries on
// from one to the next.
Page& page()
{
    static Page p;
    return p;
}

// Opens the session at the first call, and again after import_journal has reset it. A reference
// from an earlier call is dead after that reset, so call this again rather than keep one across an
// import.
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
    // The comparison lets in the position just past the end, so what follows the last line end is
    // a line too, even when empty: "a\n" gives "a" and "", and an empty text gives one empty line.
    // fight() counts on that first line to read its command without a check.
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

// Reads a word that is a decimal number from end to end: "12" gives 12, while "", "12a", "+3" and
// a number too large for an int give nothing. A minus is accepted, so callers that use the number
// as an index check its range.
std::optional<int> whole(std::string_view word)
{
    int n = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (error != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return n;
}

std::string states_text(const Condition& c)
{
    std::string text;
    for (int s = 0; s < fight::state_count; ++s) {
        if (c.has(static_cast<State>(s))) {
            text += (text.empty() ? "" : ", ") + std::string(fight::state_word(static_cast<State>(s)));
        }
    }
    // The countdown comes after the states; a figure of 0 means none is running and adds nothing.
    if (c.dying > 0) {
        text += (text.empty() ? "" : ", ") + std::string("muore tra ") + std::to_string(c.dying) + " Rd";
    }
    return text;
}

// What a next round did, in one sentence for each one it changed, in the
// order of the table; the stun still left is said too.
std::string round_text(const std::vector<fight::RoundChange>& changes, const fight::Fight& after)
{
    std::string text = "Round " + std::to_string(after.round()) + ".";
    bool any = false;
    // Goes through the combatants rather than the changes, which is what gives the order of the
    // table; the two are matched by name.
    for (const fight::Combatant& k : after.combatants()) {
        const auto listed =
            std::find_if(changes.begin(), changes.end(), [&](const fight::RoundChange& c) { return c.name == k.name; });
        // Someone with no change is still told of while stunned: with no changes and a stun of 2,
        // the text is "Round 5. A: stordito ancora 2 Rd."
        if (listed == changes.end() && k.condition.stun == 0) {
            continue;
        }
        // A combatant without a change gets a blank one with just the name, so the tests below
        // serve both cases and only the stun is left to say.
        const fight::RoundChange c = listed != changes.end() ? *listed : fight::RoundChange{k.name};
        std::vector<std::string> parts;
        if (c.hits > 0) {
            parts.push_back("+" + std::to_string(c.hits) + " Pf");
        }
        if (c.bleeding_over > 0) {
            parts.emplace_back("smette di sanguinare");
        }
        if (c.stun_over) {
            parts.emplace_back("non è più stordito");
        } else if (k.condition.stun > 0) {
            parts.push_back("stordito ancora " + std::to_string(k.condition.stun) + " Rd");
        }
        if (c.penalties_over == 1) {
            parts.emplace_back("finisce una penalità");
        } else if (c.penalties_over > 1) {
            parts.push_back("finiscono " + std::to_string(c.penalties_over) + " penalità");
        }
        if (c.died) {
            parts.emplace_back("muore");
        } else if (c.dies_in > 0) {
            parts.push_back("muore tra " + std::to_string(c.dies_in) + " Rd");
        }
        std::string line = k.name + ":";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            line += (i == 0 ? " " : ", ") + parts[i];
        }
        text += " " + line + ".";
        any = true;
    }
    return any ? text : text + " Nessun cambiamento.";
}

// What an undo took back, read from its entry, the journal's last.
std::string undone_text(const std::vector<fight::Entry>& entries)
{
    const std::string plain = "Annullata l'ultima modifica.";
    // The number can be read only from an undo entry of exactly one line; with anything else the
    // plain sentence is used, so the page gets a message in any case.
    if (entries.empty() || entries.back().kind != fight::Kind::undo || entries.back().lines.size() != 1) {
        return plain;
    }
    const std::string& line = entries.back().lines[0];
    const std::size_t at = line.find("n.");
    if (at == std::string::npos) {
        return plain;
    }
    // Takes all that follows "n.", so a line ending in "n.12" gives "12". It is compared as text
    // with each entry's number, and anything that is not exactly a number in the journal falls
    // through to the plain sentence.
    const std::string number = line.substr(at + 2);
    for (const fight::Entry& e : entries) {
        if (std::to_string(e.number) == number) {
            return "Annullata la modifica n." + number + " (" + e.word + ", " + e.program + ").";
        }
    }
    return plain;
}

// A question of the dialog that applies a result's effects.
struct Question {
    std::string kind;  // "nome", "scelta" or "tiro"
    std::string label;
    std::vector<std::string> items{};
};

// The dialog of applying, made again from the start with the answers so
// far, as a consultation is: what it asks next, or what it applied.
class Applying {
public:
    explicit Applying(std::vector<std::string> answers) : answers_(std::move(answers)) {}

    // Runs the dialog over a finished consultation's resolution; true when
    // every answer was there and the effects were applied.
    bool run(const tables::Resolution& resolution, fight::Session& s)
    {
        // Nothing is changed until every question has its answer: first the target's name, then
        // the steps with their rolls, then the names for the other shares. Since each request runs
        // all this again, this order must not depend on anything but the resolution, the fight and
        // the answers.
        const auto steps = fight::steps_of(resolution);
        if (steps.empty()) {
            said_.emplace_back("Questo risultato non ha effetti da applicare.");
            return true;
        }
        std::vector<std::string> names;
        const auto target = name(s, fight::role_words(steps[0].role, steps[0].failure), names);
        if (!target) {
            return false;
        }
        names.push_back(*target);
        std::vector<fight::Answer> answers;
        std::vector<std::string> rolled;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (!fight::step_holds(steps, answers, i)) {
                // A step that does not hold still gets a blank answer, so that answers[i] belongs
                // to steps[i] for the later calls that take both lists.
                answers.emplace_back();
                continue;
            }
            const auto a = step(steps[i], rolled);
            if (!a) {
                return false;
            }
            answers.push_back(*a);
        }
        const auto shares = fight::shares_of(steps, answers);
        // Starts from 1 because the first name was asked before the steps. A share that does not
        // count gets an empty name, which keeps names[i] beside shares[i] and which name() leaves
        // out of its choices.
        for (std::size_t i = 1; i < shares.size(); ++i) {
            if (!shares[i].counts()) {
                names.emplace_back();
                continue;
            }
            const auto other = name(s, fight::role_words(shares[i].who, shares[i].failure), names);
            if (!other) {
                return false;
            }
            names.push_back(*other);
        }
        // From here on no question can stop the run, so the effects are applied once, in the
        // request that brings the last answer. The rolls are said first.
        said_ = rolled;
        bool applied = false;
        for (std::size_t i = 0; i < shares.size(); ++i) {
            const fight::Share& share = shares[i];
            if (share.counts()) {
                const Status st = s.apply({names[i], share.adds});
                applied = true;
                said_.push_back("Applicato a " + names[i] + ": " + fight::condition_text(share.adds) + ".");
                // A failed write is told right after its share and does not stop the remaining
                // ones.
                if (!st) {
                    said_.push_back(fight::write_message(st));
                }
            }
            if (!share.untracked.empty()) {
                const std::string who = names[i].empty() ? fight::role_words(share.who, share.failure) : names[i];
                std::string line = "Da tenere a mente (" + who + "):";
                for (std::size_t k = 0; k < share.untracked.size(); ++k) {
                    line += (k == 0 ? " " : " · ") + share.untracked[k];
                }
                said_.push_back(line + ".");
            }
        }
        if (!applied) {
            // Put just after the rolls and before the reminders on untracked effects, which are
            // already in the list: with two rolls it becomes the third message.
            said_.insert(said_.begin() + static_cast<std::ptrdiff_t>(rolled.size()),
                         "Nessun effetto da applicare: nulla è cambiato.");
        }
        return true;
    }

    // Set when run() returned false; apply() reads it without a check on that ground.
    const std::optional<Question>& question() const { return question_; }
    // The accepted answers, in the form the page must send back with the next request. An answer
    // refused is left out, so the same question is asked again.
    const std::vector<std::string>& taken() const { return taken_; }
    const std::string& error() const { return error_; }
    const std::vector<std::string>& said() const { return said_; }

private:
    // Gives the answers one by one; nothing is left at the point where the dialog must ask, which
    // callers tell apart from a wrong answer to choose whether to set an error.
    std::optional<std::string> next()
    {
        if (next_ >= answers_.size()) {
            return std::nullopt;
        }
        return answers_[next_++];
    }

    // Who a share falls on: one of the fight or of this result's names, by
    // its number, or a new name.
    std::optional<std::string> name(fight::Session& s, const std::string& who, const std::vector<std::string>& named)
    {
        std::vector<std::string> names;
        for (const fight::Combatant& c : s.fight().combatants()) {
            names.push_back(c.name);
        }
        // Names given earlier in this dialog follow those of the fight, without doubles. With
        // three combatants, "c2" is the second of them and "c4" the first new name. The same order
        // goes to the page as the question's items, so numbers and list must be built alike.
        for (const std::string& n : named) {
            if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) {
                names.push_back(n);
            }
        }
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
                // The cleaned name is kept rather than the typed one, so the replay works from the
                // same name that is used here.
                taken_.push_back("n" + clean);
                return clean;
            }
            error_ = "Nome non valido: da 1 a " + std::to_string(fight::name_length) + " caratteri.";
        } else if (word) {
            error_ = "Scelta non valida.";
        }
        std::string label = who;
        if (!label.empty()) {
            // The cast is needed because toupper is undefined for a negative char, as a byte of an
            // accented letter can be.
            label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        }
        question_ = Question{"nome", label, names};
        return std::nullopt;
    }

    // A step's condition, asked, then each of its chances, rolled by the
    // program or typed by the master; a chance whose case fails is not asked.
    std::optional<fight::Answer> step(const fight::Step& st, std::vector<std::string>& rolled)
    {
        fight::Answer a;
        if (st.effects == nullptr) {
            return a;
        }
        if (st.effects->condition.stated()) {
            const std::string q = fight::condition_question(st.effects->condition, st.failure);
            const auto word = next();
            // A missing answer equals neither word, so it lands in the other branch, where it asks
            // the question without an error.
            if (word == "c1" || word == "c2") {
                taken_.push_back(*word);
                a.condition = *word == "c1";
            } else {
                if (word) {
                    error_ = "Scelta non valida.";
                }
                question_ = Question{"scelta", q, {"Sì", "No"}};
                return std::nullopt;
            }
        }
        for (const tables::Effect* e : fight::chances_of(st)) {
            // A chance tied to the condition is rolled only when the answer matches: after "No",
            // one with Case::with is passed over. It is still recorded as false, so the list has
            // one entry for each chance, in the order of chances_of.
            if (e->when != tables::Case::always && (e->when == tables::Case::with) != a.condition) {
                a.chances.push_back(false);
                continue;
            }
            const std::string what = words::effect_text(*e);
            // Drops what stands before the first ": " of the effect's words, since the label
            // already states the percentage; words without one are used whole.
            const std::size_t colon = what.find(": ");
            const std::string alone = colon == std::string::npos ? what : what.substr(colon + 2);
            const std::string label = "Tiro per il " + std::to_string(e->chance) + "%, " + alone;
            const auto value = roll(label);
            if (!value) {
                return std::nullopt;
            }
            // The chance itself is included: at 30%, the rolls from 1 to 30 bring the effect and
            // 31 does not.
            const bool came = *value <= e->chance;
            a.chances.push_back(came);
            rolled.push_back("Tiro " + std::to_string(*value) + " per il " + std::to_string(e->chance) + "%, " +
                             alone + ": " + (came ? "avviene" : "non avviene") + ".");
        }
        return a;
    }

    // A roll from 1 to 100: typed ("mN"), made now ("t", kept as "pN:N")
    // or made before.
    std::optional<int> roll(const std::string& label)
    {
        const auto word = next();
        if (word && word->size() > 1 && (word->front() == 'm' || word->front() == 'p')) {
            const std::string_view text = std::string_view(*word).substr(1);
            // Reads the part before the colon, so "p37:37" gives 37; without a colon the whole
            // text is read. For a typed "m" roll this value is replaced by what parse_number makes
            // of the text.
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
            // The result is kept in place of "t". If "t" itself went back to the page, each later
            // request would roll again and could change what the master has already seen: answers
            // "c1", "t" become "c1", "p37:37".
            taken_.push_back("p" + std::to_string(made.result) + ":" + std::to_string(made.result));
            return made.result;
        }
        if (word) {
            error_ = "Tiro non valido: da 1 a 100.";
        }
        question_ = Question{"tiro", label};
        return std::nullopt;
    }

    std::vector<std::string> answers_;
    std::size_t next_ = 0;
    std::vector<std::string> taken_;
    std::optional<Question> question_;
    std::string error_;
    std::vector<std::string> said_;
};

// "partita-2026-12-22.txt" is number 1 of its day, "partita-2026-12-22-3.txt"
// number 3; 0 for a name of another day or no game session's name.
int day_number(std::string_view name, std::string_view day)
{
    const std::string head = "partita-" + std::string(day);
    if (!name.starts_with(head) || !name.ends_with(".txt")) {
        return 0;
    }
    // What lies between the day and ".txt": "-3" for the third file, nothing for the first.
    // Anything else, such as "x" or "-3b", ends as 0.
    std::string_view rest = name.substr(head.size(), name.size() - head.size() - 4);
    if (rest.empty()) {
        return 1;
    }
    if (rest.front() != '-') {
        return 0;
    }
    return whole(rest.substr(1)).value_or(0);
}

// A journal file opened on the page becomes the newest game session: a
// name of today's after every one the folder has. Nothing kept is lost.
std::string import_journal(const std::string& text)
{
    // Read before anything is touched, so a text without entries leaves the folder and the session
    // as they were.
    const fight::Reading reading = fight::read_entries(text);
    if (reading.entries.empty()) {
        return "Nel file non c'è alcuna voce di un giornale: nulla è cambiato.";
    }
    Page& p = page();
    const std::string day = page_time().substr(0, 10);
    std::vector<std::string> names;
    p.folder.list(names);
    int last = 0;
    for (const std::string& n : names) {
        last = std::max(last, day_number(n, day));
    }
    // With no file of today the plain name is free and is used; if the highest number is 3, the
    // new file ends in "-4.txt". Taking the highest rather than the count avoids a name in use
    // when there are gaps.
    const std::string name = "partita-" + day + (last == 0 ? "" : "-" + std::to_string(last + 1)) + ".txt";
    p.folder.bytes(name) = text;
    // The session must be dropped and made again, now that the folder holds the new file. The
    // reference fight() holds dies here, which is why state() asks for its own.
    p.session.reset();
    session();
    return "Giornale aperto come " + name + ": " + std::to_string(reading.entries.size()) + " voci.";
}

// A result of the journal as the list gives it: the name, the working,
// the details (the lines kept with an indent), and no box.
void write_result(Json& json, const fight::Entry& e, std::size_t number)
{
    json.open_object().key("number").number(static_cast<long>(number)).key("program").string(e.program);
    json.key("name").string(e.lines.empty() ? "" : e.lines[0]);
    // The second line is the working only if it has no indent; otherwise it is already a detail,
    // and the loop below, which starts from the same line, picks it up.
    json.key("working").string(e.lines.size() > 1 && !e.lines[1].starts_with("  ") ? e.lines[1] : "");
    json.key("details").open_array();
    for (std::size_t i = 1; i < e.lines.size(); ++i) {
        const std::string& l = e.lines[i];
        // The box is the last part read: nothing from its top corner on goes into the details.
        if (l.starts_with("┌")) {
            break;
        }
        if (l.starts_with("  ")) {
            json.string(l.substr(2));
        }
    }
    json.close_array().close_object();
}

// The whole state the page shows, with the messages of the request and
// the files to save.
std::string state(const std::vector<std::string>& messages, const std::string& error = {})
{
    // Builds the reply and also marks its files as saved, so call it once for each request, after
    // the command has done its work, and send what it returns. A second call would no longer list
    // those files.
    fight::Session& s = session();
    const fight::Fight& f = s.fight();
    Json json;
    json.open_object().key("round").number(f.round());
    json.key("combatants").open_array();
    for (const fight::Combatant& c : f.combatants()) {
        const Condition& k = c.condition;
        json.open_object()
            .key("name").string(c.name)
            .key("hits").number(k.hits)
            .key("perRound").number(k.per_round())
            .key("stun").number(k.stun)
            .key("penalty").number(k.penalty())
            .key("dying").number(k.dying)
            .key("states").number(k.states)
            .key("text").string(states_text(k))
            .close_object();
    }
    json.close_array().key("stateWords").open_array();
    for (int i = 0; i < fight::state_count; ++i) {
        json.string(fight::state_word(static_cast<State>(i)));
    }
    json.close_array().key("results").open_array();
    // Numbered from the first of the game session, as the programs' list does.
    const auto& entries = s.journal().entries();
    std::size_t number = static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const fight::Entry& e) { return e.kind == fight::Kind::result; }));
    // The count of all the results is the number of the newest. With 620 of them, oldest is 120
    // and the list runs from 620 down to 121, so a result keeps its number when older ones fall
    // off the list.
    const std::size_t oldest = number > listed_results ? number - listed_results : 0;
    for (auto e = entries.rbegin(); e != entries.rend() && number > oldest; ++e) {
        if (e->kind == fight::Kind::result) {
            write_result(json, *e, number--);
        }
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
    // The files changed since the page last saved them.
    Page& p = page();
    std::vector<std::string> names;
    p.folder.list(names);
    json.key("files").open_array();
    for (const std::string& n : names) {
        const std::string& bytes = p.folder.bytes(n);
        auto kept = p.saved.find(n);
        // A file is sent when the page has never had it or its text differs from the last one
        // sent; the comparison is on the whole text.
        if (kept == p.saved.end() || kept->second != bytes) {
            json.open_object().key("name").string(n).key("text").string(bytes).close_object();
            p.saved[n] = bytes;
        }
    }
    json.close_array().close_object();
    return json.text();
}

// Adds the failure after the given messages rather than in their place, and leaves them alone when
// the write succeeded.
std::vector<std::string> status_lines(const Status& st, std::vector<std::string> lines)
{
    if (!st) {
        lines.push_back(fight::write_message(st));
    }
    return lines;
}

// A combatant's figures typed by hand: each field left blank keeps its
// figure; a changed bleeding or penalty becomes one lasting figure.
std::optional<Condition> by_hand(const Condition& was, const std::vector<std::string>& a)
{
    struct Field {
        int lo, hi, kept;
    };
    const Field fields[] = {{-9999, 9999, was.hits}, {0, 999, was.per_round()}, {0, 999, was.stun},
                            {-999, 0, was.penalty()}, {0, 999, was.dying}};
    int figures[5];
    for (std::size_t i = 0; i < 5; ++i) {
        // The figures start from the third line, after the command and the name: a[2] is the hits
        // and a[6] the countdown to death. A line not sent counts as blank.
        const std::string& t = i + 2 < a.size() ? a[i + 2] : std::string();
        if (t.find_first_not_of(' ') == std::string::npos) {
            figures[i] = fields[i].kept;
            continue;
        }
        const auto n = parse_number(t);
        // One wrong figure refuses them all, and nothing has been changed yet, as the caller sets
        // the condition only when it gets one back.
        if (!n || *n < fields[i].lo || *n > fields[i].hi) {
            return std::nullopt;
        }
        figures[i] = *n;
    }
    Condition c = was;
    c.hits = figures[0];
    // The figure shown is a total. When it was not changed, the separate entries behind it are
    // kept as they are; writing it back regardless would merge them into one. The penalty below
    // follows the same rule.
    if (figures[1] != was.per_round()) {
        c.bleeding.clear();
        if (figures[1] > 0) {
            c.bleeding.push_back({figures[1], 0, 0});
        }
    }
    c.stun = figures[2];
    if (figures[3] != was.penalty()) {
        c.penalties.clear();
        if (figures[3] < 0) {
            c.penalties.push_back({figures[3], 0});
        }
    }
    c.dying = figures[4];
    // Unlike the figures, the states are always replaced: a blank or missing line clears them all.
    c.states = 0;
    const std::string states = a.size() > 7 ? a[7] : std::string();
    for (const char ch : states) {
        if (ch == ' ' || ch == ',') {
            continue;
        }
        // Each state is one digit counted from 1, so "1,3" sets the State values 0 and 2. This
        // holds for at most nine states.
        if (ch < '1' || ch > '0' + fight::state_count) {
            return std::nullopt;
        }
        c.set(static_cast<State>(ch - '1'));
    }
    return c;
}

std::string apply(const std::vector<std::string>& a)
{
    const Finished done = finished(a.size() > 1 ? a[1] : "");
    if (!done.done) {
        return state({}, "Il risultato non è completo.");
    }
    if (!done.resolution) {
        return state({"Questo risultato non ha effetti da applicare."});
    }
    // The result's line is the second, so the answers start from the third. An empty line among
    // them counts as an answer and is refused.
    Applying dialog(std::vector<std::string>(a.begin() + 2, a.end()));
    const bool ended = dialog.run(*done.resolution, session());
    Json ask;
    ask.open_object().key("answers").strings(dialog.taken()).key("error").string(dialog.error());
    ask.key("question");
    if (ended) {
        ask.null();
    } else {
        const Question& q = *dialog.question();
        ask.open_object().key("kind").string(q.kind).key("label").string(q.label).key("items").strings(q.items);
        ask.close_object();
    }
    ask.key("said").strings(dialog.said()).close_object();
    // Taken after the dialog has run, so that it shows the effects just applied. Its closing brace
    // is removed to add one more member, which needs state() to end with the brace of an object
    // that is not empty.
    std::string reply = state({});
    reply.pop_back();
    return reply + ",\"applying\":" + ask.text() + "}";
}

}  // namespace

std::string fight(std::string_view request)
{
    const std::size_t first = request.find('\n');
    const std::string_view when = request.substr(0, first);
    // Only the length is checked, that of "2026-01-01 00:00:00"; with any other the earlier time
    // stays in use. The line is removed in both cases, so it must be there even when blank.
    if (when.size() == 19) {
        now_given = std::string(when);
    }
    request = first == std::string_view::npos ? std::string_view{} : request.substr(first + 1);
    const std::vector<std::string> a = lines_of(request);
    const std::string& command = a[0];
    Page& p = page();
    // Accepted only until the session is opened; later it ends as an unknown request.
    if (command == "metti" && a.size() >= 2 && !p.session) {
        std::string text;
        // The text is cut from the request itself, since lines_of would drop its "\r". The 2
        // counts the two line ends: after "metti" and "a.txt" it starts at 12. With no third line
        // the file is empty.
        const std::size_t start = a[0].size() + a[1].size() + 2;
        if (start <= request.size()) {
            text = std::string(request.substr(start));
        }
        p.folder.bytes(a[1]) = text;
        // The page already has this text, so marking it as saved keeps state() from sending it
        // back.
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
        // Must follow next_round, as the text needs both the changes it fills in and the figures
        // after the round.
        return state(status_lines(st, {round_text(changes, s.known())}));
    }
    if ((command == "mano" || command == "togli") && a.size() >= 2) {
        const fight::Combatant* who = s.fight().find(a[1]);
        if (who == nullptr) {
            return state({}, "Nessun combattente con questo nome.");
        }
        // A copy, so that the message does not read through the pointer while the command changes
        // the fight.
        const std::string name = who->name;
        if (command == "togli") {
            return state(status_lines(s.remove(name), {name + ": tolto dallo scontro."}));
        }
        const auto c = by_hand(who->condition, a);
        if (!c) {
            return state({}, "Valori non validi: Pf da -9999 a 9999, Pf per round, stordimento e round di morte da 0 "
                             "a 999, penalità da -999 a 0.");
        }
        return state(status_lines(s.set(name, *c), {name + ": figure cambiate a mano."}));
    }
    if (command == "annulla") {
        bool undone = false;
        const Status st = s.undo(undone);
        return state(status_lines(st, {undone ? undone_text(s.journal().entries())
                                              : "Nessuna modifica da annullare dall'inizio della partita."}));
    }
    if (command == "nuova") {
        // Copied before start_new, after which the journal's name is the new one; the message
        // needs both.
        const std::string old = s.journal().name();
        const Status st = s.start_new();
        return state(status_lines(st, {"Nuova partita: il giornale " + old + " resta accanto al nuovo, " +
                                           s.journal().name() + "."}));
    }
    if (command == "esporta") {
        Json json;
        const std::string& name = s.journal().name();
        json.open_object().key("name").string(name).key("text").string(p.folder.bytes(name)).close_object();
        return json.text();
    }
    if (command == "importa") {
        // Skips the command and its line end and takes the rest as it is, line ends included. With
        // nothing after the command the text is empty, and import_journal answers that there is no
        // entry.
        const std::size_t start = a[0].size() + 1;
        const std::string said = import_journal(start <= request.size() ? std::string(request.substr(start)) : "");
        return state({said});
    }
    return state({}, "Richiesta sconosciuta.");
}

}  // namespace zedul::web
