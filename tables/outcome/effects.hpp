// The effects of a row as data, beside its lines: hits at once, hits per
// round, penalties, stun and the further effects, each a kind with its
// figures, its duration, who it falls on and whether it holds only under a
// condition or by a chance. The tables never ask about a condition nor roll
// a chance: the data says what they are, for the front ends that will.
// Data only: nothing here prints or rolls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace zedul::tables {

// The units of a duration.
enum class Unit : std::uint8_t { rounds, minutes, hours, days, weeks, months, years };

// How long an effect lasts.
struct Duration {
    enum Kind : std::uint8_t {
        unstated,       // the row gives no time
        timed,          // count of unit
        until,          // until the event named in `event`
        rest_of_fight,  // to the end of the fight
        permanent,      // for good
    };
    Kind kind = unstated;
    std::int16_t count = 0;
    Unit unit = Unit::rounds;
    std::string_view event{};  // for until: "si libera dalla presa"

    constexpr bool operator==(const Duration&) const = default;
};

constexpr Duration rounds(int n) { return {Duration::timed, static_cast<std::int16_t>(n), Unit::rounds}; }
constexpr Duration minutes(int n) { return {Duration::timed, static_cast<std::int16_t>(n), Unit::minutes}; }
constexpr Duration hours(int n) { return {Duration::timed, static_cast<std::int16_t>(n), Unit::hours}; }
constexpr Duration days(int n) { return {Duration::timed, static_cast<std::int16_t>(n), Unit::days}; }
constexpr Duration weeks(int n) { return {Duration::timed, static_cast<std::int16_t>(n), Unit::weeks}; }
constexpr Duration months(int n) { return {Duration::timed, static_cast<std::int16_t>(n), Unit::months}; }
constexpr Duration years(int n) { return {Duration::timed, static_cast<std::int16_t>(n), Unit::years}; }
constexpr Duration until(std::string_view event) { return {Duration::until, 0, Unit::rounds, event}; }
constexpr Duration rest_of_fight() { return {Duration::rest_of_fight}; }
constexpr Duration permanent() { return {Duration::permanent}; }

// What an effect does. The first four are the tables' own columns; the
// rest are the further effects.
enum class Kind : std::uint8_t {
    none,
    hits,               // amount Pf at once
    per_round,          // amount Pf every round
    penalty,            // amount (negative) to every activity
    stun,               // stunned
    manoeuvre_penalty,  // amount (negative) to every manoeuvre
    no_activity,        // can do nothing at all
    action_lost,        // the action or the round is lost
    down,               // falls, knocked or thrown to the ground
    thrown,             // thrown, pushed or driven amount metres
    held,               // held fast
    unconscious,
    coma,
    paralysed,
    dies,               // at once, or when its duration is over
    eye_lost,
    limb_broken,
    limb_useless,
    limb_lost,
    injury,             // a wound that the row names: sprain, torn tendons
    disarmed,
    weapon_dropped,
    weapon_broken,
    weapon_stuck,
    no_spells,          // cannot cast or prepare spells
    spell_lost,
    spell_delayed,
    spell_turned,       // the spell goes elsewhere than it was meant to
    magic_points_lost,
    blind_deaf,
    other,              // anything else, said in `what`
};

// When an effect holds: always, only where the row's condition holds, or
// only where it does not.
enum class Case : std::uint8_t { always, with, without };

// When an effect begins: at once, or in the next round.
enum class Start : std::uint8_t { now, next_round };

// Who an effect falls on. `subject` is the one the row speaks of: the
// target of a critical strike, the one whose action failed.
enum class Who : std::uint8_t { subject, opponent, friend_nearby, attacker, nearest_object, nearest_combatant };

struct Effect {
    Kind kind = Kind::none;
    std::int16_t amount = 0;  // Pf, Pf per round, penalty, metres: what the kind counts
    Duration lasts{};
    Start starts = Start::now;
    Who who = Who::subject;
    Case when = Case::always;
    std::int8_t chance = 0;   // percent; 0: it happens for sure
    std::string_view what{};  // the words of the thing: "braccio armato inservibile"

    constexpr Effect lasting(Duration d) const { Effect e = *this; e.lasts = d; return e; }
    constexpr Effect next_round() const { Effect e = *this; e.starts = Start::next_round; return e; }
    constexpr Effect on(Who w) const { Effect e = *this; e.who = w; return e; }
    constexpr Effect with() const { Effect e = *this; e.when = Case::with; return e; }
    constexpr Effect without() const { Effect e = *this; e.when = Case::without; return e; }
    constexpr Effect by_chance(int percent) const { Effect e = *this; e.chance = static_cast<std::int8_t>(percent); return e; }
    constexpr bool operator==(const Effect&) const = default;
};

constexpr Effect effect(Kind k, int amount = 0, std::string_view what = {})
{
    Effect e;
    e.kind = k;
    e.amount = static_cast<std::int16_t>(amount);
    e.what = what;
    return e;
}

