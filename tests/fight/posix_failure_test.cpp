// The journal when things go wrong on a POSIX system: a writer killed at
// any moment, a folder it may not write, a disk that is full.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fight/fight.hpp"
#include "state_folder.hpp"

namespace zedul::fight {
namespace {

namespace fs = std::filesystem;
using testing::fixed_clock;

class Trouble : public testing::StateFolder {};

// The lines of the writer's entry number id: they say how many they are
// and what each holds, so that a reader can tell a whole entry.
std::vector<std::string> body(int id, int count)
{
    std::vector<std::string> lines;
    lines.push_back("voce " + std::to_string(id) + " di " + std::to_string(count) + " righe");
    for (int k = 1; k < count; ++k) {
        lines.push_back(std::to_string(id) + "/" + std::to_string(k) + " " +
                        std::string(5000, static_cast<char>('a' + (id + k) % 26)));
    }
    return lines;
}

// A writer is killed again and again on one journal, at moments that
// vary: the test watches the file grow and kills the writer as soon as it
// passes a size drawn at random, most often in the middle of a write (the
// entries run up to a hundred lines of 5,000 bytes). After each kill the
// next program finds every entry it read before, each one whole, and gets
// a message for a cut tail.
TEST_F(Trouble, WriterKilledAtAnyMoment)
{
    std::mt19937 random(20261222);
    std::vector<Entry> seen;
    int tails = 0;
    const fs::path file = journals() / "partita-2026-12-22.txt";
    for (int run = 0; run < 40; ++run) {
        std::error_code e;
        const std::uintmax_t was = fs::exists(file, e) ? fs::file_size(file, e) : 0;
        const std::uintmax_t kill_at = was + 1 + random() % 1500000;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto folder = state_folder();
            Journal j(*folder, "kelto", fixed_clock);
            std::mt19937 sizes(static_cast<unsigned>(run));
            for (int id = static_cast<int>(j.entries().size());; ++id) {
                if (!j.append(Kind::result, body(id, 1 + static_cast<int>(sizes() % 100)))) {
                    ::_exit(3);
                }
            }
        }
        for (int spins = 0; spins < 50000000; ++spins) {
            const std::uintmax_t now = fs::file_size(file, e);
            if (!e && now >= kill_at) {
                break;
            }
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        const auto folder = state_folder();
        Journal j(*folder, "pelum", fixed_clock);
        const std::vector<std::string> notices = j.take_notices();
        for (const std::string& n : notices) {
            ASSERT_TRUE(n.starts_with("Il giornale finiva con una scrittura interrotta: ")) << n;
        }
        tails += static_cast<int>(notices.size());
        const std::vector<Entry>& entries = j.entries();
        ASSERT_GE(entries.size(), seen.size());
        ASSERT_EQ(std::vector<Entry>(entries.begin(), entries.begin() + static_cast<long>(seen.size())), seen)
            << "an entry read before the kill changed, run " << run;
        for (std::size_t i = seen.size(); i < entries.size(); ++i) {
            const Entry& e = entries[i];
            ASSERT_EQ(e.number, static_cast<int>(i + 1));
            if (i == 0) {
                continue;
            }
            int id = 0;
            int count = 0;
            ASSERT_EQ(std::sscanf(e.lines.at(0).c_str(), "voce %d di %d righe", &id, &count), 2);
            EXPECT_EQ(id, static_cast<int>(i));
            EXPECT_EQ(e.lines, body(id, count));
        }
        seen = entries;
    }
    const fs::path aside = journals() / "resti-partita-2026-12-22.txt";
    if (tails > 0) {
        EXPECT_TRUE(fs::exists(aside));
    }
    std::printf("[ journal  ] 40 writers killed: %zu entries kept, %d cut tails set aside\n", seen.size(), tails);
}

// Runs what as the user nobody when the test runs as root (root writes
// anywhere), in a child process; its exit status is what counts.
int as_nobody(const std::function<int()>& what)
{
    const passwd* nobody = ::getpwnam("nobody");
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0) {
            if (nobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0) {
                ::_exit(90);
            }
        }
        ::_exit(what());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A folder the program may not write: the journal that is there is read,
// the status says "sola lettura", and the fight goes on in memory.
TEST_F(Trouble, ReadOnlyFolder)
{
    if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr) {
        GTEST_SKIP() << "no user nobody to run as";
    }
    {
        const auto folder = state_folder();
        Session s(*folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.apply({"Thorg", {.hits = 5}}));
    }
    const std::string before = read_file(journals() / "partita-2026-12-22.txt");
    fs::permissions(journals(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(journals() / "partita-2026-12-22.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const int status = as_nobody([] {
        const auto folder = state_folder();
        Session s(*folder, "pelum", fixed_clock);
        if (s.journal().status().failure != Failure::read_only || s.known().find("Thorg") == nullptr) {
            return 1;
        }
        const Status st = s.apply({"Thorg", {.hits = 2}});
        if (st.failure != Failure::read_only ||
            write_message(st) != "Giornale non scritto (sola lettura): i risultati restano in memoria.") {
            return 2;
        }
        if (s.known().find("Thorg")->condition.hits != 7) {
            return 3;
        }
        bool undone = false;
        s.undo(undone);
        return undone && s.known().find("Thorg")->condition.hits == 5 ? 0 : 4;
    });
    ASSERT_NE(status, 90) << "could not become nobody";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(journals() / "partita-2026-12-22.txt"), before);

