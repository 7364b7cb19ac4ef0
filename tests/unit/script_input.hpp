// Test helper: feeds a script to the console's reads through a temporary
// file, so a test can also see how far the reads went into it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/console.hpp"

namespace zedul::testing {

class ScriptInput {
public:
    explicit ScriptInput(const std::string& script)
    {
        static int made = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("zedul-script-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        file_ = std::fopen(path_.string().c_str(), "w+b");
        if (file_) {
            std::fwrite(script.data(), 1, script.size(), file_);
            std::fflush(file_);
            std::rewind(file_);
            con::use_input(fileno(file_));
        }
    }
    ~ScriptInput()
    {
        con::use_input(-1);
        if (file_) {
            std::fclose(file_);
        }
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScriptInput(const ScriptInput&) = delete;
    ScriptInput& operator=(const ScriptInput&) = delete;

    // Bytes of the script taken from the file so far.
    long consumed() const { return file_ ? static_cast<long>(::lseek(fileno(file_), 0, SEEK_CUR)) : -1; }

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

}  // namespace zedul::testing
