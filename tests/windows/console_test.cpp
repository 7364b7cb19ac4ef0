// The console's reads on Windows, from a script whose lines end in "\r\n"
// as Windows writes them.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/console/console.hpp"
#include "unit/script_input.hpp"

namespace zedul {
namespace {

using testing::integer;
using testing::key;
using testing::line;
using testing::Read;
using testing::ScriptInput;

// Checks the console's reads against a table of scripts: a case pairs a script with the answers
// expected from it in order, and one parameterized test hands them to the shared checker. A
// separate test counts the characters consumed, which the answers alone would not show.
struct CrlfCase {
    const char* name;
    std::string script;
    std::vector<Read> reads;
    bool ended_after;
};
// GoogleTest finds this by the argument's type and shows the case's name in its messages.
void PrintTo(const CrlfCase& c, std::ostream* os) { *os << c.name; }

class CrlfScript : public ::testing::TestWithParam<CrlfCase> {};

TEST_P(CrlfScript, GivesTheSameAnswersAsLineFeeds)
{
    const CrlfCase& c = GetParam();
    testing::expect_reads(c.script, c.reads, c.ended_after);
}

// A "\r" is dropped only as part of a line end: "a\rb\n\r" gives "a\rb", then "\r" alone, then the
// end. For a number it does no harm: "8\r" still reads as 8.
INSTANTIATE_TEST_SUITE_P(
    WindowsConsole, CrlfScript,
    ::testing::Values(
        CrlfCase{"numbers", "5\r\n3\r\n10\r\n", {integer(5), integer(3), integer(10)}, false},
        CrlfCase{"empty_line_is_enter", "\r\nx\r\n", {key('\n'), key('x')}, false},
        CrlfCase{"key_drops_the_rest_of_its_line", "fine\r\n7\r\n", {key('f'), integer(7)}, false},
        CrlfCase{"lines_lose_their_line_end", "abc\r\n\r\n42 \r\n", {line("abc"), line(""), line("42 ")}, false},
        CrlfCase{"lone_carriage_return_stays", "a\rb\n\r", {line("a\rb"), line("\r"), line("<end>")}, true},
        CrlfCase{"letters_refused_then_a_number", "abc\r\n6\r\n", {integer(std::nullopt), integer(6)}, false},
        CrlfCase{"ctrl_z_in_a_script_is_a_character", "\x1a\r\n7\r\n", {integer(std::nullopt), integer(7)}, false},
        CrlfCase{"end_after_a_carriage_return", "8\r", {integer(8), integer(std::nullopt)}, true},
        CrlfCase{"mixed_line_ends", "1\n2\r\n\n3\r\n", {integer(1), integer(2), key('\n'), integer(3)}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A read takes its line and its "\r\n", and nothing of the next line.
TEST(WindowsConsole, ReadsNoFurtherThanTheLineEnd)
{
    // Made before the first read, since the reads take their input from it. Each line is three
    // characters, so the count goes to 3 and then 6, with the last line left unread.
    ScriptInput input("4\r\n5\r\n3\r\n");
    EXPECT_EQ(con::read_int(), 4);
    EXPECT_EQ(input.consumed(), 3);
    EXPECT_EQ(con::read_int(), 5);
    EXPECT_EQ(input.consumed(), 6);
}

}  // namespace
}  // namespace zedul
