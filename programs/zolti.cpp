// zolti ("Tira dadi"): a plain percentile roll, or an open-ended one with
// its whole chain of dice.
#include "core/roll/tiro.hpp"
#include "programs/ui/consult.hpp"
#include "tables/words/words.hpp"

int main()
{
    using namespace zedul;
    return ui::run("zolti", "Tira dadi", []() -> std::optional<ui::Consultation> {
        const auto what = ui::choose("Quale tiro:", words::dice_choices());
        if (!what) {
            return std::nullopt;
        }
        const bool open = *what == 2;
        return ui::Consultation{words::dice_name(open), "", [open]() -> std::optional<ui::Record> {
                                    const RollDice made = open ? tiro_dadi(6, 96) : tiro_dadi(0, 101);
                                    const ui::Roll roll{made.result, true, made.dice};
                                    // The chain of dice alone, nothing under the box.
                                    return ui::show_result(words::dice_name(open), {words::dice_report(roll, open)},
                                                           false);
                                }};
    });
}
