/*
 * Builds box lines as text and prints them through the console; the line break comes before each
 * outcome line, so nothing ends the last one.
 */
#include "tables/print/print.hpp"

#include "core/console/console.hpp"
#include "core/text/text.hpp"

namespace zedul::tables {

BoxLine centred_line(std::string_view text, bool bright)
{
    const std::size_t width = columns(text);
    // Text wider than the box gets no padding; the test keeps the unsigned subtraction from
    // wrapping round.
    const std::size_t free = width < box_text_width ? box_text_width - width : 0;
    // Text of 10 columns leaves 67 free: 33 go left and 34 right.
    const std::size_t left = free / 2;
    BoxLine line{"│"};
    line.text.append(left, ' ');
    if (bright) {
        // Taken after the edge and the left padding, and counted in bytes, not columns.
        line.bright_at = line.text.size();
        line.bright_size = text.size();
    }
    line.text.append(text);
    line.text.append(free - left, ' ');
    line.text.append("│");
    return line;
}

std::string outcome_line(std::string_view text) { return centred_line(text).text; }

void print_outcome_line(std::string_view text) { con::print(new_line(outcome_line(text))); }

void print_row(const Row& row)
{
    for (std::size_t i = 0; i < row.count(); ++i) {
        print_outcome_line(row.lines[i]);
    }
}

void print_failure_head(std::string_view header)
{
    con::print("\n");
    con::print(header);
    print_outcome_line("");
}

}  // namespace zedul::tables
