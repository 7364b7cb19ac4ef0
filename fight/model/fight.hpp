// The fight: the combatants by name with what the results did to them,
// and the round. It is what reading the journal gives: every change is an
// entry (applied effects, next round, figures by hand, a combatant taken
// out, undo), and the fight is those entries replayed in order. The effects
// come resolved: a row's conditions answered and its chances rolled by the
// caller, so that nothing here asks or rolls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fight/journal/journal.hpp"

namespace zedul::fight {

// Hits lost at every round: from the next round on, after delay rounds,
// for rounds rounds (0 until healed).
struct Bleeding {
    int per_round = 0;
    int delay = 0;
    int rounds = 0;

    bool operator==(const Bleeding&) const = default;
};

// A penalty to activity (a negative amount) for rounds rounds (0 lasting).
struct Penalty {
    int amount = 0;
    int rounds = 0;

    bool operator==(const Penalty&) const = default;
};

// The states a row can leave a combatant in. Dying is not among them: it
// is a count of rounds (Plight::dying).
enum class State : std::uint8_t { down, unconscious, coma, paralysed, dead, limb_lost, eye_lost, disarmed };
inline constexpr int state_count = 8;

// The word of a state, as the journal and the screen write it: "a terra".
std::string_view state_word(State state);

// What a row gives that the fight does not count, kept on the combatant in
// its words until the master takes it off: "privo di sensi 4 ore", "arma
// conficcata". One that lasts rounds is counted down by the next round and
// goes when they are over (0: it stays).
struct Reminder {
    std::string text{};
    int rounds = 0;

    bool operator==(const Reminder&) const = default;
};

// A reminder in words, with the rounds it has left: "arma conficcata per
// 2 Rd"; one whose words name a round already ("perde il Rd") alone.
std::string reminder_text(const Reminder& reminder);

// What weighs on a combatant; the same figures are what an effect adds.
struct Plight {
    int hits = 0;                     // hits taken
    std::vector<Bleeding> bleeding{};
    int stun = 0;                     // rounds of stun left
    std::vector<Penalty> penalties{};
    std::uint16_t states = 0;         // one bit per State
    int dying = 0;                    // dies when these rounds are over; 0 not dying
    std::vector<Reminder> reminders{};

    bool has(State s) const { return (states & bit(s)) != 0; }
    void set(State s) { states = static_cast<std::uint16_t>(states | bit(s)); }
    // The hits lost at the next round, and the penalty to activity now.
    int per_round() const;
    int penalty() const;

    static std::uint16_t bit(State s) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(s)); }
    bool operator==(const Plight&) const = default;
};

// The most hit points and the widest initiative the master can give.
inline constexpr int most_hit_points = 9999;
inline constexpr int most_initiative = 999;

// The answers last given to a program's questions for a combatant's own
// action, which the next one started from the fight screen takes again:
// the program ("kelto"), whether the action had a target, and the answers
// of its choices in the order they were asked.
struct Usual {
    std::string program{};
    bool targeted = true;
    std::vector<int> answers{};

    bool operator==(const Usual&) const = default;
};

// The most usual answers one program's action keeps, and their range.
inline constexpr std::size_t most_usual_answers = 16;
inline constexpr int most_usual_answer = 999;

// What the fight knows of a combatant for the consultations made for it
// or on it: its armour (1 to 5, as the armour panel numbers them), its
// level and its bonus for resistance rolls, and its usual answers, one
// set for each program it acted with.
struct Profile {
    std::optional<int> armour{};
    std::optional<int> level{};
    std::optional<int> bonus{};
    std::vector<Usual> usual{};

    // The usual answers for a program, or none.
    const Usual* usual_of(std::string_view program) const;

    bool operator==(const Profile&) const = default;
};

// The ranges of a profile's figures.
inline constexpr int most_armour = 5;
inline constexpr int most_level = 15;
inline constexpr int most_bonus = 999;

struct Combatant {
    std::string name{};
    Plight condition;
    Profile profile{};
    std::optional<int> hit_points{};  // the master's figure; none: unknown
    std::optional<int> initiative{};  // none: acts after those who have one
    int acted = 0;  // the round of its last action, counted by action (0: none)

    // The hits taken have reached the hit points: what follows is the
    // manual's rule, which the master applies.
    bool spent() const { return hit_points && condition.hits >= *hit_points; }
    // The hit points left, when they are known (below 0 past them).
    std::optional<int> left() const
    {
        return hit_points ? std::optional<int>(*hit_points - condition.hits) : std::nullopt;
    }

