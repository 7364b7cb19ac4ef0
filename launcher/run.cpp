#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/console.hpp"
#include "launcher/launcher.hpp"

extern char** environ;

namespace zedul {

namespace {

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

// The environment for a started program: this folder first on the search
// path, and word that the screen is the menu's.
std::vector<std::string> child_environment()
{
    std::vector<std::string> env;
    std::string path;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("PATH=", 0) == 0) {
            path = entry.substr(5);
        } else if (entry.rfind(std::string(con::screen_held_variable) + "=", 0) != 0) {
            env.push_back(entry);
        }
    }
    const std::string folder = own_folder();
    if (!folder.empty()) {
        path = path.empty() ? folder : folder + ":" + path;
    }
    env.push_back("PATH=" + path);
    env.push_back(std::string(con::screen_held_variable) + "=1");
    return env;
}

}  // namespace

void run_command(const std::string& line)
{
    const char* comspec = std::getenv("COMSPEC");
    const std::string interpreter = comspec && *comspec ? comspec : "/bin/sh";

    std::vector<std::string> env = child_environment();
    std::vector<char*> envp;
    for (auto& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string arg0 = interpreter;
    std::string dash_c = "-c";
    std::string command = line;
    char* argv[] = {arg0.data(), dash_c.data(), command.data(), nullptr};

    // As system() does: the started program gets default signal handling
    // and ours ignores Ctrl-C and Ctrl-\ while it waits.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old_int {};
    struct sigaction old_quit {};
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);

    con::hand_over();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, interpreter.c_str(), nullptr, &attr, argv, envp.data()) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    con::reclaim();

    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    posix_spawnattr_destroy(&attr);
}

}  // namespace zedul
