// zolti ("Tira dadi"): a plain percentile roll, or an open-ended one with
// its whole chain of dice.
#include "programs/ui/suite.hpp"

int main()
{
    const zedul::ui::Program& p = zedul::ui::program_named("zolti");
    return zedul::ui::run(p.name, p.title, p.choices);
}
