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
constexpr std::string_view key_hits = "Pf";
// The key of the hits in the journals of the first version, read still.
constexpr std::string_view key_hits_before = "colpi";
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
constexpr std::string_view key_turn = "turno";
constexpr std::string_view unknown_hit_points = "ignoti";
constexpr std::string_view no_initiative = "nessuna";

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

std::string reminder_text(const Reminder& r)
{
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
    for (const Reminder& r : c.reminders) {
        add(key_reminder, reminder_line(r));
    }
}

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
}

std::string target_line(const std::string& name) { return std::string(key_target) + ": " + quote_name(name); }

// A reminder's words as an entry keeps them: a line's text, which no
// cleaning changes, and not empty.
bool reminder_words_ok(std::string_view text)
{
    return !text.empty() && text.size() <= 200 && clean_line(text) == text && text.front() != ' ' &&
           text.back() != ' ';
}

}  // namespace

std::vector<std::string> effects_lines(const std::string& name, const Plight& c, const std::string& attacker,
                                       int result, const Sheet& sheet)
{
    std::vector<std::string> lines{target_line(name)};
    if (!attacker.empty()) {
        lines.push_back(std::string(key_attacker) + ": " + quote_name(attacker));
    }
    if (result > 0) {
        lines.push_back(std::string(key_result) + ": n." + std::to_string(result));
    }
    sheet_lines(sheet, lines);
    plight_lines(c, lines);
    return lines;
}

