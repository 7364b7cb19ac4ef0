/*
 * Prints a row into an open box, line by line, and then passes control to the follow-on critical
 * if there is one.
 */
#include "tables/outcome.hpp"

#include <string>

#include "core/console.hpp"

namespace zedul::tables {

void print_outcome_line(std::string_view text)
{
    const std::size_t width = columns(text);
    // Text wider than the box gets no padding, where a plain unsigned subtraction would wrap. 70
    // columns leave 7: 3 left, 4 right.
    const std::size_t free = width < box_text_width ? box_text_width - width : 0;
    const std::size_t left = free / 2;
    std::string line = "\n│";
    line.append(left, ' ');
    line.append(text);
    line.append(free - left, ' ');
    line.append("│");
    con::print(line);
}

void print_row(const Row& row)
{
    for (std::size_t i = 0; i < row.count(); ++i) {
        print_outcome_line(row.lines[i]);
    }
    if (row.follow.table != Critical::none) {
        resolve_critical(row.follow.table, row.follow.code);
    }
}

}  // namespace zedul::tables