    // With no journal there yet, the game session starts in memory.
    fs::permissions(journals(), fs::perms::owner_all);
    fs::remove(journals() / "partita-2026-12-22.txt");
    fs::permissions(journals(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(as_nobody([] {
                  const auto folder = state_folder();
                  Session s(*folder, "pelum", fixed_clock);
                  if (s.journal().status().failure != Failure::read_only || s.journal().entries().size() != 1) {
                      return 1;
                  }
                  return s.apply({"Zeth", {.hits = 2}}).failure == Failure::read_only &&
                                 s.known().find("Zeth") != nullptr
                             ? 0
                             : 2;
              }),
              0);
    EXPECT_TRUE(fs::is_empty(journals()));
}

// A disk with no room at all: /dev/full stands in for the journal.
TEST_F(Trouble, DevFull)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    fs::create_directories(journals());
    fs::create_symlink("/dev/full", journals() / "partita-2026-12-22.txt");
    const auto folder = state_folder();
    Session s(*folder, "kelto", fixed_clock);
    EXPECT_EQ(s.journal().status().failure, Failure::full);
    const Status st = s.apply({"Thorg", {.hits = 5}});
    EXPECT_EQ(st.failure, Failure::full);
    EXPECT_EQ(write_message(st), "Giornale non scritto (disco pieno): i risultati restano in memoria.");
    EXPECT_EQ(s.known().find("Thorg")->condition.hits, 5);
}

// A small disk that fills up in the middle of an entry: the piece that
// went in is taken back, every earlier entry stays whole, and the program
// goes on from memory.
TEST_F(Trouble, DiskFillsUp)
{
    const fs::path disk = base_ / "disco";
    fs::create_directories(disk);
    if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no small tmpfs can be mounted here";
    }
    struct Unmount {
        const fs::path& at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    testing::set_env(testing::state_variable, disk.string());
    std::vector<Entry> written;
    Status st;
    {
        const auto folder = state_folder();
        Session s(*folder, "kelto", fixed_clock);
        for (int id = 1; id < 100 && st; ++id) {
            written = s.journal().entries();
            st = s.record(body(id, 2));
        }
        EXPECT_EQ(st.failure, Failure::full);
        EXPECT_TRUE(s.apply({"Thorg", {.hits = 5}}).failure == Failure::full);
        EXPECT_EQ(s.known().find("Thorg")->condition.hits, 5);
    }
    {
        const auto folder = state_folder();
        Journal j(*folder, "pelum", fixed_clock);
        EXPECT_EQ(j.entries(), written);
        EXPECT_TRUE(j.take_notices().empty()) << "no piece of the entry that did not fit is left";
        EXPECT_GT(written.size(), 5u);
    }
}

}  // namespace
}  // namespace zedul::fight
