// drumo ("Attacco mostri"): a critical strike of any kind and severity.
#include "programs/ui/consult.hpp"

int main() { return zedul::ui::run("drumo", "Attacco mostri", zedul::ui::critical_strike); }
