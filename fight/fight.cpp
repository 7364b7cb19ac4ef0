/*
 * Keeps the state of a fight by replaying a journal of text entries. A Session method writes an
 * entry through journal_, then catch_up hands the entries not yet taken to Fight::take, which is
 * where the session's fight changes. Conditions pass through the journal as "key: value" lines, so
 * the writer and the reader of those lines must stay in step. Before a change take copies the
 * round and the combatants, and an undo entry puts the latest copy back. Methods that decide from
 * the current fight call catch_up inside the append callback as well, ahead of composing their
 * line.
 */
#include "fight/fight.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace zedul::fight {
namespace {

// The order must be that of State: a state's number is the index here, both when writing and when
// reading back. The words are stored in journals, so changing one makes entries that hold the old
// word unreadable.
constexpr std::array<std::string_view, state_count> state_words = {
    "a terra", "privo di sensi", "in coma", "paralizzato", "morto", "arto perso", "occhio perso", "disarmato",
};

// The keys of a change's lines, as the journal writes them.
constexpr std::string_view key_target = "bersaglio";
constexpr std::string_view key_hits = "colpi";
constexpr std::string_view key_bleeding = "Pf per round";
constexpr std::string_view key_stun = "stordito";
constexpr std::string_view key_penalty = "penalità";
constexpr std::string_view key_state = "stato";
constexpr std::string_view key_dying = "muore tra";
// This key and the next belong to entries of a single line; read_condition_lines refuses them.
constexpr std::string_view key_round = "round";
constexpr std::string_view key_undo = "annulla";

// The whole text must be one number: "12" and "+12" give 12, "12x" is refused. In that last case
// value has already been set to 12, so callers must go by the result alone.
bool to_int(std::string_view text, int& value)
{
    // from_chars takes a minus sign but no plus.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string rounds_text(int n)
{
    return std::to_string(n) + " Rd";
}

// "3 Rd" read back.
bool read_rounds(std::string_view text, int& n)
{
    // The ending is tested first, so size() - 3 cannot wrap below zero. "0 Rd" is refused, in
    // keeping with the writer, which leaves out counts of zero.
    return text.ends_with(" Rd") && to_int(text.substr(0, text.size() - 3), n) && n > 0;
}

// Takes "WORD N Rd" off the end of text ("... per 3 Rd"), if it is there.
bool take_suffix(std::string_view& text, std::string_view word, int& n)
{
    const std::string marker = " " + std::string(word) + " ";
    const std::size_t at = text.rfind(marker);
    // Unless a valid count of rounds follows the marker to the very end, text stays uncut, and the
    // caller's to_int then fails on the leftover words.
    if (at == std::string_view::npos || !read_rounds(text.substr(at + marker.size()), n)) {
        return false;
    }
    text = text.substr(0, at);
    return true;
}

// A line "key: value", split.
bool split(std::string_view line, std::string_view& key, std::string_view& value)
{
    // The first ": " divides the line, so a quoted name that itself holds ": " stays whole in the
    // value.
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

int Condition::per_round() const
{
    // Bleedings still waiting are left out: 5 a round now and 3 a round with a delay of 2 give 5,
    // and 8 once the delay has run down.
    int n = 0;
    for (const Bleeding& b : bleeding) {
        if (b.delay == 0) {
            n += b.per_round;
        }
    }
    return n;
}

int Condition::penalty() const
{
    int n = 0;
    for (const Penalty& p : penalties) {
        n += p.amount;
    }
    return n;
}

// ---------------------------------------------------------------------------
// The lines of a change

std::vector<std::string> effects_lines(const std::string& name, const Condition& c)
{
    // The target must be the first line, since the reader looks for it there. Fields at zero get
    // no line; the reader starts from an empty Condition, so they come back as zero.
    std::vector<std::string> lines;
    lines.push_back(std::string(key_target) + ": " + quote_name(name));
    auto add = [&](std::string_view key, const std::string& value) {
        lines.push_back(std::string(key) + ": " + value);
    };
    if (c.hits != 0) {
        add(key_hits, std::to_string(c.hits));
    }
    for (const Bleeding& b : c.bleeding) {
        std::string v = std::to_string(b.per_round);
        // The delay goes before the duration, as in "5 dopo 2 Rd per 3 Rd", because the reader
        // takes the endings off in the opposite order.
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
    return lines;
}

bool read_condition_lines(const std::vector<std::string>& lines, std::string& name, Condition& c)
{
    // On false, name and c may be partly filled and must not be used. Bleeding, penalty and state
    // lines add up when repeated; for hits, stun and dying the last line wins.
    c = {};
    if (lines.empty()) {
        return false;
    }
    std::string_view key, value;
    if (!split(lines[0], key, value) || key != key_target || !unquote_name(value, name)) {
        return false;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!split(lines[i], key, value)) {
            return false;
        }
        if (key == key_hits) {
            if (!to_int(value, c.hits)) {
                return false;
            }
        } else if (key == key_bleeding) {
            Bleeding b;
            // From "5 dopo 2 Rd per 3 Rd" this takes rounds = 3 and leaves "5 dopo 2 Rd"; the next
            // call takes delay = 2 and leaves "5" for to_int. In the other order neither duration
            // would parse as it should and the line would be refused.
            take_suffix(value, "per", b.rounds);
            take_suffix(value, "dopo", b.delay);
            if (!to_int(value, b.per_round)) {
                return false;
            }
            c.bleeding.push_back(b);
        } else if (key == key_stun) {
            if (!read_rounds(value, c.stun)) {
                return false;
            }
        } else if (key == key_penalty) {
            Penalty p;
            take_suffix(value, "per", p.rounds);
            if (!to_int(value, p.amount)) {
                return false;
            }
            c.penalties.push_back(p);
        } else if (key == key_state) {
            const auto at = std::find(state_words.begin(), state_words.end(), value);
            if (at == state_words.end()) {
                return false;
            }
            c.set(static_cast<State>(at - state_words.begin()));
        } else if (key == key_dying) {
            if (!read_rounds(value, c.dying)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The fight

const Combatant* Fight::find(std::string_view name) const
{
    // Names are compared exactly, case included. The pointer returned leads into combatants_, so
    // it holds only until the list changes.
    const auto at = std::find_if(combatants_.begin(), combatants_.end(),
                                 [&](const Combatant& c) { return c.name == name; });
    return at == combatants_.end() ? nullptr : &*at;
}

// The combatant of that name, added at the end of the list if new.
Combatant& Fight::combatant(const std::string& name)
{
    for (Combatant& c : combatants_) {
        if (c.name == name) {
            return c;
        }
    }
    combatants_.push_back({name, {}});
    return combatants_.back();
}

void Fight::clear()
{
    round_ = 1;
    combatants_.clear();
    history_.clear();
}

// One round on: bleeding is counted, stun and timed penalties and bleedings
// run down, and a dying one whose rounds are over is dead. The dead stay
// as they are.
std::vector<RoundChange> Fight::next_round()
{
    std::vector<RoundChange> changes;
    for (Combatant& who : combatants_) {
        Condition& c = who.condition;
        if (c.has(State::dead)) {
            continue;
        }
        RoundChange ch;
        ch.name = who.name;
        // Counted before the timers move, so a bleeding still counts in its last round. With 5 a
        // round, a delay of 1 and 2 rounds, successive calls give 0, 5 and 5 hits, and the third
        // ends it.
        ch.hits = c.per_round();
        c.hits += ch.hits;
        for (Bleeding& b : c.bleeding) {
            // Rounds are not spent while the delay runs. A bleeding whose rounds are 0 from the
            // start has no end and never enters the second branch.
            if (b.delay > 0) {
                --b.delay;
            } else if (b.rounds > 0 && --b.rounds == 0) {
                ++ch.bleeding_over;
                // Zero marks it for the erase below; erasing here would invalidate the loop's
                // iterators.
                b.per_round = 0;
            }
        }
        std::erase_if(c.bleeding, [](const Bleeding& b) { return b.per_round == 0; });
        if (c.stun > 0 && --c.stun == 0) {
            ch.stun_over = true;
        }
        for (Penalty& p : c.penalties) {
            if (p.rounds > 0 && --p.rounds == 0) {
                ++ch.penalties_over;
                p.amount = 0;
            }
        }
        // Both fields are tested, so a penalty of 0 that still has rounds to run stays until they
        // are over.
        std::erase_if(c.penalties, [](const Penalty& p) { return p.amount == 0 && p.rounds == 0; });
        // With dying at 3, the third call brings death; from then on the check at the top of the
        // loop skips this combatant.
        if (c.dying > 0 && --c.dying == 0) {
            c.set(State::dead);
            ch.died = true;
        }
        ch.dies_in = c.dying;
        // Only a combatant with something to tell is listed. One who is dying appears each round,
        // as dies_in is not zero.
        if (ch != RoundChange{who.name}) {
            changes.push_back(std::move(ch));
        }
    }
    ++round_;
    return changes;
}

std::vector<RoundChange> Fight::next_round_changes() const
{
    // The round is played on a copy, so the forecast follows the same rules as the real step and
    // leaves this fight as it was.
    Fight copy = *this;
    return copy.next_round();
}

bool Fight::take(const Entry& entry, std::string& note)
{
    // These entries leave the fight alone and put nothing in history_, so an undo passes over them
    // to the last real change.
    if (entry.kind == Kind::start || entry.kind == Kind::result) {
        return true;
    }
    const std::string where = "La voce n." + std::to_string(entry.number) + " (" + entry.word + ")";
    // Must be copied before anything below changes the fight. It reaches history_ only if the
    // entry is accepted; a refusal drops it.
    Snapshot before{round_, combatants_};
    std::string name;
    Condition c;
    switch (entry.kind) {
    case Kind::start:
    case Kind::result:
        return true;
    case Kind::unknown:
        note = where + " non è di questo programma: lasciata da parte.";
        return false;
    case Kind::effects:
    case Kind::by_hand: {
        // Read in full before combatant() is called, so an unreadable entry does not add a
        // combatant.
        if (!read_condition_lines(entry.lines, name, c)) {
            note = where + " non si legge: lasciata da parte.";
            return false;
        }
        Condition& to = combatant(name).condition;
        // An entry by hand replaces the whole condition; effects are added to what is there, so a
        // stun of 2 and then one of 3 make 5.
        if (entry.kind == Kind::by_hand) {
            to = c;
            break;
        }
        to.hits += c.hits;
        to.bleeding.insert(to.bleeding.end(), c.bleeding.begin(), c.bleeding.end());
        to.stun += c.stun;
        to.penalties.insert(to.penalties.end(), c.penalties.begin(), c.penalties.end());
        to.states = static_cast<std::uint16_t>(to.states | c.states);
        if (c.dying > 0) {
            // Zero means not dying, so a plain min would lose the new count: 0 and 5 give 5, while
            // 5 and 3 give 3.
            to.dying = to.dying == 0 ? c.dying : std::min(to.dying, c.dying);
        }
        break;
    }
    case Kind::round: {
        std::string_view key, value;
        int n = 0;
        if (entry.lines.size() != 1 || !split(entry.lines[0], key, value) || key != key_round ||
            !to_int(value, n)) {
            note = where + " non si legge: lasciata da parte.";
            return false;
        }
        // The entry holds no losses; they are worked out again at each replay. Changing the rules
        // of next_round therefore changes what existing journals lead to.
        next_round();
        break;
    }
    case Kind::removal: {
        std::string_view key, value;
        if (entry.lines.size() != 1 || !split(entry.lines[0], key, value) || key != key_target ||
            !unquote_name(value, name) || find(name) == nullptr) {
            note = where + " non si legge: lasciata da parte.";
            return false;
        }
        std::erase_if(combatants_, [&](const Combatant& k) { return k.name == name; });
        break;
    }
    case Kind::undo: {
        std::string_view key, value;
        int n = 0;
        // The undo must name the latest change still standing, so one written against an older
        // state of the fight is refused.
        if (entry.lines.size() != 1 || !split(entry.lines[0], key, value) || key != key_undo ||
            !value.starts_with("n.") || !to_int(value.substr(2), n) || n != last_change()) {
            note = where + " non annulla l'ultima modifica: lasciata da parte.";
            return false;
        }
        // Both values are taken out before pop_back destroys the snapshot. The undo itself is not
        // added to history_, so after changes 4 and 5 a first undo names 5 and the next names 4.
        round_ = history_.back().before.round;
        combatants_ = std::move(history_.back().before.combatants);
        history_.pop_back();
        return true;
    }
    }
    history_.push_back({entry.number, std::move(before)});
    return true;
}

// ---------------------------------------------------------------------------
// The game session

Session::Session(Folder& folder, std::string program, Journal::Clock clock)
    : journal_(folder, std::move(program), std::move(clock))
{
    catch_up();
}

// Takes into the fight the entries that the journal read since.
void Session::catch_up()
{
    // A new generation means that the entries taken so far no longer count: the fight is emptied
    // and replayed from the first entry.
    if (journal_.generation() != generation_) {
        generation_ = journal_.generation();
        fight_.clear();
        taken_ = 0;
    }
    const std::vector<Entry>& entries = journal_.entries();
    // taken_ moves on past a refused entry too, so it is noted once and does not hold up those
    // after it.
    for (; taken_ < entries.size(); ++taken_) {
        std::string note;
        if (!fight_.take(entries[taken_], note)) {
            notes_.push_back(note);
        }
    }
}

const Fight& Session::fight()
{
    journal_.refresh();
    catch_up();
    return fight_;
}

std::vector<std::string> Session::take_notes()
{
    std::vector<std::string> out;
    // The swap leaves notes_ empty, so each note is handed out once.
    out.swap(notes_);
    return out;
}

Status Session::record(const std::vector<std::string>& lines)
{
    const Status s = journal_.append(Kind::result, lines);
    catch_up();
    return s;
}

Status Session::apply(const Effects& effects)
{
    const std::string name = clean_name(effects.target);
    // clean_name gives an empty string for a name it refuses, and nothing is then written.
    if (name.empty()) {
        return Status::failed(Failure::other, "nome non valido");
    }
    const Status s = journal_.append(Kind::effects, [&](const std::vector<Entry>&, std::vector<std::string>& lines) {
        lines = effects_lines(name, effects.adds);
        return true;
    });
    catch_up();
    return s;
}

Status Session::next_round(std::vector<RoundChange>& changes)
{
    const Status s = journal_.append(Kind::round, [&](const std::vector<Entry>&, std::vector<std::string>& lines) {
        catch_up();
        // Only a forecast for the caller: fight_ moves on when catch_up takes the written entry.
        // In round 3 the line is "round: 4".
        changes = fight_.next_round_changes();
        lines = {std::string(key_round) + ": " + std::to_string(fight_.round() + 1)};
        return true;
    });
    catch_up();
    return s;
}

Status Session::set(const std::string& name, const Condition& condition)
{
    const std::string clean = clean_name(name);
    if (clean.empty()) {
        return Status::failed(Failure::other, "nome non valido");
    }
    const Status s = journal_.append(Kind::by_hand, [&](const std::vector<Entry>&, std::vector<std::string>& lines) {
        // An empty condition gives the target line alone, which reads back as a combatant with
        // nothing wrong.
        lines = effects_lines(clean, condition);
        return true;
    });
    catch_up();
    return s;
}

Status Session::remove(const std::string& name)
{
    bool there = false;
    Status s = journal_.append(Kind::removal, [&](const std::vector<Entry>&, std::vector<std::string>& lines) {
        catch_up();
        there = fight_.find(name) != nullptr;
        lines = {std::string(key_target) + ": " + quote_name(name)};
        return there;
    });
    catch_up();
    // The journal's own failure comes first; a missing combatant is reported only when append
    // itself reports none.
    if (!there && s) {
        return Status::failed(Failure::missing, "combattente assente");
    }
    return s;
}

Status Session::undo(bool& undone)
{
    undone = false;
    const Status s = journal_.append(Kind::undo, [&](const std::vector<Entry>&, std::vector<std::string>& lines) {
        catch_up();
        const int last = fight_.last_change();
        // Zero stands for no change to undo; undone then stays false, which tells the caller so
        // even if the status is good.
        if (last == 0) {
            return false;
        }
        lines = {std::string(key_undo) + ": n." + std::to_string(last)};
        undone = true;
        return true;
    });
    catch_up();
    return s;
}

Status Session::start_new()
{
    const Status s = journal_.start_new();
    catch_up();
    return s;
}

}  // namespace zedul::fight
