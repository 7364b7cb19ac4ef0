/*
 * Checks the armour panel and the severity letters. tcor() runs under a con::Capture, so its
 * printed text can be compared as one string, and with a ScriptInput in place the test shows that
 * the answer is still there for con::read_int. tcri() is called directly with codes inside and
 * outside 0 to 6.
 */
#include "core/armour/armour.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/console/console.hpp"
#include "script_input.hpp"

namespace zedul {
namespace {

// Works on strings because "═" takes several bytes in UTF-8, which std::string(n, c) cannot
// repeat.
std::string repeat(std::string_view s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

std::string spaces(std::size_t n) { return std::string(n, ' '); }

TEST(Armour, PanelTextExactly)
{
    std::string want = "\n\n\n\n\n";
    want += "\n" + spaces(13) + "╔" + repeat("═", 50) + "╗";
    want += "\n" + spaces(13) + "║ Indicare il tipo di corazza indossata dal nemico ║";
    want += "\n" + spaces(13) + "╚" + repeat("═", 50) + "╝";
    want += "\n";
    // The gaps line up the second column: 21 characters plus 9 blanks here, 20 plus 10 one row
    // down.
    want += "\n" + spaces(14) + "1: corazza a piastre;" + spaces(9) + "4: cuoio grezzo;";
    want += "\n" + spaces(14) + "2: corazza a maglie;" + spaces(10) + "5: nessuna armatura;";
    want += "\n" + spaces(14) + "3: cuoio rinforzato;";
    want += "\n";
    want += "\n" + spaces(19) + "Inserire il numero della selezione: ";

    con::Capture capture;
    tcor();
    EXPECT_EQ(capture.text(), want);
}

// The answer to the panel's prompt is left for the caller.
TEST(Armour, PanelLeavesTheAnswerUnread)
{
    testing::ScriptInput input("3\n");
    con::Capture capture;
    tcor();
    const auto got = con::read_int();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, 3);
}

TEST(Armour, SeverityLetters)
{
    const struct {
        std::int16_t code;
        char letter;
    } cases[] = {{0, '/'}, {1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}, {5, 'e'}, {6, 't'}};
    for (const auto& k : cases) {
        EXPECT_EQ(tcri(k.code), k.letter) << "code " << k.code;
    }
}

TEST(Armour, NoLetterOutsideTheSeverityCodes)
{
    EXPECT_EQ(no_severity, '?');
    // -1 and 7 sit just outside the codes 0 to 6; the extremes are the ends of the 16-bit range.
    for (int c : {-32768, -7, -1, 7, 8, 47, 32767}) {
        EXPECT_EQ(tcri(static_cast<std::int16_t>(c)), '?') << "code " << c;
    }
}

}  // namespace
}  // namespace zedul
