// Consultations that the function programs offer, and the programs' loop.
// A consultation is made in two steps: its choices (what to consult, the
// table, the severity, the selector...), then its resolution, which asks
// for the roll and shows the result with its working.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fight/model/fight.hpp"
#include "programs/ui/dialog.hpp"
#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"
#include "tables/spell/lookup.hpp"
#include "tables/words/words.hpp"

namespace zedul::ui {

// What one consultation came to, as the list of results recalls it.
struct Record {
    std::string name;     // the table and its choices
    std::string working;  // the roll with its working, in short: "Tiro 57 +0 = 57 (51-65)"
    // Under it, one line each: the effects of the row, then for each
    // critical that follows its name and working, and its effects; or what
    // a spell attack dealt, the total of a manoeuvre.
    std::vector<std::string> details;
    BoxLines box;         // the box as it was shown, to show it whole again
    // The steps of the tables, whose effects can be applied; none for dice.
    std::optional<tables::Resolution> resolution{};
    // To whom and by whom it was applied, for the list: "→ Zeth (da Orm)".
    std::string applied{};
};

// The lines of a result in the journal: its name, its working, each
// detail under them indented, then the lines of the box as the screen
// showed them.
std::vector<std::string> journal_lines(const Record& record);

// A result read back from those lines (a journal's entry).
Record record_from(const std::vector<std::string>& lines);

// Shows a result's sections in its box and, unless owners is false, under
// it whose each roll was; gives its record, with the box as shown.
Record show_result(std::string name, const std::vector<words::Section>& sections, bool owners = true);

// A consultation whose choices are made.
struct Consultation {
    std::string name;     // the table and the choices: "Colpo critico da impatto 'C'"
    std::string details;  // choices that the name leaves out, if any
    // Asks for the roll (and any follow-on's) and shows the result. Nothing
    // when the master typed "f" or the input ended.
    std::function<std::optional<Record>()> resolve;
};

// Asks the choices of a consultation after the program's title; nothing to end.
using Choices = std::function<std::optional<Consultation>()>;

// The program's loop: consultation after consultation until "f" or the
// end of input. Each result is written to the game session's journal as
// it is shown. At the closing prompt of each, "r" runs the same
// consultation again, asking only for the roll, "s" shows the results of
// the game session (every program's), "a" applies the result's effects to
// a combatant and "c" shows the fight. name is the program's own, as the
// journal names it ("kelto"); program its title. Gives the exit status.
int run(std::string_view name, std::string_view program, const Choices& choices);

// The results of a game session, newest first; the oldest go past the limit.
class Results {
public:
    static constexpr std::size_t kept = 500;

    void add(Record record);
    // Counts results made before the first one added, which are not kept.
    void skip(std::size_t n) { made_ += n; }
    std::size_t size() const { return records_.size(); }
    // Newest first: 0 is the latest result.
    const Record& at(std::size_t i) const { return records_[records_.size() - 1 - i]; }
    // The number of a result in the game session, counting every one made (1 is the first).
    std::size_t number(std::size_t i) const { return made_ - i; }

private:
    std::vector<Record> records_;  // oldest first
    std::size_t made_ = 0;
};

// The list of results, newest first, a page at a time, each result with
// its working and its effects; a key turns the page, and after the last
// one the list ends; "v" asks for a result's number and shows its box
// whole (Esc at its question: the page again). False when the master
// pressed "f" or the input ended.
bool list_results(const Results& results);

// The latest results that a journal holds, in its order, numbered as the
// session's results; with the fight, each says to whom it was applied.
Results results_of(const fight::Journal& journal, const fight::Fight* f = nullptr);

// The rows a page of the list has for its results.
inline constexpr std::size_t list_rows = 20;

// The choices of a critical strike: kind, then severity letter.
std::optional<Consultation> critical_strike();

// A critical strike of a kind and severity, for the roll asked.
Consultation critical_consultation(tables::Critical kind, std::int16_t code);

// The choices of a failure table: its selector from the table's shift
// list, when it has one.
std::optional<Consultation> failure(const tables::FailureTable& table);

// A failure table with its selector, for the roll asked.
Consultation failure_consultation(const tables::FailureTable& table, std::int16_t selector);

// The choices of a spell attack on a family of tables: the cap, when the
// family has caps, the armour and the caster's modifier.
std::optional<Consultation> spell_attack(std::string_view program, const tables::SpellFamily& family);


}  // namespace zedul::ui
