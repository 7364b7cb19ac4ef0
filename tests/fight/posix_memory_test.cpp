// What opening a long journal costs in memory: the fight of 150 combatants
// over 40,000 rounds, and 100,000 results; and the most it takes at once,
// against the journal's size, over journals made to cost. Opening keeps what the fight
// and the list need, not a copy of the fight per change nor a copy of
// every entry's text; the process grows by less than the bounds below,
// which a copy per change (hundreds of megabytes) or of every entry (more
// than the file) would pass many times over.
#include <gtest/gtest.h>

#include <malloc.h>

#include <fstream>
#include <string>

#include "fight/model/fight.hpp"
#include "long_journal.hpp"

namespace zedul::fight {
namespace {

// The memory the process holds now, in bytes (VmRSS).
long resident()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6)) * 1024;
        }
    }
    return -1;
}

struct LongCase {
    const char* name;
    void (*make)(testing::LongJournal&);
    long bound;  // bytes the process may grow by
};

class OpeningMemory : public ::testing::TestWithParam<LongCase> {};

TEST_P(OpeningMemory, GrowsWithTheFightNotWithTheJournal)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps what is freed in quarantine: the memory held says nothing here";
#endif
    const LongCase& c = GetParam();
    MemoryFolder folder;
    {
        testing::LongJournal journal;
        c.make(journal);
        folder.bytes("partita-2026-12-22.txt") = journal.text();
    }
    // What was freed on the way goes back to the system first, so that
    // the opening cannot live on it unseen.
    ::malloc_trim(0);
    const long before = resident();
    ASSERT_GT(before, 0);
    Session s(folder, "kelto", [] { return std::string("2026-12-22 21:00:00"); });
    const long grown = resident() - before;
    EXPECT_LT(grown, c.bound) << grown / 1024 << " KiB";
    EXPECT_TRUE(s.take_notes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Journal, OpeningMemory,
    ::testing::Values(LongCase{"fight_of_150_over_40000_rounds",
                               [](testing::LongJournal& j) { j.fight(150, 40000); }, 64L << 20},
                      // A quarter of the file's 37 MB.
                      LongCase{"hundred_thousand_results", [](testing::LongJournal& j) { j.results(100000); },
                               9L << 20}),
    [](const ::testing::TestParamInfo<LongCase>& i) { return std::string(i.param.name); });

// The most memory the process has held since the last reset, in bytes
// (VmHWM); and that reset, to what it holds now.
long peak()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6)) * 1024;
        }
    }
    return -1;
}

bool reset_peak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// The most memory opening a journal took beyond what the process held.
long opening_peak(MemoryFolder& folder)
{
    ::malloc_trim(0);
    const long before = resident();
    if (!reset_peak()) {
        return -1;
    }
    {
        Session s(folder, "kelto", [] { return std::string("2026-12-22 21:00:00"); });
        s.take_notes();
    }
    return peak() - before;
}

struct HeavyCase {
    const char* name;
    void (*make)(testing::LongJournal&);
};

class OpeningPeak : public ::testing::TestWithParam<HeavyCase> {};

// Whatever a journal holds, the most memory that opening it takes, beyond
// what opening an empty one takes, stays below the journal's size: here a
// few entries that each hold many thousands of reminders, then blows, and
// the long bookkeeping of a fight, a million changes.
TEST_P(OpeningPeak, BelowTheJournalsSize)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps what is freed in quarantine: the memory held says nothing here";
#endif
    MemoryFolder empty;
    {
        testing::LongJournal journal;
        empty.bytes("partita-2026-12-22.txt") = journal.text();
    }
    const long floor = opening_peak(empty);
    ASSERT_GE(floor, 0) << "no /proc/self/clear_refs";
    MemoryFolder folder;
    {
        testing::LongJournal journal;
        GetParam().make(journal);
        folder.bytes("partita-2026-12-22.txt") = journal.text();
    }
    const long size = static_cast<long>(folder.bytes("partita-2026-12-22.txt").size());
    const long took = opening_peak(folder) - floor;
    EXPECT_LT(took, size) << took / 1024 << " KiB over a journal of " << size / 1024 << " KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Journal, OpeningPeak,
    ::testing::Values(HeavyCase{"ten_entries_of_60000_reminders_then_3000_blows",
                                [](testing::LongJournal& j) { j.reminders(10, 60000, 3000); }},
                      HeavyCase{"a_million_changes", [](testing::LongJournal& j) { j.bookkeeping(150, 250000); }}),
    [](const ::testing::TestParamInfo<HeavyCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace zedul::fight
