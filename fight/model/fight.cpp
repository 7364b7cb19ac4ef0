#include "fight/model/fight.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "core/text/text.hpp"

namespace zedul::fight {
namespace {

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
constexpr std::string_view key_round = "round";
constexpr std::string_view key_undo = "annulla";

// A whole number of a change's entry within least..most. One '+' may come
// before it, before a '-' as well: "+-3" reads as -3, as it always has.
bool to_int(std::string_view text, int& value, int least = std::numeric_limits<int>::min(),
            int most = std::numeric_limits<int>::max())
{
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    const auto n = parse_whole(text, least, most);
    if (!n) {
        return false;
    }
    value = static_cast<int>(*n);
    return true;
}

// A sum of figures, stopped at the largest a combatant can carry.
int capped(long long v)
{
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
    return text.ends_with(" Rd") && to_figure(text.substr(0, text.size() - 3), n) && n > 0;
}

// Takes "WORD N Rd" off the end of text ("... per 3 Rd"), if it is there.
bool take_suffix(std::string_view& text, std::string_view word, int& n)
{
    const std::string marker = " " + std::string(word) + " ";
    const std::size_t at = text.rfind(marker);
    if (at == std::string_view::npos || !read_rounds(text.substr(at + marker.size()), n)) {
        return false;
    }
    text = text.substr(0, at);
    return true;
}

// A line "key: value", split.
bool split(std::string_view line, std::string_view& key, std::string_view& value)
{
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
        if (b.delay == 0) {
            n = capped(n + b.per_round);
        }
    }
    return static_cast<int>(n);
}

int Plight::penalty() const
{
    long long n = 0;
    for (const Penalty& p : penalties) {
        n = capped(n + p.amount);
    }
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// The lines of a change

std::vector<std::string> effects_lines(const std::string& name, const Plight& c)
{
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

bool read_condition_lines(const std::vector<std::string>& lines, std::string& name, Plight& c)
{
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
            if (!to_figure(value, c.hits)) {
                return false;
            }
        } else if (key == key_bleeding) {
            Bleeding b;
            take_suffix(value, "per", b.rounds);
            take_suffix(value, "dopo", b.delay);
            if (!to_figure(value, b.per_round)) {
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
            if (!to_figure(value, p.amount)) {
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

namespace {

// Changes between the copies of the fight that undo goes back to, at the
// least; further back they lie further apart, so that there are only a
// few dozen of them however long the fight.
constexpr std::size_t copy_every = 32;

// The largest power of two not above n (n > 0).
std::size_t floor_power(std::size_t n)
{
    std::size_t p = 1;
    while (p <= n / 2) {
        p *= 2;
    }
    return p;
}

// Whether the copy made when depth changes stood is still kept once top
// of them stand: one in every 2^k copies is, where 2^k grows with how far
// back it lies.
bool copy_kept(std::size_t depth, std::size_t top)
{
    const std::size_t k = depth / copy_every;
    return (k % floor_power((top - depth) / copy_every + 1)) == 0;
}

}  // namespace

const Combatant* Fight::find(std::string_view name) const
{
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
    standing_.clear();
    copies_.clear();
}

std::optional<Undone> Fight::last_undone() const
{
    if (standing_.empty()) {
        return std::nullopt;
    }
    const Change& c = standing_.back();
    return Undone{c.number, std::string(kind_word(c.kind)), c.program};
}

// One round on: bleeding is counted, stun and timed penalties and bleedings
// run down, and a dying one whose rounds are over is dead. The dead stay
// as they are. When told, gives what it did to each.
std::vector<RoundChange> Fight::next_round(bool told)
{
    std::vector<RoundChange> changes;
    for (Combatant& who : combatants_) {
        Plight& c = who.condition;
        if (c.has(State::dead)) {
            continue;
        }
        RoundChange ch;
        ch.hits = c.per_round();
        c.hits = capped(static_cast<long long>(c.hits) + ch.hits);
        for (Bleeding& b : c.bleeding) {
            if (b.delay > 0) {
                --b.delay;
            } else if (b.rounds > 0 && --b.rounds == 0) {
                ++ch.bleeding_over;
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
        std::erase_if(c.penalties, [](const Penalty& p) { return p.amount == 0 && p.rounds == 0; });
        if (c.dying > 0 && --c.dying == 0) {
            c.set(State::dead);
            ch.died = true;
        }
        ch.dies_in = c.dying;
        if (told && ch != RoundChange{}) {
            ch.name = who.name;
            changes.push_back(std::move(ch));
        }
    }
    round_ = std::min(round_ + 1, most_figure);
    return changes;
}

std::vector<RoundChange> Fight::next_round_changes() const
{
    Fight copy;
    copy.round_ = round_;
    copy.combatants_ = combatants_;
    return copy.next_round(true);
}

// Does a change again, as its entry was first taken.
void Fight::apply(const Change& change)
{
    switch (change.kind) {
    case EntryKind::effects: {
        Plight& to = combatant(change.name).condition;
        const Plight& c = change.c;
        to.hits = capped(static_cast<long long>(to.hits) + c.hits);
        to.bleeding.insert(to.bleeding.end(), c.bleeding.begin(), c.bleeding.end());
        to.stun = capped(static_cast<long long>(to.stun) + c.stun);
        to.penalties.insert(to.penalties.end(), c.penalties.begin(), c.penalties.end());
        to.states = static_cast<std::uint16_t>(to.states | c.states);
        if (c.dying > 0) {
            to.dying = to.dying == 0 ? c.dying : std::min(to.dying, c.dying);
        }
        break;
    }
    case EntryKind::by_hand:
        combatant(change.name).condition = change.c;
        break;
    case EntryKind::round:
        next_round(false);
        break;
    case EntryKind::removal:
        std::erase_if(combatants_, [&](const Combatant& k) { return k.name == change.name; });
        break;
    default:
        break;
    }
}

// After a change is taken: a copy of the fight at every copy_every
// changes, and those further back thinned out.
void Fight::keep_copies()
{
    const std::size_t top = standing_.size();
    if (top % copy_every == 0) {
        copies_.push_back({top, round_, combatants_});
    }
    std::erase_if(copies_, [&](const Copy& c) { return !copy_kept(c.depth, top); });
}

// Takes back the last change standing: back to the latest copy below it,
// then the changes after that copy done again.
void Fight::undo_last()
{
    standing_.pop_back();
    const std::size_t top = standing_.size();
    while (!copies_.empty() && copies_.back().depth > top) {
        copies_.pop_back();
    }
    std::size_t from = 0;
    if (copies_.empty()) {
        round_ = 1;
        combatants_.clear();
    } else {
        from = copies_.back().depth;
        round_ = copies_.back().round;
        combatants_ = copies_.back().combatants;
    }
    for (std::size_t d = from; d < top; ++d) {
        apply(standing_[d]);
        const std::size_t depth = d + 1;
        if (depth % copy_every == 0 && copy_kept(depth, top)) {
            copies_.push_back({depth, round_, combatants_});
        }
    }
}

bool Fight::take(const Entry& entry, std::string& note)
{
    if (entry.kind == EntryKind::start || entry.kind == EntryKind::result) {
        return true;
    }
    const std::string where = "La voce n." + std::to_string(entry.number) + " (" + entry.word + ")";
    const std::string unreadable = where + " non si legge: lasciata da parte.";
    Change change;
    change.number = entry.number;
    change.kind = entry.kind;
    change.program = entry.program;
    std::string_view key, value;
    switch (entry.kind) {
    case EntryKind::start:
    case EntryKind::result:
        return true;
    case EntryKind::unknown:
        note = where + " non è di questo programma: lasciata da parte.";
        return false;
    case EntryKind::effects:
    case EntryKind::by_hand:
        if (!read_condition_lines(entry.lines, change.name, change.c)) {
            note = unreadable;
            return false;
        }
        break;
    case EntryKind::round: {
        int n = 0;
        if (entry.lines.size() != 1 || !split(entry.lines[0], key, value) || key != key_round ||
            !to_figure(value, n) || n < 1) {
            note = unreadable;
            return false;
        }
        break;
    }
    case EntryKind::removal:
        if (entry.lines.size() != 1 || !split(entry.lines[0], key, value) || key != key_target ||
            !unquote_name(value, change.name)) {
            note = unreadable;
            return false;
        }
        if (find(change.name) == nullptr) {
            note = where + " toglie " + change.name + ", che non è nello scontro: lasciata da parte.";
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
        if (n != last_change()) {
            note = where + " non annulla l'ultima modifica: lasciata da parte.";
            return false;
        }
        undo_last();
        return true;
    }
    }
    apply(change);
    standing_.push_back(std::move(change));
    keep_copies();
    return true;
}

// ---------------------------------------------------------------------------
// The game session

Session::Session(Folder& folder, std::string program, Journal::Clock clock)
    : journal_(folder, std::move(program), std::move(clock),
               {[this] { fight_.clear(); },
                [this](const Entry& e) {
                    std::string note;
                    if (!fight_.take(e, note)) {
                        notes_.push_back(std::move(note));
                    }
                }})
{
}

const Fight& Session::fight()
{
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
    return journal_.append(EntryKind::result, lines);
}

namespace {

// A condition with every figure within the fight's range, as its entry
// can be read back.
Plight within_range(Plight c)
{
    auto fit = [](int& v) { v = capped(v); };
    fit(c.hits);
    fit(c.stun);
    fit(c.dying);
    for (Bleeding& b : c.bleeding) {
        fit(b.per_round);
        fit(b.delay);
        fit(b.rounds);
    }
    for (Penalty& p : c.penalties) {
        fit(p.amount);
        fit(p.rounds);
    }
    return c;
}

}  // namespace

Status Session::apply(const Applied& effects)
{
    const std::string name = clean_name(effects.target);
    if (name.empty()) {
        return Status::failed(Failure::other, "nome non valido");
    }
    return journal_.append(EntryKind::effects, [&](std::vector<std::string>& lines) {
        lines = effects_lines(name, within_range(effects.adds));
        return true;
    });
}

Status Session::next_round(std::vector<RoundChange>& changes)
{
    return journal_.append(EntryKind::round, [&](std::vector<std::string>& lines) {
        changes = fight_.next_round_changes();
        lines = {std::string(key_round) + ": " + std::to_string(std::min(fight_.round() + 1, most_figure))};
        return true;
    });
}

Status Session::set(const std::string& name, const Plight& condition)
{
    const std::string clean = clean_name(name);
    if (clean.empty()) {
        return Status::failed(Failure::other, "nome non valido");
    }
    return journal_.append(EntryKind::by_hand, [&](std::vector<std::string>& lines) {
        lines = effects_lines(clean, within_range(condition));
        return true;
    });
}

Status Session::remove(const std::string& name)
{
    bool there = false;
    Status s = journal_.append(EntryKind::removal, [&](std::vector<std::string>& lines) {
        there = fight_.find(name) != nullptr;
        lines = {std::string(key_target) + ": " + quote_name(name)};
        return there;
    });
    if (!there && s) {
        return Status::failed(Failure::missing, "combattente assente");
    }
    return s;
}

Status Session::undo(std::optional<Undone>& undone)
{
    undone.reset();
    return journal_.append(EntryKind::undo, [&](std::vector<std::string>& lines) {
        undone = fight_.last_undone();
        if (!undone) {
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
    return journal_.start_new();
}

}  // namespace zedul::fight
