// The journal when things go wrong on a POSIX system: a folder it may not
// write, a disk that is full.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fight/model/fight.hpp"
#include "state_folder.hpp"
#include "writer_lines.hpp"

namespace zedul::fight {
namespace {

namespace fs = std::filesystem;
using testing::fixed_clock;

class Trouble : public testing::StateFolder {};

// The lines of an entry: several kilobytes of them.
std::vector<std::string> body(int id, int count)
{
    return testing::writer_lines(id, count);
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

// A journal that is a symbolic link is never followed: the file it names,
// outside the folder, is neither cut nor written, and the fight goes on in
// memory with a message. (A link to /dev/full, once a stand-in for a full
// disk, is refused the same way.)
TEST_F(Trouble, LinkNotFollowed)
{
    fs::create_directories(journals());
    const fs::path outside = journals().parent_path() / "altro.txt";
    const std::string kept = "un file di un'altra cosa, senza a capo alla fine";
    { std::ofstream(outside, std::ios::binary) << kept; }
    fs::create_symlink(outside, journals() / "partita-2026-12-22.txt");
    const auto folder = state_folder();
    Session s(*folder, "kelto", fixed_clock);
    EXPECT_EQ(s.journal().status().failure, Failure::link);
    const Status st = s.apply({"Thorg", {.hits = 5}});
    EXPECT_EQ(st.failure, Failure::link);
    EXPECT_EQ(write_message(st), "Giornale non scritto (il giornale è un collegamento simbolico, che non viene "
                                 "seguito): i risultati restano in memoria.");
    EXPECT_EQ(s.known().find("Thorg")->condition.hits, 5);
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
    for (const auto& e : fs::directory_iterator(journals())) {
        EXPECT_TRUE(fs::is_symlink(e.path())) << e.path() << " was made";
    }
    if (fs::exists("/dev/full")) {
        fs::remove(journals() / "partita-2026-12-22.txt");
        fs::create_symlink("/dev/full", journals() / "partita-2026-12-22.txt");
        Session full(*folder, "kelto", fixed_clock);
        EXPECT_EQ(full.journal().status().failure, Failure::link);
    }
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
