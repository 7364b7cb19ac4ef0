// The fight as the function programs show it: a result's effects applied
// to a combatant, after the questions that its rows state, and the fight
// screen with its table of combatants, the round and the keys that change
// them. Every change goes through the game session, into its journal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fight/model/fight.hpp"
#include "tables/words/resolve.hpp"

namespace zedul::ui {

// Applies the effects of a consultation: asks on whom each share falls
// (one of the fight or a new name), the row's conditions and its chances,
// then applies what holds and says what it applied. False when the master
// typed "f" or the input ended; Esc at a question applies nothing and
// gives true, for the result again.
bool apply_effects(fight::Session& session, const tables::Resolution& resolution);

// The same questions, without the screen that says what was applied: what
// it says, for the fight screen to show; nothing when the master left
// (no_answer says whether by Esc, which applies nothing).
// With first_struck, the one the acting combatant struck last is offered
// first as the target (the same action again).
std::optional<std::vector<std::string>> apply_asked(fight::Session& session, const tables::Resolution& resolution,
                                                     bool first_struck = false);

// The target of an action of the one on turn, asked on the consultation's
// screen: one of the fight, numbered as its table numbers them (first, when
// given, offered first), or none. Nothing when the master left; an empty
// name for no target.
// With actor given, a last choice offers another attacker than the actor:
// then other is set, and the name is the attacker chosen.
struct Target {
    std::string name;
    bool other = false;
};
std::optional<Target> ask_target(fight::Session& session, const std::string& first = {},
                                 const std::string& actor = {});

// Applies a result of the action to its target (empty: asked) from the
// attacker (the one on turn), without asking them; the rows' own
// questions are asked. blow is the ordinary hits of the same action, in
// the same change. What it says; nothing when the master left.
std::optional<std::vector<std::string>> apply_to(fight::Session& session, const tables::Resolution& resolution,
                                                 const std::string& target, const std::string& attacker, int blow);

// What the master left the fight screen for: the end ("f" or the end of
// input), the result, or a consultation of the menu's option by its digit
// (1 to 8, 4 the resistance roll).
struct FightChoice {
    enum Kind { end, back, consult, repeat } kind = back;
    int option = 0;
};

// The fight's table in few columns, for beside a result's box: the round,
// then each combatant with its mark when on turn, its number, name and
// hits, and what weighs on it in words, over as many lines as it needs;
// at most rows lines, the last saying how many combatants are left out.
std::vector<std::string> fight_beside(const fight::Fight& fight, std::size_t cols, std::size_t rows);

// The fight screen, until a key brings the result back or starts a
// consultation: by the menu's digit, or the last one of the combatant on
// turn again ('r', FightChoice::repeat). Esc at the question of one of its
// keys leaves that key's change undone, on the fight screen again.
// said stands first among its messages (what was just applied).
FightChoice fight_screen(fight::Session& session, std::vector<std::string> said = {});

}  // namespace zedul::ui
