// From a consultation's rows to the fight: the effects that the tables
// state as data, turned into what a combatant takes. A row may state a
// condition (with a helmet, without one) and chances; the master answers
// the condition and the chances are rolled by the program's dialog, then
// this gives, for each one the effects fall on, the figures to add and the
// effects that the fight does not count (to be kept in mind). No console,
// no dice: the answers come from the caller.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <string>
#include <vector>

#include "fight/model/fight.hpp"
#include "tables/outcome/effects.hpp"
#include "tables/words/resolve.hpp"

namespace zedul::fight {

// One step of a consultation whose effects can be applied: the hits of a
// spell attack, a failure's row, a critical strike's row.
struct Step {
    std::string title;                        // the step as the box names it
    const tables::Effects* effects = nullptr;  // none for a spell attack's hits
    int hits = 0;                             // a spell attack's hits
    tables::Who role = tables::Who::subject;  // on whom the step's subject is, in the whole consultation
    tables::Case when = tables::Case::always; // holds only with or without the condition of the step before
    bool failure = false;                     // a failure's row: its subject is the one who failed
};

// The steps of a consultation, in its order: a failure or a spell attack
// first, then each critical, whose subject is the one its caller's row
// names (a critical after a spell falls on the spell's target).
std::vector<Step> steps_of(const tables::Resolution& resolution);

// The master's answers for one step: whether the row's condition holds
// (only asked where the row states one), and for each effect with a
// chance, in the row's order, whether it came.
struct Answer {
    bool condition = false;
    std::vector<bool> chances{};
};

// Whether a case holds, given whether the row's condition does: always,
// only with the condition ("con l'elmo") or only without it ("senza
// elmo"). The effects of a row and the critical it calls hold by it.
bool case_holds(tables::Case when, bool condition);

// The effects of a step that hang on a chance, in the row's order.
std::vector<const tables::Effect*> chances_of(const Step& step);

// Whether a step counts, given the answers to the steps before it: a
// critical called only with (or without) its caller's condition, and any
// step on an object rather than a combatant, do not.
bool step_holds(const std::vector<Step>& steps, const std::vector<Answer>& answers, std::size_t i);

// The question of a row's condition, for the one it is asked about:
// "Il bersaglio porta l'elmo?", "Chi ha fallito tira con un arco?".
// With the name of the one it is asked about, once the master chose it:
// "Bruno porta l'elmo?".
std::string condition_question(const tables::Condition& condition, bool failure, const std::string& name = {});

// Who the effects fall on, in words: "il bersaglio", "chi ha fallito",
// and for the others the box's words ("un compagno vicino").
std::string role_words(tables::Who who, bool failure);

// What falls on one of those the consultation names.
struct Share {
    tables::Who who = tables::Who::subject;
    bool failure = false;                // its words: the one who failed rather than the target
    Plight adds{};  // the effects that the fight does not count among its reminders
    std::vector<std::string> events{};  // what happens to it once, in words: said, not kept

    bool counts() const { return !(adds == Plight{}) || !events.empty(); }
};

// Whether an effect is something that happens once, at the blow, rather
// than a state the combatant is left in: thrown some metres, freed from a
// hold, a spell lost or turned aside, magic points lost, a shot that falls
// short or goes wide, the chance of a blow missed. Its words are said and
// written in the journal's entry, not kept on the combatant.
bool one_off(const tables::Effect& effect);

// The texts of the rows' effects of kind other (and of a lost action) that
// are such events, as the tables write them.
inline constexpr std::array<std::string_view, 6> one_off_texts = {
    "si libera dalla presa", "tiro corto di 6m", "tiro a vuoto", "munizioni sparse in un raggio di 3m",
    "attacco senza modificatori", "occasione di colpire persa",
};

// The shares of a consultation, given an answer for each step (missing
// answers count as a condition that fails and chances that do not come).
// The subject's share comes first; one share for each other one named.
std::vector<Share> shares_of(const std::vector<Step>& steps, const std::vector<Answer>& answers);

// Adds one effect to a condition; one that the fight does not count (a
// manoeuvre penalty, a broken weapon, a stun measured in hours, a state
// for a stated time) becomes a reminder in its words.
void add_effect(const tables::Effect& effect, Plight& condition);

// The reminder that an effect the fight does not count leaves: its words,
// and the rounds it lasts where it lasts rounds ("arma conficcata", 2).
Reminder reminder_of(const tables::Effect& effect);

// A condition in short words, as the screen says what was applied:
// "+12 Pf · 2 Pf/Rd · stordito 3 Rd · -20 all'attività per 2 Rd · a terra ·
// muore tra 6 Rd", or "nessun effetto"; condition_parts gives the pieces.
std::vector<std::string> condition_parts(const Plight& condition);
std::string condition_text(const Plight& condition);

// What applying a condition to a combatant gave, with the name first so
// that no preposition stands before it: "Aldo: applicati +21 Pf · 1 Pf/Rd.",
// "Zeth: applicato morto.".
std::string applied_text(const std::string& name, const Plight& condition);

}  // namespace zedul::fight
