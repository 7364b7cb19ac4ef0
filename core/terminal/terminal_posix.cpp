// The platform layer on a POSIX terminal (Linux), or on plain pipes, files
// and sockets (core/terminal/screen_model.hpp): taking the terminal and
// giving it back as it was found, line and key modes, writing bytes, the
// signals, the window's size. The screen model above it
// (core/terminal/screen.cpp) is the same on every platform, and so are the
// escape sequences (core/terminal/screen_layout.hpp). None is written when
// standard output is not a terminal or TERM is "dumb"; no colour when
// NO_COLOR is set and not empty. The programs' own screen (the alternate
// one) is used only when the answers are typed on the terminal and the
// terminal was not on its alternate screen already: with input from a pipe
// or a file the result stays on the normal screen.
//
// Signal handlers only record the signal and write a byte to a pipe that
// the reads wait on; act_on_signals does the work. The handler of a fatal
// signal alone acts at once: it writes out what gives the terminal back,
// made ready beforehand, and ends the program by the signal.
//
// Reading and the keys are in core/terminal/input_posix.cpp, stopping and
// the terminal's foreground in core/terminal/job_posix.cpp. This file
// calls them only through core/terminal/posix_state.hpp and
// core/terminal/job_posix.hpp, and the screen model through
// core/terminal/screen_model.hpp.

#include "core/terminal/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>

#include "core/terminal/job_posix.hpp"
#include "core/terminal/posix_state.hpp"
#include "core/terminal/screen_model.hpp"

