#include "core/armour.hpp"

#include <string>
#include <string_view>

#include "core/console.hpp"
#include "core/text.hpp"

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
    con::print(line(14, "1: corazza a piastre;         4: cuoio grezzo;"));
    con::print(line(14, "2: corazza a maglie;          5: nessuna armatura;"));
    con::print(line(14, "3: cuoio rinforzato;"));
    con::print("\n");
    con::print(line(19, "Inserire il numero della selezione: "));
}

// The letter under which the game names a severity code.
std::int16_t tcri(std::int16_t c)
{
    constexpr std::string_view letters = "/abcdet";
    if (c < 0 || static_cast<std::size_t>(c) >= letters.size()) {
        return no_severity;
    }
    return letters[static_cast<std::size_t>(c)];
}

}  // namespace zedul
