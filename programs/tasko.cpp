// tasko ("Manovre statiche"): an open-ended roll plus a modifier. The
// master reads the total on the manual's table of static manoeuvres.
#include "programs/ui/suite.hpp"

int main()
{
    const zedul::ui::Program& p = zedul::ui::program_named("tasko");
    return zedul::ui::run(p.name, p.title, p.choices);
}
