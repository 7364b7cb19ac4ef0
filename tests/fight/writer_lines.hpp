// The lines of the test writer's entries: each entry says how many lines
// it has and what each holds, so that a reader can tell a whole one.
#pragma once

#include <string>
#include <vector>

namespace zedul::fight::testing {

inline std::vector<std::string> writer_lines(int id, int count)
{
    std::vector<std::string> lines;
    lines.push_back("voce " + std::to_string(id) + " di " + std::to_string(count) + " righe");
    for (int k = 1; k < count; ++k) {
        lines.push_back(std::to_string(id) + "/" + std::to_string(k) + " " +
                        std::string(5000, static_cast<char>('a' + (id + k) % 26)));
    }
    return lines;
}

}  // namespace zedul::fight::testing