    bool operator==(const Combatant&) const = default;
};

// A combatant's own figures as the master types them. A field that is not
// set keeps what the combatant has; one set to none makes it unknown.
struct Sheet {
    bool sets_hit_points = false;
    std::optional<int> hit_points{};
    bool sets_initiative = false;
    std::optional<int> initiative{};
    // The profile's figures, in the same way; and usual answers, each
    // taking the place of those of its program.
    bool sets_armour = false;
    std::optional<int> armour{};
    bool sets_level = false;
    std::optional<int> level{};
    bool sets_bonus = false;
    std::optional<int> bonus{};
    std::vector<Usual> usual{};

    // Sets any of the combatant's figures, hit points and initiative or the profile.
    bool sets_any() const
    {
        return sets_hit_points || sets_initiative || sets_armour || sets_level || sets_bonus || !usual.empty();
    }

    bool operator==(const Sheet&) const = default;
};

// What one combatant takes from a consultation, its effects resolved, named
// as the master typed it; by whom, when the master said it, and from which
// result (its entry's number; 0 none). The events are what the rows say
// happens to it once ("si libera dalla presa", "incantesimo perso"): the
// entry says them, the combatant does not keep them.
struct Applied {
    std::string target;
    Plight adds;
    std::string attacker{};
    int result = 0;
    std::vector<std::string> events{};
};

// One application of a result's effects to a combatant, as the journal
// keeps it, and whether undo has taken it back since.
struct Application {
    int result = 0;
    int change = 0;  // the number of the entry that applied it
    std::string target;
    std::string attacker;  // empty: not said
    bool undone = false;
    // What happened to the target once, in words, joined by ", ": one
    // string, whose memory is no more than the entry's lines.
    std::string events{};

    bool operator==(const Application&) const = default;
};

// What a next round did to one combatant.
struct RoundChange {
    std::string name{};
    int hits = 0;              // hits lost to bleeding; below 0, healed by regenerating
    bool stun_over = false;    // the stun ran out
    int penalties_over = 0;    // timed penalties that ran out
    int bleeding_over = 0;     // bleedings that stopped
    int dies_in = 0;           // rounds of dying still left, when counting down
    bool died = false;         // the rounds of dying were over
    std::vector<std::string> reminders_over{};  // reminders whose rounds were over

    bool operator==(const RoundChange&) const = default;
};

// One passed over by the turn, since it cannot act, and why, in words:
// "stordito 1 Rd", "privo di sensi".
struct Skip {
    std::string name;
    std::string why;

    bool operator==(const Skip&) const = default;
};

// Why a combatant cannot act (out cold, in coma, held, stunned), or none
// when it can. The dead are passed over apart, as ever.
std::optional<std::string> cannot_act(const Combatant& k);

// What passing the turn, or a new round, did. Where the fight has an
// order of action, a combatant's rounds of stun, timed penalties and timed
// reminders count down at the end of its own action (when the turn passes
// from it), those given during that action excepted, so that a stun given
// after the victim acted still takes its next action; one passed over has
// its action begin and end at once. Bleeding and dying count at the round.
struct TurnPass {
    std::vector<RoundChange> ended{};   // the action that ended, those passed over after it
    std::vector<Skip> skipped{};        // passed over before the round (counted at the round, if one came)
    bool round = false;                 // a new round came
    std::vector<RoundChange> changes{}; // what the round did
    std::vector<Skip> skipped_after{};  // passed over at the new round's start
    std::vector<RoundChange> ended_after{};
    bool no_one = false;                // no one can act in the new round: the turn stays at its first

    bool operator==(const TurnPass&) const = default;
};

// The largest figure a combatant can carry (hits, rounds, a penalty):
// sums stop there rather than wrap, and a change's entry that gives more
// is no change.
inline constexpr int most_figure = 999999;

// The largest figure one change's entry gives as the dialogs write it: a
// row's or a blow's hits, rounds of stun or of dying, a bleeding per
// round (by hand down to its negative: hits healed at every round), a
// penalty (down to its negative), a duration in rounds; and the hits
// taken that the master types by hand, either way. By hand a
// combatant keeps the hits and the stun it has, up to most_figure. A
// crafted entry beyond them is set aside.
inline constexpr int most_given = 999;
inline constexpr int most_typed_hits = 9999;

// The longest words of a reminder or an event (a note the master types
// is held to them), in bytes.
inline constexpr std::size_t most_reminder_bytes = 200;

