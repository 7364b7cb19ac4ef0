// The one printer of the tables' rows: outcome lines into the box that the
// caller has opened, through the console.
#pragma once

#include <string>
#include <string_view>

#include "tables/outcome/outcome.hpp"

namespace zedul::tables {

// An outcome line without its line break: "│", the text centred in 77
// columns (an odd space goes to the right), "│".
std::string outcome_line(std::string_view text);

// Prints one outcome line, after a line break.
void print_outcome_line(std::string_view text);

// Prints a row's lines in order. Its follow-on critical is the caller's.
void print_row(const Row& row);

// Opens a failure box: the header line, given whole without its line
// break ("┌─── Title: ───┐"), then a blank outcome line.
void print_failure_head(std::string_view header);

}  // namespace zedul::tables
