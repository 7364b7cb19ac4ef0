#include "web/requests/consult.hpp"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/data/armours.hpp"
#include "core/data/severity.hpp"
#include "core/text/text.hpp"
#include "core/roll/tiro.hpp"
#include "fight/journal/journal.hpp"
#include "resistance/table/table.hpp"
#include "tables/words/resolve.hpp"
#include "tables/words/words.hpp"
#include "web/requests/answers.hpp"
#include "web/requests/json.hpp"

namespace zedul::web {

std::optional<int> whole(std::string_view word)
{
    const auto n = parse_whole(word, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!n) {
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

namespace {

using tables::Dice;
using tables::Roll;

constexpr int roll_min = std::numeric_limits<std::int16_t>::min();
constexpr int roll_max = std::numeric_limits<std::int16_t>::max();

// The four failure tables in the order the page offers them: the two of
// weapons (kelto), the moving manoeuvre (wendo), the spell (pelum).
const tables::FailureTable* const failure_tables[] = {&tables::melee_failure, &tables::missile_failure,
                                                      &tables::manoeuvre_failure, &tables::spell_failure};

const tables::SpellFamily* const families[] = {&tables::first_family, &tables::second_family};

// The words of a consultation line, parted by blanks.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

// What the consultation asks next, if anything.
struct Ask {
    bool roll = true;  // a roll; else a choice among items
    std::string label;
    int lo = 1;
    int hi = 100;
    bool typed = true;  // the master may type it; else only the program rolls
    std::vector<std::string> items;
};

// The answers of a line, taken one at a time as the consultation asks
// them.
class Answers : public AnswerQueue {
public:
    using AnswerQueue::AnswerQueue;

    // The roll of a request: the master's, checked against its range, or
    // the program's, made now or kept from before. Nothing when no answer
    // is left or the one there is bad; the question is then asked.
    std::optional<Roll> roll(Dice dice, int lo, int hi, std::string label, bool typed = true)
    {
        const auto word = next();
        if (word && word->size() > 1 && word->front() == 'm' && typed) {
            const auto n = parse_number(word->substr(1));
            if (n && *n >= lo && *n <= hi) {
                taken_.emplace_back(*word);
                return Roll{*n, false, {}};
            }
        } else if (word && *word == "t") {
            const RollDice made = dice == Dice::plain ? tiro_dadi(0, 101) : tiro_dadi(6, 96);
            Roll roll{made.result, true, made.dice};
            taken_.push_back(kept(roll));
            return roll;
        } else if (word && word->front() == 'p') {
            if (auto roll = program_roll(word->substr(1))) {
                taken_.emplace_back(*word);
                return roll;
            }
        }
        if (word) {
            error_ = typed ? words::number_refusal("Tiro", word->front() == 'm' ? word->substr(1) : *word, lo, hi) + "."
                           : "Questo tiro lo fa il programma: tocca il pulsante.";
        }
        ask_ = Ask{true, std::move(label), lo, hi, typed, {}};
        return std::nullopt;
    }

    // The answer of a choice, 1 to the number of items.
    std::optional<int> choice(std::string_view label, std::vector<std::string> items)
    {
        const auto word = next();
        if (word && word->size() > 1 && word->front() == 'c') {
            const auto n = whole(word->substr(1));
            if (n && *n >= 1 && *n <= static_cast<int>(items.size())) {
                taken_.emplace_back(*word);
                return *n;
            }
        }
        if (word) {
            error_ = "Scelta non valida.";
        }
        ask_ = Ask{false, std::string(label), 0, 0, false, std::move(items)};
        return std::nullopt;
    }

    // A roll source for the resolver: the first roll of a consultation
    // asked as "Tiro", a critical that follows by its name.
    tables::RollSource source()
    {
        return [this](const tables::RollRequest& r) -> std::optional<Roll> {
            return roll(r.dice, r.lo, r.hi, words::roll_label(r));
        };
    }

    const std::optional<Ask>& ask() const { return ask_; }

private:

    // "p126:96,30": a roll the program made, as the page keeps it.
    static std::string kept(const Roll& roll)
    {
        std::string text = "p" + std::to_string(roll.value) + ":";
        for (std::size_t i = 0; i < roll.dice.size(); ++i) {
            text += (i ? "," : "") + std::to_string(roll.dice[i]);
        }
        return text;
    }

    // A roll kept as "VALUE:D,D", back from the page: nothing if the
    // words are not a roll and its dice.
    static std::optional<Roll> program_roll(std::string_view text)
    {
        const auto colon = text.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        const auto value = whole(text.substr(0, colon));
        if (!value || *value < roll_min || *value > roll_max) {
            return std::nullopt;
        }
        Roll roll{static_cast<std::int16_t>(*value), true, {}};
        std::string_view dice = text.substr(colon + 1);
        while (!dice.empty()) {
            const auto comma = dice.find(',');
            const auto die = whole(dice.substr(0, comma));
            if (!die || *die < 1 || *die > 100) {
                return std::nullopt;
            }
            roll.dice.push_back(*die);
            dice = comma == std::string_view::npos ? std::string_view{} : dice.substr(comma + 1);
        }
        if (roll.dice.empty()) {
            return std::nullopt;
        }
        return roll;
    }

    std::optional<Ask> ask_;
};

// One part of a result on the page, as words::Section gives it: its
// title, the working, its paragraphs (a table's row is one), its effects
// line, whose roll it was.
struct Part {
    std::string title;
    bool header_line = false;
    std::string working;
    std::vector<std::string> lines;
    std::vector<std::string> effects;
    std::string owner;
};

// What a consultation came to: its parts as the page shows them, and the
// sections they came from, for the journal.
struct Reply {
    std::string name;
    std::vector<Part> parts;
    std::vector<words::Section> sections;
    std::vector<std::string> under;  // whose each roll was, as under the programs' box
    std::string error;
    std::optional<tables::Resolution> resolution{};  // a table's consultation, to apply its effects
};

// A failure table's header line without its rules and corners, for a
// screen narrower than the console's box: "Colpo maldestro con armi da tiro:".
std::string header_words(std::string_view header)
{
    constexpr std::string_view marks[] = {"┌", "┐", "─", " "};
    bool trimmed = true;
    while (trimmed) {
        trimmed = false;
        for (const std::string_view m : marks) {
            if (header.starts_with(m)) {
                header.remove_prefix(m.size());
                trimmed = true;
            }
            if (header.ends_with(m)) {
                header.remove_suffix(m.size());
                trimmed = true;
            }
        }
    }
    return std::string(header);
}

// The lines of a box joined into one text, to flow on a narrow screen:
// the console breaks them only to fit its 77 columns.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines) {
        text += (text.empty() ? "" : " ") + l;
    }
    return text;
}

std::vector<std::string> paragraph(const std::vector<std::string>& lines)
{
    if (lines.empty()) {
        return {};
    }
    return {joined(lines)};
}

// A section as the page shows it, its lines flowing as one paragraph.
void add_section(Reply& reply, words::Section s)
{
    reply.parts.push_back(Part{s.header_line ? header_words(s.title) : s.title, s.header_line, s.working,
                               paragraph(s.lines), paragraph(s.effects), s.owner});
    reply.sections.push_back(std::move(s));
}

// The parts of a resolution, and under them whose roll each was: the
// first as it is, each later one after its name ("Critico da
// impatto 'D': tiro del Master").
void add_resolution(Reply& reply, const tables::Resolution& resolution)
{
    for (words::Section& s : words::report(resolution, reply.name)) {
        add_section(reply, std::move(s));
    }
    reply.under = words::owner_lines(reply.sections);
    reply.resolution = resolution;
}

// A modifier or a bonus as typed: empty is 0.
std::optional<std::int16_t> typed_amount(std::string_view word)
{
    if (word.empty() || word.front() != 'm') {
        return std::nullopt;
    }
    word.remove_prefix(1);
    if (word.empty()) {
        return std::int16_t{0};
    }
    return parse_number(word);
}

// The refusal of a modifier, beyond the limits or no number at all.
std::string bad_amount(std::string_view word, std::string_view what = "Modificatore")
{
    return words::number_refusal(what, word.empty() || word.front() != 'm' ? word : word.substr(1), roll_min,
                                 roll_max) +
           ", o vuoto per 0.";
}

// A critical strike of a kind and severity, and the criticals its rows call.
void critical(Reply& reply, const std::vector<std::string_view>& w, Answers& answers)
{
    const auto kind = whole(w[1]);
    const auto code = whole(w[2]);
    const auto tables_list = tables::critical_tables();
    if (!kind || *kind < 1 || *kind > static_cast<int>(tables_list.size()) || !code || *code == 0 ||
        !data::severity_of(static_cast<std::int16_t>(*code))) {
        reply.error = "Scelta non valida.";
        return;
    }
    const tables::Critical k = tables_list[static_cast<std::size_t>(*kind - 1)]->kind;
    const auto c = static_cast<std::int16_t>(*code);
    reply.name = words::critical_label(k, c);
    add_resolution(reply, tables::resolve_critical(k, c, answers.source()));
}

// A failure table with its selector (one of its list, or 0 for a table
// that takes none), and the critical its row calls.
void failure(Reply& reply, const std::vector<std::string_view>& w, Answers& answers)
{
    const auto index = whole(w[1]);
    const auto selector = whole(w[2]);
    if (!index || *index < 1 || *index > 4 || !selector) {
        reply.error = "Scelta non valida.";
        return;
    }
    const tables::FailureTable& table = *failure_tables[*index - 1];
    const auto s = static_cast<std::int16_t>(*selector);
    if (!table.shifts.empty() && !tables::shift_of(table, s)) {
        reply.error = "Scelta non valida.";
        return;
    }
    reply.name = words::failure_name(table, s);
    add_resolution(reply, tables::resolve_failure(table, s, answers.source()));
}

// A spell attack; when it deals a critical, the master is asked which
// table it falls on (or none), as pelum asks, and that critical follows.
void spell(Reply& reply, const std::vector<std::string_view>& w, Answers& answers)
{
    const auto family_index = whole(w[1]);
    const auto cap = whole(w[2]);
    const auto armour = whole(w[3]);
    const auto modifier = typed_amount(w[4]);
    if (!family_index || *family_index < 1 || *family_index > 2 || !cap || !armour || !data::armour_of(*armour)) {
        reply.error = "Scelta non valida.";
        return;
    }
    if (!modifier) {
        reply.error = bad_amount(w[4]);
        return;
    }
    const tables::SpellFamily& family = *families[*family_index - 1];
    const auto c = static_cast<std::int16_t>(*cap);
    if (c != 0 && !tables::cap_of(family, c)) {
        reply.error = "Scelta non valida.";
        return;
    }
    reply.name = words::spell_name(family, *armour);
    tables::Resolution resolution = tables::resolve_spell(family, *armour, *modifier, c, answers.source());
    if (resolution.spell && resolution.spell->attack.code != 0) {
        if (const auto chosen = answers.choice(words::follow_question, words::follow_choices())) {
            words::add_chosen_critical(resolution, *chosen, answers.source());
        }
    }
    add_resolution(reply, resolution);
}

// A static manoeuvre: an open-ended roll plus the modifier, the total to
// read on the manual's table.
void manoeuvre(Reply& reply, const std::vector<std::string_view>& w, Answers& answers)
{
    const auto modifier = typed_amount(w[1]);
    if (!modifier) {
        reply.error = bad_amount(w[1]);
        return;
    }
    reply.name = words::manoeuvre_name(*modifier);
    const auto roll = answers.roll(Dice::open_ended, roll_min, roll_max, "Tiro");
    if (!roll) {
        return;
    }
    // Its lines one by one, as the box has them, less the blank that parts
    // the total from where to read it.
    words::Section s = words::manoeuvre_report(*roll, *modifier);
    std::vector<std::string> lines;
    std::copy_if(s.lines.begin(), s.lines.end(), std::back_inserter(lines), [](const std::string& l) { return !l.empty(); });
    reply.parts.push_back(Part{s.title, false, s.working, std::move(lines), {}, s.owner});
    reply.sections.push_back(std::move(s));
    // Whose roll it was, as under the program's box.
    reply.under = words::owner_lines(reply.sections);
}

// The dice alone: the program's roll and its chain of dice.
void dice(Reply& reply, const std::vector<std::string_view>& w, Answers& answers)
{
    const auto which = whole(w[1]);
    if (!which || *which < 1 || *which > 2) {
        reply.error = "Scelta non valida.";
        return;
    }
    const bool open = *which == 2;
    reply.name = words::dice_name(open);
    const auto roll = answers.roll(open ? Dice::open_ended : Dice::plain, roll_min, roll_max, reply.name, false);
    if (!roll) {
        return;
    }
    add_section(reply, words::dice_report(*roll, open));
}

// A resistance roll: the table's entry for the two levels, the target
// after the victim's bonus, the open-ended roll and its margin.
void resistance(Reply& reply, const std::vector<std::string_view>& w, Answers& answers)
{
    const auto spell_level = whole(w[1]);
    const auto victim_level = whole(w[2]);
    const auto bonus = typed_amount(w[3]);
    const auto level = [](const std::optional<int>& l) { return l && *l >= lowest_level && *l <= highest_level; };
    if (!level(spell_level) || !level(victim_level)) {
        reply.error = "Scelta non valida.";
        return;
    }
    if (!bonus) {
        reply.error = bad_amount(w[3], "Bonus");
        return;
    }
    reply.name = "Tiro resistenza";
    const auto roll = answers.roll(Dice::open_ended, roll_min, roll_max, "Tiro");
    if (!roll) {
        return;
    }
    const ResistanceRoll r = resistance_roll(*spell_level, *victim_level, *bonus, roll->value);
    // The list keeps its working whole, and its outcome under it.
    const std::string working = resistance_working(r);
    const std::string outcome = resistance_outcome(r);
    add_section(reply, words::Section{reply.name, false, working, {outcome}, {}, working, words::roll_owner(*roll),
                                      {outcome}});
    reply.under = words::owner_lines(reply.sections);
}

// What the consultation asks next, or null when it is done.
void write_ask(Json& json, const std::optional<Ask>& ask)
{
    json.key("ask");
    if (!ask) {
        json.null();
        return;
    }
    json.open_object().key("roll").boolean(ask->roll).key("label").string(ask->label);
    if (ask->roll) {
        json.key("lo").number(ask->lo).key("hi").number(ask->hi).key("typed").boolean(ask->typed);
    } else {
        json.key("items").strings(ask->items);
    }
    json.close_object();
}

}  // namespace

std::string menu()
{
    Json json;
    json.open_object().key("criticals").open_array();
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        json.string(t->name);
    }
    json.close_array().key("severities").open_array();
    for (const std::int16_t code : data::lettered_codes) {
        json.open_object().key("code").number(code).key("letter").string(data::quoted_letter(code)).close_object();
    }
    json.close_array().key("failures").open_array();
    for (const tables::FailureTable* t : failure_tables) {
        json.open_object().key("name").string(t->name).key("selectors").open_array();
        for (const tables::Shift& s : t->shifts) {
            json.open_object().key("code").number(s.code).key("label").string(words::selector_choice(s)).close_object();
        }
        json.close_array().close_object();
    }
    json.close_array().key("families").open_array();
    for (const tables::SpellFamily* f : families) {
        json.open_object().key("name").string(words::family_choice(*f)).key("caps").open_array();
        // The first choice caps nothing; each later one is a cap of the family.
        const std::vector<std::string> caps = words::cap_choices(*f);
        for (std::size_t i = 0; i < caps.size(); ++i) {
            const int code = i == 0 ? 0 : f->caps[i - 1].selector;
            json.open_object().key("code").number(code).key("label").string(caps[i]).close_object();
        }
        json.close_array().close_object();
    }
    json.close_array().key("armours").open_array();
    for (const data::Armour& a : data::armours) {
        json.string(a.name);
    }
    json.close_array().key("dice").strings(words::dice_choices()).key("levels").open_array();
    for (int l = lowest_level; l <= highest_level; ++l) {
        json.number(l);
    }
    json.close_array().close_object();
    return json.text();
}

