// tasko ("Manovre statiche"): an open-ended roll plus a modifier. The
// master reads the total on the manual's table of static manoeuvres.
#include <string>

#include "core/console.hpp"
#include "programs/consult.hpp"

int main()
{
    using namespace zedul;
    return ui::run([] {
        ui::title("Manovre statiche");
        const auto modifier = ui::ask_number("Modificatore della manovra:", -32768, 32767);
        if (!modifier) {
            return false;
        }
        con::print("\n");
        const auto roll = ui::ask_roll("Tiro (Invio: tira il programma):", ui::Dice::open_ended, -32768, 32767);
        if (!roll) {
            return false;
        }
        const long total = static_cast<long>(roll->value) + *modifier;
        con::clear_screen();
        con::print("\n\n");
        ui::box_head("Manovra statica");
        tables::print_outcome_line(roll->by_program ? "Dadi: " + ui::dice_text(*roll)
                                                    : "Tiro del Master: " + ui::dice_text(*roll));
        tables::print_outcome_line(con::format("Modificatore: %+d", *modifier));
        tables::print_outcome_line(con::format("Totale: %ld", total));
        tables::print_outcome_line("");
        tables::print_outcome_line("Leggere il totale sulla tabella delle manovre statiche del manuale.");
        ui::box_bottom();
        return true;
    });
}
