// varno ("Attacco animali"): a critical strike of any kind and severity.
#include "programs/ui/consult.hpp"

int main() { return zedul::ui::run("varno", "Attacco animali", zedul::ui::critical_strike); }
