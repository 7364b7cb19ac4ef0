// The journal's text: entries written and read back, names that cannot
// break it, and bytes cut or changed anywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fight/journal/journal.hpp"

namespace zedul::fight {
namespace {

Entry make_entry(int number, EntryKind kind, std::vector<std::string> lines)
{
    Entry e;
    e.number = number;
    e.program = "kelto";
    e.time = "2026-12-22 18:40:12";
    e.kind = kind;
    e.word = std::string(kind_word(kind));
    e.lines = std::move(lines);
    return e;
}

std::vector<Entry> sample_entries()
{
    return {
        make_entry(1, EntryKind::start, {"Partita iniziata il 22/12/2026 alle 18:40."}),
        make_entry(2, EntryKind::result,
                   {"│              Critico da taglio, gravità 'C'               │", "", "  Pf +5, 2 Pf per Rd"}),
        make_entry(3, EntryKind::effects, {"bersaglio: \"Zeth \\\"il Rosso\\\"\"", "colpi: 5"}),
        make_entry(4, EntryKind::round, {"round: 2"}),
    };
}

std::string journal_text(const std::vector<Entry>& entries, std::string_view eol)
{
    std::string text;
    for (const Entry& e : entries) {
        text += format_entry(e, eol);
    }
    return text;
}

class LineEnds : public ::testing::TestWithParam<const char*> {};

TEST_P(LineEnds, EntriesReadBackAsWritten)
{
    const std::vector<Entry> entries = sample_entries();
    const std::string text = journal_text(entries, GetParam());
    const Reading r = read_entries(text);
    EXPECT_EQ(r.entries, entries);
    EXPECT_TRUE(r.pieces.empty());
    EXPECT_FALSE(r.torn_tail);
    EXPECT_EQ(r.whole_end, text.size());
}

// A journal written on one system is read on the other: the checksum does
// not cover the line ends.
TEST_P(LineEnds, ConvertedLineEndsReadTheSame)
{
    const std::vector<Entry> entries = sample_entries();
    std::string text = journal_text(entries, "\n");
    if (std::string_view(GetParam()) == "\r\n") {
        std::string crlf;
        for (const char c : text) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        text = crlf;
    }
    EXPECT_EQ(read_entries(text).entries, entries);
}

INSTANTIATE_TEST_SUITE_P(Journal, LineEnds, ::testing::Values("\n", "\r\n"));

TEST(JournalFormat, HeadingNamesTheEntryForAReader)
{
    const std::string text = format_entry(sample_entries()[1], "\n");
    EXPECT_TRUE(text.starts_with("=== n.2 · kelto · 2026-12-22 18:40:12 · risultato · 3 righe · ")) << text;
    EXPECT_TRUE(text.ends_with(" ===\n│              Critico da taglio, gravità 'C'               │\n\n  Pf +5, 2 "
                               "Pf per Rd\n\n"))
        << text;
    EXPECT_NE(format_entry(make_entry(9, EntryKind::round, {"round: 3"}), "\n").find(" · 1 riga · "), std::string::npos);
}

// An entry written elsewhere (by hand here, its checksum from zlib's
// crc32) is read like one of ours: the checksum is the common CRC-32.
TEST(JournalFormat, ChecksumIsTheCommonCrc32)
{
    const std::string text = "=== n.1 · pelum · 2026-12-22 18:40:12 · risultato · 2 righe · 44dec747 ===\r\n"
                             "Riga uno, lunga più di otto byte: è così.\r\nDue.\r\n";
    const Reading r = read_entries(text);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].lines, (std::vector<std::string>{"Riga uno, lunga più di otto byte: è così.", "Due."}));
    EXPECT_EQ(format_entry(r.entries[0], "\r\n"), text + "\r\n");
}

