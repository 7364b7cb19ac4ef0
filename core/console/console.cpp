// The console's operations, on the terminal layer: printing and clearing
// in the current colour, and the reads of integers, lines and keys, with
// the way a script (input that is no keyboard) answers them.

#include "core/console/console.hpp"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/terminal/screen_layout.hpp"
#include "core/terminal/terminal.hpp"
#include "core/text/text.hpp"

namespace zedul::con {

namespace {

struct State {
    int colour = -1;                 // set by set_text_colour, sent at the next clear
    std::string* capture = nullptr;  // the test seam's collected text
    bool line_open = false;          // part of a line has been consumed, not its end
    bool escaped = false;            // the last read was answered with the Escape key
};

State s;

// An Enter that follows a one-key answer at once belongs to that answer:
// a master used to typing the choice and Enter must not see the program
// roll in place of the dice typed next.
constexpr std::chrono::milliseconds enter_window{500};

struct AfterKey {
    bool open = false;                                // a one-key answer was just taken
    std::chrono::steady_clock::time_point until{};    // up to when its Enter is its own
    int held = key_none;                              // a key that came instead, for the next read
};

AfterKey after_key;

// Before a read on the keyboard: waits what is left of the time after a
// one-key answer; an Enter in it is dropped, and blanks before it, any
// other key is kept for the read, a key read when key_next holds.
void take_belated_enter(bool key_next)
{
    if (!after_key.open) {
        return;
    }
    after_key.open = false;
    if (!term::keyboard() || term::ended()) {
        return;
    }
    using namespace std::chrono;
    // Blanks typed after the answer go with it too.
    for (;;) {
        const auto left = duration_cast<milliseconds>(after_key.until - steady_clock::now()).count();
        if (left <= 0) {
            return;
        }
        const int key = term::read_key_within(static_cast<int>(left), key_next);
        if (key == '\n' || key == key_none) {
            return;
        }
        if (key != ' ' && key != '\t') {
            after_key.held = key;
            return;
        }
    }
}

// The key kept by take_belated_enter, if any.
int take_held_key()
{
    const int key = after_key.held;
    after_key.held = key_none;
    return key;
}

// A code point in UTF-8.
std::string utf8(int code)
{
    std::string out;
    const auto c = static_cast<unsigned>(code);
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

int next_byte() { return term::read_byte(); }

void consume(int c) { s.line_open = c != '\n'; }

// Drops what is left of a line whose beginning has been consumed.
void drop_rest_of_line()
{
    while (s.line_open) {
        const int c = next_byte();
        if (c < 0) {
            s.line_open = false;
            return;
        }
        consume(c);
    }
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Whether the byte just consumed is the Escape key: on the keyboard the
// terminal says so (and the line ends with it); in a script, an ESC that
// only blanks follow on its line, which is then consumed.
bool escape_key(int c)
{
    if (c != key_escape) {
        return false;
    }
    if (term::keyboard()) {
        return term::escape_alone();
    }
    int next = next_byte();
    while (is_blank(next)) {
        next = next_byte();
    }
    if (next >= 0) {
        consume(next);
    }
    if (next < 0 || next == '\n') {
        return true;
    }
    term::unread_byte(next);
    return false;
}

// The Escape key came in the line being read: the rest of the line goes
// with it.
void take_escape()
{
    drop_rest_of_line();
    s.escaped = true;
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
    const Decoded key = decode_utf8(first, next_byte);
    if (key.rest >= 0) {
        term::unread_byte(key.rest);
    }
    drop_rest_of_line();
    return key.code;
}

}  // namespace

// ---- session --------------------------------------------------------------

void start() { term::open(); }

void finish() { term::close(); }

void hand_over()
{
    // What the user typed after the selection is not the program's.
    drop_rest_of_line();
    term::hand_over();
}

void reclaim() { term::reclaim(); }

void flush() { term::flush(); }

// ---- the five operations --------------------------------------------------

void set_text_colour(int colour)
{
    start();
    s.colour = colour;
}

void clear_screen()
{
    start();
    if (!s.capture) {
        term::clear(s.colour);
    }
}

void use_whole_window(bool whole_window)
{
    start();
    if (!s.capture) {
        term::use_whole_window(whole_window);
    }
}

void print_beside(const std::vector<std::string>& lines, int column)
{
    start();
    if (!s.capture) {
        term::write_beside(lines, column);
    }
}

void set_enlarge_words(std::string_view words)
{
    start();
    if (!s.capture) {
        term::set_enlarge_words(words);
    }
}

void clear_window()
{
    start();
    if (s.capture) {
        return;
    }
    term::clear(s.colour, true);
    // Output that takes no escapes (a pipe, a file) cannot be cleared: the
    // screen's first row, printed without a line break before it, starts on
    // a line of its own.
    if (!term::styled()) {
        term::write("\n");
    }
}

void window_size(int& rows, int& columns)
{
    start();
    rows = 25;
    columns = 80;
    if (!s.capture) {
        term::window_size(rows, columns);
    }
}

void redraw_with(std::function<void()> draw)
{
    start();
    if (!s.capture) {
        term::redraw_with(std::move(draw));
    }
}

void print(std::string_view text)
{
    start();
    if (s.capture) {
        s.capture->append(text);
        return;
    }
    term::write(text);
}

std::string bright(std::string_view text)
{
    start();
    if (s.capture || !term::coloured() || s.colour < 0 || s.colour > 7) {
        return std::string(text);
    }
    std::string out(term::vt::colour(s.colour + 8));
    out += text;
    out += term::vt::colour(s.colour);
    return out;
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
    s.escaped = false;
    take_belated_enter(false);  // shows the prompt itself while it waits
    flush();
    if (after_key.held == key_escape) {
        // Pressed as soon as a one-key answer was taken: no line was typed.
        take_held_key();
        print("\n");
        s.escaped = true;
        return std::nullopt;
    }
    if (const int held = take_held_key(); held >= 0 && held < 0x80) {
        print(std::string(1, static_cast<char>(held)));  // not echoed in key mode
        flush();
        term::unread_byte(held);
    }
    int c = next_byte();
    while (c == '\n' || is_blank(c)) {
        consume(c);
        c = next_byte();
    }
    if (c < 0) {
        return std::nullopt;
    }
    consume(c);
    if (escape_key(c)) {
        take_escape();
        return std::nullopt;
    }
    std::string number;
    if (c == '+' || c == '-') {
        number.push_back(static_cast<char>(c));
        c = next_byte();
        if (c >= 0) {
            consume(c);
        }
    }
    if (c < '0' || c > '9') {
        s.escaped = c == key_escape && term::escape_alone();
        if (c != '\n') {
            drop_rest_of_line();
        }
        return std::nullopt;
    }
    // Digits beyond what any 16-bit number needs make it too large; leading
    // zeros are no digits of it.
    constexpr std::size_t digits_kept = 8;
    const std::size_t sign = number.size();
    bool too_long = false;
    while (c >= '0' && c <= '9') {
        if (number.size() == sign + 1 && number[sign] == '0') {
            number.pop_back();
        }
        if (number.size() - sign < digits_kept) {
            number.push_back(static_cast<char>(c));
        } else {
            too_long = true;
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
    // Escape after the number takes the answer back.
    if (c == key_escape && term::escape_alone()) {
        take_escape();
        return std::nullopt;
    }
    if (c >= 0 && c != '\n') {
        term::unread_byte(c);
    }
    const auto value = too_long ? std::nullopt : parse_number(number);
    if (!value) {
        drop_rest_of_line();
    }
    return value;
}

std::optional<std::string> read_line()
{
    start();
    take_belated_enter(false);  // shows the prompt itself while it waits
    flush();
    s.escaped = false;
    std::string text;
    if (const int held = take_held_key(); held == key_end) {
        return std::nullopt;
    } else if (held == key_escape) {
        // Pressed as soon as a one-key answer was taken: no line was typed.
        print("\n");
        s.escaped = true;
        return std::string(escape_line);
    } else if (held >= 0x20 && held != key_special) {
        // Typed in key mode, so not echoed: shown here, the rest of the
        // line follows it.
        text = utf8(held);
        print(text);
        flush();
    }
    int c = next_byte();
    if (c < 0) {
        if (!text.empty()) {
            return text;
        }
        return std::nullopt;
    }
    while (c >= 0 && c != '\n') {
        // On the keyboard the Escape key ends the line (a line end follows it).
        s.escaped = s.escaped || (c == key_escape && term::escape_alone());
        if (text.size() < line_limit) {
            text.push_back(static_cast<char>(c));
        } else if (text.size() == line_limit) {
            text.push_back('\0');  // cut: no answer
        }
        c = next_byte();
    }
    s.line_open = false;
    if (!term::keyboard()) {
        const auto first = text.find_first_not_of(" \t\r\v\f");
        const auto last = text.find_last_not_of(" \t\r\v\f");
        s.escaped = first != std::string::npos && first == last && text[first] == escape_line[0];
    }
    if (s.escaped) {
        return std::string(escape_line);
    }
    return text;
}

int read_key()
{
    start();
    // On the keyboard the prompt shows once the terminal takes keys without
    // echo (term::read_key, or the wait for a belated Enter).
    if (!term::keyboard()) {
        flush();
    }
    drop_rest_of_line();
    take_belated_enter(true);
    int key = take_held_key();
    if (key != key_none) {
        flush();
    } else if (term::ended()) {
        flush();
        key = key_end;
    } else {
        key = term::keyboard() ? term::read_key() : read_script_key();
    }
    s.escaped = key == key_escape;
    return key;
}

int read_answer_key()
{
    const int key = read_key();
    if (term::keyboard() && key >= 0 && key != '\n') {
        after_key.open = true;
        after_key.until = std::chrono::steady_clock::now() + enter_window;
    }
    return key;
}

std::string key_text(int key) { return key >= 0x20 && key != key_special && key != 0x7f ? utf8(key) : ""; }

bool input_echoed() { return term::keyboard(); }

bool escaped() { return s.escaped; }

bool input_ended() { return term::ended(); }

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
    s.line_open = false;
    s.escaped = false;
    after_key = {};
    term::use_input(fd);
}

}  // namespace zedul::con
