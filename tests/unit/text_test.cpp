// Text as the screens lay it out: how many terminal columns a text takes,
// and texts cut or broken into lines by those columns.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/text/text.hpp"
#include "programs/ui/dialog.hpp"

namespace zedul {
namespace {

struct Width {
    const char* what;
    std::string text;
    std::size_t columns;
};

void PrintTo(const Width& w, std::ostream* out) { *out << w.what; }

class TextColumns : public testing::TestWithParam<Width> {};

// The columns a terminal gives each text.
TEST_P(TextColumns, AsTheTerminalShowsThem) { EXPECT_EQ(columns(GetParam().text), GetParam().columns); }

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
    const Edge edges[] = {{0x02FF, 1}, {0x0300, 0}, {0x036F, 0}, {0x0370, 1},  {0x10FF, 1},  {0x1100, 2},
                          {0x115F, 2}, {0x1160, 0}, {0x11FF, 0}, {0x1200, 1},  {0x3000, 2},  {0xA4C6, 2},
                          {0xAC00, 2}, {0xD7A3, 2}, {0xFF00, 1}, {0xFF01, 2},  {0xFF60, 2},  {0xFF61, 1},
                          {0xFFFD, 1}, {0x1F600, 2}, {0x1F64F, 2}, {0x3FFFD, 2}, {0x3FFFE, 1}, {0x10FFFF, 1}};
    for (const Edge& e : edges) {
        EXPECT_EQ(character_columns(e.code), e.columns) << std::hex << "U+" << static_cast<unsigned>(e.code);
    }
}

// A text cut to columns keeps whole characters with their accents.
TEST(TextCuts, BetweenWholeCharacters)
{
    const std::string dragons = "龍龍龍";
    EXPECT_EQ(fitting(dragons, 5), 6u) << "two whole characters, not half of the third";
    EXPECT_EQ(fitting(dragons, 1), 0u);
    EXPECT_EQ(fitting("e\u0301x", 1), 3u) << "the accent goes with its letter";
    EXPECT_EQ(fitting("Drago 龍", 7), 6u);
    EXPECT_EQ(fitting("abc", 10), 3u);

    std::string long_name;
    for (int i = 0; i < 20; ++i) {
        long_name += "龍";
    }
    const std::string cut = ui::clipped(long_name, 24);
    EXPECT_EQ(cut, long_name.substr(0, 10 * 3) + "...");
    EXPECT_LE(columns(cut), 24u);
    EXPECT_EQ(ui::clipped("Lu\u0300thien il Grande", 10), "Lu\u0300thien...");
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
    for (int i = 0; i < 40; ++i) {
        name += "龍";
    }
    const std::string said = "Applicato a " + name + ": +12 Pf · stordito 2 Rd.";
    const auto lines = ui::wrapped_words(said, 78);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(columns(l), 78u) << l;
        joined += l;
    }
    std::string unbroken = said;
    std::erase(unbroken, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, unbroken);

    EXPECT_EQ(ui::wrapped_words("Drago 龍 Orco 👹", 8), (std::vector<std::string>{"Drago 龍", "Orco 👹"}));
    EXPECT_EQ(ui::wrapped_words("龍龍龍", 3), (std::vector<std::string>{"龍", "龍", "龍"}));
    EXPECT_EQ(ui::wrapped_words("龍龍", 1), (std::vector<std::string>{"龍", "龍"}))
        << "a line narrower than a character still holds one";
}

}  // namespace
}  // namespace zedul
