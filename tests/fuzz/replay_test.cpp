// Every case of the journal's fuzzing corpus, and every input that the
// fuzzer once found at fault, played again by the tests of every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "journal_case.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> cases()
{
    std::vector<fs::path> found;
    for (const char* folder : {"corpus", "found"}) {
        const fs::path dir = fs::path(ZEDUL_FUZZ_CASES) / folder;
        if (fs::is_directory(dir)) {
            for (const auto& e : fs::directory_iterator(dir)) {
                found.push_back(e.path());
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(FuzzCases, PlayedAgain)
{
    const std::vector<fs::path> all = cases();
    ASSERT_FALSE(all.empty());
    for (const fs::path& p : all) {
        SCOPED_TRACE(p.string());
        std::ifstream in(p, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        zedul::fight::fuzzing::play_journal(bytes.str());
        zedul::fight::fuzzing::play_two(bytes.str());
    }
}

}  // namespace
