// The text console on a Linux terminal.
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

#include "core/console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zedul::con {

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
    int colour = -1;            // set by set_text_colour, sent at the next clear
    std::string out;            // printed, not yet written
    std::string screen;         // written since the last clear, for a redraw
    std::string* capture = nullptr;
    int pending = -1;           // a byte read but not consumed
    bool line_open = false;     // part of a line has been consumed, not its end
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

void at_exit() { finish(); }

const char* ansi_colour(int colour)
{
    // PC text palette order: black, blue, green, cyan, red, magenta, brown, grey.
    static const char* const codes[16] = {
        "\x1b[30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[31m", "\x1b[35m", "\x1b[33m", "\x1b[37m",
        "\x1b[90m", "\x1b[94m", "\x1b[92m", "\x1b[96m", "\x1b[91m", "\x1b[95m", "\x1b[93m", "\x1b[97m"};
    return colour >= 0 && colour < 16 ? codes[colour] : default_colour;
}

void emit(std::string_view bytes)
{
    if (s.capture) {
        return;
    }
    s.out.append(bytes);
    if (s.escapes && s.screen.size() + bytes.size() <= screen_memory_limit) {
        s.screen.append(bytes);
    }
    if (s.out.size() >= flush_threshold) {
        flush();
    }
}

// ---- reading --------------------------------------------------------------

// What the terminal echoed of a typed line belongs to the screen too, for
// the redraw after a stop; control characters are left out.
void remember_echo(unsigned char c)
{
    if (s.terminal_in && s.escapes && !in_key_mode && (c >= 0x20 || c == '\n') && c != 0x7f &&
        s.screen.size() < screen_memory_limit) {
        s.screen.push_back(static_cast<char>(c));
    }
}

// Next input byte, or -1 at the end of input.
int next_byte()
{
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

void consume(int c) { s.line_open = c != '\n'; }

// Drops what is left of a line whose beginning has been consumed.
void drop_rest_of_line()
{
    while (s.line_open || s.pending >= 0) {
        const int c = next_byte();
        if (c < 0) {
            s.line_open = false;
            return;
        }
        consume(c);
        if (c == '\n') {
            return;
        }
    }
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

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
        int c = next_byte();
        if (c == '[') {
            // CSI: parameters and intermediates up to a final byte 0x40..0x7e.
            do {
                c = next_byte();
            } while (c >= 0 && !(c >= 0x40 && c <= 0x7e));
        } else if (c == 'O') {
            next_byte();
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
        const int c = next_byte();
        if (c < 0) {
            break;
        }
        code = (code << 6) | (c & 0x3F);
    }
    return code;
}

int read_terminal_key()
{
    key_modes = s.line;
    key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_modes.c_cc[VMIN] = 1;
    key_modes.c_cc[VTIME] = 0;
    in_key_mode = 1;
    ::tcsetattr(s.in_fd, TCSADRAIN, &key_modes);
    const int first = next_byte();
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

// A key from a script: the first character of the next line.
int read_script_key()
{
    const int first = next_byte();
    if (first < 0) {
        return key_end;
    }
    consume(first);
    if (first == '\n') {
        return '\n';
    }
    int code = first;
    if (first >= 0xC0 && first < 0xF8) {
        const int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
        code = first & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            const int c = next_byte();
            if (c < 0 || (c & 0xC0) != 0x80) {
                if (c >= 0) {
                    s.pending = c;
                }
                break;
            }
            code = (code << 6) | (c & 0x3F);
        }
    }
    drop_rest_of_line();
    return code;
}

}  // namespace

// ---- session --------------------------------------------------------------

