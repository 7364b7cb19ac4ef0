#include "programs/consult.hpp"

#include <string>
#include <vector>

#include "core/armour.hpp"
#include "core/console.hpp"
#include "tables/critical/critical.hpp"

namespace zedul::ui {

namespace {

// "impatto 'C'": the kind and letter, as the tables' texts write them.
std::string critical_title(tables::Critical table, std::int16_t c)
{
    std::string kind(critical_name(table));
    for (auto& ch : kind) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(tcri(c))));
    return "Colpo critico: " + kind + " '" + std::string(1, letter) + "'";
}

void show_roll(const Roll& roll) { con::print("\n\n" + std::string(21, ' ') + roll_text(roll)); }

}  // namespace

bool critical_box(tables::Critical table, std::int16_t c)
{
    const auto roll = ask_roll("Tiro (Invio: tira il programma):", Dice::plain, 1, 100);
    if (!roll) {
        return false;
    }
    con::clear_screen();
    con::print("\n\n");
    box_head(critical_title(table, c));
    critico(table, roll->value, c);
    box_bottom();
    show_roll(*roll);
    return true;
}

bool critical_strike(std::string_view program)
{
    title(program);
    const auto kind = choose("Tipo di colpo critico:", {"Impatto", "Taglio", "Punta", "Colpo pesante", "Presa"});
    if (!kind) {
        return false;
    }
    con::print("\n");
    const auto c = ask_severity("Gravità del critico (t, a-e):");
    if (!c) {
        return false;
    }
    con::print("\n");
    return critical_box(critical_of(*kind), *c);
}

bool failure(std::string_view program, std::string_view question, FailureTable table,
             std::initializer_list<Selector> selectors)
{
    title(program);
    std::vector<Selector> list(selectors);
    std::optional<int> choice = 1;
    if (list.size() > 1) {
        std::vector<std::string_view> labels;
        for (const auto& s : list) {
            labels.push_back(s.label);
        }
        choice = choose(question, labels);
        if (!choice) {
            return false;
        }
        con::print("\n");
    }
    const auto roll = ask_roll("Tiro (Invio: tira il programma):", Dice::plain, -32768, 32767);
    if (!roll) {
        return false;
    }
    con::clear_screen();
    con::print("\n\n");
    table(roll->value, list[static_cast<std::size_t>(*choice - 1)].code);
    box_bottom();
    show_roll(*roll);
    return true;
}

}  // namespace zedul::ui