namespace {

// A consultation line resolved into its reply; the answers taken say
// what was asked and kept.
Reply resolved(std::string_view line, Answers& answers)
{
    const std::vector<std::string_view> w = words_of(line);
    struct Kind {
        std::string_view word;
        std::size_t choices;  // words of the line before the answers
        void (*make)(Reply&, const std::vector<std::string_view>&, Answers&);
    };
    static constexpr Kind kinds[] = {
        {"critico", 3, critical}, {"maldestro", 3, failure}, {"incantesimo", 5, spell},
        {"manovra", 2, manoeuvre}, {"dadi", 2, dice}, {"resistenza", 4, resistance},
    };
    Reply reply;
    bool known = false;
    for (const Kind& k : kinds) {
        if (!w.empty() && w[0] == k.word && w.size() >= k.choices) {
            answers = Answers(std::vector<std::string_view>(w.begin() + static_cast<std::ptrdiff_t>(k.choices), w.end()));
            k.make(reply, w, answers);
            known = true;
        }
    }
    if (!known) {
        reply.error = "Consultazione sconosciuta.";
    }
    return reply;
}

}  // namespace

std::string consult(std::string_view line)
{
    Answers answers(std::vector<std::string_view>{});
    const Reply reply = resolved(line, answers);
    Json json;
    json.open_object().key("name").string(reply.name);
    json.key("error").string(reply.error.empty() ? answers.error() : reply.error);
    json.key("parts").open_array();
    for (const Part& p : reply.parts) {
        json.open_object()
            .key("title").string(p.title)
            .key("header").boolean(p.header_line)
            .key("working").string(p.working)
            .key("lines").strings(p.lines)
            .key("effects").strings(p.effects)
            .key("owner").string(p.owner)
            .close_object();
    }
    json.close_array().key("under").strings(reply.under);
    json.key("answers").strings(answers.taken());
    write_ask(json, reply.error.empty() ? answers.ask() : std::nullopt);
    json.close_object();
    return json.text();
}

Finished finished(std::string_view line)
{
    Answers answers(std::vector<std::string_view>{});
    const Reply reply = resolved(line, answers);
    Finished done;
    if (!reply.error.empty() || !answers.error().empty() || answers.ask() || reply.parts.empty()) {
        return done;
    }
    done.done = true;
    done.resolution = reply.resolution;
    // As the console programs keep a result, with no box.
    words::Listing listed = words::listing(reply.sections);
    done.lines = fight::result_lines({reply.name, std::move(listed.working), std::move(listed.details), {}});
    return done;
}

}  // namespace zedul::web
