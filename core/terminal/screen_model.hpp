// The seam between the screen model (core/terminal/screen.cpp, written
// once) and the platform layer under it: core/terminal/terminal_posix.cpp
// and core/terminal/input_posix.cpp on POSIX,
// core/terminal/terminal_windows.cpp on Windows.
//
// The platform layer holds what differs between platforms: taking the
// terminal and giving it back, line and key modes, reading bytes, writing
// bytes, waiting for input, a signal or a resize, the window's size. The
// model holds the rest of the screen: the text gathered until the program
// waits, the screen kept to redraw it, its place in a larger window, the
// message of a window too small, and the escape sequences
// (core/terminal/screen_layout.hpp), the same on both platforms.
#pragma once

#include <string>
#include <string_view>

#include "core/terminal/screen_layout.hpp"

namespace zedul::term {

// ---- what the platform layer gives the model -----------------------------------

namespace platform {

// Output goes to a terminal that takes escape sequences, and colours are
// wanted on it.
bool escapes();
bool colours();
// The terminal is ours to draw on now: not handed over to a program we
// started, not given back for a stop or while in the background.
bool drawing();
// The window's size in cells.
Size size();
// Writes the bytes out as they are (UTF-8 text and escape sequences).
void write_bytes(std::string_view bytes);
// What has been typed of a line and not yet sent with Enter, taken over
// from the terminal so that the model's redraw shows it (and the reads
// then return it); empty where the terminal cannot hand it over.
std::string typed_part();
// Called whenever the program is about to wait for the user, before the
// gathered text is written.
void waiting(bool showing);

// The next input byte from the source, or -1 once the input has ended
// (read_byte hands out a byte given back first).
int next_byte();
// Whether the source has ended.
bool input_over();
// Whether the ESC that next_byte just gave is the Escape key pressed alone
// in a line typed on the keyboard (term::escape_alone): next_byte gives a
// line end after it.
bool escape_alone();

}  // namespace platform

// ---- what the model gives the platform layer ----------------------------------

namespace model {

// The whole screen again for the window's present size.
void redraw();
// Before a read: a window too small shows its message (true while it is
// too small); a window resized since the screen was drawn is redrawn.
bool follow_size();
// The echo of a typed line, which the terminal wrote: part of the screen.
void echo(std::string_view typed);
// The echo of a line typed before its prompt showed, which the terminal
// did not write there: written now, and part of the screen (without
// escapes, written into the output beside its prompt).
void show_echo(std::string_view typed);
// The last character of a line that the platform layer echoes itself
// taken back (Backspace): its echo erased from the screen, and from what
// is kept of it.
void erase_echo(std::string_view typed);
// Continued after a stop: the screen drawn again, or without escapes the
// question that was waiting shown again on a line of its own.
void resume();
// A started program drew on the terminal: nothing of the screen before
// it stands, and the scrolling region is the whole window again.
void forget();
// What gives the terminal's rows back to scrolling, the cursor kept where
// it was (empty when the model never limited them).
std::string release_rows();
// Whether scrolling is limited to the screen's rows now.
bool rows_limited();

}  // namespace model

// ---- what the layer shared above the platforms gives them (core/terminal/terminal.cpp) -----

namespace session {

// Arranges, once, that the terminal is given back (close) at exit.
void close_at_exit();

}  // namespace session

namespace input {

// Whether a byte has been given back (unread_byte) and not read again.
bool byte_given_back();
// Forgets it: the input it came from is left or changed.
void drop_byte_given_back();

}  // namespace input

}  // namespace zedul::term
