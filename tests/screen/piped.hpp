// Runs a built program with its standard input from a pipe and its output
// to a pipe, as a script would, bounded in time.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace zedul::testing {

struct PipedRun {
    bool finished = false;  // ended by itself within the time allowed
    int status = -1;        // exit status, -1 when a signal ended it
    int signal = -1;
    std::string output;
    std::chrono::milliseconds took{};
};

PipedRun run_piped(const std::vector<std::string>& argv, const std::string& input,
                   std::chrono::milliseconds limit = std::chrono::seconds(5),
                   const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace zedul::testing
