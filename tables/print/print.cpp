#include "tables/print/print.hpp"

#include "core/console/console.hpp"
#include "core/text/text.hpp"

namespace zedul::tables {

std::string outcome_line(std::string_view text)
{
    const std::size_t width = columns(text);
    const std::size_t free = width < box_text_width ? box_text_width - width : 0;
    const std::size_t left = free / 2;
    std::string line = "│";
    line.append(left, ' ');
    line.append(text);
    line.append(free - left, ' ');
    line.append("│");
    return line;
}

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
