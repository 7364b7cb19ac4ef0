// pelum ("Incantesimo / T.r."): a spell attack on the table of the target's
// armour, with the critical that follows, or a failed spell.
#include "core/console/console.hpp"
#include "programs/ui/consult.hpp"
#include "tables/words/words.hpp"

int main()
{
    using namespace zedul;
    static constexpr std::string_view program = "Incantesimo / T.r.";
    return ui::run("pelum", program, []() -> std::optional<ui::Consultation> {
        const auto what = ui::choose("Che cosa consultare:", {words::family_choice(tables::first_family),
                                                              words::family_choice(tables::second_family),
                                                              std::string(tables::spell_failure.name)});
        if (!what) {
            return std::nullopt;
        }
        con::print("\n");
        switch (*what) {
        case 1: return ui::spell_attack(program, tables::first_family);
        case 2: return ui::spell_attack(program, tables::second_family);
        default: return ui::failure(tables::spell_failure);
        }
    });
}