bool read_change_lines(const std::vector<std::string>& lines, ChangeLines& ch)
{
    ch = {};
    Plight& c = ch.c;
    if (lines.empty()) {
        return false;
    }
    std::string_view key, value;
    if (!split(lines[0], key, value) || key != key_target || !unquote_name(value, ch.name)) {
        return false;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!split(lines[i], key, value)) {
            return false;
        }
        if (key == key_hits || key == key_hits_before) {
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
        } else if (key == key_reminder) {
            Reminder r;
            take_suffix(value, "per", r.rounds);
            if (!reminder_words_ok(value)) {
                return false;
            }
            r.text = std::string(value);
            c.reminders.push_back(std::move(r));
        } else if (key == key_attacker && i == 1) {
            if (!unquote_name(value, ch.attacker)) {
                return false;
            }
        } else if (key == key_result && ch.result == 0) {
            if (!value.starts_with("n.") || !to_int(value.substr(2), ch.result, 1, Journal::most_number)) {
                return false;
            }
        } else if (key == key_hit_points && !ch.sheet.sets_hit_points) {
            ch.sheet.sets_hit_points = true;
            int n = 0;
            if (value == unknown_hit_points) {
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
                ch.sheet.initiative.reset();
            } else if (to_int(value, n, -most_initiative, most_initiative)) {
                ch.sheet.initiative = n;
            } else {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool read_condition_lines(const std::vector<std::string>& lines, std::string& name, Plight& c)
{
    ChangeLines ch;
    const bool ok = read_change_lines(lines, ch);
    name = std::move(ch.name);
    c = std::move(ch.c);
    return ok;
}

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
    if ((c.states & what.states) != what.states || (what.dying > 0 && c.dying != what.dying) ||
        (what.stun > 0 && c.stun != what.stun) || what.hits != 0) {
        return false;
    }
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

void put_sheet(Combatant& k, const Sheet& sheet)
{
    if (sheet.sets_hit_points) {
        k.hit_points = sheet.hit_points;
    }
    if (sheet.sets_initiative) {
        k.initiative = sheet.initiative;
    }
}

}  // namespace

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

void Fight::put_in_order()
{
    std::stable_sort(combatants_.begin(), combatants_.end(), [](const Combatant& a, const Combatant& b) {
        if (a.initiative.has_value() != b.initiative.has_value()) {
            return a.initiative.has_value();
        }
        return a.initiative.has_value() && *a.initiative > *b.initiative;
    });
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
    if (!turned_ && std::none_of(combatants_.begin(), combatants_.end(),
                                 [](const Combatant& k) { return k.initiative.has_value(); })) {
        return nullptr;
    }
    if (const Combatant* k = find(turn_); k != nullptr) {
        return k;
    }
    for (const Combatant& k : combatants_) {
        if (!k.condition.has(State::dead)) {
            return &k;
        }
    }
    return &combatants_.front();
}

const Combatant* Fight::next_on_turn() const
{
    const Combatant* now = on_turn();
    std::size_t from = 0;
    if (now != nullptr) {
        from = static_cast<std::size_t>(now - combatants_.data()) + 1;
    }
    for (std::size_t i = from; i < combatants_.size(); ++i) {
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
        if (a.result == result) {
            out.push_back(a);
        }
    }
    return out;
}

std::string Fight::last_attacker() const
{
    for (auto c = standing_.rbegin(); c != standing_.rend(); ++c) {
        if (!c->attacker.empty()) {
            return c->attacker;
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
    applications_.clear();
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
        std::vector<Reminder> kept;
        for (Reminder& r : c.reminders) {
            if (r.rounds > 0 && --r.rounds == 0) {
                ch.reminders_over.push_back(std::move(r.text));
            } else {
                kept.push_back(std::move(r));
            }
        }
        c.reminders = std::move(kept);
        if (told && ch != RoundChange{}) {
            ch.name = who.name;
            changes.push_back(std::move(ch));
        }
    }
    round_ = std::min(round_ + 1, most_figure);
    turn_.clear();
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
        to.reminders.insert(to.reminders.end(), c.reminders.begin(), c.reminders.end());
        break;
    }
    case EntryKind::damage: {
        Plight& to = combatant(change.name).condition;
        to.hits = capped(static_cast<long long>(to.hits) + change.c.hits);
        break;
    }
    case EntryKind::by_hand:
    case EntryKind::combatant: {
        Combatant& k = combatant(change.name);
        if (change.kind == EntryKind::by_hand) {
            k.condition = change.c;
        }
        put_sheet(k, change.sheet);
        if (change.sheet.sets_initiative) {
            put_in_order();
        }
        break;
    }
    case EntryKind::cleared:
        take_off(combatant(change.name).condition, change.c);
        break;
    case EntryKind::turn:
        turn_ = change.name;
        turned_ = true;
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
        copies_.push_back({top, round_, turn_, turned_, combatants_});
    }
    std::erase_if(copies_, [&](const Copy& c) { return !copy_kept(c.depth, top); });
}

// Takes back the last change standing: back to the latest copy below it,
// then the changes after that copy done again.
void Fight::undo_last()
{
    const int number = standing_.back().number;
    for (auto a = applications_.rbegin(); a != applications_.rend() && a->change >= number; ++a) {
        if (a->change == number) {
            a->undone = true;
        }
    }
    standing_.pop_back();
    const std::size_t top = standing_.size();
    while (!copies_.empty() && copies_.back().depth > top) {
        copies_.pop_back();
    }
    std::size_t from = 0;
    if (copies_.empty()) {
        round_ = 1;
        turn_.clear();
        turned_ = false;
        combatants_.clear();
    } else {
        from = copies_.back().depth;
        round_ = copies_.back().round;
        turn_ = copies_.back().turn;
        turned_ = copies_.back().turned;
        combatants_ = copies_.back().combatants;
    }
    for (std::size_t d = from; d < top; ++d) {
        apply(standing_[d]);
        const std::size_t depth = d + 1;
        if (depth % copy_every == 0 && copy_kept(depth, top)) {
            copies_.push_back({depth, round_, turn_, turned_, combatants_});
        }
    }
}

namespace {

// Whether a change's lines hold what its kind may: an application, figures
// by hand, a combatant's own figures alone, a blow's hits alone, and some
// item to take off.
bool fits_kind(EntryKind kind, const ChangeLines& l)
{
    const bool sheet = l.sheet.sets_hit_points || l.sheet.sets_initiative;
    const bool by = !l.attacker.empty();
    switch (kind) {
    case EntryKind::effects: return !sheet;
    case EntryKind::by_hand: return !by && l.result == 0;
    case EntryKind::combatant: return !by && l.result == 0 && l.c == Plight{};
    case EntryKind::damage: return !sheet && l.result == 0 && l.c.hits != 0 && l.c == Plight{.hits = l.c.hits};
    case EntryKind::cleared: return !sheet && !by && l.result == 0 && !(l.c == Plight{}) && l.c.hits == 0;
    default: return false;
    }
}

}  // namespace

bool Fight::take(const Entry& entry, std::string& note)
{
    if (entry.kind == EntryKind::start || entry.kind == EntryKind::result) {
        return true;
    }
    const std::string where = "La voce n. " + std::to_string(entry.number) + " (" + entry.word + ")";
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
    case EntryKind::combatant:
    case EntryKind::damage:
    case EntryKind::cleared: {
        ChangeLines lines;
        if (!read_change_lines(entry.lines, lines) || !fits_kind(entry.kind, lines)) {
            note = unreadable;
            return false;
        }
        change.name = std::move(lines.name);
        change.c = std::move(lines.c);
        change.sheet = lines.sheet;
        change.attacker = std::move(lines.attacker);
        change.result = lines.result;
        if (entry.kind == EntryKind::cleared) {
            const Combatant* k = find(change.name);
            if (k == nullptr || !holds(k->condition, change.c)) {
                note = where + " toglie da " + change.name + " ciò che non ha: lasciata da parte.";
                return false;
            }
        }
        break;
    }
    case EntryKind::turn:
        if (entry.lines.size() != 1 || !split(entry.lines[0], key, value) || key != key_turn ||
            !unquote_name(value, change.name)) {
            note = unreadable;
            return false;
        }
        if (find(change.name) == nullptr) {
            note = where + " passa il turno: " + change.name + " non è nello scontro, lasciata da parte.";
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
    if (change.kind == EntryKind::effects && change.result > 0) {
        applications_.push_back({change.result, change.number, change.name, change.attacker, false});
    }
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
    Status s = journal_.append(EntryKind::result, lines);
    last_recorded_ = journal_.last_number();
    return s;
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
    for (Reminder& r : c.reminders) {
        fit(r.rounds);
        r.rounds = std::max(r.rounds, 0);
        r.text = clean_line(r.text);
        while (!r.text.empty() && r.text.back() == ' ') {
            r.text.pop_back();
        }
        r.text.erase(0, std::min(r.text.find_first_not_of(' '), r.text.size()));
        if (r.text.size() > 200) {
            r.text.resize(200);
            r.text = clean_line(r.text);
        }
    }
    std::erase_if(c.reminders, [](const Reminder& r) { return !reminder_words_ok(r.text); });
    return c;
}

bool sheet_fits(const Sheet& s)
{
    return (!s.hit_points || (*s.hit_points >= 1 && *s.hit_points <= most_hit_points)) &&
           (!s.initiative || (*s.initiative >= -most_initiative && *s.initiative <= most_initiative));
}

}  // namespace

Status Session::apply(const Applied& effects)
{
    const std::string name = clean_name(effects.target);
    if (name.empty()) {
        return Status::failed(Failure::other, "nome non valido");
    }
    const std::string attacker = clean_name(effects.attacker);
    return journal_.append(EntryKind::effects, [&](std::vector<std::string>& lines) {
        lines = effects_lines(name, within_range(effects.adds), attacker, effects.result);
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

Status Session::set(const std::string& name, const Plight& condition, const Sheet& sheet, Whom whom)
{
    const std::string clean = clean_name(name);
    if (clean.empty() || !sheet_fits(sheet)) {
        return Status::failed(Failure::other, "nome o valore non valido");
    }
    bool gone = false;
    Status s = journal_.append(EntryKind::by_hand, [&](std::vector<std::string>& lines) {
        gone = whom == Whom::in_fight && fight_.find(clean) == nullptr;
        lines = effects_lines(clean, within_range(condition), {}, 0, sheet);
        return !gone;
    });
    return gone ? Status::failed(Failure::missing, std::string(not_in_fight)) : s;
}

Status Session::enter(const std::string& name, const Sheet& sheet)
{
    const std::string clean = clean_name(name);
    if (clean.empty() || !sheet_fits(sheet)) {
        return Status::failed(Failure::other, "nome o valore non valido");
    }
    return journal_.append(EntryKind::combatant, [&](std::vector<std::string>& lines) {
        lines = effects_lines(clean, {}, {}, 0, sheet);
        return true;
    });
}

Status Session::damage(const std::string& name, int hits, const std::string& attacker, Whom whom)
{
    const std::string clean = clean_name(name);
    if (clean.empty() || hits == 0 || hits < -most_figure || hits > most_figure) {
        return Status::failed(Failure::other, "nome o valore non valido");
    }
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
        held = !gone && holds(k->condition, item.alone);
        lines = effects_lines(name, item.alone);
        return held;
    });
    if (gone) {
        return Status::failed(Failure::missing, std::string(not_in_fight));
    }
    return held ? s : Status::failed(Failure::missing, "non c'è");
}

Status Session::pass_turn(bool& round, std::vector<RoundChange>& changes)
{
    round = false;
    changes.clear();
    bool last = false;
    const Status s = journal_.append(EntryKind::turn, [&](std::vector<std::string>& lines) {
        // With no one on turn yet, the first of the order that is alive.
        const Combatant* next = fight_.next_on_turn();
        last = next == nullptr;
        if (last) {
            return false;
        }
        lines = {std::string(key_turn) + ": " + quote_name(next->name)};
        return true;
    });
    if (!last || fight_.combatants().empty()) {
        return s;
    }
    // After the last of the round, the next round.
    round = true;
    return next_round(changes);
}

Status Session::remove(const std::string& name)
{
    bool gone = false;
    Status s = journal_.append(EntryKind::removal, [&](std::vector<std::string>& lines) {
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
    // The results recorded so far are in the journal left behind.
    last_recorded_ = 0;
    return journal_.start_new();
}

}  // namespace zedul::fight
