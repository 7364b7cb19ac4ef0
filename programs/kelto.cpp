// kelto ("Attacco con armi"): a critical strike of any kind, a fumbled
// melee blow or a fumbled missile shot.
#include "programs/ui/suite.hpp"

int main()
{
    const zedul::ui::Program& p = zedul::ui::program_named("kelto");
    return zedul::ui::run(p.name, p.title, p.choices);
}
