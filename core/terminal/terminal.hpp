// The terminal layer under the console. The screen (gathering, redraw,
// centring) is written once, in core/terminal/screen.cpp, and so is the
// byte given back (core/terminal/terminal.cpp); under them the platform
// layer of core/terminal/screen_model.hpp and the session below, in
// terminal_windows.cpp on Windows, and on POSIX in terminal_posix.cpp and
// input_posix.cpp. The console's operations and its dialogs are built on
// these alone and know no platform. The job control that the menu needs on
// POSIX is in core/terminal/job_posix.hpp.
//
// Input is bytes of UTF-8 text; output is UTF-8 text in which "\n" starts
// the next line. Colours are numbered as the PC text palette numbers them.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/text/keys.hpp"

namespace zedul::term {

// Name of the environment variable that tells a program started from the
// menu that the screen belongs to the menu: it neither switches to a screen
// of its own nor gives the shell's screen back when it ends.
inline constexpr const char* screen_held_variable = "ZEDUL_SCREEN_HELD";

// ---- session ----------------------------------------------------------------

// Takes charge of the terminal: saves its modes, puts it in line mode with
// echo, switches to a screen of the program's own (unless the screen is held
// by the menu that started us) and arranges that everything is given back at
// exit, on a fatal signal or an exception that nobody caught (the program
// then ends as it would have). Calling it again does nothing.
void open();

// Writes out what is gathered and gives the terminal back as it was found.
// Safe to call more than once.
void close();

// Hands the terminal over to a program about to run on it (output written,
// line mode with echo; signals are left to the one who started it);
// reclaim() takes it back, whatever the program left on it.
void hand_over();
void reclaim();

// ---- what the two ends are ------------------------------------------------------

// Output goes to a screen that takes clearing and colours.
bool styled();
// Colours are shown: a styled screen that takes escape sequences, and
// NO_COLOR not set.
bool coloured();
// Input is typed on a keyboard, whose echo of Enter ends the answer's line
// on the screen; keys can be read one by one.
bool keyboard();

// ---- screen and output buffer ---------------------------------------------------

// Gathers text for the programs' screen of 80 by 25 (or the standard
// output), which stands in the middle of a larger terminal.
void write(std::string_view text);
// Writes out what is gathered. On a styled terminal too small for the
// screen, a message asks for a larger one instead.
void flush();
// Every cell blank in the colour (-1: the terminal's default), cursor at
// the screen's top-left corner. Nothing on a screen that is not styled.
// With whole_window the screen until the next clear is the whole window
// (at least 80 by 25), from its corner, for a screen that lays itself out
// for the window's size (window_size).
void clear(int colour, bool whole_window = false);
// Changes, until the next clear, whether the screen is the whole window or
// 80 columns in its middle: for a draw that lays itself out one way or
// the other for the window's size. What was printed since the clear is
// placed again by the next redraw.
void use_whole_window(bool whole_window);

// Lines written from a column of the screen's first rows onward, the
// cursor left where it was: what stands beside the text that follows.
// Nothing where the output takes no escapes.
void write_beside(const std::vector<std::string>& lines, int column);
// The words that ask for a larger window under the message of a window too
// small for the screen, in place of the usual ones.
void set_enlarge_words(std::string_view words);
// The rows and columns of a screen cleared with whole_window: the window's
// on a styled terminal at least 80 by 25, else 80 by 25.
void window_size(int& rows, int& columns);
// Says that what was printed since the last clear is drawn by draw, which
// prints it again for the window's present size: a resize calls it in place
// of showing the text as it was, and keeps what was printed after it (a
// prompt, a typed answer) below. The next clear forgets it.
void redraw_with(std::function<void()> draw);

// ---- input ------------------------------------------------------------------------

// Next input byte, or -1 once the input has ended (end of file, hang-up,
// Ctrl-D at a key).
int read_byte();
// Gives one byte back: the next read_byte returns it.
void unread_byte(int byte);
// Whether the last byte that read_byte gave is the ESC of the Escape key
// pressed alone, in a line typed on the keyboard: the line ends there, so
// a line end is the next byte. An ESC that begins the escape sequence of
// an arrow, a function key or an Alt combination (its bytes come within
// the time a key's bytes take) is not: its bytes follow it in the line.
bool escape_alone();
// Waits for one key on the keyboard, without echo: its code point, or one
// of the two values below. Only when keyboard() holds.
int read_key();
using zedul::key_end;
using zedul::key_escape;
using zedul::key_none;
using zedul::key_special;
// The same, waiting at most ms milliseconds: key_none when no key came.
// With key_next, a key read follows at once: in between the terminal takes
// no line (a key typed then is not echoed by it).
int read_key_within(int ms, bool key_next);
// Whether the input has ended; every later read returns -1 at once.
bool ended();

// ---- signals -------------------------------------------------------------------

// The handlers of the signals (or of the console's events) only record what
// arrived; this does the work, and the reads do it while they wait. A
// request to end (Ctrl-C, Ctrl-\, termination, hang-up) gives the terminal
// back and ends the program by that signal; Ctrl-Z gives the terminal back
// and stops, when a shell can take the program back (otherwise it changes
// nothing), and the resume takes it again and redraws; a resize redraws.
void act_on_signals();

// Test seam: reads come from this file descriptor, taken as a script (not a
// keyboard), until restored with -1. Clears the end-of-input state.
void use_input(int fd);

}  // namespace zedul::term
