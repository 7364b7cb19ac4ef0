// tasko ("Manovre statiche"): an open-ended roll plus a modifier. The
// master reads the total on the manual's table of static manoeuvres.
#include <limits>

#include "core/console/console.hpp"
#include "programs/ui/consult.hpp"
#include "tables/words/words.hpp"

namespace {

using namespace zedul;

std::optional<ui::Record> resolve(std::int16_t modifier)
{
    const auto roll = ui::ask_roll(ui::roll_question, ui::Dice::open_ended, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max());
    if (!roll) {
        return std::nullopt;
    }
    // Whose roll it was, under the box as in every program, and in the list.
    return ui::show_result(words::manoeuvre_name(modifier), {words::manoeuvre_report(*roll, modifier)});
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
        return ui::Consultation{words::manoeuvre_name(m), "", [m] { return resolve(m); }};
    });
}
