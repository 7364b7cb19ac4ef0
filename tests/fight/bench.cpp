// How long a program takes to open a journal of 10,000 entries and replay
// its fight: results of eight lines, effects on six combatants, rounds and
// undos, as a long evening of play leaves it. Run by hand:
//   build/test/tests/fight_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fight/fight.hpp"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

using namespace zedul::fight;

int main()
{
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("zedul-fight-bench-" + std::to_string(::getpid()));
    fs::create_directories(base);
    auto clock = [] { return std::string("2026-12-22 21:00:00"); };

    // The journal, made in memory, then put on the disk.
    MemoryFolder made;
    {
        Session s(made, "kelto", clock);
        const char* names[] = {"Thorg", "Zeth", "Borin", "Ærin", "Grak il Nero", "Lùthien"};
        std::vector<RoundChange> changes;
        bool undone;
        for (int i = 1; s.journal().entries().size() < 10000; ++i) {
            switch (i % 10) {
            case 0:
                s.next_round(changes);
                break;
            case 3:
            case 7:
                s.apply({names[i % 6], {.hits = i % 9, .bleeding = {{i % 3, 0, i % 4}}, .stun = i % 2,
                                        .penalties = {{-5 * (i % 4), i % 5}}}});
                break;
            case 9:
                s.undo(undone);
                break;
            default: {
                std::vector<std::string> lines;
                for (int k = 0; k < 8; ++k) {
                    lines.push_back("│   Critico da taglio, gravità 'C': tiro " + std::to_string(i) + ", riga " +
                                    std::to_string(k) + "   │");
                }
                s.record(lines);
            }
            }
        }
    }
    const std::string name = "partita-2026-12-22.txt";
    const std::string bytes = made.bytes(name);
    fs::create_directories(base / "zedul");
    std::ofstream(base / "zedul" / name, std::ios::binary) << bytes;

    const auto folder = disk_folder((base / "zedul").string());
    std::vector<double> times;
    std::size_t entries = 0;
    std::size_t combatants = 0;
    for (int run = 0; run < 21; ++run) {
        const auto start = std::chrono::steady_clock::now();
        Session s(*folder, "pelum", clock);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        entries = s.journal().entries().size();
        combatants = s.known().combatants().size();
    }
    std::sort(times.begin(), times.end());
    std::printf("journal of %zu entries (%zu bytes, %zu combatants): opened in %.2f ms (median of %zu; fastest "
                "%.2f ms, slowest %.2f ms)\n",
                entries, bytes.size(), combatants, times[times.size() / 2], times.size(), times.front(),
                times.back());
    std::error_code ignored;
    fs::remove_all(base, ignored);
    return entries == 10000 ? 0 : 1;
}
