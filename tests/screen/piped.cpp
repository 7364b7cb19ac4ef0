/*
 * Runs a program with its standard input and output on pipes, feeds it a given input and gathers
 * what it prints, within a time limit. One poll loop both writes and reads, so neither side can
 * block the other on a full pipe. The loop ends at the end of the output or at the limit; then the
 * child is reaped, or killed first if it is still running.
 */
#include "piped.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace zedul::testing {

PipedRun run_piped(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds limit,
                   const std::vector<std::pair<std::string, std::string>>& env)
{
    using clock = std::chrono::steady_clock;
    // A program that ends before reading all its input must not take the test with it.
    ::signal(SIGPIPE, SIG_IGN);
    PipedRun run;
    int in[2];
    int out[2];
    // Close-on-exec keeps the pipes' own descriptors out of the child, which gets only the copies
    // made below. With a copy of in[1] it would never see its input end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);

    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        vars.emplace_back(*e);
    }
    for (const auto& [name, value] : env) {
        vars.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    // envp points into the strings of vars, so vars must not change from here until the spawn.
    for (auto& v : vars) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> cargv;
    for (auto& a : args) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);

    const auto start = clock::now();
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return run;
    }
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    // With nothing to write, the child gets end of input at once.
    if (input.empty()) {
        ::close(in[1]);
        in[1] = -1;
    }
    bool output_open = true;
    while (output_open) {
        const auto left = limit - std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
        if (left.count() <= 0) {
            break;
        }
        // Once the input is closed only the first entry is polled. A wait lasts at most 100 ms,
        // then the limit is checked again.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        ::poll(fds, in[1] >= 0 ? 2 : 1, static_cast<int>(std::min<long>(left.count(), 100)));
        if (fds[0].revents) {
            char buf[65536];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0) {
                run.output.append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                output_open = false;
            }
        }
        if (in[1] >= 0 && fds[1].revents) {
            const ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // EAGAIN only means the pipe is full, so the rest waits for a later turn; another
            // error drops it.
            if ((n < 0 && errno != EAGAIN) || written == input.size()) {
                ::close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0) {
        ::close(in[1]);
    }
    ::close(out[0]);
    int status = 0;
    pid_t done = 0;
    // The output can end before the process does, so the exit is awaited within what remains of
    // the same limit.
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && clock::now() - start < limit) {
        ::usleep(10000);
    }
    if (done == pid) {
        run.finished = true;
    } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
    if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

}  // namespace zedul::testing
