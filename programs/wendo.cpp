// wendo ("Manovre movimento"): what befalls a character whose moving
// manoeuvre failed.
#include "programs/ui/consult.hpp"

int main()
{
    using namespace zedul;
    return ui::run("wendo", "Manovre movimento", [] { return ui::failure(tables::manoeuvre_failure); });
}
