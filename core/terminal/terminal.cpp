// What the two platform layers share of the input: the one byte that the
// console gives back after looking at it, read again first whatever the
// source, and the end of the input, which comes only once that byte is read.

#include <cstdlib>

#include "core/terminal/screen_model.hpp"
#include "core/terminal/terminal.hpp"

namespace zedul::term {

namespace {

int given_back = -1;
// Whether the byte given back, and the last byte read, is the ESC of the
// Escape key pressed alone.
bool given_back_alone = false;
bool last_alone = false;

}  // namespace

bool styled()
{
    open();
    return platform::escapes();
}

int read_byte()
{
    open();
    if (given_back >= 0) {
        const int c = given_back;
        given_back = -1;
        last_alone = given_back_alone;
        return c;
    }
    const int c = platform::next_byte();
    last_alone = c == key_escape && platform::escape_alone();
    return c;
}

void unread_byte(int byte)
{
    given_back = byte;
    given_back_alone = last_alone && byte == key_escape;
}

bool escape_alone() { return last_alone; }

bool ended() { return given_back < 0 && platform::input_over(); }

namespace session {

void close_at_exit()
{
    static const bool registered = [] {
        std::atexit([] { close(); });
        return true;
    }();
    (void)registered;
}

}  // namespace session

namespace input {

bool byte_given_back() { return given_back >= 0; }

void drop_byte_given_back() { given_back = -1; }

}  // namespace input

}  // namespace zedul::term
