// The words of a result, made once for every front end: the working of a
// lookup, the band, the names of tables, kinds, severities, armours and
// selectors, the effects line of a row, and the whole report of a
// consultation, section by section. Plain text in Italian, no console:
// the programs and any later front end show what these give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/outcome/effects.hpp"
#include "tables/words/resolve.hpp"

namespace zedul::words {

// A number with its sign, as modifiers are written: "+20", "-10", "+0".
std::string signed_text(int n);

// Why a number asked from lo to hi was refused, after its name: "Tiro non
// valido: da 1 a 100". Limits as wide as those of every roll and modifier
// (-32768 to 32767) mean nothing to the master and read "un numero
// intero", unless the answer was a number beyond them.
std::string number_refusal(std::string_view what, std::string_view answer, int lo, int hi);

// A band as the working shows it: "111-116", "80", "fino a 5", "da 120 in
// su", and a band that holds a negative number "da -49 a 5".
std::string band_text(const tables::Band& band);

// "Critico da impatto 'C'": the kind and the letter.
std::string critical_label(tables::Critical kind, std::int16_t code);

// The working of a lookup, one line each:
// "Tiro 95, gravità 'E' +20 = 115: fascia 111-116"
std::string critical_working(const tables::CriticalStrike& strike);
// "Tiro 40 +10 = 50: fascia 36-50", or, outside the table,
// "Tiro 121: fuori dalla tabella, che va da -49 a 120."
std::string failure_working(const tables::Failure& failure);
// "Tiro 95, modificatore +10 = 105: fascia 101-105", with the cap when it
// changed the roll: "...= 120: oltre 90 vale 91, fascia 91-95".
std::string spell_working(const tables::SpellStep& step);

// The same in short, as the list of results shows them:
// "Tiro 57 +0 = 57 (51-65)".
std::string critical_brief(const tables::CriticalStrike& strike);
std::string failure_brief(const tables::Failure& failure);
std::string spell_brief(const tables::SpellStep& step);

// What a spell attack deals: "Danni: 9 Pf, critico di gravità 'B'."
std::string spell_outcome(const tables::SpellAttack& attack);

// "Attacco magico, tabelle ID, armatura: corazza a piastre" ("armatura:
// nessuna" for none).
std::string spell_name(const tables::SpellFamily& family, int armour);
// "Attacco magico, tabelle ID (con limite)".
std::string family_choice(const tables::SpellFamily& family);
// What a selector does: "+10 al tiro", "Tiro invariato".
std::string selector_choice(const tables::Shift& shift);
// "Oltre 90 vale 91".
std::string cap_choice(const tables::SpellCap& cap);
// "Colpo maldestro con armi da tiro, +10 al tiro".
std::string failure_name(const tables::FailureTable& table, std::int16_t selector);

// The question after a spell attack whose hits carry a critical, and its
// answers: "Sì, critico da impatto" for each table of critical_tables(),
// in their order, then "No".
inline constexpr std::string_view follow_question = "Risolvi subito il critico?";
std::vector<std::string> follow_choices();

// Adds the critical that the master chose among follow_choices (1 the
// first table) after a spell attack, with the criticals its rows call;
// "No", the last, adds none. False when a roll was not given.
bool add_chosen_critical(tables::Resolution& resolution, int choice, const tables::RollSource& rolls);

// The cap choices of a family, as its list offers them: "Nessun limite",
// then each cap; none for a family without caps.
std::vector<std::string> cap_choices(const tables::SpellFamily& family);

// The question of a roll, before what each front end adds to it: "Tiro"
// for the first of a consultation, "Tiro del critico da impatto 'D'" for
// a critical that follows.
bool first_roll(const tables::RollRequest& request);
std::string roll_label(const tables::RollRequest& request);

// A text with its first letter made a capital, to open a sentence with a
// name ("Il bersaglio"), or made small, to set a name inside a sentence
// ("tiro del critico da impatto 'D'").
std::string capitalised(std::string text);
std::string lowered_first(std::string text);

// Who an effect or a follow-on critical falls on, when not the one the row
// speaks of: "l'avversario", "un compagno vicino"...; empty for that one.
// The box says it so, and so do the questions of applying the effects.
std::string_view who_text(tables::Who w);

// "4 ore", "1 mese", "finché si libera", "per sempre"; empty when unstated.
std::string duration_text(const tables::Duration& d);

// One effect in short words: "+12 Pf", "2 Pf/Rd", "-40 all'attività",
// "stordito 3 Rd", "disarmato".
std::string effect_text(const tables::Effect& e);

// Every effect of a row on one line, at a glance, the pieces parted by
// " · ": first what always holds, then each case of the row's condition
// ("senza elmo: coma 1 mese"), and, for a row that calls a critical
// (follow), which one and on whom ("critico da impatto 'B': un compagno
// vicino"). "nessun effetto" for a row that states none.
std::string effects_line(const tables::Effects& fx, tables::FollowOn follow = {});

// The same line broken at its partings to lines of at most width columns;
// "critico seguente" where naming the critical would take one more line.
std::vector<std::string> effects_lines(const tables::Effects& fx, std::size_t width, tables::FollowOn follow = {});

// Which roll was used: "Tiro del Master" or "Tiro del programma: 96 + 30 = 126".
std::string roll_owner(const tables::Roll& roll);
// "96 + 30 = 126", "-(3 + 50) = -53", or the roll alone.
std::string dice_text(const tables::Roll& roll);

// One part of a result: a table's name (in the box's rule) or its header
// line given whole, the working, the row's lines, its effects.
struct Section {
    std::string title;
    bool header_line = false;  // title is a failure table's header line, whole
    std::string working;
    std::vector<std::string> lines;    // the row, or what a spell deals; none outside a failure table
    std::vector<std::string> effects;  // the effects line, broken to the box
    std::string brief;                 // the working in short, for the list
    std::string owner;                 // whose roll: for the lines under the box
    std::vector<std::string> details{};  // what the list says of it under the working
};

// What the list says of a failure roll outside its table.
std::string no_row_text();

// The sections of a consultation, in the order of its steps. The first
// section of a critical strike or a spell is named by the name given.
std::vector<Section> report(const tables::Resolution& resolution, std::string_view name);

// Under a result, whose each roll was: the first section's as it is, each
// later one after that section's name ("Critico da impatto 'D': tiro del
// programma: 57").
std::vector<std::string> owner_lines(const std::vector<Section>& sections);

// What the list of results keeps of a consultation: the first section's
// working in short, and under it each section's details, a later one
// opened by its name and its own working in short ("Critico da impatto
// 'B': tiro 50 -10 = 40 (36-50)").
struct Listing {
    std::string working;
    std::vector<std::string> details;
};
Listing listing(const std::vector<Section>& sections);

// A static manoeuvre, named with its modifier ("Manovra statica,
// modificatore -5"), and its one section: the roll, the modifier, the
// total and where to read it; for the list, the total and whose roll it was.
std::string manoeuvre_name(int modifier);
Section manoeuvre_report(const tables::Roll& roll, int modifier);

// The dice roller's two rolls as its list offers them ("Tiro semplice (da
// 1 a 100)", "Tiro aperto"), the name of each in its result ("Tiro
// semplice"), and the result: the roll with its chain of dice.
std::vector<std::string> dice_choices();
std::string dice_name(bool open_ended);
Section dice_report(const tables::Roll& roll, bool open_ended);

// Columns of text inside a result box.
inline constexpr std::size_t box_width = tables::box_text_width;

// How many columns a text takes on the screen.
std::size_t width_of(std::string_view text);

}  // namespace zedul::words
