// Test helper: feeds a script to the console's reads through a temporary
// file, so a test can also see how far the reads went into it.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/console/console.hpp"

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

// One read of a script: an integer read, a key read or a line read, and
// what it must give.
struct Read {
    enum Kind { integer, key, line } kind;
    std::optional<int> value;  // integer or key; nullopt: no answer
    std::string text = {};     // line
};

inline Read integer(std::optional<int> v) { return {Read::integer, v}; }
inline Read key(int k) { return {Read::key, k}; }
inline Read line(std::string t) { return {Read::line, std::nullopt, std::move(t)}; }

// Feeds the script to the console and checks each read in turn, then
// whether the input has ended.
inline void expect_reads(const std::string& script, const std::vector<Read>& reads, bool ended_after)
{
    ScriptInput input(script);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const Read& r = reads[i];
        SCOPED_TRACE("read " + std::to_string(i));
        switch (r.kind) {
        case Read::integer: {
            const auto got = con::read_int();
            EXPECT_EQ(got ? std::optional<int>(*got) : std::nullopt, r.value);
            break;
        }
        case Read::key:
            EXPECT_EQ(con::read_key(), *r.value);
            break;
        case Read::line:
            EXPECT_EQ(con::read_line().value_or("<end>"), r.text);
            break;
        }
    }
    EXPECT_EQ(con::input_ended(), ended_after);
}

}  // namespace zedul::testing
