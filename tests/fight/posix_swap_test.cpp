// The journal's file swapped while a program runs: saved over by an editor
// (a copy renamed over it), removed, replaced by a folder or by another
// journal. The next result goes where the master will find it, the file
// that lost its name takes nothing more, and the master is told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "fight/model/fight.hpp"
#include "state_folder.hpp"

namespace zedul::fight {
namespace {

namespace fs = std::filesystem;
using testing::fixed_clock;

struct Swap {
    const char* name;
    std::function<void(const fs::path& journal)> swap;
    const char* told;           // part of what the master is told
    bool first_found;           // the first result is in the journal found afterwards
    bool second_found;          // and the second
};

// The one journal of a folder in memory.
std::string made_name(MemoryFolder& folder)
{
    std::vector<std::string> names;
    folder.list(names);
    return names.at(0);
}

// Each swap at once, and once the folder has stood still before it and
// after it, so that only the folder's mark can tell of it.
class Swapped : public testing::StateFolder, public ::testing::WithParamInterface<std::tuple<Swap, bool>> {};

std::string all_of(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

TEST_P(Swapped, TheNextResultGoesWhereTheMasterFindsIt)
{
    const auto& [c, still] = GetParam();
    const auto stand_still = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
    const auto folder = state_folder();
    Session s(*folder, "kelto", fixed_clock);
    ASSERT_TRUE(s.record({"Primo risultato"}));
    if (still) {
        stand_still();
        ASSERT_TRUE(s.journal().refresh());  // the folder's mark, settled, is taken
    }
    const fs::path journal = journals() / s.journal().name();
    const int old = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    c.swap(journal);
    if (still) {
        stand_still();
    }
    const Status st = s.record({"Secondo risultato"});
    std::string told;
    for (const std::string& n : s.journal().take_notices()) {
        told += n + "\n";
    }
    if (!st) {
        told += write_message(st);
    }
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    // Nothing went into a file that lost its name; one rewritten in its
    // place holds the second result once, after the first.
    const std::string held = all_of(old);
    if (fs::exists(journal) && fs::equivalent(journal, fs::path("/proc/self/fd") / std::to_string(old))) {
        EXPECT_EQ(held.find("Secondo risultato"), held.rfind("Secondo risultato"));
        EXPECT_GT(held.find("Secondo risultato"), held.find("Primo risultato"));
    } else {
        EXPECT_EQ(held.find("Secondo risultato"), std::string::npos);
    }
    ::close(old);
    const std::string found = fs::is_regular_file(journal) ? read_file(journal) : "";
    EXPECT_EQ(found.find("Primo risultato") != std::string::npos, c.first_found) << found;
    EXPECT_EQ(found.find("Secondo risultato") != std::string::npos, c.second_found) << found;
    if (c.second_found) {
        // And the next program reads it there.
        Session later(*folder, "pelum", fixed_clock);
        ASSERT_FALSE(later.journal().results().empty());
        EXPECT_EQ(later.journal().results().back().lines, std::vector<std::string>{"Secondo risultato"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Journal, Swapped,
    ::testing::Combine(::testing::Values(
        Swap{"saved_over_by_an_editor",
             [](const fs::path& j) {
                 const fs::path copy = j.parent_path() / ".partita.txt.swp";
                 fs::copy_file(j, copy);
                 fs::rename(copy, j);
             },
             "sostituito: si continua nel file nuovo", true, true},
        Swap{"rewritten_in_place_by_an_editor",
             [](const fs::path& j) {
                 std::ifstream in(j, std::ios::binary);
                 const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                 in.close();
                 std::ofstream(j, std::ios::binary | std::ios::trunc) << "Nota del master in cima.\n" << old;
             },
             "riscritto altrove: riletto da capo", true, true},
        Swap{"removed", [](const fs::path& j) { fs::remove(j); }, "cancellato: ricominciato", false, true},
        Swap{"replaced_by_a_folder",
             [](const fs::path& j) {
                 fs::remove(j);
                 fs::create_directory(j);
             },
             "non è un file", false, false},
        Swap{"replaced_by_another_journal",
             [](const fs::path& j) {
                 const fs::path other = j.parent_path() / "altra.txt";
                 MemoryFolder made;
                 {
                     Session s(made, "varno", fixed_clock);
                     s.record({"Risultato di un altro"});
                 }
                 std::ofstream(other, std::ios::binary) << made.bytes(made_name(made));
                 fs::rename(other, j);
             },
             "sostituito: si continua nel file nuovo", false, true}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Swap, bool>>& i) {
        return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_once_still" : "_at_once");
    });

}  // namespace
}  // namespace zedul::fight
