// kelto ("Attacco con armi"): a critical strike of any kind, a fumbled
// melee blow or a fumbled missile shot.
#include "programs/consult.hpp"
#include "tables/failure/failure.hpp"

namespace {

constexpr std::string_view program = "Attacco con armi";

bool consultation()
{
    using namespace zedul;
    ui::title(program);
    const auto what = ui::choose("Che cosa consultare:", {"Colpo critico", "Colpo maldestro con armi da mischia",
                                                          "Colpo maldestro con armi da tiro"});
    if (!what) {
        return false;
    }
    switch (*what) {
    case 1:
        return ui::critical_strike(program);
    case 2:
        return ui::failure(program, "", [](std::int16_t t, std::int16_t) { tmm(t); }, {{0, ""}});
    default:
        return ui::failure(program, "Modifica del tiro:", tml,
                           {{24, "Codice 24: +20 al tiro"},
                            {25, "Codice 25: +10 al tiro"},
                            {26, "Codice 26: -10 al tiro"},
                            {27, "Codice 27: -20 al tiro"}});
    }
}

}  // namespace

int main() { return zedul::ui::run(consultation); }
