// Job control on POSIX (core/terminal/job_posix.hpp): stopping by a
// signal, the whole job when asked, whether our job holds the terminal's
// foreground and the wait for it, whether a shell can stop us and take us
// back, the wait for a signal, and the stop of a menu whose started program
// stopped.
//
// It reads and clears what the signal handlers record, and gives the
// terminal back and sets its modes, through core/terminal/posix_state.hpp
// (the session, core/terminal/terminal_posix.cpp); it reads /proc through
// core/terminal/process_posix.hpp. It calls nothing of the input or of the
// screen model.

#include "core/terminal/job_posix.hpp"

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "core/terminal/posix_state.hpp"
#include "core/terminal/process_posix.hpp"

namespace zedul::term {

// ---- stopping, and the terminal's foreground --------------------------------

namespace {

// Stops by the signal (default action), the whole job when asked: a menu
// whose started program stopped stops with every process of its own job
// (hubra | cat), so that the shell sees the job stopped.
void stop_by(int sig, bool whole_job)
{
    struct sigaction old {};
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, &old);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    if (whole_job) {
        ::killpg(0, sig);
    } else {
        ::raise(sig);
    }
    // Here again once continued.
    ::sigaction(sig, &old, nullptr);
}

}  // namespace

void stop_here(bool whole_job) { stop_by(SIGTSTP, whole_job); }

namespace {

// The terminal that we touch: the input when it is one, else the output
// when it takes escape sequences; -1 when there is none.
int terminal_fd()
{
    if (s.terminal_in) {
        return s.in_fd;
    }
    return s.escapes ? 1 : -1;
}

}  // namespace

// Whether our job holds the terminal's foreground (or there is no terminal
// to hold).
bool in_foreground()
{
    const int fd = terminal_fd();
    if (fd < 0) {
        return true;
    }
    const pid_t group = ::tcgetpgrp(fd);
    return group < 0 || group == ::getpgrp();
}

// A job in the background touches the terminal only once in the foreground:
// it stops as one that reads the terminal there does, until a shell brings
// it to the foreground. Returns early on a request to end, or where no
// shell can continue us.
void wait_for_foreground()
{
    while (!in_foreground() && got_end == 0 && can_stop()) {
        stop_by(SIGTTIN, false);
        if (!in_foreground() && got_end == 0) {
            wait_for_signal(100);
        }
    }
}

// ---- job control (core/terminal/job_posix.hpp) ------------------------------

int end_request() { return got_end; }

void wait_for_signal(int ms)
{
    pollfd p{s.wake[0], POLLIN, 0};
    if (::poll(&p, 1, ms) > 0) {
        drain_wake_pipe();
    }
}

bool can_stop()
{
    if (stop_refused) {
        return false;
    }
    const pid_t group = ::getpgrp();
    const pid_t session = ::getsid(0);
    if (group == session) {
        return false;  // the session leader's group: no shell of ours above it
    }
    // The nearest forebear outside our group: when it belongs to our session,
    // it is the shell that started the job and takes it back.
    pid_t p = ::getppid();
    for (int depth = 0; depth < 64 && p > 1; ++depth) {
        const pid_t its_group = ::getpgid(p);
        if (its_group < 0) {
            return false;
        }
        if (its_group != group) {
            return ::getsid(p) == session;
        }
        const auto stat = posix::process_stat(p);
        p = stat ? stat->parent : 0;
    }
    return false;
}

bool suspend()
{
    if (!can_stop()) {
        return false;
    }
    give_back(true);
    stop_here(true);
    got_stop = 0;
    got_continue = 0;
    // Continued in the background, the job waits for the foreground; asked
    // to end meanwhile, it leaves the terminal to the shell.
    wait_for_foreground();
    got_continue = 0;
    if (in_foreground()) {
        s.given_back = false;
        s.keys_kept = false;
        set_modes(s.line);
    }
    return true;
}

}  // namespace zedul::term
