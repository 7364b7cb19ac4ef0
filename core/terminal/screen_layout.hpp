// The programs' screen of 80 by 25 and where it stands in a larger window,
// the message for a window too small for it, and every escape sequence the
// suite writes, listed once: both terminals take them (a Linux terminal,
// and the Windows console with virtual-terminal processing).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zedul::term {

namespace vt {
inline constexpr std::string_view alt_screen_on = "\x1b[?1049h";   // the program's own screen
inline constexpr std::string_view alt_screen_off = "\x1b[?1049l";  // the shell's screen again
inline constexpr std::string_view default_colour = "\x1b[39m";     // foreground as the terminal had it
inline constexpr std::string_view plain_attributes = "\x1b[0m";    // no bold, no background, ...
inline constexpr std::string_view cursor_shown = "\x1b[?25h";
inline constexpr std::string_view cursor_hidden = "\x1b[?25l";
// Questions to the terminal: whether the cursor is shown, whether the
// alternate screen is on (DECRQM, answered "ESC [ ? mode ; state $ y"),
// and its device attributes ("ESC [ ? ... c"), which every terminal answers.
inline constexpr std::string_view ask_cursor_shown = "\x1b[?25$p";
inline constexpr std::string_view ask_alternate_screen = "\x1b[?1049$p\x1b[?1047$p";
inline constexpr std::string_view ask_attributes = "\x1b[c";
// How each of those answers begins.
inline constexpr std::string_view answer_start = "\x1b[?";
inline constexpr std::string_view every_row_scrolls = "\x1b[r";
inline constexpr std::string_view home_and_clear = "\x1b[H\x1b[2J";
inline constexpr std::string_view save_cursor = "\x1b" "7";
inline constexpr std::string_view restore_cursor = "\x1b" "8";
// The modes a program may leave that would spoil the next screen, each to
// its default: the G0 and G1 character sets ASCII and G0 in use, insert
// mode, origin mode, autowrap, the cursor keys' and the keypad's
// application modes, every mouse tracking and its encodings, focus
// reports, bracketed paste.
inline constexpr std::string_view modes_reset =
    "\x1b(B\x1b)B\x0f\x1b[4l\x1b[?6l\x1b[?7h\x1b[?1l\x1b>"
    "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1004l\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?2004l";

// The foreground of a PC palette colour (black, blue, green, cyan, red,
// magenta, brown, grey, then their bright forms); any other number is
// the terminal's default.
constexpr std::string_view colour(int c)
{
    constexpr std::string_view codes[16] = {
        "\x1b[30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[31m", "\x1b[35m", "\x1b[33m", "\x1b[37m",
        "\x1b[90m", "\x1b[94m", "\x1b[92m", "\x1b[96m", "\x1b[91m", "\x1b[95m", "\x1b[93m", "\x1b[97m"};
    return c >= 0 && c < 16 ? codes[c] : default_colour;
}

// The cursor to a cell, rows and columns counted from 1.
inline std::string cursor_to(int row, int column)
{
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The cursor to a column of its row, counted from 1.
inline std::string cursor_to_column(int column) { return "\x1b[" + std::to_string(column) + "G"; }

// Scrolling kept within rows top to bottom, counted from 1 (every_row_scrolls
// undoes it); it sends the cursor home.
inline std::string scroll_rows(int top, int bottom)
{
    return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}
}  // namespace vt

// The screen the programs draw.
inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;

// A window's size, and where the programs' screen stands in it: in the
// middle, with the odd spare column or row to the right and below.
struct Size {
    int rows = screen_rows;
    int columns = screen_columns;
    bool too_small() const { return rows < screen_rows || columns < screen_columns; }
    int left() const { return too_small() ? 0 : (columns - screen_columns) / 2; }
    int top() const { return too_small() ? 0 : (rows - screen_rows) / 2; }
    bool operator==(const Size&) const = default;
};

// The words under it that ask for a larger window: these, or a program's
// own (set_enlarge_words).
inline constexpr const char* enlarge_words = "Allargare la finestra per continuare.";

// What a window too small for the screen shows instead, from its corner.
inline std::string too_small_message(const Size& size, const std::string& enlarge = enlarge_words)
{
    char text[160];
    std::snprintf(text, sizeof text, "Finestra troppo piccola: ora %dx%d, ne serve una di %dx%d.\r\n", size.columns,
                  size.rows, screen_columns, screen_rows);
    return text + enlarge;
}

}  // namespace zedul::term
