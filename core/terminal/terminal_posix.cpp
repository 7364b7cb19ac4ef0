// The platform layer on a POSIX terminal (Linux), or on plain pipes, files
// and sockets (core/terminal/screen_model.hpp): taking the terminal and giving it
// back as it was found, line and key modes, reading and writing bytes,
// waiting for input, a signal or a resize, the window's size. The screen
// model above it (core/terminal/screen.cpp) is the same on every platform, and so
// are the escape sequences (core/terminal/screen_layout.hpp). None is written when
// standard output is not a terminal or TERM is "dumb"; no colour when
// NO_COLOR is set and not empty. The programs' own screen (the alternate
// one) is used only when the answers are typed on the terminal and the
// terminal was not on its alternate screen already: with input from a pipe
// or a file the result stays on the normal screen.
//
// The terminal is read one byte at a time, in line mode as in key mode. A
// file is read in blocks, and what was read beyond the answers goes back
// to it before anyone else reads it. A pipe (through tee) and a socket
// (MSG_PEEK) are looked into a small block at a time, widened while it
// holds no line end, and only what is consumed is taken out of them; what
// was looked at and not yet consumed stays in the pipe and is read from
// memory, so an answer costs the same however much input waits behind it.
// A pipe that cannot be looked into is read one byte at a time. So nothing is ever taken ahead of what is consumed: a program
// started from the menu finds every byte that the menu did not take, lines
// typed ahead at a key prompt included.
//
// Signal handlers only record the signal and write a byte to a pipe that
// the reads wait on; act_on_signals does the work. The handler of a fatal
// signal alone acts at once: it writes out what gives the terminal back,
// made ready beforehand, and ends the program by the signal.

#include "core/terminal/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>

#include "core/terminal/job_posix.hpp"
#include "core/terminal/process_posix.hpp"
#include "core/terminal/screen_model.hpp"
#include "core/text/text.hpp"

namespace zedul::term {

namespace {

using namespace vt;

// Ctrl-D, which ends the input on a terminal.
constexpr int end_of_file_key = 0x04;
// How long the rest of an escape sequence may take to arrive after ESC.
constexpr int escape_wait_ms = 50;
// What is read of a file at once, and the most looked at in a pipe.
constexpr std::size_t file_block = 1 << 16;
// What is looked at in a pipe first: an answer or a few.
constexpr std::size_t peek_block_first = 256;
// How long the terminal may take to say how it stands.
constexpr int answer_wait_ms = 250;
// The most of a line being typed that a redraw takes over.
constexpr std::size_t line_part_limit = 4096;

struct State {
    bool started = false;
    bool escapes = false;       // stdout is a terminal that takes escape sequences
    bool colours = false;       // and colours are wanted
    bool held = false;          // the screen belongs to the menu that started us
    bool own_screen = false;    // we draw on the alternate screen
    bool found_hidden = false;  // the cursor was hidden when we started
    bool found_alternate = false; // and the terminal on its alternate screen
    bool terminal_in = false;   // stdin is a terminal
    int in_fd = 0;
    bool saved_valid = false;
    termios saved{};            // the terminal's modes as found
    termios line{};             // line mode with echo, for typed lines
    termios keys{};             // one key at a time, no echo
    bool key_mode = false;
    // Keys are still taken without echo after the wait for a belated key:
    // a key read that follows meets no echo of line mode in between, and a
    // line read gives the terminal its line mode first.
    bool keys_kept = false;
    bool given_back = false;    // the terminal is as we found it
    bool handed_over = false;   // a started program has the terminal

