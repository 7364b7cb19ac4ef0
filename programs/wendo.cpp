// wendo ("Manovre movimento"): what befalls a character whose moving
// manoeuvre failed.
#include "programs/ui/suite.hpp"

int main()
{
    const zedul::ui::Program& p = zedul::ui::program_named("wendo");
    return zedul::ui::run(p.name, p.title, p.choices);
}
