// The percentile roll, and the seam through which tests choose its dice.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zedul {

// tiro ("the roll"): every percentile roll of the rules library.
// Die rolls above a and below b are the result as they stand: tiro(0, 101)
// is a plain roll of 1 to 100. A first die roll below a opens a low
// open-ended result, one of b or more a high one: tiro(6, 96) is the
// open-ended roll (98 then 4 gives 102, 3 then 50 gives -53).
// The generator is reseeded from the clock at every call.
std::int16_t tiro(std::int16_t a, std::int16_t b);

// A roll with the dice it was made of, in the order they came.
struct RollDice {
    std::int16_t result;
    std::vector<int> dice;
};
// tiro, telling its dice.
RollDice tiro_dadi(std::int16_t a, std::int16_t b);

// One die roll of 1 to 100, every value equally likely.
int die_roll();

// Test seam: while a ForcedDice lives, die rolls are taken from its list in
// order instead of the generator. Once the list runs out, die rolls come
// from the generator again and overrun() tells so.
class ForcedDice {
public:
    explicit ForcedDice(std::vector<int> rolls);
    ~ForcedDice();
    ForcedDice(const ForcedDice&) = delete;
    ForcedDice& operator=(const ForcedDice&) = delete;
    // Die rolls not yet taken.
    std::size_t remaining() const { return rolls_.size() - next_; }
    bool overrun() const { return overrun_; }

private:
    friend int die_roll();
    std::vector<int> rolls_;
    std::size_t next_ = 0;
    bool overrun_ = false;
    ForcedDice* previous_;
};

// The generator behind the die rolls: equally likely integers 0 to 32767,
// seeded with an unsigned 16-bit value.
namespace generator {
void seed(std::uint16_t s);
int draw();
// Seed for the generator, made from two clock reads t1, t2 and one draw d.
std::uint16_t reseed_value(std::uint32_t t1, int d, std::uint32_t t2);
}  // namespace generator

}  // namespace zedul
