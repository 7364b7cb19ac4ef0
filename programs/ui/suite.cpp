#include "programs/ui/suite.hpp"

#include <array>
#include <limits>

#include "core/console/console.hpp"
#include "core/roll/tiro.hpp"
#include "core/text/text.hpp"
#include "resistance/table/table.hpp"
#include "tables/words/words.hpp"

namespace zedul::ui {
namespace {

// kelto: a critical strike of any kind, a fumbled melee blow or a fumbled
// missile shot.
std::optional<Consultation> weapons()
{
    const auto what = choose("Che cosa consultare:", {"Colpo critico", tables::melee_failure.name,
                                                      tables::missile_failure.name});
    if (!what) {
        return std::nullopt;
    }
    con::print("\n");
    switch (*what) {
    case 1: return critical_strike();
    case 2: return failure(tables::melee_failure);
    default: return failure(tables::missile_failure);
    }
}

// pelum: a spell attack on the table of the target's armour, with the
// critical that follows, a failed spell, or the target's resistance roll.
constexpr std::string_view spell_title = "Incantesimo / T.r.";
std::optional<Consultation> spells()
{
    const auto what = choose("Che cosa consultare:", {words::family_choice(tables::first_family),
                                                      words::family_choice(tables::second_family),
                                                      std::string(tables::spell_failure.name),
                                                      std::string(resistance_name)});
    if (!what) {
        return std::nullopt;
    }
    con::print("\n");
    switch (*what) {
    case 1: return spell_attack(spell_title, tables::first_family);
    case 2: return spell_attack(spell_title, tables::second_family);
    case 3: return failure(tables::spell_failure);
    default: return resistance();
    }
}

// tasko: an open-ended roll plus a modifier; the master reads the total on
// the manual's table of static manoeuvres.
std::optional<Record> static_manoeuvre(std::int16_t modifier)
{
    const auto roll = ask_roll(roll_question, Dice::open_ended, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max());
    if (!roll) {
        return std::nullopt;
    }
    // Whose roll it was, under the box as in every program, and in the list.
    return show_result(words::manoeuvre_name(modifier), {words::manoeuvre_report(*roll, modifier)});
}

std::optional<Consultation> manoeuvres()
{
    const auto modifier = ask_modifier("Modificatore della manovra (Invio: 0):");
    if (!modifier) {
        return std::nullopt;
    }
    con::print("\n");
    const std::int16_t m = *modifier;
    return Consultation{words::manoeuvre_name(m), "", [m] { return static_manoeuvre(m); }};
}

// zolti: a plain percentile roll, or an open-ended one with its whole
// chain of dice.
std::optional<Consultation> dice()
{
    const auto what = choose("Quale tiro:", words::dice_choices());
    if (!what) {
        return std::nullopt;
    }
    const bool open = *what == 2;
    return Consultation{words::dice_name(open), "", [open]() -> std::optional<Record> {
                            const RollDice made = open ? tiro_dadi(6, 96) : tiro_dadi(0, 101);
                            const Roll roll{made.result, true, made.dice};
                            // The chain of dice alone, nothing under the box.
                            return show_result(words::dice_name(open), {words::dice_report(roll, open)}, false);
                        }};
}

// wendo: what befalls a character whose moving manoeuvre failed.
std::optional<Consultation> movement() { return failure(tables::manoeuvre_failure); }

const std::array<Program, 7> programs = {{
    {"kelto", "Attacco con armi", 1, weapons},
    {"varno", "Attacco animali", 2, critical_strike},
    {"drumo", "Attacco mostri", 3, critical_strike},
    {"pelum", spell_title, 5, spells},
    {"tasko", "Manovre statiche", 6, manoeuvres},
    {"wendo", "Manovre movimento", 7, movement},
    {"zolti", "Tira dadi", 8, dice},
}};

}  // namespace

std::optional<Consultation> resistance()
{
    const std::string levels = " (" + std::to_string(lowest_level) + "-" + std::to_string(highest_level) + "):";
    const auto spell = ask_number("Livello dell'incantesimo" + levels, lowest_level, highest_level);
    if (!spell) {
        return std::nullopt;
    }
    // The victim's level and bonus are the target's, when the fight knows them.
    const auto victim = target_figure(TargetFigure::level, "Livello della vittima" + levels, [&] {
        return ask_number("Livello della vittima" + levels, lowest_level, highest_level);
    });
    if (!victim) {
        return std::nullopt;
    }
    const auto bonus = target_figure(TargetFigure::bonus, "Bonus della vittima (Invio: 0):", []() -> std::optional<int> {
        return ask_modifier("Bonus della vittima (Invio: 0):", "Bonus");
    });
    if (!bonus) {
        return std::nullopt;
    }
    con::print("\n");
    const int a = *spell;
    const int d = *victim;
    const auto b = static_cast<std::int16_t>(*bonus);
    const std::string details = "incantesimo " + std::to_string(a) + ", vittima " + std::to_string(d) + ", bonus " +
                                signed_text(b);
    return Consultation{std::string(resistance_name), details, [a, d, b]() -> std::optional<Record> {
                            const auto roll = ask_roll(roll_question, Dice::open_ended,
                                                       std::numeric_limits<std::int16_t>::min(),
                                                       std::numeric_limits<std::int16_t>::max());
                            if (!roll) {
                                return std::nullopt;
                            }
                            const ResistanceRoll r = resistance_roll(a, d, b, static_cast<std::int16_t>(roll->value));
                            const std::string working = resistance_working(r);
                            const std::string outcome = resistance_outcome(r);
                            // The working broken to the box's width, after its levels
                            // where it is wider; the outcome bright under it.
                            const std::size_t colon = working.find(": ");
                            std::vector<std::string> lines =
                                columns(working) > tables::box_text_width && colon != std::string::npos
                                    ? std::vector<std::string>{working.substr(0, colon + 1), working.substr(colon + 2)}
                                    : wrapped_words(working, tables::box_text_width);
                            const std::string first = lines.front();
                            lines.erase(lines.begin());
                            return show_result(std::string(resistance_name),
                                               {words::Section{std::string(resistance_name), false, first, lines,
                                                               {outcome}, working, words::roll_owner(*roll),
                                                               {outcome}}});
                        }};
}

const Program* program_of_option(int option)
{
    for (const Program& p : programs) {
        if (p.option == option) {
            return &p;
        }
    }
    return nullptr;
}

const Program& program_named(std::string_view name)
{
    for (const Program& p : programs) {
        if (p.name == name) {
            return p;
        }
    }
    return programs.front();
}

}  // namespace zedul::ui