// Any cut of the last entry's bytes leaves the earlier entries whole; the
// cut entry is either whole still (only its empty line or final line end
// lost) or set aside, byte for byte.
TEST(JournalFormat, CutAtEveryByteOfTheLastEntry)
{
    for (const char* eol : {"\n", "\r\n"}) {
        const std::vector<Entry> entries = sample_entries();
        const std::string before = journal_text({entries.begin(), entries.end() - 1}, eol);
        const std::string last = format_entry(entries.back(), eol);
        for (std::size_t cut = 1; cut < last.size(); ++cut) {
            const std::string text = before + last.substr(0, cut);
            const Reading r = read_entries(text);
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(last.size()));
            ASSERT_GE(r.entries.size(), entries.size() - 1);
            EXPECT_EQ(std::vector<Entry>(r.entries.begin(), r.entries.begin() + 3),
                      std::vector<Entry>(entries.begin(), entries.begin() + 3));
            if (r.entries.size() == entries.size()) {
                EXPECT_EQ(r.entries.back(), entries.back());
                EXPECT_FALSE(r.torn_tail && r.pieces.back().bytes != "\r");
            } else {
                ASSERT_TRUE(r.torn_tail);
                ASSERT_EQ(r.pieces.size(), 1u);
                EXPECT_EQ(r.pieces[0].offset, before.size());
                EXPECT_EQ(r.pieces[0].bytes, last.substr(0, cut));
                EXPECT_EQ(r.whole_end, before.size());
            }
        }
    }
}

// A changed byte anywhere in an entry sets that entry aside, and the ones
// after it are read all the same.
TEST(JournalFormat, ChangedEntryIsSetAsideAndTheNextRead)
{
    const std::vector<Entry> entries = sample_entries();
    const std::string first = format_entry(entries[0], "\n");
    const std::string second = format_entry(entries[1], "\n");
    const std::string rest = journal_text({entries.begin() + 2, entries.end()}, "\n");
    for (std::size_t at = 0; at + 1 < second.size(); ++at) {
        std::string changed = second;
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        const Reading r = read_entries(first + changed + rest);
        SCOPED_TRACE("byte " + std::to_string(at));
        ASSERT_EQ(r.entries.size(), 3u);
        EXPECT_EQ(r.entries[0], entries[0]);
        EXPECT_EQ(r.entries[1], entries[2]);
        EXPECT_EQ(r.entries[2], entries[3]);
        ASSERT_EQ(r.pieces.size(), 1u);
        EXPECT_EQ(r.pieces[0].offset, first.size());
        EXPECT_FALSE(r.torn_tail);
    }
}

// A torn entry that a later writer appended after (a line end first) costs
// only itself.
TEST(JournalFormat, TornEntryInTheMiddle)
{
    const std::vector<Entry> entries = sample_entries();
    const std::string torn = format_entry(entries[2], "\n").substr(0, 30);
    const std::string text = format_entry(entries[0], "\n") + torn + "\n" + format_entry(entries[3], "\n");
    const Reading r = read_entries(text);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[1], entries[3]);
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0].bytes, torn + "\n");
}

struct NameCase {
    const char* typed;
    const char* clean;  // "" when refused
};

class Names : public ::testing::TestWithParam<NameCase> {};

// A name of letters each written with its accent apart: "e" and U+0301.
const std::string& decomposed(std::size_t letters)
{
    static std::string names[64];
    std::string& n = names[letters];
    if (n.empty()) {
        for (std::size_t i = 0; i < letters; ++i) {
            n += "e\xCC\x81";
        }
    }
    return n;
}

