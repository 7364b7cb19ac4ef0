#include "core/roll/tiro.hpp"

#include <ctime>

namespace zedul {

namespace generator {

namespace {
// The linear congruential generator of the C standard's example: 32-bit
// state, draws of 0 to 32767 taken from its high bits.
std::uint32_t state = 1;
}  // namespace

void seed(std::uint16_t s) { state = s; }

int draw()
{
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

std::uint16_t reseed_value(std::uint32_t t1, int d, std::uint32_t t2)
{
    const std::uint32_t h = t1 + static_cast<std::uint32_t>(d) * t2;  // wraps around
    return static_cast<std::uint16_t>((h & 0xFFFFu) / 3u);
}

}  // namespace generator

namespace {

ForcedDice* forced = nullptr;

// Draws 30 to 3029 make the die rolls, 30 for each value; the rest are
// drawn again, with no budget of draws: a budget that ran out would leave
// a die of 0 or over 100 standing, while drawing on can only end in a fair
// die, and the generator's full period makes sure it does.
int generator_die()
{
    for (;;) {
        const int q = generator::draw() / 30;
        if (q >= 1 && q <= 100) {
            return q;
        }
    }
}

void reseed()
{
    const auto t1 = static_cast<std::uint32_t>(std::time(nullptr));
    const int d = generator::draw();
    const auto t2 = static_cast<std::uint32_t>(std::time(nullptr));
    generator::seed(generator::reseed_value(t1, d, t2));
}

}  // namespace

ForcedDice::ForcedDice(std::vector<int> rolls) : rolls_(std::move(rolls)), previous_(forced)
{
    forced = this;
}

ForcedDice::~ForcedDice() { forced = previous_; }

int die_roll()
{
    if (forced) {
        if (forced->next_ < forced->rolls_.size()) {
            return forced->rolls_[forced->next_++];
        }
        forced->overrun_ = true;
    }
    return generator_die();
}

RollDice tiro_dadi(std::int16_t a, std::int16_t b)
{
    reseed();
    RollDice roll{0, {die_roll()}};
    const int first = roll.dice.front();
    // A first die equal to a is an ordinary roll: only dice below a open
    // the low result.
    if (first >= a && first < b) {
        roll.result = static_cast<std::int16_t>(first);
        return roll;
    }
    // Open-ended: further dice, again while they come out b or more. In a
    // low result every die counts against the roller, in a high one every
    // further die is added, small ones too.
    const int sign = first < a ? -1 : 1;
    int result = sign * first;
    int die = 0;
    do {
        die = die_roll();
        roll.dice.push_back(die);
        result += sign * die;
    } while (die >= b && result > INT16_MIN + 100 && result < INT16_MAX - 100);
    roll.result = static_cast<std::int16_t>(result);
    return roll;
}

std::int16_t tiro(std::int16_t a, std::int16_t b)
{
    return tiro_dadi(a, b).result;
}

}  // namespace zedul