void start()
{
    if (s.started) {
        return;
    }
    s.started = true;
    const char* term = std::getenv("TERM");
    const char* no_colour = std::getenv("NO_COLOR");
    s.escapes = ::isatty(1) && term && *term && std::strcmp(term, "dumb") != 0;
    s.colours = s.escapes && !(no_colour && *no_colour);
    s.held = std::getenv(screen_held_variable) != nullptr;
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

void finish()
{
    if (!s.started) {
        return;
    }
    flush();
    restore_terminal();
}

void hand_over()
{
    start();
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

void flush()
{
    if (!s.out.empty()) {
        write_all(1, s.out.data(), s.out.size());
        s.out.clear();
    }
}

// ---- the five operations --------------------------------------------------

void set_text_colour(int colour)
{
    start();
    s.colour = colour;
}

void clear_screen()
{
    start();
    if (s.capture || !s.escapes) {
        return;
    }
    s.screen.clear();
    if (s.colours) {
        emit(ansi_colour(s.colour));
    }
    emit(home_and_clear);
}

void print(std::string_view text)
{
    start();
    if (s.capture) {
        s.capture->append(text);
        return;
    }
    emit(text);
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text;
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, again);
        text.resize(static_cast<std::size_t>(size));
    }
    va_end(again);
    return text;
}

std::optional<std::int16_t> read_int()
{
    start();
    flush();
    int c = next_byte();
    while (c == '\n' || is_blank(c)) {
        consume(c);
        c = next_byte();
    }
    if (c < 0) {
        return std::nullopt;
    }
    consume(c);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = next_byte();
        if (c >= 0) {
            consume(c);
        }
    }
    if (c < '0' || c > '9') {
        if (c == '\n') {
            return std::nullopt;
        }
        drop_rest_of_line();
        return std::nullopt;
    }
    long value = 0;
    while (c >= '0' && c <= '9') {
        if (value <= 100000) {
            value = value * 10 + (c - '0');
        }
        c = next_byte();
        if (c >= 0) {
            consume(c);
        }
    }
    // What follows the digits: the end of the line is taken with them,
    // blanks are skipped, anything else stays for the next read.
    while (is_blank(c)) {
        c = next_byte();
        if (c >= 0) {
            consume(c);
        }
    }
    if (c >= 0 && c != '\n') {
        s.pending = c;
    }
    if (negative) {
        value = -value;
    }
    if (value < INT16_MIN || value > INT16_MAX) {
        drop_rest_of_line();
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::optional<std::int16_t> ask_int(std::string_view prompt, int lo, int hi, std::string_view refusal)
{
    for (;;) {
        const auto answer = read_int();
        if (!answer && input_ended()) {
            return std::nullopt;
        }
        if (answer && *answer >= lo && *answer <= hi) {
            return answer;
        }
        refuse(prompt, refusal);
    }
}

void refuse(std::string_view prompt, std::string_view refusal)
{
    // On a terminal the echo of Enter has already ended the answer's line.
    std::string text = input_echoed() ? "" : "\n";
    text.append(refusal);
    text.append("\n");
    text.append(prompt);
    print(text);
}

std::optional<std::string> read_line()
{
    start();
    flush();
    std::string text;
    int c = next_byte();
    if (c < 0) {
        return std::nullopt;
    }
    while (c >= 0 && c != '\n') {
        text.push_back(static_cast<char>(c));
        c = next_byte();
    }
    s.line_open = false;
    return text;
}

int read_key()
{
    start();
    flush();
    drop_rest_of_line();
    if (s.ended) {
        return key_end;
    }
    return s.terminal_in && s.saved_valid ? read_terminal_key() : read_script_key();
}

bool input_echoed()
{
    start();
    return s.terminal_in && s.saved_valid;
}

bool input_ended()
{
    return s.ended;
}

// ---- test seams -----------------------------------------------------------

Capture::Capture() : previous_(s.capture)
{
    s.capture = &text_;
}

Capture::~Capture()
{
    s.capture = previous_;
}

void use_input(int fd)
{
    s.in_fd = fd < 0 ? 0 : fd;
    s.terminal_in = false;
    s.saved_valid = false;
    s.pending = -1;
    s.line_open = false;
    s.ended = false;
}

}  // namespace zedul::con
