// Starting a function program through the command interpreter, on POSIX.
//
// The started program runs as a job of its own: a process group of its own
// that holds the terminal's foreground, so that Ctrl-C and Ctrl-Z reach it
// and not the menu. When it stops, the menu stops too (where a shell can
// take it back) and continues it when continued. When the menu is asked to
// end while the program runs, the program is asked first; the menu gives
// the terminal back once the program is gone.

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/console/console.hpp"
#include "core/terminal/job_posix.hpp"
#include "core/terminal/process_posix.hpp"
#include "core/terminal/terminal.hpp"
#include "launcher/launcher.hpp"

extern char** environ;

namespace zedul {

namespace {

// How long a program asked to end may take before it is killed.
constexpr std::chrono::milliseconds end_grace{2000};

// The folder this program was started from.
std::string own_folder()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) {
        return {};
    }
    path.resize(static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash == 0 ? 1 : slash);
}

// The search path of a started program: the folder of the suite first, then
// the absolute entries of ours. An empty or relative entry would search the
// current folder, so none is passed on.
std::string search_path(std::string_view inherited, const std::string& first)
{
    std::string path = first;
    while (!inherited.empty()) {
        const auto colon = inherited.find(':');
        const std::string_view entry = inherited.substr(0, colon);
        if (!entry.empty() && entry.front() == '/') {
            if (!path.empty()) {
                path.push_back(':');
            }
            path.append(entry);
        }
        inherited = colon == std::string_view::npos ? std::string_view{} : inherited.substr(colon + 1);
    }
    return path;
}

// The suite's folder as a search path entry. A ':' would split it, so such a
// folder is reached through a descriptor open on it, which the started
// program inherits; folder_fd gets that descriptor (-1 when none is needed).
std::string folder_entry(int& folder_fd)
{
    folder_fd = -1;
    const std::string folder = own_folder();
    if (folder.find(':') == std::string::npos) {
        return folder;
    }
    // O_PATH: a folder that we may enter but not read (mode 711) is reached too.
    folder_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
    return folder_fd < 0 ? std::string{} : "/proc/self/fd/" + std::to_string(folder_fd);
}

// The environment for a started program: the suite's folder first on the
// search path, and word that the screen is the menu's.
std::vector<std::string> child_environment(const std::string& folder)
{
    std::vector<std::string> env;
    const char* inherited = nullptr;
    const std::string held_prefix = std::string(con::screen_held_variable) + "=";
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        if (entry.starts_with("PATH=")) {
            inherited = *e + 5;
        } else if (!entry.starts_with(held_prefix)) {
            env.emplace_back(entry);
        }
    }
    const std::string path = search_path(inherited ? inherited : "", folder);
    if (!path.empty() || inherited) {
        env.push_back("PATH=" + path);
    }
    env.push_back(held_prefix + "1");
    return env;
}

// The controlling terminal, when this program is in its foreground and can
// hand the foreground on; -1 otherwise (pipes, no terminal, a background job).
int foreground_terminal()
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && ::tcgetpgrp(fd) != ::getpgrp()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void give_foreground(int tty, pid_t group)
{
    if (tty >= 0) {
        ::tcsetpgrp(tty, group);  // SIGTTOU is blocked meanwhile
    }
}

// Whether the terminal's foreground is this group's (true without a terminal).
bool holds_foreground(int tty, pid_t group) { return tty < 0 || ::tcgetpgrp(tty) == group; }

// The foreground back to the menu, from the started program's group only:
// one that the shell has meanwhile taken stays the shell's.
void take_foreground_back(int tty, pid_t program)
{
    if (tty >= 0 && ::tcgetpgrp(tty) == program) {
        ::tcsetpgrp(tty, ::getpgrp());
    }
}