// Any name that is kept goes through the journal's quotes and back whole.
TEST_P(Names, CleanedAndQuoted)
{
    const NameCase& c = GetParam();
    const std::string clean = clean_name(c.typed);
    EXPECT_EQ(clean, c.clean);
    if (clean.empty()) {
        return;
    }
    const std::string quoted = quote_name(clean);
    std::string back;
    ASSERT_TRUE(unquote_name(quoted, back)) << quoted;
    EXPECT_EQ(back, clean);
    // In an entry's line, the name cannot end the line or the entry early.
    const Entry e = make_entry(5, EntryKind::effects, {"bersaglio: " + quoted});
    const Entry next = make_entry(6, EntryKind::effects, {"bersaglio: " + quoted});
    const Reading r = read_entries(format_entry(e, "\n") + format_entry(next, "\r\n"));
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[1].lines, e.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, Names,
    ::testing::Values(NameCase{"Thorg", "Thorg"}, NameCase{"  Zeth il Rosso  ", "Zeth il Rosso"},
                      NameCase{"Ærin Niñà Çëlò", "Ærin Niñà Çëlò"}, NameCase{"Nome \"vero\"", "Nome \"vero\""},
                      NameCase{"a\\b\\", "a\\b\\"}, NameCase{"=== n.1 · x · y", "=== n.1 · x · y"},
                      NameCase{"", ""}, NameCase{"    ", ""}, NameCase{"riga\nnuova", ""},
                      NameCase{"ritorno\r", ""}, NameCase{"tab\there", ""}, NameCase{"rotto \xC3", ""},
                      NameCase{"\xC0\xAF", ""}, NameCase{"sep\xE2\x80\xA8", ""},
                      // A right-to-left override or isolate would turn the row around.
                      NameCase{"Orco\xE2\x80\xAEgrub", ""}, NameCase{"\xE2\x81\xA7Zeth", ""},
                      // 40 characters are a name; 41 are not.
                      NameCase{"àààààààààààààààààààààààààààààààààààààààà",
                               "àààààààààààààààààààààààààààààààààààààààà"},
                      NameCase{"ààààààààààààààààààààààààààààààààààààààààà", ""},
                      // An accent typed apart from its letter (e and U+0301) is
                      // one character with it, as the screen shows it.
                      NameCase{decomposed(40).c_str(), decomposed(40).c_str()}, NameCase{decomposed(41).c_str(), ""},
                      NameCase{"\xCC\x81\xCC\x81", ""}));

TEST(JournalFormat, QuotedNamesRefuseBrokenEscapes)
{
    std::string name;
    EXPECT_FALSE(unquote_name("\"a\\n\"", name));
    EXPECT_FALSE(unquote_name("\"a\"b\"", name));
    EXPECT_FALSE(unquote_name("\"trailing\\\"", name));
    EXPECT_FALSE(unquote_name("noquotes", name));
}

TEST(JournalFormat, LinesAreMadeSafe)
{
    EXPECT_EQ(clean_line("a\tb\r\nc\x7F"), "a b  c ");
    EXPECT_EQ(clean_line("gravit\xC3"), "gravit\xEF\xBF\xBD");
    EXPECT_EQ(clean_line("│ già │"), "│ già │");
}

struct Utf8Case {
    const char* what;
    std::string line;
    std::string clean;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.what; }

class CleanedUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// What a line read from a file becomes: valid characters kept, controls
// made spaces, and each byte of a broken sequence a U+FFFD of its own.
TEST_P(CleanedUtf8, ByteByByte)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(clean_line(c.line), c.clean);
    // The name keeps only what a line keeps whole.
    EXPECT_EQ(clean_name(c.line).empty(), c.line != c.clean);
}

#define FFFD "\xEF\xBF\xBD"

INSTANTIATE_TEST_SUITE_P(
    Journal, CleanedUtf8,
    ::testing::Values(Utf8Case{"TwoBytes", "gravità", "gravità"}, Utf8Case{"ThreeBytes", "a ═ 龍", "a ═ 龍"},
                      Utf8Case{"FourBytes", "Orco 👹", "Orco 👹"},
                      Utf8Case{"LastCharacter", "x\xF4\x8F\xBF\xBF", "x\xF4\x8F\xBF\xBF"},
                      Utf8Case{"ReplacementCharacterItself", "x" FFFD "y", "x" FFFD "y"},
                      Utf8Case{"CutThreeBytesBeforeALetter", "\xE2\x82" "A", FFFD FFFD "A"},
                      Utf8Case{"CutFourBytesAtTheEnd", "x\xF0\x9F\x91", "x" FFFD FFFD FFFD},
                      Utf8Case{"LoneContinuation", "\x80x", FFFD "x"},
                      Utf8Case{"OverlongTwoBytes", "\xC0\xAF", FFFD FFFD},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", FFFD FFFD FFFD},
                      Utf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", FFFD FFFD FFFD FFFD},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
                      Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
                      Utf8Case{"LeadF5", "\xF5\x80\x80\x80", FFFD FFFD FFFD FFFD},
                      Utf8Case{"LeadFF", "a\xFF" "b", "a" FFFD "b"},
                      Utf8Case{"LeadBeforeALead", "\xC3\xC3\xA8", FFFD "è"},
                      Utf8Case{"C1Control", "a\xC2\x85" "b", "a b"}, Utf8Case{"Delete", "a\x7F" "b", "a b"},
                      Utf8Case{"LineSeparator", "a\xE2\x80\xA8" "b", "a b"},
                      Utf8Case{"RightToLeftOverride", "a\xE2\x80\xAE" "b", "a b"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.what); });

