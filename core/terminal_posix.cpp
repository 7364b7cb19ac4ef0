// The terminal layer on a POSIX terminal (Linux), or on plain pipes and files.
//
// Escape sequences written, all of them:
//   ESC [ ? 1049 h / l   alternate screen on / off (the shell's screen is kept)
//   ESC [ 3x m           foreground colour (x: ANSI colour number)
//   ESC [ 9x m           bright foreground colour
//   ESC [ 39 m           default foreground colour
//   ESC [ H ESC [ 2 J    cursor home, clear the screen
// None is written when standard output is not a terminal or TERM is
// "dumb"; no colour when NO_COLOR is set and not empty.
//
// Input is read one byte at a time straight from file descriptor 0, so
// nothing is ever read ahead of what is consumed: a program started from
// the menu finds every byte that the menu did not take.

#include "core/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/console.hpp"

namespace zedul::term {

namespace {

constexpr const char* alt_screen_on = "\x1b[?1049h";
constexpr const char* alt_screen_off = "\x1b[?1049l";
constexpr const char* default_colour = "\x1b[39m";
constexpr const char* home_and_clear = "\x1b[H\x1b[2J";

// Ctrl-D, which ends the input on a terminal.
constexpr int end_of_file_key = 0x04;
// How long the rest of an escape sequence may take to arrive after ESC.
constexpr int escape_wait_ms = 50;
// Output gathered beyond this is written at once.
constexpr std::size_t flush_threshold = 1 << 16;
// What is kept of the current screen to redraw it after Ctrl-Z and fg.
constexpr std::size_t screen_memory_limit = 1 << 16;

struct State {
    bool started = false;
    bool escapes = false;       // stdout is a terminal that takes escape sequences
    bool colours = false;       // and colours are wanted
    bool held = false;          // the screen belongs to the menu that started us
    bool terminal_in = false;   // stdin is a terminal
    int in_fd = 0;
    bool saved_valid = false;
    termios saved{};            // the terminal's modes as found
    termios line{};             // line mode with echo, for integer reads
    std::string out;            // printed, not yet written
    std::string screen;         // written since the last clear, for a redraw
    int pending = -1;           // a byte given back
    bool ended = false;
};

State s;

// Set while the terminal is in key mode, so that a stop and resume can put it back.
volatile std::sig_atomic_t in_key_mode = 0;
volatile std::sig_atomic_t restored = 0;
termios key_modes{};

void write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void write_text(const char* text) { write_all(1, text, std::strlen(text)); }

// Gives the terminal back: modes as found, default colour, shell's screen.
// Only async-signal-safe calls, as it also runs inside signal handlers.
void restore_terminal()
{
    if (restored) {
        return;
    }
    restored = 1;
    if (s.saved_valid) {
        ::tcsetattr(s.in_fd, TCSADRAIN, &s.saved);
    }
    if (s.escapes) {
        if (s.colours) {
            write_text(default_colour);
        }
        if (!s.held) {
            write_text(alt_screen_off);
        }
    }
}

void on_fatal_signal(int sig)
{
    const int saved_errno = errno;
    restore_terminal();
    std::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved_errno;
}

void on_stop_signal(int sig);

// After fg: our screen and modes back, and the screen as it was.
void on_continue(int)
{
    const int saved_errno = errno;
    std::signal(SIGTSTP, on_stop_signal);
    restored = 0;
    if (s.escapes) {
        write_text(alt_screen_on);
        write_all(1, s.screen.data(), s.screen.size());
    }
    if (s.saved_valid) {
        ::tcsetattr(s.in_fd, TCSADRAIN, in_key_mode ? &key_modes : &s.line);
    }
    errno = saved_errno;
}

// Ctrl-Z: the shell gets its screen and line mode back before we stop.
void on_stop_signal(int)
{
    const int saved_errno = errno;
    if (s.saved_valid) {
        ::tcsetattr(s.in_fd, TCSADRAIN, &s.saved);
    }
    if (s.escapes) {
        if (s.colours) {
            write_text(default_colour);
        }
        write_text(alt_screen_off);
    }
    std::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    errno = saved_errno;
}

void install(int sig, void (*handler)(int))
{
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) {
        return;  // left ignored, as we were started (nohup, the menu)
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(sig, &action, nullptr);
}

void at_exit() { close(); }

const char* ansi_colour(int colour)
{
    // PC text palette order: black, blue, green, cyan, red, magenta, brown, grey.
    static const char* const codes[16] = {
        "\x1b[30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[31m", "\x1b[35m", "\x1b[33m", "\x1b[37m",
        "\x1b[90m", "\x1b[94m", "\x1b[92m", "\x1b[96m", "\x1b[91m", "\x1b[95m", "\x1b[93m", "\x1b[97m"};
    return colour >= 0 && colour < 16 ? codes[colour] : default_colour;
}

// What the terminal echoed of a typed line belongs to the screen too, for
// the redraw after a stop; control characters are left out.
void remember_echo(unsigned char c)
{
    if (s.terminal_in && s.escapes && !in_key_mode && (c >= 0x20 || c == '\n') && c != 0x7f &&
        s.screen.size() < screen_memory_limit) {
        s.screen.push_back(static_cast<char>(c));
    }
}

// Whether another byte arrives within the time an escape sequence takes.
bool more_arrives()
{
    pollfd p{s.in_fd, POLLIN, 0};
    return ::poll(&p, 1, escape_wait_ms) > 0;
}

// Reads the rest of a key that sends several bytes, so that none of it is
// left for the next prompt. Returns the key's code.
int finish_key(int first)
{
    if (first == 0x1b) {
        if (!more_arrives()) {
            return 0x1b;
        }
        int c = read_byte();
        if (c == '[') {
            // CSI: parameters and intermediates up to a final byte 0x40..0x7e.
            do {
                c = read_byte();
            } while (c >= 0 && !(c >= 0x40 && c <= 0x7e));
        } else if (c == 'O') {
            read_byte();
        }
        return key_special;
    }
    int extra = 0;
    int code = first;
    if ((first & 0xE0) == 0xC0) {
        extra = 1;
        code = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        extra = 2;
        code = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        extra = 3;
        code = first & 0x07;
    }
    for (int i = 0; i < extra; ++i) {
        if (!more_arrives()) {
            break;
        }
        const int c = read_byte();
        if (c < 0) {
            break;
        }
        code = (code << 6) | (c & 0x3F);
    }
    return code;
}

}  // namespace

// ---- session ----------------------------------------------------------------

void open()
{
    if (s.started) {
        return;
    }
    s.started = true;
    const char* term = std::getenv("TERM");
    const char* no_colour = std::getenv("NO_COLOR");
    s.escapes = ::isatty(1) && term && *term && std::strcmp(term, "dumb") != 0;
    s.colours = s.escapes && !(no_colour && *no_colour);
    s.held = std::getenv(con::screen_held_variable) != nullptr;
    s.terminal_in = ::isatty(s.in_fd);
    if (s.terminal_in && ::tcgetattr(s.in_fd, &s.saved) == 0) {
        s.saved_valid = true;
        s.line = s.saved;
        s.line.c_lflag |= ICANON | ECHO | ISIG;
        s.line.c_iflag |= ICRNL;
        ::tcsetattr(s.in_fd, TCSADRAIN, &s.line);
    }
    std::atexit(at_exit);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        install(sig, on_fatal_signal);
    }
    if (s.escapes) {
        install(SIGTSTP, on_stop_signal);
        install(SIGCONT, on_continue);
        if (!s.held) {
            write_text(alt_screen_on);
        }
    }
}

