#include "core/armour/armour.hpp"

#include <string>
#include <string_view>

#include "core/data/armours.hpp"
#include "core/console/console.hpp"
#include "core/text/text.hpp"

namespace zedul {

namespace {

constexpr std::string_view box_title = "║ Indicare il tipo di corazza indossata dal nemico ║";
constexpr std::size_t box_inside = 50;
static_assert(columns(box_title) == box_inside + 2);

// A line break, an indent of spaces, then the text.
std::string line(std::size_t indent, std::string_view text)
{
    std::string s = "\n";
    s.append(indent, ' ');
    s.append(text);
    return s;
}

// A box edge: the left corner, the double rule across the box, the right corner.
std::string edge(std::string_view left, std::string_view right)
{
    std::string s(left);
    for (std::size_t i = 0; i < box_inside; ++i) {
        s.append("═");
    }
    s.append(right);
    return s;
}

}  // namespace

// The armour panel: a boxed question, the five armours in two columns and
// the prompt, after five blank lines.
void tcor()
{
    con::print("\n\n\n\n\n");
    con::print(line(13, edge("╔", "╗")));
    con::print(line(13, box_title));
    con::print(line(13, edge("╚", "╝")));
    con::print("\n");
    // Codes 1 to 3 from column 15, 4 and 5 beside them from column 45.
    constexpr std::size_t rows = 3;
    constexpr std::size_t column_width = 30;
    for (std::size_t r = 0; r < rows; ++r) {
        std::string text;
        for (std::size_t i = r; i < data::armours.size(); i += rows) {
            const data::Armour& a = data::armours[i];
            text.append(column_width * (i / rows) - text.size(), ' ');
            text += con::format("%d: ", a.code) + std::string(a.name) + ";";
        }
        con::print(line(14, text));
    }
    con::print("\n");
    con::print(line(19, "Inserire il numero della selezione: "));
}

// The letter under which the game names a severity code.
std::int16_t tcri(std::int16_t c) { return data::severity_letter(c); }

}  // namespace zedul