#undef FFFD

// The CRC-32 of zlib, a bit at a time: a check of the journal's own.
std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) {
        c ^= static_cast<unsigned char>(b);
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
    }
    return c ^ 0xFFFFFFFFu;
}

struct HeadingCase {
    const char* what;
    std::string number;  // as the heading writes it
    std::string count;   // "1 riga" and the like
    int read;            // the entry's number as read, 0 when it is no entry
};

void PrintTo(const HeadingCase& c, std::ostream* out) { *out << c.what; }

class HeadingNumbers : public ::testing::TestWithParam<HeadingCase> {};

// A heading's number and count of lines, written by hand with a right
// checksum: an entry, or a piece set aside.
TEST_P(HeadingNumbers, ReadOrSetAside)
{
    const HeadingCase& c = GetParam();
    const std::vector<std::string> lines = c.count.starts_with("0 ") ? std::vector<std::string>{}
                                                                        : std::vector<std::string>{"round: 3"};
    const std::string head = "=== n." + c.number + " · kelto · 2026-12-22 18:40:12 · round · " + c.count;
    std::string body;
    for (const std::string& l : lines) {
        body += l + "\n";
    }
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(crc32(head + "\n" + body)));
    const std::string text = head + " · " + crc + " ===\n" + body + "\n";
    const Reading r = read_entries(text);
    if (c.read == 0) {
        EXPECT_TRUE(r.entries.empty());
        ASSERT_EQ(r.pieces.size(), 1u);
        EXPECT_EQ(r.pieces[0].bytes, text);
        return;
    }
    ASSERT_EQ(r.entries.size(), 1u) << text;
    EXPECT_EQ(r.entries[0].number, c.read);
    EXPECT_EQ(r.entries[0].lines, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, HeadingNumbers,
    ::testing::Values(HeadingCase{"Plain", "7", "1 riga", 7}, HeadingCase{"LeadingZeros", "007", "1 riga", 7},
                      HeadingCase{"First", "1", "1 riga", 1}, HeadingCase{"Zero", "0", "1 riga", 0},
                      HeadingCase{"NegativeZero", "-0", "1 riga", 0}, HeadingCase{"Negative", "-7", "1 riga", 0},
                      HeadingCase{"Plus", "+7", "1 riga", 0}, HeadingCase{"BlankBefore", " 7", "1 riga", 0},
                      HeadingCase{"Empty", "", "1 riga", 0}, HeadingCase{"Letter", "7a", "1 riga", 0},
                      HeadingCase{"Highest", "999999999", "1 riga", 999999999},
                      HeadingCase{"AboveTheHighest", "1000000000", "1 riga", 0},
                      HeadingCase{"AboveInt", "2147483648", "1 riga", 0},
                      HeadingCase{"Beyond64Bits", "18446744073709551623", "1 riga", 0},
                      HeadingCase{"NoLines", "7", "0 righe", 7}, HeadingCase{"CountWithZero", "7", "01 riga", 0},
                      HeadingCase{"CountWithPlus", "7", "+1 riga", 0},
                      HeadingCase{"CountNegativeZero", "7", "-0 righe", 0},
                      HeadingCase{"CountPlural", "7", "1 righe", 0}));

}  // namespace
}  // namespace zedul::fight
