// pelum ("Incantesimo / T.r."): a spell attack on the table of the target's
// armour, with the critical that follows, or a failed spell.
#include <array>
#include <cctype>
#include <string>

#include "core/armour.hpp"
#include "core/console.hpp"
#include "programs/consult.hpp"
#include "tables/failure/failure.hpp"
#include "tables/spell/spell.hpp"

namespace {

using namespace zedul;

constexpr std::string_view program = "Incantesimo / T.r.";

struct Armour {
    std::string_view name;
    std::int16_t (*first_family)(std::int16_t a, std::int16_t t);
    std::int16_t (*second_family)(std::int16_t a);
};

// By armour code, as the armour panel numbers them.
constexpr std::array<Armour, 5> armours = {{
    {"corazza a piastre", idp, irp},
    {"corazza a maglie", idm, irm},
    {"cuoio rinforzato", idr, irr},
    {"cuoio grezzo", idg, irg},
    {"nessuna armatura", idn, irn},
}};

// The armour panel and its answer, 1 to 5.
std::optional<int> ask_armour()
{
    tcor();
    const std::string indent(19, ' ');
    return con::ask_int(indent + "Inserire il numero della selezione: ", 1, 5,
                        indent + "Selezione non valida: inserire un numero da 1 a 5.");
}

bool spell_attack(bool first_family)
{
    std::int16_t cap = 0;
    if (first_family) {
        const auto choice = ui::choose("Limite al tiro:", {"Nessun limite", "Oltre 90 vale 91", "Oltre 110 vale 109",
                                                           "Oltre 130 vale 129"});
        if (!choice) {
            return false;
        }
        cap = static_cast<std::int16_t>(*choice - 1);
    }
    ui::title(program);
    const auto armour = ask_armour();
    if (!armour) {
        return false;
    }
    con::print("\n");
    const auto roll = ui::ask_roll("Tiro (Invio: tira il programma):", ui::Dice::open_ended, -32768, 32767);
    if (!roll) {
        return false;
    }
    const Armour& a = armours[static_cast<std::size_t>(*armour - 1)];

    // The table prints its hits as a fragment of a line: gather it to
    // centre the whole line in the box.
    std::string hits;
    std::int16_t code = 0;
    {
        con::Capture capture;
        code = first_family ? a.first_family(roll->value, cap) : a.second_family(roll->value);
        hits = capture.text();
    }
    con::clear_screen();
    con::print("\n\n");
    ui::box_head("Attacco magico contro " + std::string(a.name));
    // The tables' texts write the letter as a capital: 'B'.
    const char letter = static_cast<char>(std::toupper(tcri(code)));
    tables::print_outcome_line("Danni:" + hits + (code == 0 ? ", nessun critico."
                                                            : ", critico di gravità '" + std::string(1, letter) + "'."));
    ui::box_bottom();
    con::print("\n\n" + std::string(21, ' ') + ui::roll_text(*roll));
    if (code == 0) {
        return true;
    }
    con::print("\n");
    const auto table = ui::choose("Risolvere subito il critico?",
                                  {"Sì, da impatto", "Sì, da taglio", "Sì, da punta", "Sì, colpo pesante", "Sì, presa", "No"});
    if (!table) {
        return false;
    }
    if (*table == 6) {
        return true;
    }
    con::print("\n");
    return ui::critical_box(ui::critical_of(*table), code);
}

bool consultation()
{
    ui::title(program);
    const auto what = ui::choose("Che cosa consultare:", {"Attacco magico, tabelle ID (con limite)",
                                                          "Attacco magico, tabelle IR", "Incantesimo fallito"});
    if (!what) {
        return false;
    }
    if (*what == 3) {
        return ui::failure(program, "Modifica del tiro:", tmi,
                           {{1, "Codice 1: -20 al tiro"},
                            {2, "Codice 2: -10 al tiro"},
                            {3, "Codice 3: tiro invariato"},
                            {4, "Codice 4: +10 al tiro"},
                            {5, "Codice 5: +20 al tiro"}});
    }
    con::print("\n");
    return spell_attack(*what == 1);
}

}  // namespace

int main() { return ui::run(consultation); }
