// tasko ("Manovre statiche"): an open-ended roll plus a modifier. The
// master reads the total on the manual's table of static manoeuvres.
#include <limits>

#include "core/console.hpp"
#include "programs/consult.hpp"
#include "tables/words.hpp"

namespace {

using namespace zedul;

std::optional<ui::Record> resolve(std::int16_t modifier)
{
    const auto roll = ui::ask_roll(ui::roll_question, ui::Dice::open_ended, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max());
    if (!roll) {
        return std::nullopt;
    }
    const long total = long{roll->value} + modifier;
    ui::Box box;
    box.head("Manovra statica");
    box.line("Tiro: " + ui::dice_text(*roll));
    box.line("Modificatore: " + ui::signed_text(modifier));
    box.line(con::format("Totale: %ld", total));
    box.line("");
    box.line("Leggere il totale sulla tabella delle manovre statiche del manuale.");
    // Whose roll it was, under the box as in every program, and in the list.
    const std::string owner = words::roll_owner(*roll);
    box.show({{owner}});
    return ui::Record{"Manovra statica, modificatore " + ui::signed_text(modifier),
                      con::format("Tiro %d %s = %ld", roll->value, ui::signed_text(modifier).c_str(), total),
                      {con::format("Totale: %ld", total), owner}, ""};
}

}  // namespace

int main()
{
    return ui::run("tasko", "Manovre statiche", []() -> std::optional<ui::Consultation> {
        const auto modifier = ui::ask_modifier("Modificatore della manovra:");
        if (!modifier) {
            return std::nullopt;
        }
        con::print("\n");
        const std::int16_t m = *modifier;
        return ui::Consultation{"Manovra statica, modificatore " + ui::signed_text(m), "", [m] { return resolve(m); }};
    });
}
