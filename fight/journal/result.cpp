// The lines of a consultation's result as a journal entry keeps them:
// written by every program, read back to list the results. It calls
// nothing but the standard library.
#include "fight/journal/journal.hpp"

namespace zedul::fight {
namespace {

constexpr std::string_view detail_indent = "  ";

bool box_starts(std::string_view line) { return line.starts_with("┌"); }

}  // namespace

std::vector<std::string> result_lines(const Result& result)
{
    std::vector<std::string> lines{result.name, result.working};
    for (const std::string& d : result.details) {
        lines.push_back(std::string(detail_indent) + d);
    }
    lines.insert(lines.end(), result.box.begin(), result.box.end());
    return lines;
}

// Read as it was written, and as leniently as an entry edited by hand
// allows: a line that is not indented before the box is a detail all
// the same, and what comes from the box's top edge on is the box.
Result read_result(const std::vector<std::string>& lines)
{
    Result r;
    std::size_t i = 0;
    if (i < lines.size() && !box_starts(lines[i])) {
        r.name = lines[i++];
    }
    if (i < lines.size() && !box_starts(lines[i]) && !lines[i].starts_with(detail_indent)) {
        r.working = lines[i++];
    }
    for (; i < lines.size() && !box_starts(lines[i]); ++i) {
        const std::string& l = lines[i];
        r.details.push_back(l.starts_with(detail_indent) ? l.substr(detail_indent.size()) : l);
    }
    r.box.assign(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
    return r;
}

}  // namespace zedul::fight
