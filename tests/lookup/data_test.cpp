// The severities and the armours as data.
#include <gtest/gtest.h>

#include "core/data/armours.hpp"
#include "core/data/severity.hpp"

namespace zedul {
namespace {

// The letters of the examples, and nothing for a code that names no severity.
TEST(Severities, LettersOfCodes)
{
    EXPECT_EQ(data::severity_letter(0), '/');
    EXPECT_EQ(data::severity_letter(3), 'c');
    EXPECT_EQ(data::severity_letter(6), 't');
    EXPECT_EQ(data::severity_modifier(0), 0);
    EXPECT_EQ(data::severity_modifier(3), 0);
    for (int code : {-32768, -1, 7, 32767}) {
        EXPECT_FALSE(data::severity_of(static_cast<std::int16_t>(code)).has_value());
        EXPECT_EQ(data::severity_letter(static_cast<std::int16_t>(code)), data::no_letter);
        EXPECT_EQ(data::severity_modifier(static_cast<std::int16_t>(code)), 0);
    }
}

// The codes a critical strike can have come lightest first, and a letter
// of either case gives its code back.
TEST(Severities, LetteredCodesLightestFirst)
{
    int previous = -1000;
    for (std::int16_t code : data::lettered_codes) {
        EXPECT_GT(data::severity_modifier(code), previous);
        previous = data::severity_modifier(code);
        const char letter = data::severity_letter(code);
        EXPECT_EQ(data::severity_code_of(letter), code);
        EXPECT_EQ(data::severity_code_of(static_cast<char>(letter - 'a' + 'A')), code);
    }
    for (char c : {'/', 'f', 'z', '0', ' '}) {
        EXPECT_EQ(data::severity_code_of(c), -1) << c;
    }
    EXPECT_EQ(data::quoted_letter(2), "'B'");
    EXPECT_EQ(data::quoted_letter(6), "'T'");
}

// Numbered 1 to 5 in order, each with its own name and letter.
TEST(Armours, NumberedInOrderWithTheirOwnNames)
{
    ASSERT_EQ(data::armours.size(), 5u);
    for (std::size_t i = 0; i < data::armours.size(); ++i) {
        const data::Armour& a = data::armours[i];
        EXPECT_EQ(a.code, static_cast<int>(i + 1));
        EXPECT_EQ(data::armour_of(a.code), &a);
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(a.name, data::armours[j].name);
            EXPECT_NE(a.letter, data::armours[j].letter);
        }
    }
    EXPECT_EQ(data::armour_of(0), nullptr);
    EXPECT_EQ(data::armour_of(6), nullptr);
}

}  // namespace
}  // namespace zedul
