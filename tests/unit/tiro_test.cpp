/*
 * Checks the open-ended roll against dice fixed beforehand, then the generator that gives real
 * dice. A ForcedDice stands in for the generator while it lives and reports how many dice are left
 * and whether more were asked for, so a test sees both the result and the number of dice used. The
 * generator tests go through seeds, single draws and whole rolls, looking at ranges and spread.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/roll/tiro.hpp"

namespace zedul {
namespace {

struct RollCase {
    std::vector<int> dice;
    int result;
};

// Open-ended rolls, dice in the order they come.
class OpenEndedRoll : public ::testing::TestWithParam<RollCase> {};

TEST_P(OpenEndedRoll, CombinesItsDice)
{
    // The same dice are laid out twice, since tiro and tiro_dadi each use up a full sequence and
    // must agree on the result.
    const RollCase& c = GetParam();
    ForcedDice dice(c.dice);
    EXPECT_EQ(tiro(6, 96), c.result);
    ForcedDice again(c.dice);
    const RollDice told = tiro_dadi(6, 96);
    EXPECT_EQ(told.result, c.result);
    EXPECT_EQ(told.dice, c.dice);
    EXPECT_EQ(dice.remaining(), 0u) << "every die is used, and no further one";
    EXPECT_FALSE(dice.overrun()) << "no die beyond the listed ones";
    EXPECT_EQ(again.remaining(), 0u);
    EXPECT_FALSE(again.overrun());
}

// With 6 and 96, {99, 97, 12} goes on after 99 and 97 and ends at 12: 208. A first die below 6
// turns the whole sum negative, so {3, 50} gives -(3 + 50) = -53. In {5, 100, 96, 3} the closing 3
// only adds to the sum: -204.
INSTANTIATE_TEST_SUITE_P(Tiro, OpenEndedRoll,
                         ::testing::Values(RollCase{{42}, 42}, RollCase{{7}, 7}, RollCase{{95}, 95},
                                           RollCase{{96, 30}, 126}, RollCase{{98, 7}, 105},
                                           RollCase{{99, 97, 12}, 208}, RollCase{{96, 96, 96, 50}, 338},
                                           RollCase{{3, 50}, -53}, RollCase{{1, 1}, -2},
                                           RollCase{{2, 98, 40}, -140}, RollCase{{5, 100, 96, 3}, -204},
                                           // the low threshold itself is an ordinary roll
                                           RollCase{{6}, 6},
                                           // small further dice of a high result are added
                                           RollCase{{98, 4}, 102}, RollCase{{100, 1}, 101}),
                         [](const ::testing::TestParamInfo<RollCase>& info) {
                             // GoogleTest takes only letters, digits and underscores here, and
                             // names must differ: {96, 30} becomes dice_96_30, so a repeated dice
                             // list would clash.
                             std::string name = "dice";
                             for (int die : info.param.dice) {
                                 name += "_" + std::to_string(die);
                             }
                             return name;
                         });

TEST(Tiro, PlainRollIsTheFirstDie)
{
    // Limits 0 and 101 lie outside 1 to 100, so no die can open the roll; the 50 must stay unused.
    for (int die = 1; die <= 100; ++die) {
        ForcedDice dice({die, 50});
        EXPECT_EQ(tiro(0, 101), die);
        EXPECT_EQ(dice.remaining(), 1u) << "a plain roll never rolls a second die";
    }
}

// Every seed the reseeding can give starts a sequence of fair dice.
TEST(Tiro, GeneratorDiceAreOneToHundredAndEven)
{
    std::array<long, 101> counts{};
    // The counter is an int because a 16-bit one would wrap at 0xFFFF and never end the loop.
    for (int seed = 0; seed <= 0xFFFF; ++seed) {
        generator::seed(static_cast<std::uint16_t>(seed));
        for (int i = 0; i < 8; ++i) {
            const int die = die_roll();
            // These must stop the test, as the die is the index into counts.
            ASSERT_GE(die, 1);
            ASSERT_LE(die, 100);
            ++counts[static_cast<std::size_t>(die)];
        }
    }
    // 5242.88 for each value, so a count may stray by about 262.
    const double expected = 65536.0 * 8 / 100;
    for (int v = 1; v <= 100; ++v) {
        EXPECT_NEAR(counts[static_cast<std::size_t>(v)], expected, expected * 0.05) << "value " << v;
    }
}

TEST(Tiro, OpenEndedRollsFromTheGeneratorStayInRange)
{
    for (int i = 0; i < 20000; ++i) {
        const int r = tiro(6, 96);
        // A high roll is at least 96 + 1 = 97 and a low one is negative, so 0 to 5 and 96 cannot
        // come.
        EXPECT_TRUE((r >= 6 && r <= 95) || r < 0 || r >= 97) << r;
        const int p = tiro(0, 101);
        EXPECT_TRUE(p >= 1 && p <= 100) << p;
    }
}

TEST(Tiro, ReseedWrapsAroundAndDividesByThree)
{
    // 1000 + 5 * 1001 = 6005, and whole division by 3 gives 2001.
    EXPECT_EQ(generator::reseed_value(1000, 5, 1001), 6005 / 3);
    // 32767 * 2^31 wraps to 2^31; the sum wraps to 0x7FFFFFFF; low 16 bits 65535.
    EXPECT_EQ(generator::reseed_value(0xFFFFFFFFu, 32767, 0x80000000u), 21845);
    // The cut to 16 bits comes before the division: 0x10000 leaves 0, where 65536 / 3 would give
    // 21845.
    EXPECT_EQ(generator::reseed_value(0x10000u, 0, 7), 0);
}

TEST(Tiro, DrawsCoverTheWholeRange)
{
    // A fixed seed repeats the same draws at each run, so finding both ends does not hang on luck.
    generator::seed(1);
    int lo = 32767;
    int hi = 0;
    for (int i = 0; i < 200000; ++i) {
        const int d = generator::draw();
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 32767);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}

}  // namespace
}  // namespace zedul
