// How long a master waits for a program that opens a long journal: from
// the program's start to its first prompt on the screen, and the most
// memory it held, for three journals: 10,000 entries of an evening's play,
// 150 combatants over 40,000 rounds, 100,000 results. The program runs as
// a whole process, its answers from a pipe that stays open until the
// prompt shows. Run by hand:
//   build/test/tests/fight_bench [PROGRAM [PROMPT]]
// (by default build/test/bin/kelto and its first prompt).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "long_journal.hpp"

namespace {

namespace fs = std::filesystem;
using zedul::fight::testing::LongJournal;

struct Run {
    double ms = 0;
    long peak_kib = 0;
    bool prompt = false;
};

// One start of the program on the journals of state (its XDG_STATE_HOME).
Run run_once(const std::string& program, const std::string& prompt, const fs::path& state)
{
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    ::posix_spawn_file_actions_addclose(&actions, in[1]);
    ::posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env{"XDG_STATE_HOME=" + state.string(), "TERM=dumb"};
    if (const char* path = std::getenv("PATH")) {
        env.push_back(std::string("PATH=") + path);
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string name = program;
    char* args[] = {name.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), &actions, nullptr, args, envp.data()) != 0) {
        std::perror(program.c_str());
        std::exit(1);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    Run r;
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(prompt) != std::string::npos) {
            r.prompt = true;
            break;
        }
    }
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The most memory the program has held since it started (since its
    // exec: what the rusage of the process would count includes the
    // spawning), read while it waits at its prompt.
    std::ifstream proc("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(proc, line);) {
        if (line.starts_with("VmHWM:")) {
            r.peak_kib = std::atol(line.c_str() + 6);
        }
    }
    ::close(in[1]);
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::absolute(argv[0]).parent_path();
    const std::string program = argc > 1 ? argv[1] : (self.parent_path() / "bin" / "kelto").string();
    const std::string prompt = argc > 2 ? argv[2] : "Che cosa consultare:";
    const fs::path base = fs::temp_directory_path() / ("zedul-fight-bench-" + std::to_string(::getpid()));

    const char* cases[] = {"an evening: 10,000 entries", "150 combatants over 40,000 rounds", "100,000 results"};
    bool all = true;
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const fs::path state = base / std::to_string(c);
        fs::create_directories(state / "zedul");
        std::size_t size = 0;
        {
            LongJournal journal;
            if (c == 0) {
                for (int i = 0; i < 10; ++i) {
                    journal.results(900);
                    journal.fight(i == 0 ? 6 : 0, 100);
                }
            } else if (c == 1) {
                journal.fight(150, 40000);
            } else {
                journal.results(100000);
            }
            size = journal.text().size();
            std::ofstream(state / "zedul" / "partita-2026-12-22.txt", std::ios::binary) << journal.text();
        }
        std::vector<double> times;
        std::vector<long> peaks;
        for (int run = 0; run < 11; ++run) {
            const Run r = run_once(program, prompt, state);
            all = all && r.prompt;
            if (run > 0) {  // the first warms the disk's cache
                times.push_back(r.ms);
                peaks.push_back(r.peak_kib);
            }
        }
        std::sort(times.begin(), times.end());
        std::sort(peaks.begin(), peaks.end());
        std::printf("%-36s %9zu bytes: first prompt in %7.1f ms (median of %zu, %.1f to %.1f), peak %6.1f MiB\n",
                    cases[c], size, times[times.size() / 2], times.size(),
                    times.front(), times.back(), static_cast<double>(peaks[peaks.size() / 2]) / 1024.0);
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
    if (!all) {
        std::fprintf(stderr, "the prompt \"%s\" never showed\n", prompt.c_str());
    }
    return all ? 0 : 1;
}
