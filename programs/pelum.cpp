// pelum ("Incantesimo / T.r."): a spell attack on the table of the target's
// armour, with the critical that follows, or a failed spell.
#include "programs/ui/suite.hpp"

int main()
{
    const zedul::ui::Program& p = zedul::ui::program_named("pelum");
    return zedul::ui::run(p.name, p.title, p.choices);
}
