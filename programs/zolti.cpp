// zolti ("Tira dadi"): a plain percentile roll, or an open-ended one with
// its whole chain of dice.
#include "core/console.hpp"
#include "core/tiro.hpp"
#include "programs/consult.hpp"

int main()
{
    using namespace zedul;
    return ui::run("zolti", "Tira dadi", []() -> std::optional<ui::Consultation> {
        const auto what = ui::choose("Quale tiro:", {"Tiro semplice (da 1 a 100)", "Tiro aperto"});
        if (!what) {
            return std::nullopt;
        }
        const bool open = *what == 2;
        const std::string name = open ? "Tiro aperto" : "Tiro semplice";
        return ui::Consultation{name, "", [open, name]() -> std::optional<ui::Record> {
                                    const RollDice made = open ? tiro_dadi(6, 96) : tiro_dadi(0, 101);
                                    const ui::Roll roll{made.result, true, made.dice};
                                    ui::Box box;
                                    box.head(name);
                                    box.line(ui::dice_text(roll));
                                    box.show({});
                                    return ui::Record{name, ui::dice_text(roll), {}, ""};
                                }};
    });
}
