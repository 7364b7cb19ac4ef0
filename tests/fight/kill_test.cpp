// A writer killed at any moment, again and again, on one journal: the
// writer is a program of its own (journal_writer, beside this one), killed
// with SIGKILL on POSIX and TerminateProcess on Windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fight/journal/journal.hpp"
#include "state_folder.hpp"
#include "writer_lines.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace zedul::fight {
namespace {

namespace fs = std::filesystem;
using testing::fixed_clock;

// The writer program, started and killed.
class Writer {
public:
#ifdef _WIN32
    explicit Writer(int seed)
    {
        wchar_t self[MAX_PATH];
        const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        const fs::path exe = fs::path(std::wstring(self, n)).parent_path() / "journal_writer.exe";
        std::wstring command = L"\"" + exe.wstring() + L"\" " + std::to_wstring(seed);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Wine's CreateProcessW now and then fails for no cause of ours.
        for (int tries = 0; tries < 5 && !started_; ++tries) {
            started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process_) != 0;
        }
        if (started_) {
            ::CloseHandle(process_.hThread);
        }
    }

    // Kills it; true when it was still running, as it should be.
    bool kill()
    {
        const bool running = ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
        ::TerminateProcess(process_.hProcess, 137);
        ::WaitForSingleObject(process_.hProcess, INFINITE);
        ::CloseHandle(process_.hProcess);
        return running;
    }

    bool started() const { return started_; }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
#else
    explicit Writer(int seed)
    {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string exe = (fs::path(std::string(self, n > 0 ? static_cast<std::size_t>(n) : 0)).parent_path() /
                                 "journal_writer")
                                    .string();
        const std::string arg = std::to_string(seed);
        char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(arg.c_str()), nullptr};
        started_ = ::posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, environ) == 0;
    }

    bool kill()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    bool started() const { return started_; }

private:
    pid_t pid_ = 0;
    bool started_ = false;
#endif
};

class KilledWriter : public testing::StateFolder {};

// The test watches the journal grow and kills the writer as soon as it
// passes a size drawn at random, most often in the middle of a write.
// After each kill the next program finds every entry it read before, each
// one whole, and gets a message for a cut tail, which is in the side file.
TEST_F(KilledWriter, NeverLosesAnEarlierEntry)
{
    std::mt19937 random(20261222);
    std::vector<Entry> seen;
    int tails = 0;
    const fs::path file = journals() / "partita-2026-12-22.txt";
    constexpr int runs = 40;
    for (int run = 0; run < runs; ++run) {
        std::error_code e;
        const std::uintmax_t was = fs::exists(file, e) ? fs::file_size(file, e) : 0;
        const std::uintmax_t kill_at = was + 1 + random() % 1500000;
        Writer writer(run);
        ASSERT_TRUE(writer.started());
        for (int spins = 0; spins < 50000000; ++spins) {
            const std::uintmax_t now = fs::file_size(file, e);
            if (!e && now >= kill_at) {
                break;
            }
        }
        ASSERT_TRUE(writer.kill()) << "the writer stopped by itself, run " << run;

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
            const Entry& entry = entries[i];
            ASSERT_EQ(entry.number, static_cast<int>(i + 1));
            if (i == 0) {
                continue;
            }
            int id = 0;
            int count = 0;
            ASSERT_EQ(std::sscanf(entry.lines.at(0).c_str(), "voce %d di %d righe", &id, &count), 2);
            EXPECT_EQ(id, static_cast<int>(i));
            EXPECT_EQ(entry.lines, testing::writer_lines(id, count));
        }
        seen = entries;
    }
    if (tails > 0) {
        const std::string aside = read_file(journals() / "resti-partita-2026-12-22.txt");
        EXPECT_NE(aside.find("--- 2026-12-22 18:40:12: "), std::string::npos);
    }
    std::printf("[ journal  ] %d writers killed: %zu entries kept, %d cut tails set aside\n", runs, seen.size(),
                tails);
}

}  // namespace
}  // namespace zedul::fight
