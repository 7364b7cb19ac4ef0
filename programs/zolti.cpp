// zolti ("Tira dadi"): a plain percentile roll, or an open-ended one with
// its whole chain of dice.
#include "core/console.hpp"
#include "core/tiro.hpp"
#include "programs/consult.hpp"

int main()
{
    using namespace zedul;
    return ui::run([] {
        ui::title("Tira dadi");
        const auto what = ui::choose("Quale tiro:", {"Tiro semplice (da 1 a 100)", "Tiro aperto"});
        if (!what) {
            return false;
        }
        const bool open = *what == 2;
        const RollDice made = open ? tiro_dadi(6, 96) : tiro_dadi(0, 101);
        const ui::Roll roll{made.result, true, made.dice};
        con::clear_screen();
        con::print("\n\n");
        ui::box_head(open ? "Tiro aperto" : "Tiro semplice");
        tables::print_outcome_line(ui::dice_text(roll));
        ui::box_bottom();
        return true;
    });
}
