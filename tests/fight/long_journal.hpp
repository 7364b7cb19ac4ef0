// Long journals for the benchmarks of opening one, written straight in the
// journal's format: a fight of many combatants over many rounds, and a
// long evening of results.
#pragma once

#include <string>
#include <vector>

#include "fight/model/fight.hpp"

namespace zedul::fight::testing {

class LongJournal {
public:
    LongJournal() { write(EntryKind::start, {"Partita iniziata il 22/12/2026 alle 21:00."}); }

    // Every combatant struck once (a lasting bleeding, a penalty), then
    // that many rounds, with a round undone and done again every hundred.
    void fight(int combatants, int rounds)
    {
        for (int i = 0; i < combatants; ++i) {
            const Plight c{.hits = 3, .bleeding = {{1, 0, 0}}, .stun = 1, .penalties = {{-10, 0}}};
            write(EntryKind::effects, effects_lines("Combattente " + std::to_string(i + 1), c));
        }
        for (int r = 1; r <= rounds; ++r) {
            write(EntryKind::round, {"round: " + std::to_string(r + 1)});
            if (r % 100 == 0) {
                write(EntryKind::undo, {"annulla: n." + std::to_string(number_)});
                write(EntryKind::round, {"round: " + std::to_string(r + 1)});
            }
        }
    }

    // The whole bookkeeping of a long fight: every combatant entered with
    // its hit points and initiative and struck (a bleeding, a reminder of
    // some rounds), then at every round a blow, the turn passed twice and
    // the round; a round undone and done again every hundred.
    void bookkeeping(int combatants, int rounds)
    {
        const auto name = [](int i) { return "Combattente " + std::to_string(i + 1); };
        for (int i = 0; i < combatants; ++i) {
            write(EntryKind::combatant, effects_lines(name(i), {}, {}, 0, {true, 40 + i, true, i % 30}));
            const Plight c{.hits = 3, .bleeding = {{1, 0, 0}}, .reminders = {{"arma conficcata", 3}}};
            write(EntryKind::effects, effects_lines(name(i), c, name((i + 1) % combatants)));
        }
        for (int r = 1; r <= rounds; ++r) {
            write(EntryKind::damage, effects_lines(name(r % combatants), {.hits = 2}, name((r + 7) % combatants)));
            write(EntryKind::turn, {"turno: " + quote_name(name(r % combatants))});
            write(EntryKind::turn, {"turno: " + quote_name(name((r + 1) % combatants))});
            write(EntryKind::round, {"round: " + std::to_string(r + 1)});
            if (r % 100 == 0) {
                write(EntryKind::undo, {"annulla: n." + std::to_string(number_)});
                write(EntryKind::round, {"round: " + std::to_string(r + 1)});
            }
        }
    }

    // That many combatants entered one by one, each with its hit points
    // and, when asked, an initiative (spread over the whole range, many
    // of them shared), then each struck once by the one before it.
    void combatants(int count, bool initiatives)
    {
        const auto name = [](int i) { return "Combattente " + std::to_string(i + 1); };
        for (int i = 0; i < count; ++i) {
            Sheet sheet{true, 10 + i % 90, initiatives, std::nullopt};
            if (initiatives) {
                sheet.initiative = static_cast<int>((static_cast<long long>(i) * 7919) % 1999) - 999;
            }
            write(EntryKind::combatant, effects_lines(name(i), {}, {}, 0, sheet));
        }
        for (int i = 0; i < count; ++i) {
            write(EntryKind::damage, effects_lines(name(i), {.hits = 1 + i % 20}, name((i + count - 1) % count)));
        }
    }

    // Entries of effects that give each a combatant that many reminders
    // (short ones, each its own), then that many blows among them.
    void reminders(int entries, int each, int blows)
    {
        const auto name = [](int i) { return "Combattente " + std::to_string(i + 1); };
        for (int i = 0; i < entries; ++i) {
            std::vector<std::string> lines{"bersaglio: " + quote_name(name(i))};
            for (int k = 0; k < each; ++k) {
                lines.push_back("ricorda: r" + std::to_string(k));
            }
            write(EntryKind::effects, std::move(lines));
        }
        for (int b = 0; b < blows; ++b) {
            write(EntryKind::damage, effects_lines(name(b % entries), {.hits = 1 + b % 9}));
        }
    }

    // That many results of six lines: a name, a working, details.
    void results(int count)
    {
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> lines{"Critico da taglio, gravità 'C'",
                                           "Tiro " + std::to_string(i % 100 + 1) + " +0 = 57 (51-65)",
                                           "  +5 Pf · 2 Pf/Rd · -10 all'attività"};
            for (int k = 0; k < 3; ++k) {
                lines.push_back("  Colpo al fianco: il bersaglio perde 5 Pf e 2 Pf per Rd, riga " + std::to_string(k));
            }
            write(EntryKind::result, lines);
        }
    }

    const std::string& text() const { return text_; }

private:
    void write(EntryKind kind, std::vector<std::string> lines)
    {
        Entry e;
        e.number = ++number_;
        e.program = "kelto";
        e.time = "2026-12-22 21:00:00";
        e.kind = kind;
        e.word = std::string(kind_word(kind));
        e.lines = std::move(lines);
        text_ += format_entry(e, "\n");
    }

    int number_ = 0;
    std::string text_;
};

}  // namespace zedul::fight::testing
