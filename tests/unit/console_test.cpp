#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/console.hpp"
#include "core/text.hpp"
#include "script_input.hpp"

namespace zedul {
namespace {

using testing::ScriptInput;

// One read of a script: an integer read, a key read or a line read, and
// what it must give.
struct Read {
    enum Kind { integer, key, line } kind;
    std::optional<int> value;  // integer or key; nullopt: no answer
    std::string text = {};     // line
};

struct ReadCase {
    const char* name;
    std::string script;
    std::vector<Read> reads;
    bool ended_after;
};

Read integer(std::optional<int> v) { return {Read::integer, v}; }
Read key(int k) { return {Read::key, k}; }
Read line(std::string t) { return {Read::line, std::nullopt, std::move(t)}; }

class ReadScript : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadScript, GivesEachAnswerInTurn)
{
    const ReadCase& c = GetParam();
    ScriptInput input(c.script);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        const Read& r = c.reads[i];
        SCOPED_TRACE("read " + std::to_string(i));
        switch (r.kind) {
        case Read::integer: {
            const auto got = con::read_int();
            EXPECT_EQ(got ? std::optional<int>(*got) : std::nullopt, r.value);
            break;
        }
        case Read::key:
            EXPECT_EQ(con::read_key(), *r.value);
            break;
        case Read::line:
            EXPECT_EQ(con::read_line().value_or("<end>"), r.text);
            break;
        }
    }
    EXPECT_EQ(con::input_ended(), c.ended_after);
}

const std::string megabyte(1 << 20, '7');

INSTANTIATE_TEST_SUITE_P(
    Console, ReadScript,
    ::testing::Values(
        ReadCase{"plain", "5\n3\n10\n", {integer(5), integer(3), integer(10)}, false},
        ReadCase{"blank_lines_and_blanks_skipped", "\n  \n\t 7  \n", {integer(7)}, false},
        ReadCase{"signs", "+5\n-12\n", {integer(5), integer(-12)}, false},
        ReadCase{"range_edges", "32767\n-32768\n32768\n-32769\n4\n",
                 {integer(32767), integer(-32768), integer(std::nullopt), integer(std::nullopt), integer(4)}, false},
        ReadCase{"huge_number_dropped_with_its_line", "99999999999999999999 1\n4\n", {integer(std::nullopt), integer(4)}, false},
        ReadCase{"letters_are_no_answer_and_the_line_goes", "abc 5\n6\n", {integer(std::nullopt), integer(6)}, false},
        ReadCase{"lone_sign", "-\n3\n", {integer(std::nullopt), integer(3)}, false},
        ReadCase{"trailing_letters_wait_for_the_next_read", "7x\n5\n", {integer(7), integer(std::nullopt), integer(5)}, false},
        ReadCase{"two_numbers_on_a_line", "1 0\n", {integer(1), integer(0)}, false},
        ReadCase{"nul_bytes", std::string("\0\0\n2\n", 5), {integer(std::nullopt), integer(2)}, false},
        ReadCase{"invalid_utf8_and_escapes", "\xff\xfe\n\x1b[A\n8\n", {integer(std::nullopt), integer(std::nullopt), integer(8)}, false},
        ReadCase{"megabyte_line", megabyte + "\n9\n", {integer(std::nullopt), integer(9)}, false},
        ReadCase{"end_of_input", "", {integer(std::nullopt), key(con::key_end), line("<end>")}, true},
        ReadCase{"end_after_digits", "42", {integer(42), integer(std::nullopt)}, true},
        ReadCase{"key_is_first_character_of_its_line", "abc\nf\n", {key('a'), key('f'), key(con::key_end)}, true},
        ReadCase{"empty_line_is_enter", "\nx\n", {key('\n'), key('x')}, false},
        ReadCase{"utf8_key", "è\n", {key(0xE8)}, false},
        ReadCase{"key_drops_what_an_integer_left", "12 junk\ng\n3\n", {integer(12), key('g'), integer(3)}, false},
        ReadCase{"lines", "\n42 \nrest", {line(""), line("42 "), line("rest"), line("<end>")}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing past the answer is taken from the input, so a program started
// afterwards finds the rest.
TEST(Console, ReadsNoFurtherThanItConsumes)
{
    ScriptInput input("4\n5\n3\n");
    EXPECT_EQ(con::read_int(), 4);
    EXPECT_EQ(input.consumed(), 2);
    ScriptInput keys("g\nrest\n");
    EXPECT_EQ(con::read_key(), 'g');
    EXPECT_EQ(keys.consumed(), 2);
}

TEST(Console, CaptureCollectsPrintedTextAndFormats)
{
    con::Capture capture;
    con::clear_screen();
    con::print(con::format("[%3d][%3d][%3d]", 7, 12, 1234));
    EXPECT_EQ(capture.text(), "[  7][ 12][1234]");
}

TEST(Text, ColumnsCountCharactersNotBytes)
{
    EXPECT_EQ(columns("è ù ═"), 5u);
    EXPECT_EQ(columns("-■[ Premere ]■-"), 15u);
    EXPECT_EQ(columns(""), 0u);
}

}  // namespace
}  // namespace zedul
