// The journal's text: entries written and read back, names that cannot
// break it, and bytes cut or changed anywhere.
#include <gtest/gtest.h>

#include <string>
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
                      NameCase{"ààààààààààààààààààààààààààààààààààààààààà", ""}));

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

}  // namespace
}  // namespace zedul::fight
