// A program that appends entries to the game session's journal until it
// is killed, for the test that kills writers. The argument seeds the sizes
// of its entries (one to a hundred lines of 5,000 bytes).
#include <cstdlib>
#include <random>
#include <string>

#include "fight/journal/journal.hpp"
#include "writer_lines.hpp"

int main(int argc, char** argv)
{
    using namespace zedul::fight;
    const auto folder = state_folder();
    Journal j(*folder, "kelto", [] { return std::string("2026-12-22 18:40:12"); });
    std::mt19937 sizes(static_cast<unsigned>(argc > 1 ? std::atoi(argv[1]) : 0));
    for (int id = static_cast<int>(j.count());; ++id) {
        if (!j.append(EntryKind::result, testing::writer_lines(id, 1 + static_cast<int>(sizes() % 100)))) {
            return 3;
        }
    }
}
