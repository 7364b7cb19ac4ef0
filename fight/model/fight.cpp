/*
 * Turns the entries of a game session's journal into the state of a fight, and what the master
 * does into new entries. A Session method builds an entry's lines while the journal holds its
 * lock; the journal then gives the entry to its listener, which calls Fight::take, so entries from
 * this program and from others change the fight along one path. take checks an entry whole before
 * it changes anything, keeps it as a compact Change and plays it through apply. Undo goes back to
 * a copy of the fight and plays the later changes again, so apply must depend on nothing but the
 * fight and the change. The line writers and read_change_lines must stay in step, or entries
 * written here would be set aside when read.
 */
#include "fight/model/fight.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "core/text/text.hpp"

namespace zedul::fight {
namespace {

// In the order of State's values: a state is the index of its word, and read_change_lines turns a
// word's place back into a state. The words stand in the journals, so an entry written with one
// that is changed here would no longer be read.
constexpr std::array<std::string_view, state_count> state_words = {
    "a terra", "privo di sensi", "in coma", "paralizzato", "morto", "arto perso", "occhio perso", "disarmato",
};

// The keys of a change's lines, as the journal writes them.
constexpr std::string_view key_target = "bersaglio";
// take cuts an entry into blocks at the lines that begin with this, so it must stay key_target
// followed by the ": " that split looks for.
constexpr std::string_view target_prefix = "bersaglio: ";
constexpr std::string_view key_hits = "Pf";
// The key of the hits in the journals of the first version, read still.
constexpr std::string_view key_hits_before = "colpi";
// Begins with the same letters as key_hits, which does no harm: split cuts a line at ": " and keys
// are compared whole.
constexpr std::string_view key_bleeding = "Pf per round";
constexpr std::string_view key_stun = "stordito";
constexpr std::string_view key_penalty = "penalità";
constexpr std::string_view key_state = "stato";
constexpr std::string_view key_dying = "muore tra";
constexpr std::string_view key_round = "round";
constexpr std::string_view key_undo = "annulla";
constexpr std::string_view key_attacker = "attaccante";
constexpr std::string_view key_result = "risultato";
constexpr std::string_view key_hit_points = "punti ferita";
constexpr std::string_view key_initiative = "iniziativa";
constexpr std::string_view key_reminder = "ricorda";
constexpr std::string_view key_event = "evento";
// The first line of a turn's entry; in a round's entry it may come only as the last line, after
// those passed over.
constexpr std::string_view key_turn = "turno";
// A turn or a round written under the rule by action says so, and names
// those passed over: a journal of before reads as it did then.
constexpr std::string_view rule_line = "regola: per azione";
constexpr std::string_view key_skip = "salta";
constexpr std::string_view key_armour = "armatura";
constexpr std::string_view key_level = "livello";
constexpr std::string_view key_bonus = "bonus resistenza";
constexpr std::string_view key_usual = "abituale";
// A figure said to be unknown is not the same as a figure left out: this word takes off the one
// the combatant had, a missing line leaves it alone.
constexpr std::string_view unknown_figure = "ignoto";
constexpr std::string_view unknown_armour = "ignota";
constexpr std::string_view no_target = "senza bersaglio";
constexpr std::string_view unknown_hit_points = "ignoti";
constexpr std::string_view no_initiative = "nessuna";

// A whole number of a change's entry within least..most. One '+' may come
// before it, before a '-' as well: "+-3" reads as -3, as it always has.
bool to_int(std::string_view text, int& value, int least = std::numeric_limits<int>::min(),
            int most = std::numeric_limits<int>::max())
{
    // figure_line writes a bonus of zero or more with its sign, as "+5", so the sign comes off
    // before the digits are read.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    const auto n = parse_whole(text, least, most);
    if (!n) {
        return false;
    }
    // Both limits are ints, so a number within them loses nothing in the cast.
    value = static_cast<int>(*n);
    return true;
}

// A sum of figures, stopped at the largest a combatant can carry.
int capped(long long v)
{
    // The sum comes in as a long long: callers widen one term before adding, so that it cannot
    // overflow an int before it is clamped here.
    return static_cast<int>(std::clamp<long long>(v, -most_figure, most_figure));
}

// A figure of a change's entry: a whole number within the fight's range.
bool to_figure(std::string_view text, int& value)
{
    return to_int(text, value, -most_figure, most_figure);
}

std::string rounds_text(int n)
{
    return std::to_string(n) + " Rd";
}

// "3 Rd" read back.
bool read_rounds(std::string_view text, int& n)
{
    // The three characters taken off are " Rd", and ends_with is asked first, so a shorter text
    // never gets to the subtraction. "0 Rd" is refused: a figure without rounds is written without
    // them.
    return text.ends_with(" Rd") && to_figure(text.substr(0, text.size() - 3), n) && n > 0;
}

// Takes "WORD N Rd" off the end of text ("... per 3 Rd"), if it is there.
bool take_suffix(std::string_view& text, std::string_view word, int& n)
{
    const std::string marker = " " + std::string(word) + " ";
    // The last marker counts, so that a reminder may have the word in its own text: "guardia per
    // due per 3 Rd" leaves "guardia per due" and gives 3.
    const std::size_t at = text.rfind(marker);
    // When no count of rounds follows the marker, the text stays whole: "tieni il posto per il
    // mago" is a reminder without a limit.
    if (at == std::string_view::npos || !read_rounds(text.substr(at + marker.size()), n)) {
        return false;
    }
    text = text.substr(0, at);
    return true;
}

// A line "key: value", split.
bool split(std::string_view line, std::string_view& key, std::string_view& value)
{
    // The first ": " splits the line, so a value may hold another: "evento: Nota: cade" has the
    // key "evento" and the value "Nota: cade".
    const std::size_t at = line.find(": ");
    if (at == std::string_view::npos) {
        return false;
    }
    key = line.substr(0, at);
    value = line.substr(at + 2);
    return true;
}

}  // namespace

std::string_view state_word(State state)
{
    return state_words[static_cast<std::size_t>(state)];
}

int Plight::per_round() const
{
    long long n = 0;
    for (const Bleeding& b : bleeding) {
        // A bleeding with a delay left does not count yet: 5 at once and 3 after 2 Rd give 5 now.
        // A negative figure, which heals, is summed with the rest.
        if (b.delay == 0) {
            // Capped at each step, so that the total fits an int however many bleedings there are.
            n = capped(n + b.per_round);
        }
    }
    return static_cast<int>(n);
}

int Plight::penalty() const
{
    // Timed and lasting penalties count alike: -20 for 2 Rd and a lasting -15 make -35.
    long long n = 0;
    for (const Penalty& p : penalties) {
        n = capped(n + p.amount);
    }
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// The lines of a change

std::string reminder_text(const Reminder& r)
{
    // Zero rounds stand for a reminder without a limit, so no count is shown.
    if (r.rounds == 0) {
        return r.text;
    }
    // "perde il Rd" says its round itself, and goes at the next.
    if (r.text.ends_with(" Rd")) {
        return r.text;
    }
    return r.text + " per " + rounds_text(r.rounds);
}

namespace {

// A reminder as its entry's line keeps it: always "... per N Rd".
std::string reminder_line(const Reminder& r)
{
    // Unlike reminder_text, a text that ends in " Rd" gets its count as well: "perde il Rd" for
    // one round is written "perde il Rd per 1 Rd". Without it the reminder would be read back as
    // one that never runs out.
    return r.rounds > 0 ? r.text + " per " + rounds_text(r.rounds) : r.text;
}

}  // namespace

namespace {

// The lines of what a plight holds, after whom it concerns.
void plight_lines(const Plight& c, std::vector<std::string>& lines)
{
    auto add = [&](std::string_view key, const std::string& value) {
        lines.push_back(std::string(key) + ": " + value);
    };
    // Hits may be negative when set by hand, so the test is for zero and not for more than zero. A
    // zero gets no line, and the reader starts from an empty plight.
    if (c.hits != 0) {
        add(key_hits, std::to_string(c.hits));
    }
    for (const Bleeding& b : c.bleeding) {
        std::string v = std::to_string(b.per_round);
        // The delay goes before the rounds, "5 dopo 2 Rd per 3 Rd", and read_change_lines takes
        // them off from the end in the opposite order. Changing the order here means changing it
        // there.
        if (b.delay > 0) {
            v += " dopo " + rounds_text(b.delay);
        }
        if (b.rounds > 0) {
            v += " per " + rounds_text(b.rounds);
        }
        add(key_bleeding, v);
    }
    if (c.stun > 0) {
        add(key_stun, rounds_text(c.stun));
    }
    for (const Penalty& p : c.penalties) {
        // Each penalty has its own line even when two are equal: they are separate items, and each
        // runs down and is cleared by itself.
        add(key_penalty, std::to_string(p.amount) + (p.rounds > 0 ? " per " + rounds_text(p.rounds) : ""));
    }
    for (int s = 0; s < state_count; ++s) {
        if (c.has(static_cast<State>(s))) {
            add(key_state, std::string(state_words[static_cast<std::size_t>(s)]));
        }
    }
    if (c.dying > 0) {
        add(key_dying, rounds_text(c.dying));
    }
    for (const Reminder& r : c.reminders) {
        add(key_reminder, reminder_line(r));
    }
}

void event_lines(const std::vector<std::string>& events, std::vector<std::string>& lines)
{
    // Events change nothing in a plight. take joins them into the record of the application, and
    // only when the entry names a result.
    for (const std::string& e : events) {
        lines.push_back(std::string(key_event) + ": " + e);
    }
}

// "abituale: kelto 1 2", "abituale: kelto senza bersaglio 2".
std::string usual_line(const Usual& u)
{
    // One blank between the parts and none at the end, since read_usual refuses a value that ends
    // in a blank after an answer.
    std::string line = std::string(key_usual) + ": " + u.program;
    if (!u.targeted) {
        line += " " + std::string(no_target);
    }
    for (const int a : u.answers) {
        line += " " + std::to_string(a);
    }
    return line;
}

bool program_word_ok(std::string_view w)
{
    // Only 'a' to 'z', so the word holds no blank and the first blank of the line ends it. This is
    // narrower than an entry's program, which may have digits, '-' and '_'.
    return !w.empty() && w.size() <= 16 && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool usual_fits(const Usual& u)
{
    // Asked both of what is read from an entry and, through sheet_fits, of what is about to be
    // written, so that a usual answer is never written that could not be read back.
    return program_word_ok(u.program) && u.answers.size() <= most_usual_answers &&
           std::all_of(u.answers.begin(), u.answers.end(),
                       [](int a) { return a >= -most_usual_answer && a <= most_usual_answer; });
}

// Reads what usual_line wrote: "kelto senza bersaglio 2" gives the program kelto, no target and
// the one answer 2. u must be a fresh Usual: answers are added to those it has, and targeted is
// only ever set to false.
bool read_usual(std::string_view value, Usual& u)
{
    // Without a blank the whole value is the program's word and there are no answers, which is
    // accepted.
    const std::size_t blank = value.find(' ');
    u.program = std::string(value.substr(0, blank));
    value = blank == std::string_view::npos ? std::string_view{} : value.substr(blank + 1);
    if (value.starts_with(no_target)) {
        u.targeted = false;
        value.remove_prefix(no_target.size());
        // The words must end at a blank or at the end of the value; with other letters stuck to
        // them the line is refused.
        if (value.starts_with(' ')) {
            value.remove_prefix(1);
        } else if (!value.empty()) {
            return false;
        }
    }
    while (!value.empty()) {
        const std::size_t end = value.find(' ');
        int n = 0;
        // An answer out of range refuses the line; it is not brought within the limits.
        if (!to_int(value.substr(0, end), n, -most_usual_answer, most_usual_answer)) {
            return false;
        }
        u.answers.push_back(n);
        value = end == std::string_view::npos ? std::string_view{} : value.substr(end + 1);
        // A blank with nothing after it, as in "1 2 ", would end the loop as if all were well, so
        // it is refused here.
        if (end != std::string_view::npos && value.empty()) {
            return false;
        }
    }
    // The program's word and the number of answers are checked at the end, once both are known.
    return usual_fits(u);
}

// A profile's figure: "armatura: 3", "livello: ignoto".
void figure_line(std::string_view key, const std::optional<int>& v, std::string_view unknown,
                 std::vector<std::string>& lines, bool sign = false)
{
    // With sign, zero and above get a '+' while a negative number brings its own '-': a bonus of 5
    // is "+5", one of -10 is "-10". Armour and level are written without a sign.
    lines.push_back(std::string(key) + ": " +
                    (v ? (sign && *v >= 0 ? "+" : "") + std::to_string(*v) : std::string(unknown)));
}

// Each figure has three cases: not set, which writes no line; set to none, which writes the word
// for unknown; and set to a number. The reader turns them back into the flag and the optional.
void sheet_lines(const Sheet& sheet, std::vector<std::string>& lines)
{
    if (sheet.sets_hit_points) {
        lines.push_back(std::string(key_hit_points) + ": " +
                        (sheet.hit_points ? std::to_string(*sheet.hit_points) : std::string(unknown_hit_points)));
    }
    if (sheet.sets_initiative) {
        lines.push_back(std::string(key_initiative) + ": " +
                        (sheet.initiative ? std::to_string(*sheet.initiative) : std::string(no_initiative)));
    }
    if (sheet.sets_armour) {
        figure_line(key_armour, sheet.armour, unknown_armour, lines);
    }
    if (sheet.sets_level) {
        figure_line(key_level, sheet.level, unknown_figure, lines);
    }
    if (sheet.sets_bonus) {
        figure_line(key_bonus, sheet.bonus, unknown_figure, lines, true);
    }
    for (const Usual& u : sheet.usual) {
        lines.push_back(usual_line(u));
    }
}

std::string target_line(const std::string& name) { return std::string(key_target) + ": " + quote_name(name); }

// A reminder's words as an entry keeps them: a line's text, which no
// cleaning changes, and not empty.
bool reminder_words_ok(std::string_view text)
{
    // The journal cleans every text it reads, so words that clean_line would change would come
    // back different from what was written. Blanks at the ends are refused because they could not
    // be told from those of the line's own form.
    return !text.empty() && text.size() <= most_reminder_bytes && clean_line(text) == text && text.front() != ' ' &&
           text.back() != ' ';
}

}  // namespace

const Usual* Profile::usual_of(std::string_view program) const
{
    // The pointer is into the profile's own list and lasts only as long as that list is not
    // changed.
    const auto at = std::find_if(usual.begin(), usual.end(), [&](const Usual& u) { return u.program == program; });
    return at == usual.end() ? nullptr : &*at;
}

std::string reminder_words(std::string_view typed)
{
    std::string text = clean_line(typed);
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // A text of blanks alone is empty by now, and find_first_not_of gives npos for it; min turns
    // that into zero characters to erase.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    // Words that are too long give an empty string and are not cut here. within_range, which
    // prepares a result's effects, shortens them instead.
    return reminder_words_ok(text) ? text : std::string();
}

std::vector<std::string> effects_lines(const std::string& name, const Plight& c, const std::string& attacker,
                                       int result, const Sheet& sheet, const std::vector<std::string>& events)
{
    // The target must be the first line: the reader asks for it there, and take finds where a
    // block begins by it.
    std::vector<std::string> lines{target_line(name)};
    // The attacker must come straight after the target, since the reader accepts it as the second
    // line and nowhere else. The lines after it may stand in any order.
    if (!attacker.empty()) {
        lines.push_back(std::string(key_attacker) + ": " + quote_name(attacker));
    }
    // Zero means that no result is referred to; entry 12 is written "n.12".
    if (result > 0) {
        lines.push_back(std::string(key_result) + ": n." + std::to_string(result));
    }
    sheet_lines(sheet, lines);
    plight_lines(c, lines);
    event_lines(events, lines);
    return lines;
}

bool read_change_lines(const std::vector<std::string>& lines, ChangeLines& ch)
{
    ch = {};
    Plight& c = ch.c;
    if (lines.empty()) {
        return false;
    }
    // Views into the lines, so whatever is to be kept of them is copied out.
    std::string_view key, value;
    if (!split(lines[0], key, value) || key != key_target || !unquote_name(value, ch.name)) {
        return false;
    }
    // A line that may stand once, said again: the entry is set aside.
    bool hits = false, stun = false, dying = false;
    auto once = [&](bool& seen, std::string_view k) {
        if (seen) {
            ch.repeated = std::string(k);
            return false;
        }
        seen = true;
        return true;
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!split(lines[i], key, value)) {
            return false;
        }
        // The old and the new key share one flag: a block with both "colpi" and "Pf" counts as
        // repeating "Pf", and the two are not added.
        if (key == key_hits || key == key_hits_before) {
            if (!once(hits, key_hits) || !to_figure(value, c.hits)) {
                return false;
            }
        } else if (key == key_bleeding) {
            Bleeding b;
            // Taken off from the end, the rounds before the delay: "5 dopo 2 Rd per 3 Rd" becomes
            // "5 dopo 2 Rd", then "5". In the other order " dopo " would be followed by "2 Rd per
            // 3 Rd", which is no count of rounds.
            take_suffix(value, "per", b.rounds);
            take_suffix(value, "dopo", b.delay);
            if (!to_figure(value, b.per_round)) {
                return false;
            }
            c.bleeding.push_back(b);
        } else if (key == key_stun) {
            if (!once(stun, key_stun) || !read_rounds(value, c.stun)) {
                return false;
            }
        } else if (key == key_penalty) {
            Penalty p;
            take_suffix(value, "per", p.rounds);
            if (!to_figure(value, p.amount)) {
                return false;
            }
            c.penalties.push_back(p);
        } else if (key == key_state) {
            const auto at = std::find(state_words.begin(), state_words.end(), value);
            if (at == state_words.end()) {
                return false;
            }
            // The place of the word in the table is the state's value.
            const auto state = static_cast<State>(at - state_words.begin());
            // A state is there or not, so saying it twice adds nothing and the block is refused.
            // Equal penalties, bleedings and reminders are allowed, as each is an item of its own.
            if (c.has(state)) {
                ch.repeated = std::string(key_state) + ": " + std::string(value);
                return false;
            }
            c.set(state);
        } else if (key == key_dying) {
            if (!once(dying, key_dying) || !read_rounds(value, c.dying)) {
                return false;
            }
        } else if (key == key_reminder) {
            Reminder r;
            // "tiene la guardia per 2 Rd" gives the words "tiene la guardia" and 2 rounds; the
            // words are checked after the count is off.
            take_suffix(value, "per", r.rounds);
            if (!reminder_words_ok(value)) {
                return false;
            }
            r.text = std::string(value);
            c.reminders.push_back(std::move(r));
        } else if (key == key_event) {
            if (!reminder_words_ok(value)) {
                return false;
            }
            ch.events.emplace_back(value);
        } else if (key == key_attacker && i == 1) {
            if (!unquote_name(value, ch.attacker)) {
                return false;
            }
        } else if ((key == key_attacker && i > 1 && !ch.attacker.empty()) ||
                   (key == key_result && ch.result != 0) || (key == key_hit_points && ch.sheet.sets_hit_points) ||
                   (key == key_initiative && ch.sheet.sets_initiative) || key == key_target) {
            // A second target line gets here from take only for the kinds that it does not cut
            // into blocks; for the others that line begins the next block.
            ch.repeated = std::string(key);
            return false;
        } else if (key == key_result && ch.result == 0) {
            // A result's number is that of an entry, so it starts from 1 and may be as high as the
            // journal numbers entries.
            if (!value.starts_with("n.") || !to_int(value.substr(2), ch.result, 1, Journal::most_number)) {
                return false;
            }
        } else if (key == key_armour || key == key_level || key == key_bonus) {
            const bool armour = key == key_armour;
            const bool level = key == key_level;
            // The three figures share one branch: these references pick the flag and the figure
            // that the key stands for, and the range is chosen the same way below.
            bool& sets = armour ? ch.sheet.sets_armour : level ? ch.sheet.sets_level : ch.sheet.sets_bonus;
            std::optional<int>& v = armour ? ch.sheet.armour : level ? ch.sheet.level : ch.sheet.bonus;
            if (sets) {
                ch.repeated = std::string(key);
                return false;
            }
            sets = true;
            int n = 0;
            if (value == (armour ? unknown_armour : unknown_figure)) {
                // The flag is set and the figure is none: put_sheet will take off what the
                // combatant had.
                v.reset();
            } else if (armour ? to_int(value, n, 1, most_armour)
                              : level ? to_int(value, n, 1, most_level) : to_int(value, n, -most_bonus, most_bonus)) {
                v = n;
            } else {
                return false;
            }
        } else if (key == key_usual) {
            Usual u;
            if (!read_usual(value, u)) {
                return false;
            }
            // One line for each program, since put_sheet keeps one usual for each and a second
            // would silently replace the first.
            if (std::any_of(ch.sheet.usual.begin(), ch.sheet.usual.end(),
                            [&](const Usual& o) { return o.program == u.program; })) {
                ch.repeated = std::string(key_usual) + ": " + u.program;
                return false;
            }
            ch.sheet.usual.push_back(std::move(u));
        } else if (key == key_hit_points && !ch.sheet.sets_hit_points) {
            ch.sheet.sets_hit_points = true;
            int n = 0;
            if (value == unknown_hit_points) {
                // "ignoti" takes the hit points off; a number has to be at least 1, so "punti
                // ferita: 0" is refused.
                ch.sheet.hit_points.reset();
            } else if (to_int(value, n, 1, most_hit_points)) {
                ch.sheet.hit_points = n;
            } else {
                return false;
            }
        } else if (key == key_initiative && !ch.sheet.sets_initiative) {
            ch.sheet.sets_initiative = true;
            int n = 0;
            if (value == no_initiative) {
                // "nessuna" takes the initiative off, which puts the combatant after all those who
                // have one.
                ch.sheet.initiative.reset();
            } else if (to_int(value, n, -most_initiative, most_initiative)) {
                ch.sheet.initiative = n;
            } else {
                return false;
            }
        } else {
            // A key that is not known, or an attacker out of its place, refuses the whole block,
            // so that a change is never taken in part.
            return false;
        }
    }
    return true;
}

bool read_condition_lines(const std::vector<std::string>& lines, std::string& name, Plight& c)
{
    // Passes on only the name and the plight: figures, attacker, result and events are read and
    // dropped without a word. name and c are overwritten even when the answer is false.
    ChangeLines ch;
    const bool ok = read_change_lines(lines, ch);
    name = std::move(ch.name);
    c = std::move(ch.c);
    return ok;
}

// Lists what can be taken off a combatant one piece at a time. The text is for the screen, while
// alone holds just that piece in the form Session::clear writes and holds looks for. Hits, stun,
// bleeding and lasting penalties are not listed.
std::vector<Item> items_of(const Plight& c)
{
    std::vector<Item> items;
    for (int s = 0; s < state_count; ++s) {
        if (c.has(static_cast<State>(s))) {
            Item item{std::string(state_word(static_cast<State>(s))), {}};
            item.alone.set(static_cast<State>(s));
            items.push_back(std::move(item));
        }
    }
    if (c.dying > 0) {
        // The rounds go into the piece as they stand now. If a round passes before the master
        // picks it, holds no longer finds the same count and the clearing is refused.
        items.push_back({"muore tra " + rounds_text(c.dying), Plight{.dying = c.dying}});
    }
    for (const Penalty& p : c.penalties) {
        if (p.rounds > 0) {
            items.push_back({std::to_string(p.amount) + " per " + rounds_text(p.rounds), Plight{.penalties = {p}}});
        }
    }
    for (const Reminder& r : c.reminders) {
        items.push_back({reminder_text(r), Plight{.reminders = {r}}});
    }
    return items;
}

namespace {

// Whether a plight holds every item of what (states, dying, penalties,
// reminders, and a stun or bleeding as they stand).
bool holds(const Plight& c, const Plight& what)
{
    // Every state asked for must be there, while stun and dying must have exactly the rounds asked
    // for: 3 does not answer for 2. Hits are no item, so asking for them is always refused.
    if ((c.states & what.states) != what.states || (what.dying > 0 && c.dying != what.dying) ||
        (what.stun > 0 && c.stun != what.stun) || what.hits != 0) {
        return false;
    }
    // Each one found is struck off a copy, so that two equal penalties asked for need two in the
    // plight, not the same one twice.
    auto all_in = [](const auto& some, const auto& in) {
        auto rest = in;
        for (const auto& x : some) {
            const auto at = std::find(rest.begin(), rest.end(), x);
            if (at == rest.end()) {
                return false;
            }
            rest.erase(at);
        }
        return true;
    };
    // An empty plight would be found in anything, so it is refused: a clearing has to clear
    // something.
    return all_in(what.penalties, c.penalties) && all_in(what.reminders, c.reminders) &&
           all_in(what.bleeding, c.bleeding) && !(what == Plight{});
}

// Takes off a plight what holds (as holds found it).
void take_off(Plight& c, const Plight& what)
{
    c.states = static_cast<std::uint16_t>(c.states & ~what.states);
    if (what.dying > 0) {
        c.dying = 0;
    }
    if (what.stun > 0) {
        c.stun = 0;
    }
    // Removes one item for each asked for, the first that is equal; a second equal one stays.
    auto drop = [](const auto& some, auto& in) {
        for (const auto& x : some) {
            const auto at = std::find(in.begin(), in.end(), x);
            if (at != in.end()) {
                in.erase(at);
            }
        }
    };
    drop(what.penalties, c.penalties);
    drop(what.reminders, c.reminders);
    drop(what.bleeding, c.bleeding);
}

// What an application adds to a plight, its hits apart.
void add_plight(Plight& to, const Plight& c, int hits)
{
    // The hits come as an argument because a Change keeps them outside its plight: take sets those
    // in the block to zero. c.hits is therefore not read here.
    to.hits = capped(static_cast<long long>(to.hits) + hits);
    to.bleeding.insert(to.bleeding.end(), c.bleeding.begin(), c.bleeding.end());
    // Stuns add up: 2 rounds given to one already stunned for 3 make 5.
    to.stun = capped(static_cast<long long>(to.stun) + c.stun);
    to.penalties.insert(to.penalties.end(), c.penalties.begin(), c.penalties.end());
    to.states = static_cast<std::uint16_t>(to.states | c.states);
    if (c.dying > 0) {
        // The shorter time wins: dying in 6 and then in 4 gives 4. Zero means not dying, so it
        // must not go into the min, where it would win over any count.
        to.dying = to.dying == 0 ? c.dying : std::min(to.dying, c.dying);
    }
    to.reminders.insert(to.reminders.end(), c.reminders.begin(), c.reminders.end());
}

// Copies only the figures whose flag is set. It does not move the combatant in the order of
// action, so a change of initiative has to go through put_initiative.
void put_sheet(Combatant& k, const Sheet& sheet)
{
    if (sheet.sets_hit_points) {
        k.hit_points = sheet.hit_points;
    }
    if (sheet.sets_initiative) {
        k.initiative = sheet.initiative;
    }
    Profile& p = k.profile;
    if (sheet.sets_armour) {
        p.armour = sheet.armour;
    }
    if (sheet.sets_level) {
        p.level = sheet.level;
    }
    if (sheet.sets_bonus) {
        p.bonus = sheet.bonus;
    }
    for (const Usual& u : sheet.usual) {
        // A program's new usual takes the place of its old one and goes to the end of the list.
        std::erase_if(p.usual, [&](const Usual& o) { return o.program == u.program; });
        p.usual.push_back(u);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The fight

namespace {

// Changes between the copies of the fight that undo goes back to, at the
// least; a larger fight has them further apart, as many changes as it has
// combatants and items, so that making them costs no more than the changes
// between them. Further back they lie further apart still, so that there
// are only a few dozen of them however long the fight.
constexpr std::size_t copy_every = 32;

// The largest power of two not above n (n > 0).
std::size_t floor_power(std::size_t n)
{
    // For n = 5: p goes 1, 2, 4 and stops, since 4 is above 5 / 2. Comparing with half of n keeps
    // the doubling from overflowing.
    std::size_t p = 1;
    while (p <= n / 2) {
        p *= 2;
    }
    return p;
}

// Whether the index-th copy is still kept once the top-th is made: one in
// every 2^k copies is, where 2^k grows with how far back it lies.
bool copy_kept(std::size_t index, std::size_t top)
{
    // With top 10, the distances plus one are 1 for copy 10, 3 for copy 8 and 7 for copy 4, so the
    // steps are 1, 2 and 4 and all three stay, while 9, 7, 6, 5 and those below 4 go. As top grows
    // a step can only double, so a copy once dropped would not be wanted again.
    return (index % floor_power(top - index + 1)) == 0;
}

// A bleeding that has stopped, and a penalty that is over.
bool stopped(const Bleeding& b) { return b.per_round == 0; }
// Zero rounds alone do not tell that a penalty is over, as a lasting one has none either;
// count_down sets the amount to zero too when the rounds run out.
bool over(const Penalty& p) { return p.amount == 0 && p.rounds == 0; }

// Whether an initiative comes before another in the order of action: one
// before none, the higher before the lower.
bool comes_before(const std::optional<int>& a, const std::optional<int>& b)
{
    // Two equal initiatives, or two missing ones, give false both ways, which leaves the choice to
    // the ranks.
    return a.has_value() && (!b.has_value() || *a > *b);
}

}  // namespace

Fight::Names::Names()
{
    // Even an empty table needs its free slots and the number of the empty name, and clear makes
    // both.
    clear();
}

// Where a name is in the table, or the free slot where it would go.
std::size_t Fight::Names::slot(std::string_view name) const
{
    // A slot holds a name's number plus one, zero being a free slot. The search goes on from slot
    // to slot until it meets the name or a free one, so it ends only because id keeps the table at
    // most half full.
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    // Works as a remainder only while the number of slots is a power of two: it starts at 16 and
    // is doubled.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
        if (slots_[at] == 0 || text_[slots_[at] - 1] == name) {
            return at;
        }
    }
}

std::uint32_t Fight::Names::id(std::string_view name)
{
    // Gives each distinct name one number, counted up from zero in the order they come, and the
    // same number each time until clear. Programs and attackers are numbered here too, so having a
    // number does not mean being in the fight.
    std::size_t at = slot(name);
    if (slots_[at] != 0) {
        return slots_[at] - 1;
    }
    const auto n = static_cast<std::uint32_t>(text_.size());
    text_.emplace_back(name);
    slots_[at] = n + 1;
    // The empty name counts as well: with 16 slots the ninth name makes 18 and the table goes to
    // 32.
    if (2 * text_.size() > slots_.size()) {
        // Half full at most: twice the slots, every name placed again.
        std::vector<std::uint32_t> old(slots_.size() * 2, 0);
        // After the swap slots_ is the new empty table, so slot looks for a free place there. The
        // numbers of the names do not change, only their slots, and whatever holds a number stays
        // valid.
        old.swap(slots_);
        for (const std::uint32_t used : old) {
            if (used != 0) {
                slots_[slot(text_[used - 1])] = used;
            }
        }
    }
    return n;
}

std::optional<std::uint32_t> Fight::Names::find(std::string_view name) const
{
    // Adds nothing, unlike id: asking for a stranger's name does not make the table grow.
    const std::size_t at = slot(name);
    return slots_[at] == 0 ? std::nullopt : std::optional<std::uint32_t>(slots_[at] - 1);
}

void Fight::Names::clear()
{
    text_.clear();
    slots_.assign(16, 0);
    // The empty name always gets number 0, so a zero in a change's attacker, in a round's turn or
    // in armed_id_ can stand for no one.
    id("");
}

Fight::Fight()
{
    clear();
}

long Fight::position(std::string_view name) const
{
    const auto id = names_.find(name);
    // where_ may be shorter than the list of names, as attackers and programs get numbers without
    // a place, so the size is asked first. The place holds only until the combatants are ordered
    // again or one is removed.
    return id && *id < where_.size() ? where_[*id] : -1;
}

const Combatant* Fight::find(std::string_view name) const
{
    // Ordered before the place is looked up, since ordering moves the combatants. The pointer
    // given back holds until the fight next changes.
    order();
    const long at = position(name);
    return at < 0 ? nullptr : &combatants_[static_cast<std::size_t>(at)];
}

// The combatant of that name, added at the end of the order if new.
Combatant& Fight::combatant(const std::string& name)
{
    // The reference given back is into a vector, so it must not be kept across the entry of
    // another combatant.
    const std::uint32_t id = names_.id(name);
    if (where_.size() <= id) {
        where_.resize(names_.size(), -1);
    }
    if (where_[id] >= 0) {
        return combatants_[static_cast<std::size_t>(where_[id])];
    }
    where_[id] = static_cast<long>(combatants_.size());
    combatants_.push_back({name, {}});
    // The highest rank and no initiative: the end of the list is just where sorting would put a
    // newcomer, so ordered_ may stay as it is.
    ranks_.push_back(++last_);
    ids_.push_back(id);
    return combatants_.back();
}

// A combatant's own figures set. A new initiative puts it where sorting
// the order again, stably, would: among those of its new initiative, the
// last when it comes up from below them, the first when it goes down.
void Fight::put_initiative(std::size_t at, const Sheet& sheet)
{
    Combatant& k = combatants_[at];
    // Copied before put_sheet writes over it.
    const std::optional<int> was = k.initiative;
    put_sheet(k, sheet);
    // An initiative set again to what it was keeps the combatant's place among its equals.
    if (!sheet.sets_initiative || k.initiative == was) {
        return;
    }
    // With A 30, B 20 and C 10: C raised to 20 gets the highest rank and acts after B, A lowered
    // to 20 gets the lowest and acts before B. first_ only falls and last_ only rises, so no rank
    // is ever given twice.
    ranks_[at] = comes_before(k.initiative, was) ? ++last_ : --first_;
    with_initiative_ += k.initiative.has_value() ? 1 : 0;
    with_initiative_ -= was.has_value() ? 1 : 0;
    ordered_ = false;
}

// Takes a combatant out: the last one takes its place, and the order is
// made again when asked for.
void Fight::remove(std::size_t at)
{
    with_initiative_ -= combatants_[at].initiative.has_value() ? 1 : 0;
    // Done while ids_[at] still names the one who goes; below, it is overwritten with the number
    // of the last.
    where_[ids_[at]] = -1;
    const std::size_t last = combatants_.size() - 1;
    if (at != last) {
        combatants_[at] = std::move(combatants_[last]);
        // The rank moves with the combatant, so the next sorting puts it back where it belongs.
        // Taking out the last one disturbs nobody, and then the order stands.
        ranks_[at] = ranks_[last];
        ids_[at] = ids_[last];
        where_[ids_[at]] = static_cast<long>(at);
        ordered_ = false;
    }
    combatants_.pop_back();
    ranks_.pop_back();
    ids_.pop_back();
}

// Puts the combatants in the order of action: by initiative, then by rank.
void Fight::order() const
{
    // Moves combatants but not what they hold, which is why it can be const. Places and pointers
    // taken before a call that really sorts are no longer good after it.
    if (ordered_) {
        return;
    }
    // A merge sort of the places, runs of width doubled at each pass: no
    // two combatants have the same rank, so any sort gives the same order.
    const std::size_t n = combatants_.size();
    // Only these places are sorted; the combatants themselves, which are heavier, are moved once
    // at the end.
    std::vector<std::size_t> by(n), other(n);
    for (std::size_t i = 0; i < n; ++i) {
        by[i] = i;
    }
    const auto before = [&](std::size_t a, std::size_t b) {
        const std::optional<int>& x = combatants_[a].initiative;
        const std::optional<int>& y = combatants_[b].initiative;
        return x != y ? comes_before(x, y) : ranks_[a] < ranks_[b];
    };
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t from = 0; from < n; from += 2 * width) {
            // The last runs may be short or missing: with n = 5 and width 2, the group from 4 has
            // mid and end both at 5, so its right run is empty and the left one is copied as it
            // is.
            const std::size_t mid = std::min(from + width, n), end = std::min(from + 2 * width, n);
            std::size_t i = from, j = mid, k = from;
            while (k < end) {
                // Takes from the left run when the right one is used up, or when the right one's
                // first does not come before the left one's first.
                other[k++] = j == end || (i < mid && !before(by[j], by[i])) ? by[i++] : by[j++];
            }
        }
        by.swap(other);
    }
    std::vector<Combatant> combatants;
    std::vector<long long> ranks;
    std::vector<std::uint32_t> ids;
    combatants.reserve(by.size());
    ranks.reserve(by.size());
    ids.reserve(by.size());
    // by holds places in the old list, so the three lists are filled anew side by side. A
    // combatant, its rank and its number must always share the same place.
    for (const std::size_t i : by) {
        combatants.push_back(std::move(combatants_[i]));
        ranks.push_back(ranks_[i]);
        ids.push_back(ids_[i]);
        where_[ids_[i]] = static_cast<long>(combatants.size() - 1);
    }
    combatants_ = std::move(combatants);
    ranks_ = std::move(ranks);
    ids_ = std::move(ids);
    ordered_ = true;
}

// The places of the combatants by their names' numbers, made again once
// those of the ones before were taken off.
void Fight::index()
{
    // The caller must have set the places of the former combatants to -1, because resize only adds
    // entries and leaves the old ones alone. with_initiative_ is counted again since the copies do
    // not keep it.
    where_.resize(names_.size(), -1);
    with_initiative_ = 0;
    for (std::size_t i = 0; i < combatants_.size(); ++i) {
        where_[ids_[i]] = static_cast<long>(i);
        with_initiative_ += combatants_[i].initiative.has_value() ? 1 : 0;
    }
}

std::string Fight::on_turn_name() const
{
    const Combatant* k = on_turn();
    return k == nullptr ? std::string() : k->name;
}

const Combatant* Fight::on_turn() const
{
    if (combatants_.empty()) {
        return nullptr;
    }
    // Until a turn is passed or someone has an initiative there is no order of action, hence no
    // one on turn.
    if (!turned_ && with_initiative_ == 0) {
        return nullptr;
    }
    // An empty turn_, as a new round leaves it, finds no one, and neither does the name of one
    // taken out since. The turn then falls to the first living one. One who died on its own turn
    // is still found and keeps it.
    if (const Combatant* k = find(turn_); k != nullptr) {
        return k;
    }
    // The call to find above has already put the combatants in order, so the first met is the
    // first to act.
    for (const Combatant& k : combatants_) {
        if (!k.condition.has(State::dead)) {
            return &k;
        }
    }
    // All are dead: the first one stands in, so that a fight under way always has someone on turn.
    return &combatants_.front();
}

const Combatant* Fight::next_on_turn() const
{
    // Asked before order() but safe: when on_turn gives someone it has already ordered the list,
    // so the call below moves nothing and the pointer still tells a place.
    const Combatant* now = on_turn();
    order();
    std::size_t from = 0;
    if (now != nullptr) {
        from = static_cast<std::size_t>(now - combatants_.data()) + 1;
    }
    for (std::size_t i = from; i < combatants_.size(); ++i) {
        // Only the dead are passed over. One stunned or unconscious is given here, though
        // plan_turn would skip it, and after the last there is no going round to the first.
        if (!combatants_[i].condition.has(State::dead)) {
            return &combatants_[i];
        }
    }
    return nullptr;
}

std::vector<Application> Fight::applications_of(int result) const
{
    std::vector<Application> out;
    for (const Application& a : applications_) {
        // Those taken back are given too, marked undone, so that the caller can tell them apart.
        if (a.result == result) {
            out.push_back(a);
        }
    }
    return out;
}

std::string Fight::last_attacker() const
{
    // Looks among the changes that stand, so the attacker of a blow taken back does not count.
    for (auto c = standing_.rbegin(); c != standing_.rend(); ++c) {
        if (c->attacker != 0) {
            return names_.text(c->attacker);
        }
    }
    return {};
}

void Fight::clear()
{
    round_ = 1;
    turn_.clear();
    turned_ = false;
    combatants_.clear();
    ranks_.clear();
    ids_.clear();
    where_.clear();
    ordered_ = true;
    first_ = 0;
    last_ = 0;
    with_initiative_ = 0;
    armed_id_ = 0;
    armed_ = {};
    // All the numbers given so far lose their meaning here, so everything that holds one (places,
    // changes, copies, the one armed) has to be emptied in the same call.
    names_.clear();
    applications_.clear();
    standing_.clear();
    mores_.clear();
    copies_.clear();
    point_ = 0;
    threshold_ = copy_every;
    work_ = 0;
}

std::optional<Undone> Fight::last_undone() const
{
    // Tells what the next undo would take back: the last change still standing, whichever program
    // wrote it.
    if (standing_.empty()) {
        return std::nullopt;
    }
    const Change& c = standing_.back();
    return Undone{c.number, std::string(kind_word(c.kind)), names_.text(c.program)};
}

namespace {

// Counts down what a combatant's action takes: its rounds of stun, its
// timed penalties and reminders; with armed, only those that it held as
// armed does (the one on turn: what it was given during its action waits
// for its next).
void count_down(Plight& c, const Plight* armed, RoundChange& ch)
{
    // The rounds fall only when the two tests before them pass, since && stops at the first that
    // fails. With armed it is enough that some stun was there at the action's start: one round
    // comes off the total, even if more was added since.
    if (c.stun > 0 && (armed == nullptr || armed->stun > 0) && --c.stun == 0) {
        ch.stun_over = true;
    }
    // A copy to strike items off: if one penalty of -10 for 2 Rd was held at the start and an
    // equal one was given during the action, only one of the two counts down.
    std::vector<Penalty> penalties = armed != nullptr ? armed->penalties : std::vector<Penalty>{};
    for (Penalty& p : c.penalties) {
        // No rounds means a lasting penalty, which no action wears out.
        if (p.rounds <= 0) {
            continue;
        }
        if (armed != nullptr) {
            const auto at = std::find(penalties.begin(), penalties.end(), p);
            if (at == penalties.end()) {
                continue;
            }
            penalties.erase(at);
        }
        if (--p.rounds == 0) {
            ++ch.penalties_over;
            // With rounds already at zero, this marks the penalty as over for the erase_if below;
            // otherwise it would look like a lasting one.
            p.amount = 0;
        }
    }
    std::erase_if(c.penalties, over);
    // Without a timed reminder there is nothing to count, and the list is not built again.
    if (std::any_of(c.reminders.begin(), c.reminders.end(), [](const Reminder& r) { return r.rounds > 0; })) {
        std::vector<Reminder> reminders = armed != nullptr ? armed->reminders : std::vector<Reminder>{};
        std::vector<Reminder> kept;
        for (Reminder& r : c.reminders) {
            bool counted = r.rounds > 0;
            if (counted && armed != nullptr) {
                const auto at = std::find(reminders.begin(), reminders.end(), r);
                counted = at != reminders.end();
                if (counted) {
                    reminders.erase(at);
                }
            }
            if (counted && --r.rounds == 0) {
                // One that runs out gives its words to the report and is not kept; the others stay
                // in their order.
                ch.reminders_over.push_back(std::move(r.text));
            } else {
                kept.push_back(std::move(r));
            }
        }
        c.reminders = std::move(kept);
    }
}

// What of a plight an action counts down: its stun, its timed penalties
// and reminders.
Plight timed_of(const Plight& c)
{
    // Bleeding and dying are left out because they run with the rounds, in per_round, and not with
    // anyone's action.
    Plight t;
    t.stun = c.stun;
    for (const Penalty& p : c.penalties) {
        if (p.rounds > 0) {
            t.penalties.push_back(p);
        }
    }
    for (const Reminder& r : c.reminders) {
        if (r.rounds > 0) {
            t.reminders.push_back(r);
        }
    }
    return t;
}

// What a round counts of a combatant: bleeding, and dying.
void per_round(Plight& c, RoundChange& ch)
{
    // Regenerating heals the hits taken, never below none.
    const int per = c.per_round();
    long long hits = static_cast<long long>(c.hits) + per;
    // With 4 hits and -6 per round the sum is -2 and the floor 0, so hits end at 0. One already at
    // -5, set by hand, has -5 as its floor and stays there: healing neither goes below none nor
    // brings the figure up.
    if (per < 0) {
        hits = std::max<long long>(hits, std::min(c.hits, 0));
    }
    // What really changed and not the rate: in the case of 4 hits healed by 6, it tells -4.
    ch.hits = capped(hits) - c.hits;
    c.hits = capped(hits);
    for (Bleeding& b : c.bleeding) {
        // A delay and the rounds never fall together. "5 dopo 2 Rd per 3 Rd" gives nothing for two
        // rounds, then 5 in each of the next three, 15 in all, and is gone.
        if (b.delay > 0) {
            --b.delay;
        } else if (b.rounds > 0 && --b.rounds == 0) {
            ++ch.bleeding_over;
            b.per_round = 0;
        }
    }
    std::erase_if(c.bleeding, stopped);
    // The countdown can end only for one who is dying, as zero means not dying. Callers pass over
    // the dead, so no one dies twice.
    if (c.dying > 0 && --c.dying == 0) {
        c.set(State::dead);
        ch.died = true;
    }
    ch.dies_in = c.dying;
}

}  // namespace

std::optional<std::string> cannot_act(const Combatant& k)
{
    const Plight& c = k.condition;
    // The first of these found is the reason given, and a stun is told only when none of them
    // holds. Death is not looked at: callers leave the dead out before they ask.
    for (const State s : {State::unconscious, State::coma, State::paralysed}) {
        if (c.has(s)) {
            return std::string(state_word(s));
        }
    }
    if (c.stun > 0) {
        return "stordito " + rounds_text(c.stun);
    }
    return std::nullopt;
}

// Where the one on turn stands in combatants_ (the order made), or -1.
long Fight::on_turn_at() const
{
    const Combatant* k = on_turn();
    return k == nullptr ? -1 : static_cast<long>(k - combatants_.data());
}

// Before a change to a combatant: when it is the one on turn and what it
// held at its action's start is not kept yet, it is kept now, so that what
// the change gives waits for its next action.
void Fight::arm(std::uint32_t id)
{
    // Kept once for each action: a second change in the same action must not be compared with what
    // the first one gave. With no one on turn there is nothing to keep.
    if (armed_id_ == id || combatants_.empty() || (!turned_ && with_initiative_ == 0)) {
        return;
    }
    long at = -1;
    // Looks the name up without calling on_turn, which would sort the combatants at each change
    // while a long journal is read.
    if (const auto t = names_.find(turn_); t && *t < where_.size() && where_[*t] >= 0) {
        if (*t != id) {
            return;
        }
        at = where_[*t];
    } else {
        // The first of the order who is alive (all dead: the first), found
        // without ordering.
        const auto first = [this](bool alive) {
            long best = -1;
            for (std::size_t i = 0; i < combatants_.size(); ++i) {
                if (alive && combatants_[i].condition.has(State::dead)) {
                    continue;
                }
                // While best is -1 this is a meaningless large number, but the test below looks at
                // best < 0 first and then does not use it.
                const std::size_t b = static_cast<std::size_t>(best);
                // The same rule as in order(): the two must agree, or the timed items of the wrong
                // combatant would be kept.
                if (best < 0 || (combatants_[i].initiative != combatants_[b].initiative
                                     ? comes_before(combatants_[i].initiative, combatants_[b].initiative)
                                     : ranks_[i] < ranks_[b])) {
                    best = static_cast<long>(i);
                }
            }
            return best;
        };
        long best = first(true);
        if (best < 0) {
            best = first(false);
        }
        // The change concerns someone who is not on turn, and its items may count down as they
        // are.
        if (ids_[static_cast<std::size_t>(best)] != id) {
            return;
        }
        at = best;
    }
    armed_id_ = id;
    // Must be kept before the change is made: apply calls arm first and only then adds or takes
    // off. pass_to and next_round drop it when the action ends.
    armed_ = timed_of(combatants_[static_cast<std::size_t>(at)].condition);
}

// The end of a combatant's action: its timed items count down (all of
// them, or those it held at the action's start when that was kept).
void Fight::end_action(Combatant& k, bool all, std::vector<RoundChange>* told)
{
    if (k.condition.has(State::dead)) {
        return;
    }
    // What was kept serves only the one it was kept for. Those passed over come with all set, as
    // everything timed that they hold runs down.
    const bool kept = !all && armed_id_ != 0 && names_.find(k.name) == std::optional<std::uint32_t>(armed_id_);
    RoundChange ch;
    count_down(k.condition, kept ? &armed_ : nullptr, ch);
    // Marks that its action of this round is spent: next_round by action will not count it down
    // again, and plan_turn will pass over it.
    k.acted = round_;
    // No report is asked for when a change is only played, and a combatant for whom nothing ran
    // out is not listed.
    if (told != nullptr && ch != RoundChange{}) {
        ch.name = k.name;
        told->push_back(std::move(ch));
    }
}

void Fight::skip(const std::vector<std::uint32_t>& skipped, std::vector<RoundChange>* told)
{
    for (const std::uint32_t id : skipped) {
        if (id < where_.size() && where_[id] >= 0) {
            end_action(combatants_[static_cast<std::size_t>(where_[id])], true, told);
        }
    }
}

void Fight::pass_to(std::uint32_t next, const std::vector<std::uint32_t>& skipped, std::vector<RoundChange>* told)
{
    // The place of the one on turn is used below, so the order must be settled before it is looked
    // up.
    order();
    const long now = on_turn_at();
    std::uint32_t ending = 0;
    if (now >= 0) {
        ending = ids_[static_cast<std::size_t>(now)];
        end_action(combatants_[static_cast<std::size_t>(now)], false, told);
    }
    std::vector<std::uint32_t> others;
    for (const std::uint32_t id : skipped) {
        // The one whose action ends has just been counted down, so if it is also among those
        // passed over it must not lose a second round.
        if (id != ending) {
            others.push_back(id);
        }
    }
    skip(others, told);
    turn_ = names_.text(next);
    turned_ = true;
    // The new one on turn starts with nothing kept; arm will do it at the first change that
    // touches it.
    armed_id_ = 0;
    armed_ = {};
}

// One round on: bleeding is counted, and a dying one whose rounds are over
// is dead; stun and timed penalties and reminders run down, by the old
// rule for everyone, by action for the one whose action ends and those who
// had none this round. The dead stay as they are. When told, gives what
// it did to each, in the order of action.
std::vector<RoundChange> Fight::next_round(bool told, bool by_action)
{
    // By the old rule everyone is counted alike and the order would show only in the report, so
    // without one the sorting is spared.
    if (told || by_action) {
        order();
    }
    const long now = by_action ? on_turn_at() : -1;
    std::vector<RoundChange> changes;
    for (std::size_t i = 0; i < combatants_.size(); ++i) {
        Combatant& who = combatants_[i];
        Plight& c = who.condition;
        if (c.has(State::dead)) {
            continue;
        }
        RoundChange ch;
        if (!by_action) {
            // The old rule: one round off everything timed for each living combatant, whoever was
            // on turn.
            count_down(c, nullptr, ch);
        } else if (static_cast<long>(i) == now || who.acted != round_) {
            // The one on turn ends its action with the round, so only what it held at the action's
            // start counts, if that was kept. One who never acted in the round loses a round of
            // everything timed that it holds.
            const bool kept = static_cast<long>(i) == now && armed_id_ != 0 && ids_[i] == armed_id_;
            count_down(c, kept ? &armed_ : nullptr, ch);
            who.acted = round_;
        }
        // Bleeding and dying count for every living combatant under either rule, whether it acted
        // or not.
        per_round(c, ch);
        if (told && ch != RoundChange{}) {
            ch.name = who.name;
            changes.push_back(std::move(ch));
        }
    }
    // Stops at most_figure, the highest round that an entry can be read back with.
    round_ = std::min(round_ + 1, most_figure);
    // With no name the turn goes to the first living one in the order.
    turn_.clear();
    armed_id_ = 0;
    armed_ = {};
    return changes;
}

// The fight without its history, to try a change on.
Fight Fight::scratch() const
{
    // Everything that order, pass_to and next_round read has to be copied here; a new field of
    // that kind also belongs in clear, in Copy and in undo_last. The changes and their details
    // stay behind, so apply cannot be used on a scratch for a change that has them.
    Fight f;
    f.round_ = round_;
    f.turn_ = turn_;
    f.turned_ = turned_;
    f.combatants_ = combatants_;
    f.ranks_ = ranks_;
    f.ids_ = ids_;
    f.where_ = where_;
    f.ordered_ = ordered_;
    f.first_ = first_;
    f.last_ = last_;
    f.with_initiative_ = with_initiative_;
    f.armed_id_ = armed_id_;
    f.armed_ = armed_;
    f.names_ = names_;
    return f;
}

Fight::Plan Fight::plan_turn(bool round) const
{
    // Makes the turn or the round on a scratch fight and gives the lines that tell it: the fight
    // itself changes only when take reads them back. The report in pass comes from this trial, so
    // the trial and apply must run the same steps.
    Fight f = scratch();
    f.order();
    Plan plan;
    TurnPass& pass = plan.pass;
    const auto skip_line = [](const std::string& name) { return std::string(key_skip) + ": " + quote_name(name); };
    // From the one after the one on turn, or the first when no one is. No
    // more are passed over than an entry read back may name: past them,
    // the turn stops at the next, and 'o' goes on from there.
    constexpr std::size_t most_skipped = static_cast<std::size_t>(Journal::most_lines) - 4;
    // One who has had its action in this round already (initiatives
    // changed in its course put it after the one on turn) is passed over
    // unnamed, its countdowns untouched: one action a round.
    auto walk = [&f](std::size_t from, std::vector<Skip>& skipped, std::vector<std::uint32_t>& ids) -> long {
        for (std::size_t i = from; i < f.combatants_.size(); ++i) {
            const Combatant& k = f.combatants_[i];
            if (k.condition.has(State::dead) || (k.acted == f.round_ && f.turned_)) {
                continue;
            }
            // No more than 996 can be named (most_lines less 4): with the first line, the rule and
            // a round's turn line that makes 999, still within what an entry may have.
            if (auto why = cannot_act(k); why && ids.size() < most_skipped) {
                skipped.push_back({k.name, std::move(*why)});
                ids.push_back(f.ids_[i]);
                continue;
            }
            return static_cast<long>(i);
        }
        return -1;
    };
    if (!round) {
        const long now = f.on_turn_at();
        std::vector<std::uint32_t> ids;
        // Starts after the one on turn and does not go round: when no one is left who can act, the
        // round is over.
        const long next = walk(now < 0 ? 0 : static_cast<std::size_t>(now) + 1, pass.skipped, ids);
        if (next >= 0) {
            const std::uint32_t id = f.ids_[static_cast<std::size_t>(next)];
            plan.kind = EntryKind::turn;
            // For example the lines turno: "Orco", regola: per azione, salta: "Lupo". The rule
            // must be the second line, as take looks for it there, even when no one is passed
            // over.
            plan.lines = {std::string(key_turn) + ": " + quote_name(f.names_.text(id)), std::string(rule_line)};
            for (const Skip& s : pass.skipped) {
                plan.lines.push_back(skip_line(s.name));
            }
            // Played only for pass.ended, which tells whose stun, penalties or reminders ran out.
            f.pass_to(id, ids, &pass.ended);
            return plan;
        }
    }
    // The round, then the walk from its first.
    plan.kind = EntryKind::round;
    pass.round = true;
    // take asks only that this is a number of at least 1 and does not compare it with the fight's
    // round, which next_round counts for itself. Those passed over at the end of the old round get
    // no line: next_round by action counts down whoever had no action in it.
    plan.lines = {std::string(key_round) + ": " + std::to_string(std::min(f.round_ + 1, most_figure)),
                  std::string(rule_line)};
    // Without an order of action (no initiative, no turn passed) the
    // round alone, as ever; passing the turn walks all the same.
    const bool ordered = f.turned_ || f.with_initiative_ > 0;
    pass.changes = f.next_round(true, true);
    // Only when a round was asked for; when the turn is being passed, someone has to receive it
    // even without initiatives.
    if (round && !ordered) {
        return plan;
    }
    std::vector<std::uint32_t> ids;
    const long next = walk(0, pass.skipped_after, ids);
    // No one can act in the new round either: no skip line is written, so the timed items of those
    // who would be named do not run down a second time. no_one is set only if someone alive was
    // passed over, not when all are dead.
    if (next < 0) {
        pass.no_one = !pass.skipped_after.empty();
        pass.skipped_after.clear();
        return plan;
    }
    for (const Skip& s : pass.skipped_after) {
        plan.lines.push_back(skip_line(s.name));
    }
    // When no one was passed over, the one found is the first living one, who has the turn anyway
    // with no name given; the line is needed only when the turn falls further on.
    if (!ids.empty()) {
        plan.lines.push_back(std::string(key_turn) + ": " + quote_name(f.combatants_[static_cast<std::size_t>(next)].name));
    }
    // Serves only the report: these are the items that run out for those passed over in the new
    // round.
    f.skip(ids, &pass.ended_after);
    return plan;
}

std::optional<Fight::Plan> Fight::plan_turn_to(std::string_view name) const
{
    const auto id = names_.find(name);
    // A name may have a number and yet no place, as an attacker from outside the fight has, or one
    // taken out.
    if (!id || position(name) < 0) {
        return std::nullopt;
    }
    Fight f = scratch();
    f.order();
    Plan plan;
    plan.kind = EntryKind::turn;
    plan.lines = {std::string(key_turn) + ": " + quote_name(std::string(name)), std::string(rule_line)};
    // No one is named as passed over: those between the two keep their rounds for now, and
    // next_round counts them down if they have not acted by then.
    f.pass_to(*f.names_.find(name), {}, &plan.pass.ended);
    return plan;
}

// Does a change again, as its entry was first taken.
void Fight::apply(const Change& change)
{
    static const More none;
    // Many changes are a name and some hits and have no details; they share this empty one. more
    // refers to what mores_ holds, so nothing here may add to that list.
    const More& more = change.more == no_more ? none : mores_[change.more];
    const std::string& name = names_.text(change.name);
    switch (change.kind) {
    case EntryKind::effects:
        // The combatant is entered first, because arm looks for it among those in the fight; then
        // arm keeps what it held, and only then do the effects go in. In another order a stun
        // received on one's own turn would lose a round as soon as that turn ended.
        combatant(name);
        arm(change.name);
        add_plight(combatant(name).condition, more.c, change.hits);
        break;
    case EntryKind::damage: {
        Plight& to = combatant(name).condition;
        // A blow brings nothing that is timed, so there is nothing to keep for the action under
        // way.
        to.hits = capped(static_cast<long long>(to.hits) + change.hits);
        break;
    }
    case EntryKind::by_hand:
    case EntryKind::combatant: {
        combatant(name);
        if (change.kind == EntryKind::by_hand) {
            arm(change.name);
        }
        Combatant& k = combatant(name);
        if (change.kind == EntryKind::by_hand) {
            // By hand the whole condition is replaced, not added to. The hits are put back from
            // the change, since take sets those in its plight to zero.
            k.condition = more.c;
            k.condition.hits = change.hits;
        }
        // Goes by the combatant's place, as a new initiative has to set its rank as well.
        put_initiative(static_cast<std::size_t>(where_[change.name]), more.sheet);
        break;
    }
    case EntryKind::cleared: {
        combatant(name);
        arm(change.name);
        take_off(combatant(name).condition, more.c);
        break;
    }
    case EntryKind::turn:
        if (more.by_action) {
            pass_to(change.name, more.skipped, nullptr);
        } else {
            // A turn written without the rule moves the name on and counts nothing down.
            turn_ = name;
            turned_ = true;
        }
        break;
    case EntryKind::round:
        next_round(false, more.by_action);
        if (more.by_action) {
            skip(more.skipped, nullptr);
            // Without a turn line this is zero, and the turn stays with the first living one, as
            // next_round left it.
            if (more.turn != 0) {
                turn_ = names_.text(more.turn);
                turned_ = true;
            }
        }
        break;
    case EntryKind::removal:
        if (const long at = position(name); at >= 0) {
            remove(static_cast<std::size_t>(at));
        }
        break;
    default:
        break;
    }
}

// The combatants and the items they hold: what a copy of the fight costs.
std::size_t Fight::size() const
{
    std::size_t n = combatants_.size();
    for (const Combatant& k : combatants_) {
        n += k.condition.bleeding.size() + k.condition.penalties.size() + k.condition.reminders.size();
    }
    return n;
}

// After a change is taken, or done again by undo: a copy of the fight once
// enough changes stood since the last, and those further back thinned out.
void Fight::after_change(std::size_t depth)
{
    // work_ counts the changes since the last copy or since the start. Both take and undo_last
    // come through here, so that copies fall at the same depths when changes are played again.
    if (++work_ < threshold_) {
        return;
    }
    ++point_;
    work_ = 0;
    // With 10 combatants holding 50 items the next copy comes after 60 changes; a small fight has
    // one every 32.
    threshold_ = std::max(copy_every, size());
    // depth says how many standing changes the copy already includes, and undo_last plays again
    // from there.
    copies_.push_back({depth, point_, threshold_, round_, turn_, turned_, combatants_, ranks_, ids_, first_, last_,
                       ordered_, armed_id_, armed_});
    // The copy just made always stays: its distance plus one is 1, and every index is a multiple
    // of 1.
    std::erase_if(copies_, [&](const Copy& c) { return !copy_kept(c.index, point_); });
}

// Takes back the last change standing: back to the latest copy below it,
// then the changes after that copy done again.
void Fight::undo_last()
{
    // There must be a change standing, which take has checked. Taken afterwards: the copy is at
    // depth 64 and 70 single changes stand, so taking one back leaves 69 and plays five again,
    // those from 64 to 68.
    const int number = standing_.back().number;
    // Applications are listed in the order of their changes, so the search from the end stops at
    // the first older one. They are marked and kept, so that a result still shows what was taken
    // back.
    for (auto a = applications_.rbegin(); a != applications_.rend() && a->change >= number; ++a) {
        if (a->change == number) {
            a->undone = true;
        }
    }
    // An application to several combatants stands as one change for each.
    while (!standing_.empty() && standing_.back().number == number) {
        // mores_ was filled in step with standing_, so the last details belong to the last change
        // that has any. Taking them from the end leaves the indexes of the others right.
        if (standing_.back().more != no_more) {
            mores_.pop_back();
        }
        standing_.pop_back();
    }
    const std::size_t top = standing_.size();
    // A copy deeper than what still stands includes the change taken back and is of no more use.
    while (!copies_.empty() && copies_.back().depth > top) {
        copies_.pop_back();
    }
    // Done while ids_ still lists the present combatants, before it is replaced; index relies on
    // it. Otherwise one who entered with the change taken back would still have a place.
    for (const std::uint32_t id : ids_) {
        where_[id] = -1;
    }
    std::size_t from = 0;
    // No copy is left, so the fight starts again from nothing and all the standing changes are
    // played. The names keep their numbers, as the changes refer to them.
    if (copies_.empty()) {
        round_ = 1;
        turn_.clear();
        turned_ = false;
        combatants_.clear();
        ranks_.clear();
        ids_.clear();
        ordered_ = true;
        first_ = 0;
        last_ = 0;
        armed_id_ = 0;
        armed_ = {};
        point_ = 0;
        threshold_ = copy_every;
    } else {
        const Copy& c = copies_.back();
        from = c.depth;
        round_ = c.round;
        turn_ = c.turn;
        turned_ = c.turned;
        combatants_ = c.combatants;
        ranks_ = c.ranks;
        ids_ = c.ids;
        ordered_ = c.ordered;
        first_ = c.first;
        last_ = c.last;
        armed_id_ = c.armed_id;
        armed_ = c.armed;
        // The count of copies goes back too, so that those made again get their old indexes and
        // copy_kept thins them out in the same way.
        point_ = c.index;
        threshold_ = c.threshold;
    }
    work_ = 0;
    index();
    // The same two steps as in take: the change, then perhaps a copy. d + 1 is the number of
    // changes standing once this one is done.
    for (std::size_t d = from; d < top; ++d) {
        apply(standing_[d]);
        after_change(d + 1);
    }
}

namespace {

// Whether a change's lines hold what its kind may: an application, figures
// by hand, a combatant's own figures alone, a blow's hits alone, and some
// item to take off.
bool fits_kind(EntryKind kind, const ChangeLines& l)
{
    const bool sheet = l.sheet.sets_any();
    const bool by = !l.attacker.empty();
    // Only an application tells events; in an entry of another kind they make it unreadable.
    if (kind != EntryKind::effects && !l.events.empty()) {
        return false;
    }
    switch (kind) {
    case EntryKind::effects: return !sheet;
    // By hand both the condition and the figures may be given, and even neither, but no attacker
    // and no result.
    case EntryKind::by_hand: return !by && l.result == 0;
    case EntryKind::combatant: return !by && l.result == 0 && l.c == Plight{};
    // Compared with a plight that has those hits and nothing else, so any other item makes the
    // entry unfit.
    case EntryKind::damage: return !sheet && l.result == 0 && l.c.hits != 0 && l.c == Plight{.hits = l.c.hits};
    // At least one item, and no hits: hits are changed by hand or by a blow, not cleared.
    case EntryKind::cleared: return !sheet && !by && l.result == 0 && !(l.c == Plight{}) && l.c.hits == 0;
    default: return false;
    }
}

// A figure of a change beyond what the dialogs give for its kind, in
// words ("penalità 500, fuori dai limiti (da -999 a -1)"); empty when all
// are within. What is cleared is what a combatant holds, checked there.
std::string beyond_dialogs(EntryKind kind, const ChangeLines& l)
{
    // An entry of kind combatant gets no further: its plight is empty by fits_kind, and its
    // figures were held within their ranges as they were read.
    if (kind != EntryKind::effects && kind != EntryKind::damage && kind != EntryKind::by_hand) {
        return {};
    }
    const bool hand = kind == EntryKind::by_hand;
    const Plight& c = l.c;
    std::string out;
    auto check = [&](std::string_view what, int v, int lo, int hi) {
        // Only the first figure out of range is told; once out has text the later checks do
        // nothing.
        if (out.empty() && (v < lo || v > hi)) {
            out = std::string(what) + " " + std::to_string(v) + ", fuori dai limiti (da " + std::to_string(lo) +
                  " a " + std::to_string(hi) + ")";
        }
    };
    if (c.hits != 0) {
        // By hand hits may go below zero and up to the most a combatant can carry; an application
        // or a blow gives at least 1 and no more than most_given.
        check(key_hits, c.hits, hand ? -most_typed_hits : 1, hand ? most_figure : most_given);
    }
    if (c.stun != 0) {
        check(key_stun, c.stun, 1, hand ? most_figure : most_given);
    }
    if (c.dying != 0) {
        check(key_dying, c.dying, 1, most_given);
    }
    const std::string rounds = " (Rd)";
    for (const Bleeding& b : c.bleeding) {
        check(key_bleeding, b.per_round, hand ? -most_given : 1, most_given);
        // One check does for both the delay and the rounds, since the larger of the two passes the
        // limit if either does.
        check(std::string(key_bleeding) + rounds, std::max(b.delay, b.rounds), 0, most_given);
    }
    for (const Penalty& p : c.penalties) {
        // A penalty of zero is refused as well: the highest allowed is -1. within_range drops such
        // penalties before an entry is written.
        check(key_penalty, p.amount, -most_given, -1);
        check(std::string(key_penalty) + rounds, p.rounds, 0, most_given);
    }
    for (const Reminder& r : c.reminders) {
        check(std::string(key_reminder) + rounds, r.rounds, 0, most_given);
    }
    return out;
}

}  // namespace

// Gives true when the entry was taken or has nothing to do with the fight, false with a note for
// the master when it is set aside. Every check comes before the first change, so an entry set
// aside leaves the fight as it was.
bool Fight::take(const Entry& entry, std::string& note)
{
    // Asked before the messages are put together, so that results, which change nothing here, cost
    // next to nothing.
    if (entry.kind == EntryKind::start || entry.kind == EntryKind::result) {
        return true;
    }
    const std::string where = "La voce n. " + std::to_string(entry.number) + " (" + entry.word + ")";
    const std::string unreadable = where + " non si legge: lasciata da parte.";
    ChangeLines lines;
    // A member is used again for each entry, so that its memory is not asked for anew each time;
    // it must be emptied first.
    std::vector<ChangeLines>& blocks = blocks_;
    blocks.clear();
    std::string_view key, value;
    bool by_action = false;
    std::vector<std::string> skipped;
    switch (entry.kind) {
    case EntryKind::start:
    case EntryKind::result:
        return true;
    case EntryKind::unknown:
        note = where + " non è di questo programma: lasciata da parte.";
        return false;
    case EntryKind::effects:
    case EntryKind::by_hand:
    case EntryKind::combatant:
    case EntryKind::damage:
    case EntryKind::cleared: {
        // An application holds a block of lines for each combatant it
        // touches, each checked as an entry of its own; the others one.
        std::size_t from = 0;
        while (from < entry.lines.size()) {
            std::size_t to = from + 1;
            const bool in_blocks = entry.kind == EntryKind::effects || entry.kind == EntryKind::combatant;
            while (in_blocks && to < entry.lines.size() && !entry.lines[to].starts_with(target_prefix)) {
                ++to;
            }
            if (!in_blocks) {
                to = entry.lines.size();
            }
            // An entry of one block, as every entry was once, is read in place.
            std::vector<std::string> copied;
            if (from > 0 || to < entry.lines.size()) {
                copied.assign(entry.lines.begin() + static_cast<std::ptrdiff_t>(from),
                              entry.lines.begin() + static_cast<std::ptrdiff_t>(to));
            }
            // copied is empty only when nothing was copied: to is always past from, so a copied
            // block has at least one line.
            const std::vector<std::string>& part = copied.empty() ? entry.lines : copied;
            from = to;
            if (!read_change_lines(part, lines) || !fits_kind(entry.kind, lines)) {
                // Lines that were read but do not suit the kind leave repeated empty and get the
                // general message.
                note = lines.repeated.empty() ? unreadable
                                              : where + " ripete la riga «" + lines.repeated + "»: lasciata da parte.";
                return false;
            }
            // Each combatant may have one block only. The checks below look at the fight as it is
            // before the entry, and that holds because no earlier block touches the same
            // combatant.
            if (std::any_of(blocks.begin(), blocks.end(), [&](const ChangeLines& b) { return b.name == lines.name; })) {
                note = where + " ripete la riga «" + std::string(key_target) + ": " + quote_name(lines.name) +
                       "»: lasciata da parte.";
                return false;
            }
            if (const std::string beyond = beyond_dialogs(entry.kind, lines); !beyond.empty()) {
                note = where + " ha " + beyond + ": lasciata da parte.";
                return false;
            }
            const long held = position(lines.name);
            // An application adds its reminders to those held, so both count towards the limit. By
            // hand the old ones are replaced, and only the new ones count.
            const std::size_t reminders =
                lines.c.reminders.size() +
                (entry.kind == EntryKind::effects && held >= 0
                     ? combatants_[static_cast<std::size_t>(held)].condition.reminders.size()
                     : 0);
            if (reminders > most_reminders) {
                note = where + " darebbe a " + lines.name + " più di " + std::to_string(most_reminders) +
                       " cose da tenere a mente: lasciata da parte.";
                return false;
            }
            if (entry.kind == EntryKind::cleared) {
                const long at = held;
                if (at < 0 || !holds(combatants_[static_cast<std::size_t>(at)].condition, lines.c)) {
                    note = where + " toglie da " + lines.name + " ciò che non ha: lasciata da parte.";
                    return false;
                }
            }
            // lines can be moved from because read_change_lines starts by emptying it for the next
            // block.
            blocks.push_back(std::move(lines));
        }
        // An entry with no lines at all never enters the loop.
        if (blocks.empty()) {
            note = unreadable;
            return false;
        }
        break;
    }
    case EntryKind::turn:
    case EntryKind::round: {
        // The first line; then, by action, the rule, those passed over and
        // (a round) whose turn it then is.
        int n = 0;
        if (entry.lines.empty() || !split(entry.lines[0], key, value)) {
            note = unreadable;
            return false;
        }
        if (entry.kind == EntryKind::turn ? (key != key_turn || !unquote_name(value, lines.name))
                                          : (key != key_round || !to_figure(value, n) || n < 1)) {
            note = unreadable;
            return false;
        }
        if (entry.kind == EntryKind::turn && position(lines.name) < 0) {
            note = where + " passa il turno: " + lines.name + " non è nello scontro, lasciata da parte.";
            return false;
        }
        // One line alone is a turn or a round by the old rule; anything after it must begin with
        // the line that names the new one.
        if (entry.lines.size() > 1) {
            by_action = true;
            if (entry.lines[1] != rule_line) {
                note = unreadable;
                return false;
            }
            for (std::size_t i = 2; i < entry.lines.size(); ++i) {
                std::string name;
                // A turn line is allowed only in a round and only as its last line; in any other
                // place it makes the entry unreadable.
                const bool turn_line = entry.kind == EntryKind::round && i + 1 == entry.lines.size();
                if (!split(entry.lines[i], key, value) || (key != key_skip && !(turn_line && key == key_turn)) ||
                    !unquote_name(value, name)) {
                    note = unreadable;
                    return false;
                }
                // Checked against the fight before the round is played, which is enough: a round
                // may kill someone but takes no one out.
                if (position(name) < 0) {
                    note = where + " nomina " + name + ", che non è nello scontro: lasciata da parte.";
                    return false;
                }
                if (key == key_turn) {
                    // In a round this name is whose turn it becomes; without such a line it stays
                    // empty, which is number 0 and means no one in particular.
                    lines.name = name;
                } else {
                    skipped.push_back(name);
                }
            }
        }
        break;
    }
    case EntryKind::removal:
        if (entry.lines.size() != 1 || !split(entry.lines[0], key, value) || key != key_target ||
            !unquote_name(value, lines.name)) {
            note = unreadable;
            return false;
        }
        if (position(lines.name) < 0) {
            note = where + " toglie " + lines.name + ", che non è nello scontro: lasciata da parte.";
            return false;
        }
        break;
    case EntryKind::undo: {
        int n = 0;
        if (entry.lines.size() != 1 || !split(entry.lines[0], key, value) || key != key_undo ||
            !value.starts_with("n.") || !to_int(value.substr(2), n)) {
            note = unreadable;
            return false;
        }
        if (standing_.empty()) {
            note = where + " annulla una modifica, ma non ce n'è alcuna da annullare: lasciata da parte.";
            return false;
        }
        // An undo names the change it means and must name the last one. If another change has come
        // in between, the entry is set aside and does not take back the wrong one.
        if (n != last_change()) {
            note = where + " non annulla l'ultima modifica: lasciata da parte.";
            return false;
        }
        // The undo is not itself a standing change, so it cannot be undone: a second undo takes
        // back the change before.
        undo_last();
        return true;
    }
    }
    // A turn, a round and a removal have no blocks of their own: what they need is the name in
    // lines, and they go through the same loop as one block.
    if (blocks.empty()) {
        blocks.push_back(std::move(lines));
    }
    for (ChangeLines& block : blocks) {
        Change change;
        change.number = entry.number;
        change.kind = entry.kind;
        change.program = names_.id(entry.program);
        change.name = names_.id(block.name);
        change.attacker = names_.id(block.attacker);
        change.result = block.result;
        change.hits = block.c.hits;
        // The hits live in the change, so that a plain blow leaves an empty plight and needs no
        // details in mores_.
        block.c.hits = 0;
        if (!(block.c == Plight{}) || !(block.sheet == Sheet{}) || by_action) {
            // The index that the details will have once they are pushed below; apply looks them up
            // by it, so the push has to come first.
            change.more = static_cast<std::uint32_t>(mores_.size());
            More more{std::move(block.c), block.sheet};
            more.by_action = by_action;
            for (const std::string& name : skipped) {
                more.skipped.push_back(names_.id(name));
            }
            // For a round the block's name is whose turn it then is, and apply reads it from here.
            if (entry.kind == EntryKind::round) {
                more.turn = change.name;
            }
            mores_.push_back(std::move(more));
        }
        apply(change);
        // Only effects that refer to a result are listed, so that the result can show to whom it
        // was applied.
        if (change.kind == EntryKind::effects && change.result > 0) {
            std::string events;
            for (const std::string& e : block.events) {
                events += (events.empty() ? "" : ", ") + e;
            }
            applications_.push_back({change.result, change.number, std::move(block.name), std::move(block.attacker),
                                     false, std::move(events)});
        }
        standing_.push_back(change);
        // Must come after the push, so that the copy's depth includes this change. A copy may fall
        // between two blocks of one entry: undo_last removes all the blocks together and drops
        // such a copy, which is then too deep.
        after_change(standing_.size());
    }
    return true;
}

// ---------------------------------------------------------------------------
// The game session

Session::Session(Folder& folder, std::string program, Journal::Clock clock)
    : journal_(folder, std::move(program), std::move(clock),
               {[this] { fight_.clear(); },
                [this](const Entry& e) {
                    // An entry that the fight refuses stays in the journal and only leaves a note
                    // here, to be shown when take_notes is called.
                    std::string note;
                    if (!fight_.take(e, note)) {
                        notes_.push_back(std::move(note));
                    }
                }})
{
}

const Fight& Session::fight()
{
    // Reading what other programs added changes fight_ through the listener. The reference given
    // back is to the live fight, so later calls change what it shows.
    journal_.refresh();
    return fight_;
}

std::vector<std::string> Session::take_notes()
{
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}

Status Session::record(const std::vector<std::string>& lines)
{
    Status s = journal_.append(EntryKind::result, lines);
    // The number is kept even when the disk did not take the entry, since the journal takes it in
    // memory all the same, and effects can then refer to it.
    last_recorded_ = journal_.last_number();
    return s;
}

namespace {

// A condition with every figure within what the dialogs give (by hand, or
// a result's effects), as its entry can be read back; a bleeding or a
// penalty of nothing is none.
Plight within_range(Plight c, bool by_hand)
{
    // Clamps to the same limits that beyond_dialogs checks when an entry is read; the two must
    // agree, or an entry just written would be set aside at once.
    auto fit = [](int& v, int lo, int hi) { v = std::clamp(v, lo, hi); };
    fit(c.hits, by_hand ? -most_typed_hits : 0, by_hand ? most_figure : most_given);
    fit(c.stun, 0, by_hand ? most_figure : most_given);
    fit(c.dying, 0, most_given);
    for (Bleeding& b : c.bleeding) {
        fit(b.per_round, by_hand ? -most_given : 0, most_given);
        fit(b.delay, 0, most_given);
        fit(b.rounds, 0, most_given);
    }
    // A result's bleeding below zero was brought up to zero above, so it goes away here.
    std::erase_if(c.bleeding, stopped);
    for (Penalty& p : c.penalties) {
        fit(p.amount, -most_given, 0);
        fit(p.rounds, 0, most_given);
        // A penalty above zero becomes zero, and one of zero loses its rounds as well, because
        // over asks for both to be zero before the penalty is dropped.
        p.rounds = p.amount == 0 ? 0 : p.rounds;
    }
    std::erase_if(c.penalties, over);
    for (Reminder& r : c.reminders) {
        fit(r.rounds, 0, most_given);
        r.text = clean_line(r.text);
        while (!r.text.empty() && r.text.back() == ' ') {
            r.text.pop_back();
        }
        r.text.erase(0, std::min(r.text.find_first_not_of(' '), r.text.size()));
        if (r.text.size() > 200) {
            // The cut counts bytes and may fall inside a character; clean_line makes the text
            // valid UTF-8 again.
            r.text.resize(200);
            r.text = clean_line(r.text);
        }
    }
    std::erase_if(c.reminders, [](const Reminder& r) { return !reminder_words_ok(r.text); });
    return c;
}

bool sheet_fits(const Sheet& s)
{
    // A missing figure is within any range, as unknown may be written. The limits are those of
    // read_change_lines, so what passes here can be read back.
    const auto within = [](const std::optional<int>& v, int lo, int hi) { return !v || (*v >= lo && *v <= hi); };
    return within(s.hit_points, 1, most_hit_points) && within(s.initiative, -most_initiative, most_initiative) &&
           within(s.armour, 1, most_armour) && within(s.level, 1, most_level) &&
           within(s.bonus, -most_bonus, most_bonus) && std::all_of(s.usual.begin(), s.usual.end(), usual_fits);
}

}  // namespace

std::size_t reminders_room(const Fight& fight, std::string_view name)
{
    const Combatant* k = fight.find(name);
    const std::size_t held = k == nullptr ? 0 : k->condition.reminders.size();
    // A combatant not in the fight yet has the whole room. The test before the subtraction keeps
    // it from wrapping round, as the sizes have no sign.
    return held >= most_reminders ? 0 : most_reminders - held;
}

Status Session::apply(const Applied& effects)
{
    return apply(std::vector<Applied>{effects});
}

Status Session::apply(const std::vector<Applied>& effects)
{
    // One block for each name, those given twice added together.
    std::vector<Applied> blocks;
    for (const Applied& a : effects) {
        const std::string name = clean_name(a.target);
        if (name.empty()) {
            return Status::failed(Failure::other, "nome non valido");
        }
        // Names are compared after cleaning, so one given with a blank around it joins the same
        // block. take refuses an entry with two blocks for one name, which is why they are added
        // together here.
        const auto same = std::find_if(blocks.begin(), blocks.end(), [&](const Applied& b) { return b.target == name; });
        // For a name given twice the result's number of the first stays. The reference is good
        // only for this turn of the loop, as the next may make blocks grow.
        Applied& to = same != blocks.end() ? *same : blocks.emplace_back(Applied{name, {}, {}, a.result, {}});
        add_plight(to.adds, a.adds, a.adds.hits);
        // The first attacker that is a valid name stays; one that is not valid leaves the place to
        // the next.
        if (to.attacker.empty()) {
            to.attacker = clean_name(a.attacker);
        }
        for (const std::string& e : a.events) {
            if (std::string words = reminder_words(e); !words.empty()) {
                to.events.push_back(std::move(words));
            }
        }
    }
    bool fits = true;
    const Status s = journal_.append(EntryKind::effects, [&](std::vector<std::string>& lines) {
        lines.clear();
        for (const Applied& a : blocks) {
            // Brought within range after those of the same name were added, so the sum respects
            // the limits and not just each part. It is done under the lock, when fight_ has taken
            // every entry written so far.
            Plight adds = within_range(a.adds, false);
            // Reminders with no room left are dropped here; with one too many, take would set
            // aside the whole entry.
            adds.reminders.resize(std::min(adds.reminders.size(), reminders_room(fight_, a.target)));
            const std::vector<std::string> block = effects_lines(a.target, adds, a.attacker, a.result, {}, a.events);
            lines.insert(lines.end(), block.begin(), block.end());
        }
        // No more lines than an entry read back may have.
        fits = lines.size() <= static_cast<std::size_t>(Journal::most_lines);
        // Giving false writes nothing: neither too many lines nor an empty list of effects makes
        // an entry.
        return fits && !lines.empty();
    });
    return fits ? s : Status::failed(Failure::other, "troppe righe");
}

Status Session::next_round(TurnPass& pass)
{
    pass = {};
    return journal_.append(EntryKind::round, [&](std::vector<std::string>& lines) {
        // Planned under the lock, so that the round starts from the last entry of any program. The
        // caller gets the report even when the disk refused the entry, as the journal takes it in
        // memory.
        Fight::Plan plan = fight_.plan_turn(true);
        lines = std::move(plan.lines);
        pass = std::move(plan.pass);
        return true;
    });
}

Status Session::next_round(std::vector<RoundChange>& changes)
{
    TurnPass pass;
    const Status s = next_round(pass);
    changes = std::move(pass.changes);
    return s;
}

Status Session::set(const std::string& name, const Plight& condition, const Sheet& sheet, Whom whom)
{
    const std::string clean = clean_name(name);
    if (clean.empty() || !sheet_fits(sheet)) {
        return Status::failed(Failure::other, "nome o valore non valido");
    }
    bool gone = false;
    bool fits = true;
    const Status s = journal_.append(EntryKind::by_hand, [&](std::vector<std::string>& lines) {
        // Asked under the lock, since another program may have taken the combatant out after the
        // master opened the dialog. With another value of whom, a new name enters the fight.
        gone = whom == Whom::in_fight && fight_.find(clean) == nullptr;
        Plight c = within_range(condition, true);
        // What is set by hand replaces the old reminders, so the whole limit is free and
        // reminders_room is not asked.
        c.reminders.resize(std::min(c.reminders.size(), most_reminders));
        lines = effects_lines(clean, c, {}, 0, sheet);
        // No more lines than an entry read back may have.
        fits = lines.size() <= static_cast<std::size_t>(Journal::most_lines);
        return fits && !gone;
    });
    if (gone) {
        return Status::failed(Failure::missing, std::string(not_in_fight));
    }
    return fits ? s : Status::failed(Failure::other, "troppe righe");
}

Status Session::enter(const std::string& name, const Sheet& sheet, Whom whom)
{
    const std::string clean = clean_name(name);
    if (clean.empty() || !sheet_fits(sheet)) {
        return Status::failed(Failure::other, "nome o valore non valido");
    }
    bool gone = false;
    Status s = journal_.append(EntryKind::combatant, [&](std::vector<std::string>& lines) {
        gone = whom == Whom::in_fight && fight_.find(clean) == nullptr;
        lines = effects_lines(clean, {}, {}, 0, sheet);
        return !gone;
    });
    return gone ? Status::failed(Failure::missing, std::string(not_in_fight)) : s;
}

Status Session::enter(const std::vector<std::pair<std::string, Sheet>>& sheets, Whom whom)
{
    std::vector<std::pair<std::string, Sheet>> clean;
    for (const auto& [name, sheet] : sheets) {
        std::string n = clean_name(name);
        // One bad name or figure, or a name given twice, refuses the whole list before anything is
        // written.
        if (n.empty() || !sheet_fits(sheet) ||
            std::any_of(clean.begin(), clean.end(), [&](const auto& c) { return c.first == n; })) {
            return Status::failed(Failure::other, "nome o valore non valido");
        }
        clean.emplace_back(std::move(n), sheet);
    }
    // Nothing to enter is not a failure, and no entry is written for it.
    if (clean.empty()) {
        return {};
    }
    bool gone = false;
    Status s = journal_.append(EntryKind::combatant, [&](std::vector<std::string>& lines) {
        lines.clear();
        for (const auto& [name, sheet] : clean) {
            // One taken out meanwhile by another program is left out.
            if (whom == Whom::in_fight && fight_.find(name) == nullptr) {
                gone = true;
                continue;
            }
            const std::vector<std::string> block = effects_lines(name, {}, {}, 0, sheet);
            lines.insert(lines.end(), block.begin(), block.end());
        }
        // If all of them are gone there is nothing to write. If only some are, the others are
        // entered and the caller is still told that one was missing.
        return !lines.empty();
    });
    return gone ? Status::failed(Failure::missing, std::string(not_in_fight)) : s;
}

Status Session::damage(const std::string& name, int hits, const std::string& attacker, Whom whom)
{
    const std::string clean = clean_name(name);
    // Hits out of range are refused and not brought within it: 0 gives an error, not a blow of 1.
    if (clean.empty() || hits < 1 || hits > most_given) {
        return Status::failed(Failure::other, "nome o valore non valido");
    }
    // An attacker that is no valid name becomes empty and gets no line; the blow counts all the
    // same.
    const std::string by = clean_name(attacker);
    bool gone = false;
    Status s = journal_.append(EntryKind::damage, [&](std::vector<std::string>& lines) {
        gone = whom == Whom::in_fight && fight_.find(clean) == nullptr;
        lines = effects_lines(clean, Plight{.hits = hits}, by);
        return !gone;
    });
    return gone ? Status::failed(Failure::missing, std::string(not_in_fight)) : s;
}

Status Session::clear(const std::string& name, const Item& item)
{
    bool gone = false;
    bool held = true;
    Status s = journal_.append(EntryKind::cleared, [&](std::vector<std::string>& lines) {
        const Combatant* k = fight_.find(name);
        gone = k == nullptr;
        // Checked again under the lock, because the item was listed earlier and may have run out
        // or been cleared since. held is false for a missing combatant too, so gone must be looked
        // at first below.
        held = !gone && holds(k->condition, item.alone);
        lines = effects_lines(name, item.alone);
        return held;
    });
    if (gone) {
        return Status::failed(Failure::missing, std::string(not_in_fight));
    }
    return held ? s : Status::failed(Failure::missing, "non c'è");
}

Status Session::pass_turn(TurnPass& pass)
{
    pass = {};
    bool round = false;
    const Status s = journal_.append(EntryKind::turn, [&](std::vector<std::string>& lines) {
        // With no combatants nothing is written, and the caller gets the status with an empty
        // report.
        if (fight_.combatants().empty()) {
            return false;
        }
        Fight::Plan plan = fight_.plan_turn(false);
        // append was given the kind turn, so when the plan turns out to be a round nothing is
        // written here, and a second append of the right kind follows.
        round = plan.kind == EntryKind::round;
        pass = std::move(plan.pass);
        lines = std::move(plan.lines);
        return !round;
    });
    if (!round) {
        return s;
    }
    // After the last who can act, the next round, with those passed over
    // on the way to it.
    std::vector<Skip> skipped = std::move(pass.skipped);
    const Status r = journal_.append(EntryKind::round, [&](std::vector<std::string>& lines) {
        // Planned again, as the lock was let go between the two appends and the fight may have
        // changed.
        Fight::Plan plan = fight_.plan_turn(false);
        if (plan.kind != EntryKind::round) {
            // Another program changed the fight meanwhile: the round all the same.
            plan = fight_.plan_turn(true);
            skipped.clear();
        }
        lines = std::move(plan.lines);
        pass = std::move(plan.pass);
        return true;
    });
    // Put back because pass was replaced by the second plan. The list is empty if that plan was
    // made anew after a change by another program.
    pass.skipped = std::move(skipped);
    return r;
}

Status Session::give_turn(const std::string& name, TurnPass& pass)
{
    pass = {};
    bool gone = false;
    const Status s = journal_.append(EntryKind::turn, [&](std::vector<std::string>& lines) {
        // Gives no plan for one who is not in the fight at this moment, and then nothing is
        // written.
        std::optional<Fight::Plan> plan = fight_.plan_turn_to(name);
        gone = !plan;
        if (gone) {
            return false;
        }
        pass = std::move(plan->pass);
        lines = std::move(plan->lines);
        return true;
    });
    return gone ? Status::failed(Failure::missing, std::string(not_in_fight)) : s;
}

Status Session::pass_turn(bool& round, std::vector<RoundChange>& changes)
{
    TurnPass pass;
    const Status s = pass_turn(pass);
    round = pass.round;
    changes = std::move(pass.changes);
    return s;
}

Status Session::remove(const std::string& name)
{
    bool gone = false;
    Status s = journal_.append(EntryKind::removal, [&](std::vector<std::string>& lines) {
        // The name is looked up as it is given, without cleaning, so it has to be the one the
        // fight knows.
        gone = fight_.find(name) == nullptr;
        lines = {std::string(key_target) + ": " + quote_name(name)};
        return !gone;
    });
    return gone ? Status::failed(Failure::missing, std::string(not_in_fight)) : s;
}

Status Session::undo(std::optional<Undone>& undone)
{
    undone.reset();
    return journal_.append(EntryKind::undo, [&](std::vector<std::string>& lines) {
        // Looked up under the lock, so that the number written is that of the last change and take
        // accepts it. The caller learns from undone what was taken back.
        undone = fight_.last_undone();
        if (!undone) {
            // Nothing to undo is told by the empty undone; the status does not tell it.
            return false;
        }
        lines = {std::string(key_undo) + ": n." + std::to_string(undone->number)};
        return true;
    });
}

Status Session::undo(bool& undone)
{
    std::optional<Undone> u;
    const Status s = undo(u);
    undone = u.has_value();
    return s;
}

Status Session::start_new()
{
    // The results recorded so far are in the journal left behind.
    last_recorded_ = 0;
    // The journal calls the listener's restart when it takes the new file, and that empties the
    // fight.
    return journal_.start_new();
}

}  // namespace zedul::fight
