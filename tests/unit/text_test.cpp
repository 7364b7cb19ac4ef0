// Text as the screens lay it out: how many terminal columns a text takes,
// and texts cut or broken into lines by those columns; and whole numbers
// read from text.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/text/text.hpp"
#include "programs/ui/dialog.hpp"

namespace zedul {
namespace {

// The field what serves as the test's name suffix, so it must be unique in the list and hold only
// letters and digits.
struct Width {
    const char* what;
    std::string text;
    std::size_t columns;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of the struct's bytes.
void PrintTo(const Width& w, std::ostream* out) { *out << w.what; }

class TextColumns : public testing::TestWithParam<Width> {};

// The columns a terminal gives each text.
TEST_P(TextColumns, AsTheTerminalShowsThem) { EXPECT_EQ(columns(GetParam().text), GetParam().columns); }

// Columns differ from both bytes and characters: "Drago 龍" is 6 + 2 = 8 columns in 9 bytes, and a
// combining mark adds none. In the malformed text each stray byte takes one column, giving 4 with
// the two letters. A \x escape takes in every hex digit that follows, so the letter after \xE9
// must not be one of a to f.
INSTANTIATE_TEST_SUITE_P(
    Text, TextColumns,
    testing::Values(Width{"Empty", "", 0}, Width{"Ascii", "Thorg il Nero", 13},
                    Width{"AccentedLatin", "Lùthien Ærin çà", 15}, Width{"BoxAndPrompt", "═│┌ -■[ · ]■-", 13},
                    Width{"CombiningAcute", "e\u0301", 1}, Width{"CombiningInAName", "Lu\u0300thien", 7},
                    Width{"TwoMarksOnALetter", "a\u0308\u0323b", 2},
                    Width{"ZeroWidthSpaceAndJoiner", "a\u200Bb\u200Dc", 3}, Width{"ByteOrderMark", "\uFEFFx", 1},
                    Width{"VariationSelector", "x\uFE0F", 1}, Width{"Ideograph", "龍", 2},
                    Width{"IdeographInAName", "Drago 龍", 8}, Width{"KanaAndHangul", "ひら한글", 8},
                    Width{"IdeographOfPlane2", "\U00020000", 2}, Width{"Emoji", "👹", 2},
                    Width{"EmojiInAName", "Orco 👹", 7}, Width{"EmojiOfTransport", "🚀x", 3},
                    Width{"FullwidthLetters", "Ｚｅｔｈ", 8}, Width{"FullwidthMark", "！", 2},
                    Width{"HalfwidthKatakana", "ｱｲ", 2}, Width{"MalformedBytes", "a\xFF\xE9z", 4}),
    [](const testing::TestParamInfo<Width>& info) { return std::string(info.param.what); });

// The characters where the table's ranges begin and end.
TEST(TextColumns, EdgesOfTheRanges)
{
    struct Edge {
        char32_t code;
        std::size_t columns;
    };
    // Neighbouring codes stand on either side of a change of width, such as 0x02FF with 1 and
    // 0x0300 with 0, so a range that is off by one fails. The Hangul jamo change twice: leading
    // consonants up to 0x115F take 2, while 0x1160 to 0x11FF join the syllable before them and
    // take 0.
    const Edge edges[] = {{0x02FF, 1}, {0x0300, 0}, {0x036F, 0}, {0x0370, 1},  {0x10FF, 1},  {0x1100, 2},
                          {0x115F, 2}, {0x1160, 0}, {0x11FF, 0}, {0x1200, 1},  {0x3000, 2},  {0xA4C6, 2},
                          {0xAC00, 2}, {0xD7A3, 2}, {0xFF00, 1}, {0xFF01, 2},  {0xFF60, 2},  {0xFF61, 1},
                          {0xFFFD, 1}, {0x1F600, 2}, {0x1F64F, 2}, {0x3FFFD, 2}, {0x3FFFE, 1}, {0x10FFFF, 1}};
    for (const Edge& e : edges) {
        // The cast makes the stream print a number, as C++20 deletes the stream operator for
        // char32_t on a narrow stream.
        EXPECT_EQ(character_columns(e.code), e.columns) << std::hex << "U+" << static_cast<unsigned>(e.code);
    }
}

// A text cut to columns keeps whole characters with their accents.
TEST(TextCuts, BetweenWholeCharacters)
{
    // The limit is given in columns but the result is a count of bytes. Each of these characters
    // has 3 bytes and 2 columns, so 5 columns hold two of them, which is 6 bytes, and one column
    // stays empty.
    const std::string dragons = "龍龍龍";
    EXPECT_EQ(fitting(dragons, 5), 6u) << "two whole characters, not half of the third";
    EXPECT_EQ(fitting(dragons, 1), 0u);
    EXPECT_EQ(fitting("e\u0301x", 1), 3u) << "the accent goes with its letter";
    // "Drago " fills 6 of the 7 columns, and the ideograph needs 2, so the cut falls before it.
    EXPECT_EQ(fitting("Drago 龍", 7), 6u);
    EXPECT_EQ(fitting("abc", 10), 3u);

    std::string long_name;
    for (int i = 0; i < 20; ++i) {
        long_name += "龍";
    }
    const std::string cut = ui::clipped(long_name, 24);
    // The dots count towards the limit: 24 - 3 leaves 21 columns, room for ten characters of 2
    // columns and 3 bytes each. The result is 23 columns wide, as half a character cannot fill the
    // last one.
    EXPECT_EQ(cut, long_name.substr(0, 10 * 3) + "...");
    EXPECT_LE(columns(cut), 24u);
    EXPECT_EQ(ui::clipped("Lu\u0300thien il Grande", 10), "Lu\u0300thien...");
    // With 9 columns, 6 remain for the text; "Orco " takes 5 and the emoji would make 7, so it
    // goes, and the blank before the dots goes too. One column more lets the emoji in.
    EXPECT_EQ(ui::clipped("Orco 👹 della palude", 9), "Orco...");
    EXPECT_EQ(ui::clipped("Orco 👹 della palude", 10), "Orco 👹...");
    EXPECT_EQ(ui::clipped("Drago 龍", 8), "Drago 龍") << "a text that fits stays whole";
}

// A text broken into lines by columns: no line wider than asked, and every
// character of it still there, a word wider than a line going on over the
// next.
TEST(TextCuts, LinesByColumns)
{
    std::string name;
    // Forty characters make 80 columns, more than the 78 of a line, so this one word has to be
    // broken in its middle.
    for (int i = 0; i < 40; ++i) {
        name += "龍";
    }
    const std::string said = name + ": applicati +12 Pf · stordito 2 Rd.";
    const auto lines = ui::wrapped_words(said, 78);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(columns(l), 78u) << l;
        joined += l;
    }
    // Blanks at a break are not kept in the lines, so both sides are compared without any. Erasing
    // them byte by byte cannot damage UTF-8, where no byte of a multibyte character equals a
    // blank.
    std::string unbroken = said;
    std::erase(unbroken, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, unbroken);