void close()
{
    if (!s.started) {
        return;
    }
    flush();
    restore_terminal();
}

void hand_over()
{
    open();
    flush();
    if (s.saved_valid) {
        ::tcsetattr(s.in_fd, TCSADRAIN, &s.line);
    }
    // Our own SIGTSTP handling would fight the program's over the screen.
    std::signal(SIGTSTP, SIG_DFL);
    std::signal(SIGCONT, SIG_DFL);
}

void reclaim()
{
    if (s.saved_valid) {
        ::tcsetattr(s.in_fd, TCSADRAIN, &s.line);
    }
    if (s.escapes) {
        install(SIGTSTP, on_stop_signal);
        install(SIGCONT, on_continue);
    }
    s.screen.clear();
}

// ---- what the two ends are ------------------------------------------------------

bool styled()
{
    open();
    return s.escapes;
}

bool keyboard()
{
    open();
    return s.terminal_in && s.saved_valid;
}

// ---- screen and output buffer ---------------------------------------------------

void write(std::string_view bytes)
{
    open();
    s.out.append(bytes);
    if (s.escapes && s.screen.size() + bytes.size() <= screen_memory_limit) {
        s.screen.append(bytes);
    }
    if (s.out.size() >= flush_threshold) {
        flush();
    }
}

void flush()
{
    if (!s.out.empty()) {
        write_all(1, s.out.data(), s.out.size());
        s.out.clear();
    }
}

void clear(int colour)
{
    open();
    if (!s.escapes) {
        return;
    }
    s.screen.clear();
    if (s.colours) {
        write(ansi_colour(colour));
    }
    write(home_and_clear);
}

// ---- input ------------------------------------------------------------------------

int read_byte()
{
    open();
    if (s.pending >= 0) {
        const int c = s.pending;
        s.pending = -1;
        return c;
    }
    if (s.ended) {
        return -1;
    }
    for (;;) {
        unsigned char c = 0;
        const ssize_t n = ::read(s.in_fd, &c, 1);
        if (n == 1) {
            remember_echo(c);
            return c;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        s.ended = true;  // end of file, hang-up (EIO) or a broken descriptor
        return -1;
    }
}

void unread_byte(int byte) { s.pending = byte; }

int read_key()
{
    open();
    flush();
    key_modes = s.line;
    key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_modes.c_cc[VMIN] = 1;
    key_modes.c_cc[VTIME] = 0;
    in_key_mode = 1;
    ::tcsetattr(s.in_fd, TCSADRAIN, &key_modes);
    const int first = read_byte();
    int key = first < 0 ? key_end : finish_key(first);
    if (key == end_of_file_key) {
        // Ctrl-D at a key prompt ends the input, as it does at a line prompt.
        s.ended = true;
        key = key_end;
    }
    in_key_mode = 0;
    ::tcsetattr(s.in_fd, TCSADRAIN, &s.line);
    return key;
}

bool ended() { return s.ended; }

void use_input(int fd)
{
    s.in_fd = fd < 0 ? 0 : fd;
    s.terminal_in = false;
    s.saved_valid = false;
    s.pending = -1;
    s.ended = false;
}

}  // namespace zedul::term