// The builders the tables are written with.
constexpr Effect hits(int n) { return effect(Kind::hits, n); }
constexpr Effect per_round(int n) { return effect(Kind::per_round, n); }
constexpr Effect penalty(int n) { return effect(Kind::penalty, n); }
constexpr Effect manoeuvre_penalty(int n) { return effect(Kind::manoeuvre_penalty, n); }
constexpr Effect stunned(Duration d) { return effect(Kind::stun).lasting(d); }
constexpr Effect stunned_rounds(int n) { return stunned(rounds(n)); }
constexpr Effect down() { return effect(Kind::down); }
constexpr Effect thrown(int metres, std::string_view how = {}) { return effect(Kind::thrown, metres, how); }
constexpr Effect dies() { return effect(Kind::dies); }
constexpr Effect dies_in(Duration d) { return effect(Kind::dies).lasting(d); }
constexpr Effect unconscious(Duration d = {}) { return effect(Kind::unconscious).lasting(d); }
constexpr Effect coma(Duration d) { return effect(Kind::coma).lasting(d); }
constexpr Effect paralysed(std::string_view from = {}) { return effect(Kind::paralysed, 0, from); }
constexpr Effect eye_lost() { return effect(Kind::eye_lost); }
constexpr Effect broken(std::string_view what) { return effect(Kind::limb_broken, 0, what); }
constexpr Effect useless(std::string_view what) { return effect(Kind::limb_useless, 0, what); }
constexpr Effect lost(std::string_view what) { return effect(Kind::limb_lost, 0, what); }
constexpr Effect injury(std::string_view what) { return effect(Kind::injury, 0, what); }
constexpr Effect disarmed() { return effect(Kind::disarmed); }
constexpr Effect weapon_dropped(std::string_view what = {}) { return effect(Kind::weapon_dropped, 0, what); }
constexpr Effect weapon_broken(std::string_view what = {}) { return effect(Kind::weapon_broken, 0, what); }
constexpr Effect weapon_stuck(Duration d) { return effect(Kind::weapon_stuck).lasting(d); }
constexpr Effect other(std::string_view what) { return effect(Kind::other, 0, what); }

// A condition that a row states, as the two cases read: "con l'elmo",
// "senza elmo". Empty when the row states none.
struct Condition {
    std::string_view holds{};
    std::string_view fails{};

    constexpr bool stated() const { return !holds.empty(); }
    constexpr bool operator==(const Condition&) const = default;
};

// The conditions that the rows state most often.
inline constexpr Condition helmet{"con l'elmo", "senza elmo"};
inline constexpr Condition shield{"con lo scudo", "senza scudo"};
inline constexpr Condition leg_covered{"gamba protetta", "gamba scoperta"};
inline constexpr Condition neck_covered{"collo protetto", "collo scoperto"};

// Every effect of a row.
struct Effects {
    static constexpr std::size_t capacity = 7;
    std::array<Effect, capacity> list{};  // the unused ones of kind none
    Condition condition{};
    Who follow_on = Who::subject;      // who the row's follow-on critical falls on
    Case follow_when = Case::always;   // and whether only with or without the condition

    constexpr Effects() = default;
    constexpr Effects(std::initializer_list<Effect> effects, Condition c = {}, Who follow = Who::subject,
                      Case follow_case = Case::always)
        : condition(c), follow_on(follow), follow_when(follow_case)
    {
        std::size_t i = 0;
        for (const Effect& e : effects) {
            list[i++] = e;  // more than capacity fails to compile in a constant
        }
    }

    constexpr std::size_t count() const
    {
        std::size_t n = 0;
        while (n < list.size() && list[n].kind != Kind::none) {
            ++n;
        }
        return n;
    }
    constexpr const Effect* begin() const { return list.data(); }
    constexpr const Effect* end() const { return list.data() + count(); }
};

// Effects are sound when the list has no gap, a conditional effect comes
// with a stated condition and every stated condition is used, figures are
// where the kind needs them, and chances lie within 1 to 99.
constexpr bool effects_fit(const Effects& fx)
{
    const std::size_t n = fx.count();
    bool conditional = fx.follow_when != Case::always;
    for (std::size_t i = 0; i < fx.list.size(); ++i) {
        const Effect& e = fx.list[i];
        if (i >= n) {
            if (e.kind != Kind::none) {
                return false;
            }
            continue;
        }
        conditional = conditional || e.when != Case::always;
        if ((e.kind == Kind::hits || e.kind == Kind::per_round || e.kind == Kind::thrown) && e.amount <= 0) {
            return false;
        }
        if ((e.kind == Kind::penalty || e.kind == Kind::manoeuvre_penalty) && e.amount >= 0) {
            return false;
        }
        if (e.chance < 0 || e.chance > 99) {
            return false;
        }
        if (e.lasts.kind == Duration::timed && e.lasts.count <= 0) {
            return false;
        }
        if (e.lasts.kind == Duration::until && e.lasts.event.empty()) {
            return false;
        }
        if ((e.kind == Kind::other || e.kind == Kind::injury || e.kind == Kind::limb_broken ||
             e.kind == Kind::limb_useless || e.kind == Kind::limb_lost) &&
            e.what.empty()) {
            return false;
        }
    }
    return conditional == fx.condition.stated() && fx.condition.stated() == !fx.condition.fails.empty();
}

}  // namespace zedul::tables
