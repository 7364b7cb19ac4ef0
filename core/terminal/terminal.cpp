// What the two platform layers share of the input: the one byte that the
// console gives back after looking at it, read again first whatever the
// source, and the end of the input, which comes only once that byte is read.

#include <cstdlib>

#include "core/terminal/screen_model.hpp"
#include "core/terminal/terminal.hpp"

namespace zedul::term {

namespace {

int given_back = -1;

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
        return c;
    }
    return platform::next_byte();
}

void unread_byte(int byte) { given_back = byte; }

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