// The child between fork and exec: a job of its own in the foreground,
// default signal handling as system() gives it (Ctrl-Z ignored where no
// shell could take the menu back), then the interpreter.
[[noreturn]] void become_program(int tty, bool stoppable, const char* interpreter, char** argv, char** envp)
{
    ::setpgid(0, 0);
    give_foreground(tty, ::getpid());
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        ::sigaction(sig, &dfl, nullptr);
    }
    if (!stoppable) {
        std::signal(SIGTSTP, SIG_IGN);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvpe(interpreter, argv, envp);
    ::_exit(127);
}

// Whether every process of the group has stopped (or ended), from /proc;
// a job stops one process after the other.
bool all_stopped(pid_t group)
{
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return true;
    }
    bool stopped = true;
    while (const dirent* entry = ::readdir(proc)) {
        const auto stat = posix::process_stat(entry->d_name);
        if (stat && stat->group == group && std::strchr("TtZX", stat->state) == nullptr) {
            stopped = false;
            break;
        }
    }
    ::closedir(proc);
    return stopped;
}

// Waits until the program has ended. Stops and requests to end are dealt
// with on the way.
void wait_for(pid_t pid, int tty)
{
    using clock = std::chrono::steady_clock;
    bool asked_to_end = false;
    clock::time_point deadline{};
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (r == pid && WIFSTOPPED(status) && term::end_request() == 0) {
            // Ctrl-Z in the program: the whole job stops, and goes on together.
            // The terminal is taken back once every process of it has stopped,
            // each having given back the modes and the screen it had.
            for (int tries = 0; tries < 100 && !all_stopped(pid); ++tries) {
                term::wait_for_signal(10);
            }
            take_foreground_back(tty, pid);
            term::suspend();
            // Continued: the program has the terminal again only if the
            // menu holds it, in the foreground; continued in the background
            // (bg, kill %1) it is asked to end, or the menu waits to be
            // brought to the foreground.
            if (holds_foreground(tty, ::getpgrp())) {
                give_foreground(tty, pid);
            }
            ::killpg(pid, SIGCONT);
            continue;
        }
        if ((r == pid && !WIFSTOPPED(status)) || (r < 0 && errno != EINTR)) {
            return;
        }
        const int sig = term::end_request();
        if (sig != 0 && !asked_to_end) {
            asked_to_end = true;
            deadline = clock::now() + end_grace;
            ::killpg(pid, sig);
            ::killpg(pid, SIGCONT);
        }
        if (asked_to_end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                ::killpg(pid, SIGKILL);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                return;
            }
            term::wait_for_signal(static_cast<int>(left.count()));
        } else {
            term::wait_for_signal(-1);
        }
    }
}

}  // namespace

void run_command(const std::string& line)
{
    const char* comspec = std::getenv("COMSPEC");
    const std::string interpreter = comspec && *comspec ? comspec : "/bin/sh";

    int folder_fd = -1;
    std::vector<std::string> env = child_environment(folder_entry(folder_fd));
    std::vector<char*> envp;
    for (auto& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string arg0 = interpreter;
    std::string dash_c = "-c";
    std::string command = line;
    char* argv[] = {arg0.data(), dash_c.data(), command.data(), nullptr};

    con::hand_over();
    const int tty = foreground_terminal();
    const bool stoppable = term::can_stop();
    // Handing the foreground on and taking it back must not stop us.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t old_mask;
    ::sigprocmask(SIG_BLOCK, &ttou, &old_mask);

    const pid_t pid = ::fork();
    if (pid == 0) {
        become_program(tty, stoppable, interpreter.c_str(), argv, envp.data());
    }
    if (pid > 0) {
        ::setpgid(pid, pid);
        give_foreground(tty, pid);
        wait_for(pid, tty);
        take_foreground_back(tty, pid);
    }
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (tty >= 0) {
        ::close(tty);
    }
    if (folder_fd >= 0) {
        ::close(folder_fd);
    }
    con::reclaim();
    // A request to end that came meanwhile ends the menu now.
    term::act_on_signals();
}

}  // namespace zedul
