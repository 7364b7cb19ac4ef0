// Writes a long journal, to time by hand a program that opens it:
//   make_journal fight COMBATANTS ROUNDS FILE
//   make_journal bookkeeping COMBATANTS ROUNDS FILE
//   make_journal combatants COUNT FILE
//   make_journal initiatives COUNT FILE
//   make_journal reminders ENTRIES EACH BLOWS FILE
//   make_journal results COUNT FILE
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "long_journal.hpp"

int main(int argc, char** argv)
{
    zedul::fight::testing::LongJournal journal;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "fight" && argc == 5) {
        journal.fight(std::atoi(argv[2]), std::atoi(argv[3]));
    } else if (mode == "bookkeeping" && argc == 5) {
        journal.bookkeeping(std::atoi(argv[2]), std::atoi(argv[3]));
    } else if ((mode == "combatants" || mode == "initiatives") && argc == 4) {
        journal.combatants(std::atoi(argv[2]), mode == "initiatives");
    } else if (mode == "reminders" && argc == 6) {
        journal.reminders(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (mode == "results" && argc == 4) {
        journal.results(std::atoi(argv[2]));
    } else {
        std::fprintf(stderr, "uso: make_journal fight|bookkeeping COMBATTENTI ROUND FILE | combatants|initiatives|results QUANTI FILE | reminders VOCI PROMEMORIA COLPI FILE\n");
        return 2;
    }
    std::ofstream out(argv[argc - 1], std::ios::binary);
    out << journal.text();
    return out.good() ? 0 : 1;
}