    // "Drago 龍" fills exactly 8 columns, so the limit itself is allowed and the next word starts a
    // new line.
    EXPECT_EQ(ui::wrapped_words("Drago 龍 Orco 👹", 8), (std::vector<std::string>{"Drago 龍", "Orco 👹"}));
    EXPECT_EQ(ui::wrapped_words("龍龍龍", 3), (std::vector<std::string>{"龍", "龍", "龍"}));
    EXPECT_EQ(ui::wrapped_words("龍龍", 1), (std::vector<std::string>{"龍", "龍"}))
        << "a line narrower than a character still holds one";
}

// Both least and most belong to the range, and a value of nullopt means that the text must be
// refused. The text is a std::string so that a case can hold a NUL byte.
struct WholeCase {
    const char* what;
    std::string text;
    long long least, most;
    WholeForm form;
    std::optional<long long> value;
};

void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.what; }

class ParseWhole : public testing::TestWithParam<WholeCase> {};

// A whole number within the range asked, written as the form allows.
TEST_P(ParseWhole, WithinItsRangeAndForm)
{
    const WholeCase& c = GetParam();
    // The quotes in the message make leading and trailing blanks visible.
    EXPECT_EQ(parse_whole(c.text, c.least, c.most, c.form), c.value) << '"' << c.text << '"';
}

// The default form takes neither blanks around the number nor a plus sign; a minus needs no flag
// in any form.
constexpr WholeForm plain{};
constexpr WholeForm typed{.blanks = true, .plus = true};
constexpr WholeForm signed_plus{.blanks = false, .plus = true};

// The range is judged by value, not by length: 31 digits with leading zeros still give 42.
// 18446744073709551673 is 2 to the 64th plus 57, so arithmetic that wrapped would return a
// believable 57. LLONG_MIN has no positive counterpart in long long, so reading its digits as a
// positive number and then negating would overflow. The typed form takes space, tab, vertical tab,
// form feed and carriage return at the ends, but no newline, and nothing between sign and digits.
// The NUL case needs the explicit length 3, or the string would end at "12" and be valid.
INSTANTIATE_TEST_SUITE_P(
    Text, ParseWhole,
    testing::Values(
        WholeCase{"Plain", "57", 0, 100, plain, 57}, WholeCase{"Negative", "-12", -100, 100, plain, -12},
        WholeCase{"Zero", "0", 0, 0, plain, 0}, WholeCase{"NegativeZero", "-0", 0, 10, plain, 0},
        WholeCase{"NegativeZeroBelowTheLeast", "-0", 1, 10, plain, std::nullopt},
        WholeCase{"LeastItself", "1", 1, 10, plain, 1}, WholeCase{"BelowTheLeast", "0", 1, 10, plain, std::nullopt},
        WholeCase{"MostItself", "100000", 0, 100000, plain, 100000},
        WholeCase{"AboveTheMost", "100001", 0, 100000, plain, std::nullopt},
        WholeCase{"NegativeBelowTheLeast", "-1000000", -999999, 999999, plain, std::nullopt},
        WholeCase{"IntEdges", "-2147483648", INT_MIN, INT_MAX, plain, INT_MIN},
        WholeCase{"AboveInt", "2147483648", INT_MIN, INT_MAX, plain, std::nullopt},
        WholeCase{"LeastLongLong", "-9223372036854775808", LLONG_MIN, LLONG_MAX, plain, LLONG_MIN},
        WholeCase{"MostLongLong", "9223372036854775807", LLONG_MIN, LLONG_MAX, plain, LLONG_MAX},
        WholeCase{"JustBeyond64BitsUp", "9223372036854775808", LLONG_MIN, LLONG_MAX, plain, std::nullopt},
        WholeCase{"JustBeyond64BitsDown", "-9223372036854775809", LLONG_MIN, LLONG_MAX, plain, std::nullopt},
        WholeCase{"BeyondUnsigned64Bits", "18446744073709551616", LLONG_MIN, LLONG_MAX, plain, std::nullopt},
        WholeCase{"WrapsTo57Modulo2To64", "18446744073709551673", LLONG_MIN, LLONG_MAX, plain, std::nullopt},
        WholeCase{"ThirtyDigits", "-999999999999999999999999999999", LLONG_MIN, LLONG_MAX, plain, std::nullopt},
        WholeCase{"LeadingZeros", "0000000000000000000000000000042", 0, 100, plain, 42},
        WholeCase{"LeadingZerosNegative", "-0000000000000000000000000000042", -100, 100, plain, -42},
        WholeCase{"PlusRefused", "+5", 0, 10, plain, std::nullopt},
        WholeCase{"PlusTaken", "+5", 0, 10, signed_plus, 5},
        WholeCase{"PlusThenMinus", "+-5", -10, 10, typed, std::nullopt},
        WholeCase{"MinusThenPlus", "-+5", -10, 10, typed, std::nullopt},
        WholeCase{"TwoPluses", "++5", 0, 10, typed, std::nullopt},
        WholeCase{"TwoMinuses", "--5", -10, 10, plain, std::nullopt},
        WholeCase{"MinusAlone", "-", -10, 10, plain, std::nullopt},
        WholeCase{"PlusAlone", "+", -10, 10, typed, std::nullopt},
        WholeCase{"Empty", "", -10, 10, plain, std::nullopt}, WholeCase{"EmptyTyped", "", -10, 10, typed, std::nullopt},
        WholeCase{"BlanksRefused", " 5", 0, 10, plain, std::nullopt},
        WholeCase{"BlankAfterRefused", "5 ", 0, 10, plain, std::nullopt},
        WholeCase{"BlanksTaken", " \t\v\f-7\r ", -10, 10, typed, -7},
        WholeCase{"BlanksOnly", " \t ", -10, 10, typed, std::nullopt},
        WholeCase{"NewLineIsNoBlank", "\n5", 0, 10, typed, std::nullopt},
        WholeCase{"BlankAfterTheSign", "- 5", -10, 10, typed, std::nullopt},
        WholeCase{"BlankInside", "1 2", 0, 100, typed, std::nullopt},
        WholeCase{"LetterAfter", "12a", 0, 100, plain, std::nullopt},
        WholeCase{"NulAfter", std::string("12\0", 3), 0, 100, plain, std::nullopt},
        WholeCase{"Hexadecimal", "0x10", 0, 100, plain, std::nullopt},
        WholeCase{"DecimalPoint", "1.5", 0, 100, plain, std::nullopt},
        WholeCase{"Exponent", "1e3", 0, 10000, plain, std::nullopt},
        WholeCase{"FullwidthDigit", "\uFF15", 0, 10, typed, std::nullopt},
        WholeCase{"ArabicIndicDigit", "\u0665", 0, 10, typed, std::nullopt}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace zedul
