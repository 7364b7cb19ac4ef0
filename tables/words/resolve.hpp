// One consultation of the tables resolved: its roll, the lookup, then any
// follow-on critical with a roll of its own, every step kept. The rolls
// come from a source that the caller hands in: the master's typed dice,
// tiro, a test's fixed dice. Nothing here prints; nothing rolls but the
// source.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"
#include "tables/spell/lookup.hpp"

namespace zedul::tables {

// How a roll is made when the source makes it: a plain roll of 1 to 100
// (critical strikes, failures), or an open-ended one (spell attacks,
// manoeuvres).
enum class Dice { plain, open_ended };

// A roll as it was used: its value, whether the program made it (and of
// which dice, in order) or the master typed it.
struct Roll {
    std::int16_t value = 0;
    bool by_program = false;
    std::vector<int> dice{};
};

struct CriticalStep {
    Roll roll;
    CriticalStrike strike;
};

struct FailureStep {
    Roll roll;
    Failure failure;
};

struct SpellStep {
    Roll roll;
    int modifier;        // the caster's, added before the cap
    int modified;        // roll + modifier, never wrapped
    SpellAttack attack;  // read at the modified roll, kept within 16 bits
};

// Every step of a consultation, in the order they came: a failure or a
// spell attack first if there is one, then the criticals, each after the
// one whose row called it.
struct Resolution {
    std::optional<FailureStep> failure;
    std::optional<SpellStep> spell;
    std::vector<CriticalStep> criticals;
    bool stopped = false;  // a roll was not given: the steps end there
};

// What a source is asked for: the kind of dice, the range a typed roll
// must lie in, the steps so far, and for a critical its table and code.
struct RollRequest {
    Dice dice;
    int lo;
    int hi;
    const Resolution& so_far;
    Critical kind = Critical::none;
    std::int16_t code = 0;
};

// Gives the roll asked for, or nothing, which stops the consultation.
using RollSource = std::function<std::optional<Roll>(const RollRequest&)>;

// A source of fixed dice, in order: each request takes the next die as its
// roll (an open-ended request takes it as it stands). Nothing once they
// run out.
RollSource fixed_dice(std::vector<int> dice);

// A critical strike of a kind and severity code, then the criticals its
// rows call.
Resolution resolve_critical(Critical kind, std::int16_t code, const RollSource& rolls);

// A failure with its selector: its own roll, then the critical its row
// calls, if any.
Resolution resolve_failure(const FailureTable& table, std::int16_t selector, const RollSource& rolls);

// A failure at a roll already made: only a follow-on critical asks the source.
Resolution resolve_failure_at(const FailureTable& table, const Roll& roll, std::int16_t selector,
                              const RollSource& rolls);

// A spell attack on a family's table for an armour (1 to 5), with the
// caster's modifier and the cap selector (0: none). The critical that may
// follow is the caller's to add, on the table of its choice.
Resolution resolve_spell(const SpellFamily& family, int armour, std::int16_t modifier, std::int16_t cap,
                         const RollSource& rolls);

// Adds a critical strike and the criticals that its rows call. False when
// a roll was not given.
bool add_critical(Resolution& resolution, Critical kind, std::int16_t code, const RollSource& rolls);

}  // namespace zedul::tables