    std::string buffered;       // read and not yet consumed: a typed line, a block of a file
    std::size_t buffered_pos = 0;
    bool seekable = false;      // input is a file: what is read beyond is given back
    bool peekable = false;      // input is a pipe, whose bytes can be looked at before they are taken
    bool peeked = false;        // buffered holds bytes looked at, taken only as far as consumed
    bool peek_socket = false;   // input is a socket, looked into with MSG_PEEK
    int peek[2] = {-1, -1};     // the pipe that looking at them goes through
    std::size_t peek_block = peek_block_first;  // what the next look takes in
    int available = 0;          // bytes that the input holds, read without waiting
    bool ended = false;
    // Bytes of a line typed before its prompt showed, or while keys were
    // read, at the head of the terminal's input: their echo is ours to
    // show, up to the line's end. What is typed later, the terminal echoes.
    int typed_ahead = 0;
    bool unshown = false;       // buffered holds keys typed while the terminal was asked, never shown
    int wake[2] = {-1, -1};     // the signal handlers' pipe
};

State s;

// What the signal handlers record.
volatile std::sig_atomic_t got_end = 0;
volatile std::sig_atomic_t got_stop = 0;
volatile std::sig_atomic_t got_continue = 0;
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

// Set when we were started with Ctrl-Z ignored: by a menu that no shell can
// stop. Ctrl-Z is then still heard, to undo its echo, but never stops us.
bool stop_refused = false;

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

// ---- a fatal error ------------------------------------------------------------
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
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGXCPU, SIGXFSZ, SIGPIPE};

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

bool is_file(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the input is a pipe that tee() can look into (Linux), or a
// socket, looked into with MSG_PEEK.
bool can_peek(int fd)
{
    struct stat st {};
    s.peek_socket = false;
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    if (S_ISSOCK(st.st_mode)) {
        s.peek_socket = true;
        return true;
    }
    if (!S_ISFIFO(st.st_mode)) {
        return false;
    }
    return s.peek[0] >= 0 || ::pipe2(s.peek, O_CLOEXEC | O_NONBLOCK) == 0;
}

// Takes out of the input pipe the bytes of the last looks that have been
// consumed (the one given back, if any, stays). Those looked at and not
// consumed stay at the head of the pipe, and in buffered, read next without
// looking again.
void take_peeked()
{
    if (!s.peeked) {
        return;
    }
    const std::size_t consumed = s.buffered_pos - (input::byte_given_back() ? 1 : 0);
    std::size_t count = consumed;
    char junk[4096];
    while (count > 0) {
        const ssize_t n = ::read(s.in_fd, junk, std::min(count, sizeof junk));
        if (n > 0) {
            count -= static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    s.buffered.erase(0, consumed);
    s.buffered_pos = 0;
    input::drop_byte_given_back();  // the first byte of buffered now
    s.peeked = !s.buffered.empty();
}

// Forgets what was looked at: whoever reads the pipe next takes it.
void forget_peeked()
{
    take_peeked();
    if (s.peeked) {
        s.buffered.clear();
        s.buffered_pos = 0;
        s.peeked = false;
    }
}

// Looks at what the input pipe holds, a block at most, without taking it:
// once what was looked at before has all been consumed, a small block, so
// that an answer costs the same however much input waits behind it, twice
// as large each time the last one held no line end. The number of bytes
// now in buffered; 0 at the end of the input; -1 when nothing is there yet
// or the pipe cannot be looked into.
ssize_t peek_input()
{
    take_peeked();
    const std::size_t block = s.peek_block;
    s.buffered.resize(block);
    ssize_t got = 0;
    if (s.peek_socket) {
        got = ::recv(s.in_fd, s.buffered.data(), block, MSG_PEEK | MSG_DONTWAIT);
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            s.peekable = false;  // read byte by byte instead
        }
    } else {
        const ssize_t n = ::tee(s.in_fd, s.peek[1], block, SPLICE_F_NONBLOCK);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            s.peekable = false;
        }
        // What the look copied comes back whole from the pipe it went through.
        while (got < n) {
            const ssize_t r = ::read(s.peek[0], s.buffered.data() + got, static_cast<std::size_t>(n - got));
            if (r > 0) {
                got += r;
            } else if (r < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        if (n <= 0) {
            got = n;
        }
    }
    if (got <= 0) {
        s.buffered.clear();
        s.buffered_pos = 0;
        return got;
    }
    s.buffered.resize(static_cast<std::size_t>(got));
    s.buffered_pos = 0;
    s.peeked = true;
    const bool line_end = s.buffered.find('\n') != std::string::npos;
    s.peek_block = line_end ? peek_block_first : std::min(block * 2, file_block);
    return got;
}

// For whoever reads the input next (a program started, the shell after us):
// of a pipe only what was consumed is taken out, and what was read of a file
// and not consumed goes back to it.
void release_input()
{
    forget_peeked();
    if (s.seekable) {
        const std::size_t unread = s.buffered.size() - s.buffered_pos + (input::byte_given_back() ? 1 : 0);
        if (unread > 0) {
            ::lseek(s.in_fd, -static_cast<off_t>(unread), SEEK_CUR);
        }
        s.buffered.clear();
        s.buffered_pos = 0;
        input::drop_byte_given_back();
        s.available = 0;
    }
}


// The part of a line typed and not yet sent with Enter: in line mode the
// terminal holds it, out of our sight, so a redraw would wipe its echo
// while it stays pending. Taken out of the terminal (which hands it over
// in key mode) into what is read next, and into the screen, whose redraw
// then shows it; the line is finished in line mode as before.
std::string take_typed_part()
{
    if (!s.saved_valid || s.key_mode || s.keys_kept || s.handed_over || input::byte_given_back() ||
        s.buffered_pos < s.buffered.size()) {
        return {};  // nothing held by the terminal's line editing
    }
    termios raw = s.line;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    set_modes(raw);
    std::string part;
    char c = 0;
    while (part.size() < line_part_limit && ::read(s.in_fd, &c, 1) == 1) {
        part.push_back(c);
        if (c == '\n') {
            break;
        }
    }
    set_modes(s.line);
    s.buffered = part;
    s.buffered_pos = 0;
    s.available = 0;
    return part;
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

void stop_here(bool whole_job = false) { stop_by(SIGTSTP, whole_job); }

// The terminal that we touch: the input when it is one, else the output
// when it takes escape sequences; -1 when there is none.
int terminal_fd()
{
    if (s.terminal_in) {
        return s.in_fd;
    }
    return s.escapes ? 1 : -1;
}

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

void drain_wake_pipe()
{
    char bytes[64];
    while (s.wake[0] >= 0 && ::read(s.wake[0], bytes, sizeof bytes) > 0) {
    }
}

// Whether another byte arrives within the time an escape sequence takes.
bool more_arrives()
{
    if (input::byte_given_back() || s.buffered_pos < s.buffered.size()) {
        return true;
    }
    pollfd p{s.in_fd, POLLIN, 0};
    return ::poll(&p, 1, escape_wait_ms) > 0;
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
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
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
    set_modes(s.line);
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

// ---- what the two ends are ------------------------------------------------------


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

// ---- input ------------------------------------------------------------------------

namespace {
// What the terminal holds that a read takes at once: in line mode whole
// lines, in key mode every byte.
int bytes_waiting()
{
    pollfd p{s.in_fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) {
        return 0;
    }
    int n = 0;
    return ::ioctl(s.in_fd, FIONREAD, &n) == 0 && n > 0 ? n : 1;
}

// In key mode, at the end of a key read: a line already waiting came
// while nothing echoed it, so the screen shows it as it is read.
void note_typed_ahead_of_line()
{
    if (keyboard() && !s.handed_over && s.buffered_pos >= s.buffered.size() && !input::byte_given_back()) {
        s.typed_ahead = bytes_waiting();
    }
}

// The end of a key read: what follows the key and came while no echo was
// on is the next line's, shown as it is read; what comes from now on, the
// terminal echoes.
void end_key_read()
{
    note_typed_ahead_of_line();
    s.key_mode = false;
    s.keys_kept = false;
    set_modes(s.line);
    show_cursor(true);
}

// A key read; with keep, the terminal goes on taking keys without echo
// afterwards, until the next read says what it needs.
int take_key(bool keep)
{
    open();
    // Key mode before the prompt shows: a key typed once it is on the
    // screen must not meet the terminal's echo of line mode.
    s.key_mode = true;
    set_modes(s.keys);
    flush();
    // A key is read without echo: no cursor blinks on the screen meanwhile.
    show_cursor(false);
    const int first = read_byte();
    Decoded key{key_end};
    if (first >= 0) {
        key = decode_key(first, [] { return more_arrives() ? read_byte() : -1; });
    }
    if (key.rest >= 0) {
        unread_byte(key.rest);
    }
    if (key.code == end_of_file_key) {
        // Ctrl-D at a key prompt ends the input, as it does at a line prompt.
        s.ended = true;
        key.code = key_end;
    }
    if (keep) {
        s.key_mode = false;
        s.keys_kept = true;
    } else {
        end_key_read();
    }
    return key.code;
}

}  // namespace

namespace {
// Waits for input or a signal, whichever comes first: true when input came.
bool wait_for_input()
{
    pollfd p[2] = {{s.in_fd, POLLIN, 0}, {s.wake[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
        return errno != EINTR && errno != EAGAIN;  // a read then says what is wrong
    }
    if (p[1].revents != 0 || p[0].revents == 0) {
        drain_wake_pipe();
        return false;
    }
    return true;
}
}  // namespace

int platform::next_byte()
{
    open();
    if (s.keys_kept && !s.key_mode) {
        end_key_read();  // a line read after the wait for a belated key
    }
    if (s.buffered_pos < s.buffered.size()) {
        const char c = s.buffered[s.buffered_pos++];
        if (s.unshown && keyboard() && !s.key_mode) {
            model::show_echo(std::string_view(&c, 1));  // typed before the first prompt showed
        }
        s.unshown = s.unshown && s.buffered_pos < s.buffered.size();
        return static_cast<unsigned char>(c);
    }
    if (s.ended) {
        return -1;
    }
    for (;;) {
        act_on_signals();
        if (s.buffered_pos < s.buffered.size()) {
            return static_cast<unsigned char>(s.buffered[s.buffered_pos++]);  // typed before a redraw
        }
        if (model::follow_size()) {
            wait_for_signal(-1);  // until a resize (or another signal)
            continue;
        }
        if (s.peekable && !keyboard()) {
            // A pipe is looked into at once: only when it holds nothing yet
            // is it waited on.
            const ssize_t n = peek_input();
            if (n > 0) {
                s.buffered_pos = 1;
                return static_cast<unsigned char>(s.buffered[0]);
            }
            if (n == 0) {
                s.ended = true;
                return -1;
            }
            if (s.peekable) {
                wait_for_input();
            }
            continue;  // and look again (or read byte by byte from now on)
        }
        if (s.available <= 0) {
            if (!wait_for_input()) {
                continue;
            }
            int n = 0;
            s.available = ::ioctl(s.in_fd, FIONREAD, &n) == 0 && n > 0 ? n : 1;
        }
        // A block of a file; of the terminal (and of a pipe that cannot be
        // looked into) one byte, so that what is typed ahead, even lines
        // typed at a key prompt that reach line mode as one piece, stays
        // in the terminal for whoever reads next.
        const std::size_t size = s.seekable ? file_block : 1;
        s.buffered.resize(size);
        const ssize_t n = ::read(s.in_fd, s.buffered.data(), size);
        s.available = n > 0 ? s.available - static_cast<int>(n) : 0;
        if (n > 0) {
            s.buffered.resize(static_cast<std::size_t>(n));
            s.buffered_pos = 1;
            if (keyboard() && !s.key_mode && s.typed_ahead > 0) {
                model::show_echo(s.buffered);  // typed ahead: echoed here
                s.typed_ahead = s.buffered.back() == '\n' ? 0 : s.typed_ahead - static_cast<int>(n);
            } else if (keyboard() && !s.key_mode) {
                model::echo(s.buffered);  // the terminal's echo, on the screen
            }
            return static_cast<unsigned char>(s.buffered[0]);
        }
        s.buffered.clear();
        s.buffered_pos = 0;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        s.ended = true;  // end of file, hang-up (EIO) or a broken descriptor
        return -1;
    }
}


int read_key() { return take_key(false); }

// A line already waiting when the prompt is written was typed before it
// showed: the terminal echoed it elsewhere, or not at all (typed while
// keys were read), so the screen shows it as it is read.
namespace {
void note_typed_ahead()
{
    if (keyboard() && !s.key_mode && !s.handed_over && s.buffered_pos >= s.buffered.size() &&
        !input::byte_given_back()) {
        s.typed_ahead = bytes_waiting();
    }
}
}  // namespace

// A key that comes within ms, or key_none: the wait for the Enter that
// a master types after a one-key answer out of habit. Before a key read
// the terminal goes on taking keys without echo, so that a key typed in
// between is not echoed by it as well; before a line read it takes the line
// at once, editable as it is typed.
int read_key_within(int ms, bool key_next)
{
    open();
    if (s.ended || input::byte_given_back() || s.buffered_pos < s.buffered.size()) {
        return take_key(key_next);
    }
    // As in read_key: no echo from before the prompt shows.
    s.key_mode = true;
    set_modes(s.keys);
    flush();
    pollfd p{s.in_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, ms < 0 ? 0 : ms);
    if (ready <= 0) {
        if (key_next) {
            s.key_mode = false;
            s.keys_kept = true;
        } else {
            s.typed_ahead = 0;  // nothing came: what comes now, the terminal echoes
            s.key_mode = false;
            set_modes(s.line);
        }
        return key_none;
    }
    return take_key(key_next);
}

bool platform::input_over() { return s.ended; }

void use_input(int fd)
{
    s.terminal_in = false;
    s.unshown = false;
    s.saved_valid = false;
    release_input();
    s.buffered.clear();
    s.buffered_pos = 0;
    input::drop_byte_given_back();
    s.available = 0;
    s.in_fd = fd < 0 ? 0 : fd;
    s.seekable = is_file(s.in_fd);
    s.peekable = can_peek(s.in_fd);
    s.peek_block = peek_block_first;
    s.ended = false;
}

// ---- signals -------------------------------------------------------------------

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

// ---- for the screen model (core/terminal/screen_model.hpp) ------------------------------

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

// ---- job control (core/terminal/job_posix.hpp) -----------------------------------------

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