// The words of a reminder or an event as an entry keeps them: cleaned as
// every line is, without blanks at either end; empty when nothing is left,
// or when they are longer than most_reminder_bytes.
std::string reminder_words(std::string_view typed);

// The most reminders a combatant holds: an entry that would give one more
// is set aside, and a result applied to one that has them all keeps those
// that fit (the dialog says which it did not keep).
inline constexpr std::size_t most_reminders = 100;

// A change's entry read: whom it changes, what, by whom, from which
// result, its own figures, what happened once (see read_change_lines).
struct ChangeLines {
    std::string name;
    Plight c;
    std::string attacker;
    int result = 0;
    Sheet sheet;
    std::string repeated{};  // the key of a line that may stand once, said again
    std::vector<std::string> events{};
};

// A change taken back by undo: its entry's number, kind and program.
struct Undone {
    int number = 0;
    std::string word;
    std::string program;
};

// The state of the fight, built entry by entry. Undo needs no copy of the
// fight per change: the changes still standing are kept as they were
// read, in short (names by number, a change's figures beyond its hits
// apart), with a copy of the fight at a few of them (dense near the
// latest, sparse further back, and further apart the larger the fight),
// and undo goes back to the copy below the change taken back and does
// again what follows it. A combatant is found by its name at once, and a
// new initiative puts it in its place among the others without moving
// them: the order of action is made when it is asked for.
class Fight {
public:
    Fight();

    int round() const { return round_; }
    // In the order of action: those with an initiative first, the highest
    // first, then the others in the order they came into the fight.
    const std::vector<Combatant>& combatants() const
    {
        order();
        return combatants_;
    }
    const Combatant* find(std::string_view name) const;

    // The one whose action it is: none until an initiative is given or
    // the turn is passed; at a new round, the first of the order.
    const Combatant* on_turn() const;
    // The one who acts after the one on turn (the dead are passed over),
    // or the first alive when no one is on turn; none after the last.
    const Combatant* next_on_turn() const;

    // Every application of a result made in this game session, in order,
    // undone ones marked; and those of one result.
    const std::vector<Application>& applications() const { return applications_; }
    std::vector<Application> applications_of(int result) const;
    // The attacker of the last application still standing that named one.
    std::string last_attacker() const;

    // Brings the fight up to date with a journal's entry; a result or the
    // start of the session changes nothing. False, and nothing changed, for
    // an entry of a change that cannot be read or does not fit the fight
    // (an undo with nothing to undo, a combatant that is not there, a
    // figure out of range): note gets a message for the master.
    bool take(const Entry& entry, std::string& note);

    // The number of the last change still standing, 0 when none is left
    // (undo has gone back to the start of the session).
    int last_change() const { return standing_.empty() ? 0 : standing_.back().number; }
    // That change, for the words of its undo.
    std::optional<Undone> last_undone() const;

    // The entry that passes the turn (or, with round, goes to the next
    // round) under the rule by action, and what it does, without doing it:
    // its kind (turn or round), its lines and what it would do.
    struct Plan {
        EntryKind kind = EntryKind::turn;
        std::vector<std::string> lines;
        TurnPass pass;
    };
    Plan plan_turn(bool round) const;
    // The same for the turn given to one of the fight, who need not be
    // the next: none when no such one is in the fight.
    std::optional<Plan> plan_turn_to(std::string_view name) const;

    // The fight before any entry.
    void clear();

    bool operator==(const Fight& other) const
    {
        return round_ == other.round_ && combatants() == other.combatants() && on_turn_name() == other.on_turn_name() &&
               names_.text(armed_id_) == other.names_.text(other.armed_id_) && armed_ == other.armed_;
    }

private:
    // The names of the fight's entries (combatants, attackers, programs),
    // each kept once and known by its number; 0 is the empty name. Found
    // by a table of their hashes, open addressing.
    class Names {
    public:
        Names();
        std::uint32_t id(std::string_view name);
        // The number of a name, or none when it was never given.
        std::optional<std::uint32_t> find(std::string_view name) const;
        const std::string& text(std::uint32_t id) const { return text_[id]; }
        std::size_t size() const { return text_.size(); }
        void clear();

    private:
        std::size_t slot(std::string_view name) const;
        std::vector<std::string> text_;
        std::vector<std::uint32_t> slots_;  // a name's number + 1 in each used slot, 0 in a free one
    };

    static constexpr std::uint32_t no_more = UINT32_MAX;

