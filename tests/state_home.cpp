// Every test runs (and runs the programs) with a folder of its own for the game
// session's journal: XDG_STATE_HOME (LOCALAPPDATA on Windows) points at a
// fresh folder from the start of each test to its end, when it is removed.
// So tests that run side by side, or one after another in one process,
// never share a journal, and none touches the master's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
constexpr const char* state_variable = "LOCALAPPDATA";
void set_variable(const std::string& value) { _putenv_s(state_variable, value.c_str()); }
#else
constexpr const char* state_variable = "XDG_STATE_HOME";
void set_variable(const std::string& value) { ::setenv(state_variable, value.c_str(), 1); }
#endif

class StateHome : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        ++count_;
        folder_ = std::filesystem::temp_directory_path() /
                  ("zedul-state-" + std::to_string(getpid()) + "-" + std::to_string(count_));
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        std::filesystem::create_directories(folder_, ec);
        set_variable(folder_.string());
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::filesystem::path folder_;
    int count_ = 0;
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new StateHome);
    return true;
}();

}  // namespace
