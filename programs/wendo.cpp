// wendo ("Manovre movimento"): what befalls a character whose moving
// manoeuvre failed.
#include "programs/consult.hpp"
#include "tables/failure/failure.hpp"

int main()
{
    using namespace zedul;
    return ui::run([] {
        return ui::failure("Manovre movimento", "Modifica del tiro:", tmo,
                           {{1, "Codice 1: -50 al tiro"},
                            {2, "Codice 2: -35 al tiro"},
                            {3, "Codice 3: -20 al tiro"},
                            {4, "Codice 4: -10 al tiro"},
                            {5, "Codice 5: tiro invariato"},
                            {6, "Codice 6: +5 al tiro"},
                            {7, "Codice 7: +10 al tiro"},
                            {8, "Codice 8: +15 al tiro"},
                            {9, "Codice 9: +20 al tiro"}});
    });
}