    std::string on_turn_name() const;
    // A change still standing, as its entry gave it: the hits here, the
    // rest of its figures (when it has any) apart.
    struct Change {
        int number = 0;
        int result = 0;
        int hits = 0;
        std::uint32_t name = 0;      // whom it changes (the one on turn, for a turn)
        std::uint32_t attacker = 0;
        std::uint32_t program = 0;
        std::uint32_t more = no_more;  // its figures beyond the hits, in mores_
        EntryKind kind = EntryKind::unknown;
    };
    struct More {
        Plight c;     // effects, figures by hand, what is cleared
        Sheet sheet;  // a combatant's figures, figures by hand
        // A turn or a round counted by action: those passed over (for a
        // round, at the new round's start), and for a round whose turn it
        // then is (0: its first).
        std::vector<std::uint32_t> skipped{};
        std::uint32_t turn = 0;
        bool by_action = false;
    };
    // The fight as it was once depth changes stood: the index-th copy
    // since the start of the session, after which the next comes threshold
    // changes later.
    struct Copy {
        std::size_t depth = 0;
        std::size_t index = 0;
        std::size_t threshold = 0;
        int round = 1;
        std::string turn;
        bool turned = false;
        std::vector<Combatant> combatants;
        std::vector<long long> ranks;
        std::vector<std::uint32_t> ids;
        long long first = 0;
        long long last = 0;
        bool ordered = true;
        std::uint32_t armed_id = 0;
        Plight armed;
    };

    // Where a combatant stands in combatants_, or -1 when it is not there.
    long position(std::string_view name) const;
    Combatant& combatant(const std::string& name);
    void put_initiative(std::size_t at, const Sheet& sheet);
    void remove(std::size_t at);
    void order() const;
    void index();
    void apply(const Change& change);
    std::vector<RoundChange> next_round(bool told, bool by_action = false);
    // The turn passed to next under the rule by action, those skipped
    // passed over; told gets what ran out.
    void pass_to(std::uint32_t next, const std::vector<std::uint32_t>& skipped, std::vector<RoundChange>* told);
    void skip(const std::vector<std::uint32_t>& skipped, std::vector<RoundChange>* told);
    void end_action(Combatant& k, bool all, std::vector<RoundChange>* told);
    long on_turn_at() const;
    void arm(std::uint32_t id);
    Fight scratch() const;
    void after_change(std::size_t depth);
    void undo_last();
    std::size_t size() const;

    int round_ = 1;
    std::string turn_;     // the one on turn; empty: the first of the order
    bool turned_ = false;  // the turn has been passed in this fight
    // The combatants with the number of each one's name and its rank,
    // which orders those of the same initiative: in the order of action
    // once ordered_, until a change of initiative or a removal.
    mutable std::vector<Combatant> combatants_;
    mutable std::vector<long long> ranks_;
    mutable std::vector<std::uint32_t> ids_;
    mutable std::vector<long> where_;  // by a name's number, its place in combatants_, or -1
    mutable bool ordered_ = true;
    long long first_ = 0;  // the lowest rank given, and the highest
    long long last_ = 0;
    std::size_t with_initiative_ = 0;
    // What the one on turn held when its action began (its stun, timed
    // penalties and reminders), taken before the first change to it in
    // that action; 0: none taken, so all it holds is from before.
    std::uint32_t armed_id_ = 0;
    Plight armed_;
    Names names_;
    std::vector<Application> applications_;
    std::vector<Change> standing_;
    std::vector<More> mores_;
    std::vector<Copy> copies_;  // by depth, oldest first
    std::size_t point_ = 0;     // the copies made so far, counted along the changes standing
    std::size_t threshold_ = 0; // the changes after the last of them that make the next
    std::size_t work_ = 0;      // the changes since it
    std::vector<ChangeLines> blocks_;  // take's room for the blocks of an entry, kept between entries
};

// The lines of a change's entry, which read back as the change: whom it
// changes, then what (and, for an application, by whom and from which
// result, and what happened once; for figures by hand, the combatant's own
// figures). An application to several combatants is one entry, a block of
// these lines for each, each block from its line of whom it changes.
std::vector<std::string> effects_lines(const std::string& name, const Plight& c, const std::string& attacker = {},
                                       int result = 0, const Sheet& sheet = {},
                                       const std::vector<std::string>& events = {});

// The reading of those lines; false when they are not such lines.
bool read_condition_lines(const std::vector<std::string>& lines, std::string& name, Plight& c);
bool read_change_lines(const std::vector<std::string>& lines, ChangeLines& change);

