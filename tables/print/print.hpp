// The one printer of the tables' rows: outcome lines into the box that the
// caller has opened, through the console; and the lines of a box as plain
// text, which the console alone makes bright.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tables/outcome/outcome.hpp"

namespace zedul::tables {

// One line of a box, as plain text, and the part of it that the console
// shows bright: bright_size bytes from bright_at (none when 0).
struct BoxLine {
    std::string text;
    std::size_t bright_at = 0;
    std::size_t bright_size = 0;

    bool operator==(const BoxLine&) const = default;
};

// An outcome line without its line break: "│", the text centred in 77
// columns (an odd space goes to the right), "│"; the text alone bright
// when asked, so that the edges and the blanks keep the screen's colour.
BoxLine centred_line(std::string_view text, bool bright = false);

// The same line as plain text.
std::string outcome_line(std::string_view text);

// Prints one outcome line, after a line break.
void print_outcome_line(std::string_view text);

// Prints a row's lines in order. Its follow-on critical is the caller's.
void print_row(const Row& row);

// Opens a failure box: the header line, given whole without its line
// break ("┌─── Title: ───┐"), then a blank outcome line.
void print_failure_head(std::string_view header);

}  // namespace zedul::tables
