// Test helper: feeds a script to the console's reads through an in-memory
// file, so a test can also see how far the reads went into it.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "core/console.hpp"

namespace zedul::testing {

class ScriptInput {
public:
    explicit ScriptInput(const std::string& script) : fd_(::memfd_create("script", 0))
    {
        std::size_t done = 0;
        while (done < script.size()) {
            const ssize_t n = ::write(fd_, script.data() + done, script.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::lseek(fd_, 0, SEEK_SET);
        con::use_input(fd_);
    }
    ~ScriptInput()
    {
        con::use_input(-1);
        ::close(fd_);
    }
    ScriptInput(const ScriptInput&) = delete;
    ScriptInput& operator=(const ScriptInput&) = delete;

    // Bytes of the script taken from the file so far.
    long consumed() const { return static_cast<long>(::lseek(fd_, 0, SEEK_CUR)); }

private:
    int fd_;
};

}  // namespace zedul::testing
