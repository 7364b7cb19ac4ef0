/*
 * Drives the console reads with scripted input and compares what they return, how many bytes they
 * consume and how much they keep. Table rows go through ReadScript, while separate tests cover
 * handing the input over to another program, very long lines and a real pipe. The second half
 * leaves the console out: decode_key gets its bytes from a Bytes source and parse_number gets
 * plain strings, each checked against its own table of cases.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/console/console.hpp"
#include "core/text/text.hpp"
#include "script_input.hpp"

namespace zedul {
namespace {

using testing::integer;
using testing::key;
using testing::line;
using testing::Read;
using testing::ScriptInput;

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string script;
    std::vector<Read> reads;
    // True where a read in the list has run into the end of the input. "plain" stays false
    // although its three numbers use up the script: none of them came up against the end.
    bool ended_after;
};

class ReadScript : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadScript, GivesEachAnswerInTurn)
{
    const ReadCase& c = GetParam();
    testing::expect_reads(c.script, c.reads, c.ended_after);
}

// 1,048,576 digits, so a read refuses the number for its size and not for a wrong character.
const std::string megabyte(1 << 20, '7');

// Reads work on what earlier ones left. In "7x\n5\n" the first integer takes 7 and leaves x, the
// second fails on x and drops that line, the third gets 5. In "12 junk\ng\n3\n" the key read
// throws away " junk" and then takes g. The "nul_bytes" script passes its length, 5, because a
// plain literal would end at the first NUL. In the last case the answer is cut to con::line_limit
// characters plus a '\0', and the rest of its line is gone before 5 is read.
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
        ReadCase{"lines", "\n42 \nrest", {line(""), line("42 "), line("rest"), line("<end>")}, true},
        ReadCase{"leading_zeros_are_no_digits", "000000000012\n-0000\n", {integer(12), integer(0)}, false},
        ReadCase{"sign_after_sign", "+-5\n-+5\n7\n", {integer(std::nullopt), integer(std::nullopt), integer(7)}, false},
        ReadCase{"cut_utf8_key_gives_back_what_follows", "\xc3\n4\n", {key(replacement_character), integer(4)}, false},
        ReadCase{"megabyte_answer_line_is_cut_and_refusable", megabyte + "\n5\n",
                 {line(std::string(con::line_limit, '7') + '\0'), integer(5)}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing past the answer is taken from the input, so a program started
// afterwards finds the rest. (A file is read in blocks; what a block holds
// beyond the answer goes back to the file when the terminal is handed over.)
TEST(Console, ReadsNoFurtherThanItConsumes)
{
    ScriptInput input("4\n5\n3\n");
    EXPECT_EQ(con::read_int(), 4);
    con::hand_over();
    // Two bytes, the 4 and its line break. The handover has to come first, since it gives back
    // what a block read took beyond the answer.
    EXPECT_EQ(input.consumed(), 2);
    con::reclaim();
    EXPECT_EQ(con::read_int(), 5) << "the menu goes on where the program left";
    ScriptInput keys("g\nrest\n");
    EXPECT_EQ(con::read_key(), 'g');
    con::hand_over();
    EXPECT_EQ(keys.consumed(), 2);
    con::reclaim();
    ScriptInput line("4x\nnext\n");
    EXPECT_EQ(con::read_int(), 4);
    // read_int leaves "x\n" unread, as "trailing_letters_wait_for_the_next_read" shows; the
    // handover drops it, which makes three bytes with the 4.
    con::hand_over();
    EXPECT_EQ(line.consumed(), 3) << "the rest of the selection's line is dropped, no more";
    con::reclaim();
}

// A long line from a file is read in blocks, not byte by byte.
TEST(Console, LongLineFromAFileIsQuick)
{
    ScriptInput input(std::string(32 << 20, 'z') + "\n7\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(con::read_int(), std::nullopt);
    EXPECT_EQ(con::read_int(), 7);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// A pipe gives up only what the reads consume, and an answer costs the same
// however much input waits behind it: 1,000 answers of two bytes with
// 40,000 bytes waiting read a few thousand bytes in all, not the whole
// pipe again for each answer.
#ifdef _WIN32
using PipeEnd = int;
// Binary mode keeps "\n" as one byte, which the byte counts rely on. The 65,536 bytes asked for
// can hold the 40,000 the test writes.
bool make_pipe(PipeEnd ends[2]) { return ::_pipe(ends, 1 << 16, _O_BINARY) == 0; }
long waiting_in(PipeEnd end)
{
    DWORD available = 0;
    return ::PeekNamedPipe(reinterpret_cast<HANDLE>(::_get_osfhandle(end)), nullptr, 0, nullptr, &available, nullptr)
               ? static_cast<long>(available)
               : -1;
}
long long bytes_read() { return -1; }  // not counted here
#else
using PipeEnd = int;
// The test writes its 40,000 bytes before it reads any, in one thread, so the pipe's own buffer
// has to hold them or the write blocks.
bool make_pipe(PipeEnd ends[2]) { return ::pipe(ends) == 0; }
long waiting_in(PipeEnd end)
{
    int n = 0;
    return ::ioctl(end, FIONREAD, &n) == 0 ? n : -1;
}
// What the process has read so far, as Linux counts it.
long long bytes_read()
{
    // The file holds pairs of a label and a number. Where it does not exist the loop never starts
    // and the result is -1, which makes the caller skip its check. rchar covers all reads of the
    // process, those of this file included.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}
#endif

TEST(Console, AnAnswerFromAPipeCostsTheSameHoweverMuchWaits)
{
    PipeEnd ends[2];
    ASSERT_TRUE(make_pipe(ends));
    std::string answers;
    for (int i = 0; i < 20000; ++i) {
        answers += "5\n";
    }
    ASSERT_EQ(::write(ends[1], answers.data(), static_cast<unsigned>(answers.size())), static_cast<long>(answers.size()));
    con::use_input(ends[0]);
    const long long before = bytes_read();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(con::read_int(), 5);
        con::flush();  // the program waits for the next answer: what it consumed leaves the pipe
    }
    const long long read = bytes_read() - before;
    EXPECT_EQ(waiting_in(ends[0]), static_cast<long>(answers.size()) - 2000) << "only what was consumed is taken";
    if (before >= 0) {
        // Taking in the waiting bytes anew for each answer would come to tens of millions, far
        // above this limit.
        EXPECT_LT(read, 20000) << "bytes read for 1,000 answers";
    }
    // The console is switched off the pipe before its ends are closed, so no later read uses a
    // closed descriptor.
    con::use_input(-1);
    ::close(ends[0]);
    ::close(ends[1]);
}

// However long a line, what a read keeps of it is bounded.
TEST(Console, LongLinesAreReadInBoundedMemory)
{
    const std::string long_line(8 << 20, ' ');
    ScriptInput input(long_line + "5" + long_line + "\n" + long_line + "x\n");
    const auto cut = con::read_line();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), con::line_limit + 1);
    EXPECT_EQ(cut->back(), '\0') << "a cut line is no answer, even if its start looks like one";
    EXPECT_EQ(parse_number(*cut), std::nullopt);
    EXPECT_EQ(con::read_int(), std::nullopt) << "blanks skipped, then x";
    EXPECT_FALSE(con::input_ended());
}

TEST(Console, CaptureCollectsPrintedTextAndFormats)
{
    con::Capture capture;
    con::clear_screen();
    // %3d sets a least width: 7 is padded to three places, while 1234 keeps its four digits.
    con::print(con::format("[%3d][%3d][%3d]", 7, 12, 1234));
    EXPECT_EQ(capture.text(), "[  7][ 12][1234]");
}

TEST(Text, ColumnsCountCharactersNotBytes)
{
    // These five characters take nine bytes in UTF-8.
    EXPECT_EQ(columns("è ù ═"), 5u);
    EXPECT_EQ(columns("-■[ Premere ]■-"), 15u);
    EXPECT_EQ(columns(""), 0u);
}

}  // namespace
}  // namespace zedul

namespace zedul {
namespace {

// Decoding from a fixed list of bytes: next() gives them in turn, then -1
// (nothing more arrives).
struct Bytes {
    std::string bytes;
    // Index of the next byte. It stops at the size, so it also tells how many bytes were taken.
    std::size_t at = 0;
    // The cast keeps byte 0xFF at 255; as a signed char it would come out as -1 and look like
    // silence.
    int operator()() { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; }
};

struct DecodeCase {
    const char* name;
    std::string bytes;
    int code;
    int rest;         // the byte handed back, -1 for none
    std::size_t used; // bytes taken, the first one and the rest included
};

class DecodeKey : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeKey, GivesTheKeyAndLeavesWhatFollows)
{
    const DecodeCase& c = GetParam();
    // Starts at 1 because the first byte is passed on its own, so the index ends up as the total
    // number taken. For "\xc3" "f" it ends at 2: f was taken and comes back in rest.
    Bytes source{c.bytes, 1};
    const Decoded d = decode_key(static_cast<unsigned char>(c.bytes[0]), source);
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.rest, c.rest);
    EXPECT_EQ(source.at, c.used);
}

// How far a bad sequence is read depends on where it goes wrong: 0xC0 is refused alone, with 0xAF
// left unread, while the encoded surrogate uses up its three bytes. A line break that cuts an
// escape sequence comes back in rest; in "\x1b[\nf" the f stays in the source, so 3 bytes are
// used. Literals such as "\x1b" "f" are split because f is a hexadecimal digit and would join the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Text, DecodeKey,
    ::testing::Values(
        DecodeCase{"letter", "f", 'f', -1, 1},
        DecodeCase{"two_byte_utf8", "è", 0xE8, -1, 2},
        DecodeCase{"three_byte_utf8", "■", 0x25A0, -1, 3},
        DecodeCase{"four_byte_utf8", "\xf0\x9f\x8e\xb2", 0x1F3B2, -1, 4},
        DecodeCase{"lone_continuation_byte", "\x80", replacement_character, -1, 1},
        DecodeCase{"invalid_first_byte", "\xff", replacement_character, -1, 1},
        DecodeCase{"overlong_form", "\xc0\xaf", replacement_character, -1, 1},
        DecodeCase{"encoded_surrogate", "\xed\xa0\x80", replacement_character, -1, 3},
        DecodeCase{"cut_by_a_letter", "\xc3" "f", replacement_character, 'f', 2},
        DecodeCase{"cut_by_silence", "\xe2\x96", replacement_character, -1, 2},
        DecodeCase{"escape_alone", "\x1b", 0x1b, -1, 1},
        DecodeCase{"arrow", "\x1b[A", key_special, -1, 3},
        DecodeCase{"function_key_with_parameters", "\x1b[15;2~", key_special, -1, 7},
        DecodeCase{"keypad_key", "\x1bOP", key_special, -1, 3},
        DecodeCase{"alt_bracket_alone", "\x1b[", key_special, -1, 2},
        DecodeCase{"alt_bracket_then_enter", "\x1b[\nf", key_special, '\n', 3},
        DecodeCase{"alt_bracket_then_parameter_then_enter", "\x1b[1\n", key_special, '\n', 4},
        DecodeCase{"alt_o_then_enter", "\x1bO\n", key_special, '\n', 3},
        DecodeCase{"alt_letter", "\x1b" "f", key_special, -1, 2},
        DecodeCase{"alt_accented_letter", "\x1b\xc3\xa8", key_special, -1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* name;
    std::string text;
    std::optional<int> value;
};

class ParseNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumber, TakesAWholeSigned16BitNumber)
{
    const auto got = parse_number(GetParam().text);
    EXPECT_EQ(got ? std::optional<int>(*got) : std::nullopt, GetParam().value);
}

// The range is checked by value and not by length: 32767 passes and 32768 does not, yet 42 behind
// a long run of zeros is accepted. A carriage return counts as a blank around the number.
// "nul_after" gives its length, 3, so that the NUL is part of the text.
INSTANTIATE_TEST_SUITE_P(
    Text, ParseNumber,
    ::testing::Values(NumberCase{"plain", "57", 57}, NumberCase{"blanks_around", " \t-12\r ", -12},
                      NumberCase{"plus_sign", "+7", 7}, NumberCase{"edges", "-32768", -32768},
                      NumberCase{"top_edge", "32767", 32767}, NumberCase{"above", "32768", std::nullopt},
                      NumberCase{"below", "-32769", std::nullopt},
                      NumberCase{"far_above", "99999999999999999999999", std::nullopt},
                      NumberCase{"leading_zeros", "0000000000000000000000042", 42},
                      NumberCase{"empty", "", std::nullopt}, NumberCase{"blanks_only", "  ", std::nullopt},
                      NumberCase{"sign_alone", "-", std::nullopt}, NumberCase{"two_signs", "+-3", std::nullopt},
                      NumberCase{"blank_inside", "1 2", std::nullopt}, NumberCase{"letter_after", "12a", std::nullopt},
                      NumberCase{"nul_after", std::string("12\0", 3), std::nullopt},
                      NumberCase{"hexadecimal", "0x10", std::nullopt}, NumberCase{"decimal_point", "1.5", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zedul
