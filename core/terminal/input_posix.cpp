// The input of the POSIX platform layer: reading bytes from the terminal,
// a file, a pipe or a socket, waiting for input or a signal, and the keys
// (key mode, a key awaited for a while, lines typed ahead of a prompt).
//
// The terminal is read one byte at a time, in line mode as in key mode. A
// file is read in blocks, and what was read beyond the answers goes back
// to it before anyone else reads it. A pipe (through tee) and a socket
// (MSG_PEEK) are looked into a small block at a time, widened while it
// holds no line end, and only what is consumed is taken out of them; what
// was looked at and not yet consumed stays in the pipe and is read from
// memory, so an answer costs the same however much input waits behind it.
// A pipe that cannot be looked into is read one byte at a time. So nothing
// is ever taken ahead of what is consumed: a program started from the menu
// finds every byte that the menu did not take, lines typed ahead at a key
// prompt included.
//
// The state it reads into is the session's (core/terminal/posix_state.hpp);
// it calls the session (core/terminal/terminal_posix.cpp) for the modes,
// the cursor, the signals and the signal pipe, waits for a signal through
// core/terminal/job_posix.hpp, and tells the screen model
// (core/terminal/screen_model.hpp) the echo of what is typed.

#include "core/terminal/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <string>

#include "core/terminal/job_posix.hpp"
#include "core/terminal/posix_state.hpp"
#include "core/terminal/screen_model.hpp"
#include "core/text/text.hpp"

namespace zedul::term {

namespace {

// Ctrl-D, which ends the input on a terminal.
constexpr int end_of_file_key = 0x04;
// How long the rest of an escape sequence may take to arrive after ESC.
constexpr int escape_wait_ms = 50;
// What is read of a file at once, and the most looked at in a pipe.
constexpr std::size_t file_block = 1 << 16;
// The most of a line being typed that a redraw takes over.
constexpr std::size_t line_part_limit = 4096;

}  // namespace

// ---- the source: a terminal, a file, a pipe or a socket ---------------------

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

namespace {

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

}  // namespace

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

// ---- input ------------------------------------------------------------------

namespace {

// Whether nothing follows an ESC typed in a line within the time an escape
// sequence takes: then it is the Escape key. The terminal's line ended at
// the ESC (its VEOL), so the bytes of an arrow's sequence, typed with it,
// wait in the terminal's next line, which poll does not see in line mode:
// they are looked for without it, and stay where they are, for the reads
// that follow (line mode gives them as a line of their own).
bool nothing_follows_escape()
{
    if (input::byte_given_back() || s.buffered_pos < s.buffered.size()) {
        return false;
    }
    termios raw = s.line;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    set_modes(raw);
    using namespace std::chrono;
    const auto until = steady_clock::now() + milliseconds(escape_wait_ms);
    bool more = false;
    for (;;) {
        const auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
        pollfd p{s.in_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready != 0) {
            more = ready > 0;
            if (ready > 0 || errno != EINTR) {
                break;
            }
            continue;
        }
        break;
    }
    set_modes(s.line);
    return !more;
}

// A byte of a line typed on the keyboard, as next_byte gives it: an ESC
// that nothing follows is the Escape key, which ends the line. The line
// end is given after it, and its echo shown as Enter's, so that whatever
// follows starts on the next row, as after any answer.
int line_byte(int c)
{
    if (c != key_escape || !keyboard() || s.key_mode || s.handed_over || !nothing_follows_escape()) {
        return c;
    }
    s.escape_alone = true;
    s.typed_ahead = 0;
    s.buffered = "\n";
    s.buffered_pos = 0;
    model::show_echo("\n");
    return c;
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
    s.escape_alone = false;
    if (s.keys_kept && !s.key_mode) {
        end_key_read();  // a line read after the wait for a belated key
    }
    if (s.buffered_pos < s.buffered.size()) {
        const char c = s.buffered[s.buffered_pos++];
        if (s.unshown && keyboard() && !s.key_mode) {
            model::show_echo(std::string_view(&c, 1));  // typed before the first prompt showed
        }
        s.unshown = s.unshown && s.buffered_pos < s.buffered.size();
        return line_byte(static_cast<unsigned char>(c));
    }
    if (s.ended) {
        return -1;
    }
    for (;;) {
        act_on_signals();
        if (s.buffered_pos < s.buffered.size()) {
            return line_byte(static_cast<unsigned char>(s.buffered[s.buffered_pos++]));  // typed before a redraw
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
            return line_byte(static_cast<unsigned char>(s.buffered[0]));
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
void note_typed_ahead()
{
    if (keyboard() && !s.key_mode && !s.handed_over && s.buffered_pos >= s.buffered.size() &&
        !input::byte_given_back()) {
        s.typed_ahead = bytes_waiting();
    }
}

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

bool platform::escape_alone() { return s.escape_alone; }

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

}  // namespace zedul::term
