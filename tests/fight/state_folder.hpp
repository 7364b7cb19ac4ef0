// A folder of the test's own for the journals, named by the test, that
// XDG_STATE_HOME (LOCALAPPDATA on Windows) points at while it runs, so
// that tests running side by side never share a journal.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace zedul::fight::testing {

inline void set_env(const char* name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

#ifdef _WIN32
inline constexpr const char* state_variable = "LOCALAPPDATA";
#else
inline constexpr const char* state_variable = "XDG_STATE_HOME";
#endif

class StateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/' || c == '\\') {
                c = '_';
            }
        }
        base_ = std::filesystem::temp_directory_path() /
                ("zedul-fight-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_);
        set_env(state_variable, base_.string());
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(base_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(base_, ignored);
    }

    // The folder of the journals, as the programs find it.
    std::filesystem::path journals() const { return base_ / "zedul"; }

    static std::string read_file(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static void write_file(const std::filesystem::path& p, const std::string& bytes)
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::filesystem::path base_;
};

// A clock that always gives the same moment, so that names are known.
inline std::string fixed_clock()
{
    return "2026-12-22 18:40:12";
}

}  // namespace zedul::fight::testing
