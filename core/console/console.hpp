// The text console: the five operations every program of the suite uses
// (clear screen, set text colour, print, read an integer, read a key), on a
// terminal or on plain pipes. They are built on the terminal layer
// (core/terminal/terminal.hpp); the refusal and re-asking of answers sits on them
// (core/console/ask.hpp).
//
// Text is UTF-8; the programs were drawn for code page 437, whose box
// characters all exist in Unicode. Output is gathered and written at once
// whenever the program waits for the user, starts another program or ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/keys.hpp"
#include "core/terminal/terminal.hpp"

namespace zedul::con {

// Colours of the PC text palette (the numbering the tables use, not ANSI's).
inline constexpr int blue = 1;
inline constexpr int red = 4;

// What read_key returns besides a character (core/text/keys.hpp).
using zedul::key_end;
using zedul::key_escape;
using zedul::key_special;

// The Escape key as a line answer: what read_line gives for it.
inline constexpr std::string_view escape_line = "\x1b";

// Takes charge of the terminal: saves its modes, switches to a screen of
// the program's own and arranges that everything is given back at exit or
// on a fatal signal. Every other operation calls it first; calling it again
// does nothing.
void start();

// Gives the terminal back as it was found. Safe to call more than once.
void finish();

// The colour takes effect at the next clear_screen (foreground only).
void set_text_colour(int colour);
// Every cell blank in the current colour, cursor top-left.
void clear_screen();
// The same for a screen that lays itself out for the window: until the
// next clear it fills the whole window, of window_size() (at least 80 by
// 25; just that without a terminal). Its first row is printed without a
// line break before it; where nothing can be cleared (a pipe) the clear
// ends the line that was there.
void clear_window();
// Turns the screen since the last clear into the whole window, or back to
// 80 columns in its middle, without clearing it: for a draw that lays
// itself out either way for the window's size.
void use_whole_window(bool whole_window);
// Lines shown from a column of the window's first rows onward, on a screen
// that is the whole window, the cursor left where it was: beside the
// questions that follow. Nothing where the output takes no escapes.
void print_beside(const std::vector<std::string>& lines, int column);
// The words that ask for a larger window when it is too small for the
// screen, in place of the usual ones.
void set_enlarge_words(std::string_view words);
void window_size(int& rows, int& columns);
// What was printed since the last clear is drawn by draw: a resize calls it
// again, for the new size, keeping below what was printed after it.
void redraw_with(std::function<void()> draw);
// Shows text at the cursor. "\n" starts the next line.
void print(std::string_view text);
// Text that stands out: in the bright form of the screen's colour where
// colours are shown, as it is everywhere else (NO_COLOR, TERM=dumb, pipes).
std::string bright(std::string_view text);
// printf-style formatting into a string, for the "%3d" fields of the screens.
[[gnu::format(gnu_printf, 1, 2)]] std::string format(const char* fmt, ...);

// The Escape key answers a line on the keyboard at once, without Enter,
// whatever was typed before it in the line; from a script, a line that
// holds the ESC character alone (blanks around it aside) is the Escape
// key. The reads below give it as they say, and escaped() tells it.

// Reads a signed 16-bit integer from the user's line, judged by the one
// number parser (parse_number, core/text/text.hpp). Blanks and empty lines are
// skipped. A non-number or a number outside -32768..32767 is no answer
// (nullopt) and the rest of its line is dropped; so is the end of input
// (see input_ended) and the Escape key (see escaped).
std::optional<std::int16_t> read_int();

// Reads a whole line, for prompts where an empty answer means something
// (Enter alone). Returns nullopt at end of input; the line break is dropped.
// Of a line longer than line_limit bytes only that many are kept, followed
// by a NUL byte, so that no cut line passes for an answer. The Escape key
// gives escape_line.
inline constexpr std::size_t line_limit = 1024;
std::optional<std::string> read_line();

// Waits for one key, without echo, and returns its character (a Unicode
// code point), key_special or key_end. Whatever was left of a line typed
// for read_int is dropped first. When input is not a terminal, a key is
// the first character of the next line (an empty line is Enter, "\n").
// The Escape key gives key_escape.
int read_key();

// Whether the last read (read_int, read_line, read_key, read_answer_key)
// was answered with the Escape key.
bool escaped();

// Reads a one-key answer, as read_key. On the keyboard, an Enter that
// follows it within half a second is taken as part of it by the next read
// (a master's habit of closing every answer with Enter), and a key typed
// in that time is kept for that read.
int read_answer_key();

// A key as text to show on the screen: its character, or nothing for
// Enter, control keys and special keys.
std::string key_text(int key);

// True when answers are typed on a terminal, whose echo of Enter ends the
// answer's line on the screen.
bool input_echoed();

// True once the input has ended; every later read returns at once.
bool input_ended();

// Writes out what has been printed so far.
void flush();

// Hands the terminal over to a program that is about to run on it: the rest
// of the line being read dropped, output flushed, line mode and echo on.
// reclaim() takes it back afterwards, whatever the program left: every
// attribute plain, cursor shown, the program's own screen again.
void hand_over();
void reclaim();

// Name of the environment variable that tells a program started from the
// menu that the screen belongs to the menu (core/terminal/terminal.hpp).
using term::screen_held_variable;

// Test seam: while a Capture lives, printed text is collected here instead
// of reaching the standard output, and clear_screen/set_text_colour write
// nothing.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::string& text() const { return text_; }
    void reset() { text_.clear(); }

private:
    std::string text_;
    std::string* previous_;
};

// Test seam: reads come from this file descriptor, taken as a script
// (not a terminal), until restored with -1. Clears the end-of-input state.
void use_input(int fd);

}  // namespace zedul::con
