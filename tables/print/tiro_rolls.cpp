/*
 * Adapts tiro_dadi to the RollSource interface, choosing its two arguments by the kind of dice.
 */
#include "tables/print/tiro_rolls.hpp"

#include "core/roll/tiro.hpp"

namespace zedul::tables {

Roll roll_with_tiro(Dice dice)
{
    const RollDice made = dice == Dice::plain ? tiro_dadi(0, 101) : tiro_dadi(6, 96);
    return Roll{made.result, true, made.dice};
}

RollSource tiro_rolls()
{
    // Always yields a roll, so a resolution using this source never stops early.
    return [](const RollRequest& request) -> std::optional<Roll> { return roll_with_tiro(request.dice); };
}

}  // namespace zedul::tables