// How many more reminders the combatant of that name can hold.
std::size_t reminders_room(const Fight& fight, std::string_view name);

// What the state column shows of a combatant, each item as it can be
// taken off: its states, dying, timed penalties, reminders; the words of
// each, and the plight holding that item alone (what clearing it takes).
struct Item {
    std::string text;
    Plight alone;
};
std::vector<Item> items_of(const Plight& condition);

// A change refused because the one it names is not in the fight (taken
// out, or a new game session begun, by another program meanwhile): its
// status is Failure::missing with this detail, and nothing is written.
inline constexpr std::string_view not_in_fight = "combattente assente";
inline bool not_there(const Status& s) { return s.failure == Failure::missing && s.detail == not_in_fight; }

// A game session: its journal and the fight it gives, kept together. The
// fight takes every entry as the journal reads or writes it. Every change
// is appended to the journal under its lock, after reading what the other
// programs wrote. A change that the disk did not take stays in the fight
// all the same: the status says so.
class Session {
public:
    Session(Folder& folder, std::string program, Journal::Clock clock = local_time);

    Journal& journal() { return journal_; }
    // The fight as the journal gives it now (other programs' changes included).
    const Fight& fight();
    // The fight as last read, without reading the journal.
    const Fight& known() const { return fight_; }

    // A consultation's result, its lines as the screen showed them. Its
    // entry's number is then the last result recorded, which an
    // application names.
    Status record(const std::vector<std::string>& lines);
    int last_recorded() const { return last_recorded_; }

    // Applies resolved effects to a combatant, added by name if new. A name
    // that clean_name refuses is refused here: Failure::other. Those of one
    // result for several combatants are one change, which one undo takes
    // back whole; two for the same name are one for it.
    Status apply(const Applied& effects);
    Status apply(const std::vector<Applied>& effects);

    // Goes to the next round; changes gets what it did. The action of the
    // one on turn ends, those who had none this round count as having had
    // one, and at the new round's start those who cannot act are passed
    // over.
    Status next_round(TurnPass& pass);
    Status next_round(std::vector<RoundChange>& changes);

    // A change for a combatant chosen from the fight is written only if it
    // is still there when the entry is written (else not_there); any other
    // makes a combatant of a new name.
    enum class Whom { anyone, in_fight };

    // Sets a combatant's figures by hand, its own figures with them.
    Status set(const std::string& name, const Plight& condition, const Sheet& sheet = {}, Whom whom = Whom::anyone);

    // Enters a combatant, or sets its hit points or initiative (or its
    // profile). A name that clean_name refuses, or a figure out of range:
    // Failure::other.
    Status enter(const std::string& name, const Sheet& sheet, Whom whom = Whom::anyone);
    // The figures of several combatants in one change, which one undo takes
    // back whole. With in_fight, those no longer in the fight are left out
    // (not_there then, when some were, and the others written).
    Status enter(const std::vector<std::pair<std::string, Sheet>>& sheets, Whom whom = Whom::anyone);

    // The hits of an ordinary blow, by the attacker if said.
    Status damage(const std::string& name, int hits, const std::string& attacker = {}, Whom whom = Whom::anyone);

    // Takes an item off a combatant, as items_of gives it: not_there when
    // the combatant is gone, Failure::missing "non c'è" when it no longer
    // holds the item.
    Status clear(const std::string& name, const Item& item);

    // Passes the turn to the next in the order who can act, passing over
    // those who cannot; after the last, the next round comes (and the walk
    // goes on from its first). pass gets what it did.
    Status pass_turn(TurnPass& pass);
    Status pass_turn(bool& round, std::vector<RoundChange>& changes);

    // Gives the turn to a combatant of the fight, whoever's it was: the
    // action of the one on turn ends. not_there when no such one.
    Status give_turn(const std::string& name, TurnPass& pass);

    // Takes a combatant out of the fight. not_there when no such one.
    Status remove(const std::string& name);

    // Takes back the last change still standing. undone is empty (or
    // false) when none is left since the start of the session.
    Status undo(std::optional<Undone>& undone);
    Status undo(bool& undone);

    // A new game session, with a new journal; the old one stays.
    Status start_new();

    // Notes about entries that could not be read, and about the journal,
    // for the master.
    std::vector<std::string> take_notes();

private:
    Fight fight_;
    int last_recorded_ = 0;
    std::vector<std::string> notes_;
    Journal journal_;
};

}  // namespace zedul::fight
