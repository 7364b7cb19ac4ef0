// kelto ("Attacco con armi"): a critical strike of any kind, a fumbled
// melee blow or a fumbled missile shot.
#include "core/console/console.hpp"
#include "programs/ui/consult.hpp"

int main()
{
    using namespace zedul;
    return ui::run("kelto", "Attacco con armi", []() -> std::optional<ui::Consultation> {
        const auto what = ui::choose("Che cosa consultare:", {"Colpo critico", tables::melee_failure.name,
                                                              tables::missile_failure.name});
        if (!what) {
            return std::nullopt;
        }
        con::print("\n");
        switch (*what) {
        case 1: return ui::critical_strike();
        case 2: return ui::failure(tables::melee_failure);
        default: return ui::failure(tables::missile_failure);
        }
    });
}