namespace zedul::term {

namespace {

using namespace vt;

// How long the terminal may take to say how it stands.
constexpr int answer_wait_ms = 250;

}  // namespace

// The terminal and the input (core/terminal/posix_state.hpp).
State s;

// ---- the signal handlers ----------------------------------------------------

// What the signal handlers record.
volatile std::sig_atomic_t got_end = 0;
volatile std::sig_atomic_t got_stop = 0;
volatile std::sig_atomic_t got_continue = 0;

namespace {

volatile std::sig_atomic_t got_resize = 0;
volatile std::sig_atomic_t got_any = 0;

void on_signal(int sig)
{
    const int saved_errno = errno;
    if (sig == SIGTSTP) {
        got_stop = 1;
    } else if (sig == SIGCONT) {
        got_continue = 1;
    } else if (sig == SIGWINCH) {
        got_resize = 1;
    } else if (sig != SIGCHLD) {
        got_end = sig;
    }
    if (sig != SIGCHLD) {
        got_any = 1;
    }
    if (s.wake[1] >= 0) {
        const char byte = 0;
        (void)!::write(s.wake[1], &byte, 1);
    }
    errno = saved_errno;
}

}  // namespace

void drain_wake_pipe()
{
    char bytes[64];
    while (s.wake[0] >= 0 && ::read(s.wake[0], bytes, sizeof bytes) > 0) {
    }
}

// Set when we were started with Ctrl-Z ignored: by a menu that no shell can
// stop. Ctrl-Z is then still heard, to undo its echo, but never stops us.
bool stop_refused = false;

namespace {

// The signals whose default action ends the program that ask it from
// outside to end (a kill, a closed terminal, a timer or a signal of a
// user's own): each ends it as Ctrl-C does, the terminal given back first;
// the real-time signals, whose default is the same, are handled alike.
constexpr int ending_signals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void install(int sig)
{
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) {
        if (sig != SIGTSTP) {
            return;  // left ignored, as we were started (nohup)
        }
        stop_refused = true;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a wait ends when a signal comes
    ::sigaction(sig, &action, nullptr);
}

// ---- a fatal error ----------------------------------------------------------
//
// A fatal signal (a crash, an abort) or an exception that nobody caught
// gives the terminal back as give_back does, before the program ends as it
// would have: its modes as found, attributes plain, the cursor as found,
// every row scrolling, the shell's screen. The handler of a signal may do
// only what is safe there, so the bytes to write are made ready beforehand,
// whenever what they depend on changes, into the one of two records that
// the handler is not reading; the handler writes them and sets the modes
// (write and tcsetattr are safe there), then ends by the signal with its
// default action, so that the shell sees it.

// The signals whose default action ends the program and that nothing else
// here handles: faults, an abort, a write to a pipe that nobody reads.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGXCPU, SIGXFSZ, SIGPIPE, SIGTRAP};

struct Restore {
    char bytes[128];
    std::size_t size = 0;
    int fd = -1;                // the terminal whose modes go back, or -1
};

Restore restores[2];
// The record in force, or -1: nothing to give back (not taken, or given back).
volatile std::sig_atomic_t restore_armed = -1;
// What the record in force was made from.
unsigned restore_made_from = ~0u;

void append(Restore& r, std::string_view bytes)
{
    const std::size_t n = std::min(bytes.size(), sizeof r.bytes - r.size);
    std::memcpy(r.bytes + r.size, bytes.data(), n);
    r.size += n;
}

// Makes the bytes ready again when what they depend on has changed: cheap
// when it has not, as it is called at every write.
void arm_restore()
{
    const bool armed = s.started && !s.given_back && (s.escapes || s.saved_valid);
    const bool rows = armed && s.escapes && model::rows_limited();
    const unsigned from = (armed ? 1u : 0u) | (rows ? 2u : 0u) | (s.own_screen ? 4u : 0u) | (s.held ? 8u : 0u) |
                          (s.found_hidden ? 16u : 0u) | (s.saved_valid ? 32u : 0u) |
                          (static_cast<unsigned>(s.in_fd) << 6);
    if (from == restore_made_from) {
        return;
    }
    restore_made_from = from;
    if (!armed) {
        restore_armed = -1;
        return;
    }
    const int next = restore_armed == 0 ? 1 : 0;
    Restore& r = restores[next];
    r.size = 0;
    r.fd = s.saved_valid ? s.in_fd : -1;
    if (s.escapes) {
        // As give_back writes them at the end.
        if (!s.own_screen && !s.held) {
            append(r, "\r\n");
        }
        append(r, plain_attributes);
        append(r, s.found_hidden ? cursor_hidden : cursor_shown);
        if (rows) {
            append(r, save_cursor);
            append(r, every_row_scrolls);
            append(r, restore_cursor);
        }
        if (s.own_screen) {
            append(r, alt_screen_off);
        }
    }
    std::atomic_signal_fence(std::memory_order_release);  // the record whole before it is in force
    restore_armed = next;
}

// Gives the terminal back with what the record in force holds, once; safe
// in a signal handler.
void restore_on_fatal()
{
    const int armed = restore_armed;
    restore_armed = -1;
    if (armed < 0) {
        return;
    }
    std::atomic_signal_fence(std::memory_order_acquire);
    const Restore& r = restores[armed];
    if (r.fd >= 0) {
        ::tcsetattr(r.fd, TCSANOW, &s.saved);  // s.saved is never written after the start
    }
    std::size_t done = 0;
    while (done < r.size) {
        const ssize_t n = ::write(1, r.bytes + done, r.size - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

void on_fatal(int sig)
{
    restore_on_fatal();
    // The default action, which ends the program as the signal would have.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    // A fault comes again as its instruction runs again, now with the
    // default action; anything else that is still here ends so.
    if (sig != SIGSEGV && sig != SIGBUS && sig != SIGFPE && sig != SIGILL) {
        ::_exit(128 + sig);
    }
}

std::terminate_handler terminate_before = nullptr;

// An exception that nobody caught: the terminal back, then the library's
// own handler, which says what was thrown on the shell's screen and aborts.
[[noreturn]] void on_terminate()
{
    restore_on_fatal();
    if (terminate_before) {
        terminate_before();
    }
    std::abort();
}

// A stack of its own for the handler, so that even a stack overflow gets
// the terminal back.
alignas(16) char fatal_stack[1 << 16];

void install_fatal()
{
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t own {};
        own.ss_sp = fatal_stack;
        own.ss_size = sizeof fatal_stack;
        ::sigaltstack(&own, nullptr);
    }
    struct sigaction action {};
    action.sa_handler = on_fatal;
    sigfillset(&action.sa_mask);  // nothing else runs meanwhile
    action.sa_flags = SA_ONSTACK;
    for (int sig : fatal_signals) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN && sig != SIGSEGV && sig != SIGBUS && sig != SIGFPE && sig != SIGILL) {
            continue;  // left ignored, as we were started (a fault ends the program all the same)
        }
        ::sigaction(sig, &action, nullptr);
    }
    terminate_before = std::set_terminate(on_terminate);
}

}  // namespace

// ---- the terminal: writing, its modes, giving it back, asking it ------------

namespace {

[[noreturn]] void end_by(int sig);

void write_all(std::string_view bytes)
{
    arm_restore();
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(1, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                // An output that takes nothing (a stopped pager, a full pipe)
                // must not keep a request to end waiting.
                if (got_end != 0 && !s.handed_over && !s.given_back) {
                    end_by(got_end);
                }
                continue;
            }
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void set_modes(const termios& modes)
{
    arm_restore();
    if (!s.saved_valid) {
        return;
    }
    // Giving the modes back on a stop may come when the menu has already
    // taken the terminal's foreground: that must not stop us before our time.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t old;
    ::sigprocmask(SIG_BLOCK, &ttou, &old);
    while (::tcsetattr(s.in_fd, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Gives the terminal back: modes as found, every attribute plain, cursor
// shown, scrolling over every row, the shell's screen. For a stop, a
// program on the menu's screen shows the shell's too.
void give_back(bool for_stop)
{
    if (s.given_back) {
        return;
    }
    s.given_back = true;
    set_modes(s.saved);
    if (s.escapes) {
        // Drawn on the screen as found (with the input from a pipe, or on
        // an alternate screen already shown), the result stays: the shell
        // goes on below it, from the first column.
        std::string seq = !s.own_screen && !s.held && !for_stop ? "\r\n" : "";
        seq += plain_attributes;
        seq += s.found_hidden ? cursor_hidden : cursor_shown;
        // Rows limited to the screen's scroll again; the cursor stays
        // below what was drawn.
        seq += model::release_rows();
        if (s.own_screen || (for_stop && s.held)) {
            seq += alt_screen_off;
        }
        write_all(seq);
    }
}

// The cursor shown for a typed line, hidden while a key is awaited; only
// on a terminal that is ours at the moment.
void show_cursor(bool shown)
{
    if (s.escapes && s.terminal_in && !s.given_back && !s.handed_over) {
        write_all(shown ? cursor_shown : cursor_hidden);
    }
}

namespace {

// After a stop: our modes and screen again, redrawn.
void take_back()
{
    s.given_back = false;
    s.keys_kept = false;
    set_modes(s.key_mode ? s.keys : s.line);
    if (s.escapes && (s.own_screen || s.held)) {
        write_all(alt_screen_on);
    }
    show_cursor(!s.key_mode);
}

[[noreturn]] void end_by(int sig)
{
    release_input();
    give_back(false);
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    std::_Exit(128 + sig);
}

// What the terminal answers to a report of one of its modes (DECRQM):
// whether the mode is set, from "ESC [ ? mode ; state $ y" (1 or 3: set).
bool reported_set(const std::string& answers, std::string_view mode)
{
    const std::string head = std::string(answer_start) + std::string(mode) + ";";
    const auto at = answers.find(head);
    if (at == std::string::npos || at + head.size() + 2 > answers.size()) {
        return false;
    }
    const char state = answers[at + head.size()];
    return answers.compare(at + head.size() + 1, 2, "$y") == 0 && (state == '1' || state == '3');
}

// Asks the terminal how it stands, so that it is given back so: whether
// the cursor is hidden and whether it shows its alternate screen (modes
// 25, 1049 and 1047). The device attributes asked last are answered by
// nearly every terminal, after the rest; a terminal that answers nothing
// is waited for a quarter of a second, then taken as in its default state.
// Keys typed meanwhile are kept for the first read.
void ask_terminal()
{
    termios quiet = s.keys;
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    set_modes(quiet);
    write_all(ask_cursor_shown);
    write_all(ask_alternate_screen);
    write_all(ask_attributes);
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(answer_wait_ms);
    std::string got;
    std::size_t attributes_end = std::string::npos;
    while (attributes_end == std::string::npos && got.size() < 4096) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            break;
        }
        pollfd p{s.in_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char bytes[256];
        const ssize_t n = ::read(s.in_fd, bytes, sizeof bytes);
        if (n <= 0) {
            break;
        }
        got.append(bytes, static_cast<std::size_t>(n));
        // "ESC [ ? ... c": the device attributes, the last answer.
        for (auto at = got.find(answer_start); at != std::string::npos; at = got.find(answer_start, at + 1)) {
            auto end = got.find_first_not_of("0123456789;", at + 3);
            if (end != std::string::npos && got[end] == 'c') {
                attributes_end = end + 1;
                break;
            }
        }
    }
    s.found_hidden = got.find(std::string(answer_start) + "25;") != std::string::npos && !reported_set(got, "25");
    s.found_alternate = reported_set(got, "1049") || reported_set(got, "1047");
    // What is not an answer was typed: it is read first.
    std::string typed;
    for (std::size_t i = 0; i < got.size();) {
        if (got.compare(i, answer_start.size(), answer_start) == 0) {
            const auto end = got.find_first_not_of("0123456789;$", i + 3);
            if (end != std::string::npos && (got[end] == 'y' || got[end] == 'c')) {
                i = end + 1;
                continue;
            }
        }
        typed.push_back(got[i++]);
    }
    s.buffered = typed;
    s.buffered_pos = 0;
    s.unshown = !typed.empty();
}

}  // namespace

// ---- session ----------------------------------------------------------------

void open()
{
    if (s.started) {
        return;
    }
    s.started = true;
    // A standard descriptor closed at start is opened on /dev/null, so that
    // no descriptor of our own (the signal pipe) ever takes its place: a
    // closed input is the end of input.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
        }
    }
    const char* term = std::getenv("TERM");
    const char* no_colour = std::getenv("NO_COLOR");
    s.escapes = ::isatty(1) && term && *term && std::strcmp(term, "dumb") != 0;
    s.colours = s.escapes && !(no_colour && *no_colour);
    s.held = std::getenv(screen_held_variable) != nullptr;
    s.terminal_in = ::isatty(s.in_fd);
    s.seekable = !s.terminal_in && is_file(s.in_fd);
    s.peekable = !s.terminal_in && can_peek(s.in_fd);
    // The programs' own screen, once it is known that the terminal is not on
    // its alternate screen already.
    const bool own_screen = s.escapes && s.terminal_in && !s.held;
    if (::pipe2(s.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        s.wake[0] = s.wake[1] = -1;
    }
    session::close_at_exit();
    for (int sig : ending_signals) {
        install(sig);
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        install(sig);
    }
    for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) {
        install(sig);
    }
    install_fatal();
    // Started in the background: nothing of the terminal is touched before
    // the shell gives us its foreground (a request to end meanwhile ends us
    // with nothing written).
    s.given_back = true;
    wait_for_foreground();
    if (got_end != 0) {
        end_by(got_end);
    }
    s.given_back = false;
    got_continue = 0;
    if (s.terminal_in && ::tcgetattr(s.in_fd, &s.saved) == 0) {
        s.saved_valid = true;
        s.line = s.saved;
        // Line mode whatever the terminal was left in (a raw mode too):
        // typed lines edited and echoed, Enter a line end, "\n" a new line.
        s.line.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
        s.line.c_iflag |= ICRNL;
        s.line.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
        s.line.c_oflag |= OPOST | ONLCR;
        s.others = s.line;
        // The Escape key ends a typed line as Enter does: the line's last
        // byte is then ESC, which the reads take for it (input_posix.cpp).
        // Its echo is "^[", never the ESC itself, which would start an
        // escape sequence on the screen.
        s.line.c_cc[VEOL] = static_cast<cc_t>(key_escape);
#ifdef ECHOCTL
        s.line.c_lflag |= ECHOCTL;
#endif
        s.keys = s.line;
        s.keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        s.keys.c_cc[VMIN] = 1;
        s.keys.c_cc[VTIME] = 0;
        if (s.escapes && !s.held) {
            ask_terminal();
        }
        set_modes(s.line);
    }
    s.own_screen = own_screen && !s.found_alternate;
    if (s.own_screen) {
        write_all(alt_screen_on);
    }
    arm_restore();
}

void close()
{
    if (!s.started) {
        return;
    }
    flush();
    release_input();
    give_back(false);
}

void hand_over()
{
    open();
    flush();
    release_input();
    s.keys_kept = false;
    set_modes(s.others);
    s.handed_over = true;
    // A started program that ends or stops wakes the wait.
    install(SIGCHLD);
}

void reclaim()
{
    std::signal(SIGCHLD, SIG_DFL);
    s.handed_over = false;
    got_stop = 0;
    got_continue = 0;
    got_resize = 0;
    model::forget();
    if (!in_foreground()) {
        // The shell has the terminal (the job was continued in the
        // background): it is ours again only once we are in the foreground.
        s.given_back = true;
        arm_restore();
        return;
    }
    s.given_back = false;
    s.keys_kept = false;
    set_modes(s.line);
    if (s.escapes) {
        // Whatever the program left: attributes, modes, hidden cursor,
        // scrolling, screen.
        std::string seq(plain_attributes);
        seq += modes_reset;
        seq += cursor_shown;
        seq += every_row_scrolls;
        if (s.own_screen) {
            seq += alt_screen_on;
        }
        write_all(seq);
    }
}

// ---- what the two ends are --------------------------------------------------

bool coloured()
{
    open();
    return s.colours;
}

bool keyboard()
{
    open();
    return s.terminal_in && s.saved_valid;
}

// ---- signals ----------------------------------------------------------------

void act_on_signals()
{
    if (got_any == 0 || s.handed_over) {
        return;  // nothing came, or the program started has the terminal: the launcher acts
    }
    got_any = 0;
    drain_wake_pipe();
    if (got_end != 0) {
        end_by(got_end);
    }
    bool again = false;
    bool resumed = false;
    if (got_stop != 0) {
        got_stop = 0;
        if (can_stop()) {
            give_back(true);
            stop_here();
            got_continue = 1;
        } else {
            again = true;  // the terminal's echo of Ctrl-Z goes, and so does the line it dropped
        }
    }
    if (got_continue != 0) {
        got_continue = 0;
        if (!in_foreground()) {
            // Continued in the background (bg, kill %1): the shell has the
            // terminal, with its own modes; we wait for the foreground.
            s.given_back = true;
            arm_restore();
            wait_for_foreground();
            if (got_end != 0) {
                end_by(got_end);
            }
            got_continue = 0;
        }
        if (s.given_back) {
            take_back();
            resumed = true;
        }
        again = true;
    }
    if (got_resize != 0) {
        got_resize = 0;
        again = true;
    }
    if (resumed && (s.escapes || keyboard())) {
        model::resume();  // the screen again, or the question waiting when the answers are typed
    } else if (again) {
        model::redraw();
    }
}

// ---- for the screen model (core/terminal/screen_model.hpp) ------------------

namespace platform {

bool escapes() { return s.escapes; }

bool colours() { return s.colours; }

bool drawing() { return !s.handed_over && !s.given_back; }

Size size()
{
    winsize w{};
    if (::ioctl(1, TIOCGWINSZ, &w) == 0 && w.ws_row > 0 && w.ws_col > 0) {
        return {w.ws_row, w.ws_col};
    }
    return {};
}

void write_bytes(std::string_view bytes) { write_all(bytes); }

std::string typed_part() { return take_typed_part(); }

// The program is about to wait for the user: what it has consumed of a
// pipe leaves the pipe now, so that even a crash leaves none of it behind.
void waiting(bool showing)
{
    take_peeked();
    // Only before something new is shown: a line waiting once the prompt
    // is on the screen was typed after it and echoed by the terminal.
    if (showing) {
        note_typed_ahead();
    }
}

}  // namespace platform

}  // namespace zedul::term
