// varno ("Attacco animali"): a critical strike of any kind and severity.
#include "programs/ui/suite.hpp"

int main()
{
    const zedul::ui::Program& p = zedul::ui::program_named("varno");
    return zedul::ui::run(p.name, p.title, p.choices);
}
