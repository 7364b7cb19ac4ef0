/*
 * Turns resolved table lookups into Italian text, as plain strings with no output of their own.
 * report() walks a Resolution in step order and builds a Section for each step from the working,
 * brief, effects and owner helpers, then fills in the details; listing() and owner_lines() reduce
 * those sections further. The effects text goes from effect_text() through pieces(), which
 * effects_line() joins on one line and effects_lines() breaks to a width. Another group words the
 * questions and refusals that come before a roll. Only add_chosen_critical() changes a Resolution,
 * so it has to run before report() for its criticals to be shown.
 */
#include "tables/words/words.hpp"

#include <limits>

#include "core/data/armours.hpp"
#include "core/data/severity.hpp"
#include "core/text/text.hpp"

namespace zedul::words {

namespace {

using std::to_string;
using tables::Kind;

// "1 mese", "2 mesi": a count with its unit's singular or plural.
std::string counted(int n, std::string_view one, std::string_view many)
{
    // Only exactly 1 takes the singular; 0 reads as a plural, "0 mesi".
    return to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A duration after the words of an effect, with its blank: " 3 Rd".
std::string lasting(const tables::Duration& d)
{
    // An unstated duration stays empty instead of becoming a lone blank, so callers can append the
    // result without a test: "stordito" stays "stordito".
    const std::string text = duration_text(d);
    return text.empty() ? "" : " " + text;
}

// A span of time after a figure: " per 3 Rd", " finché si libera".
std::string span(const tables::Duration& d)
{
    // Only a timed duration needs "per" added. The others bring their own opening word, and "per
    // sempre" would otherwise read "per per sempre".
    const std::string text = lasting(d);
    return d.kind == tables::Duration::timed ? " per" + text : text;
}

// Appends the detail in brackets, or leaves the base alone when there is none, so that no empty
// "()" appears.
std::string with_what(std::string_view base, std::string_view what)
{
    return what.empty() ? std::string(base) : std::string(base) + " (" + std::string(what) + ")";
}

}  // namespace

// Counts columns rather than size(), because in UTF-8 an accented letter or the "·" takes more
// bytes than columns.
std::size_t width_of(std::string_view text) { return columns(text); }

// The sign is written apart from the magnitude, so zero also gets one: 0 gives "+0", and -10 gives
// "-" followed by "10".
std::string signed_text(int n) { return (n < 0 ? "-" : "+") + to_string(n < 0 ? -static_cast<long>(n) : n); }

// The answer is examined only to choose the wording; nothing here converts it or checks it against
// the limits. With limits 1 and 100, "abc" and "250" both read "da 1 a 100".
std::string number_refusal(std::string_view what, std::string_view answer, int lo, int hi)
{
    std::string text(what);
    text += " non valido: ";
    // Both ends must reach the 16-bit limits. A range open on one side only, such as 0 to 32767,
    // still has its limits spelled out.
    const bool widest = lo <= std::numeric_limits<std::int16_t>::min() && hi >= std::numeric_limits<std::int16_t>::max();
    // A number, blanks aside: a sign, then digits alone.
    std::string digits;
    // Blanks are dropped wherever they stand, so "1 2" counts as the number 12. The carriage
    // return covers input whose lines end in CR LF.
    for (const char c : answer) {
        if (c != ' ' && c != '\t' && c != '\r') {
            digits += c;
        }
    }
    // Just one sign is taken off: "+-5" leaves "-5", which then fails the digits test.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.erase(0, 1);
    }
    // The text is tested, not converted, so a number too long for any integer type is still
    // recognised. With the widest limits "40000" gets "da -32768 a 32767", while "abc", a lone "-"
    // or an empty answer gets "un numero intero".
    const bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    if (widest && !number) {
        return text + "un numero intero";
    }
    return text + "da " + to_string(lo) + " a " + to_string(hi);
}

std::string band_text(const tables::Band& band)
{
    // The open ends are tested before low and high are compared, so that the bound on an open side
    // is never printed as if it were a real limit.
    if (band.open_below()) {
        return "fino a " + to_string(band.high);
    }
    if (band.open_above()) {
        return "da " + to_string(band.low) + " in su";
    }
    if (band.low == band.high) {
        return to_string(band.low);
    }
    // "-49-5" would read as two subtractions.
    if (band.low < 0 || band.high < 0) {
        return "da " + to_string(band.low) + " a " + to_string(band.high);
    }
    return to_string(band.low) + "-" + to_string(band.high);
}

// Changes ASCII letters only. The first byte of an accented UTF-8 letter lies outside a to z, so
// such a text comes back as it was, with no character split.
std::string capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// Touches the first letter alone: "Tiro del Master" becomes "tiro del Master", and the capital
// inside stays.
std::string lowered_first(std::string text)
{
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// The kind must have a table, because the pointer from critical_table() is followed without a
// test. Callers that may hold Critical::none, such as roll_label() and pieces(), first check that
// there is a critical to name.
std::string critical_label(tables::Critical kind, std::int16_t code)
{
    return capitalised(std::string(tables::critical_table(kind)->announcement)) + " " + data::quoted_letter(code);
}

// The order matters: add_chosen_critical() turns the position of an answer back into a table, so
// both must walk critical_tables() in the same order, with "No" after the last table.
std::vector<std::string> follow_choices()
{
    std::vector<std::string> items;
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        items.push_back("Sì, " + std::string(t->announcement));
    }
    items.emplace_back("No");
    return items;
}

// True means that no roll was refused, not that a critical was added: "No" also returns true,
// without asking the source for anything.
bool add_chosen_critical(tables::Resolution& r, int choice, const tables::RollSource& rolls)
{
    const auto all = tables::critical_tables();
    // Choices count from 1. With 4 tables, 1 to 4 select a table and "No" is 5, beyond the size.
    // The test for less than 1 comes first, so a negative choice never reaches the unsigned cast,
    // which would make it huge.
    if (!r.spell || choice < 1 || static_cast<std::size_t>(choice) > all.size()) {
        return true;
    }
    // The severity comes from the spell attack already resolved; the choice settles only the
    // table.
    return tables::add_critical(r, all[static_cast<std::size_t>(choice - 1)]->kind, r.spell->attack.code, rolls);
}

// A family without caps gives an empty list, not a lone "Nessun limite", so a caller can tell that
// there is nothing to choose.
std::vector<std::string> cap_choices(const tables::SpellFamily& family)
{
    std::vector<std::string> items;
    if (family.caps.empty()) {
        return items;
    }
    items.emplace_back("Nessun limite");
    for (const tables::SpellCap& cap : family.caps) {
        items.push_back(cap_choice(cap));
    }
    return items;
}

// Looks at all three kinds of step: a critical called by a failure or a spell is not the first
// roll, even when no critical has been resolved yet.
bool first_roll(const tables::RollRequest& r)
{
    return !r.so_far.failure && !r.so_far.spell && r.so_far.criticals.empty();
}

// The kind and code are read only for a later roll. The first request may carry Critical::none,
// for which there may be no table to name.
std::string roll_label(const tables::RollRequest& r)
{
    return first_roll(r) ? std::string("Tiro") : "Tiro del " + lowered_first(critical_label(r.kind, r.code));
}

// The figures are taken from the strike as the lookup left them; nothing is added up again here,
// so the text cannot disagree with the band that was read.
std::string critical_working(const tables::CriticalStrike& s)
{
    return "Tiro " + to_string(s.roll) + ", gravità " + data::quoted_letter(s.code) + " " + signed_text(s.modifier) +
           " = " + to_string(s.modified) + ": fascia " + band_text(s.band);
}

// Words a roll both inside and outside the table; the band is the optional part, and its absence
// means outside.
std::string failure_working(const tables::Failure& f)
{
    std::string text = "Tiro " + to_string(f.roll);
    // The sum appears only for a table that has shifts. If none was applied it still shows, as +0:
    // a roll of 40 reads "Tiro 40 +0 = 40".
    if (!f.table->shifts.empty()) {
        text += " " + signed_text(f.shift ? f.shift->amount : 0) + " = " + to_string(f.shifted);
    }
    if (!f.band) {
        return text + ": fuori dalla tabella, che va da " + to_string(tables::failure_low) + " a " +
               to_string(tables::failure_high) + ".";
    }
    return text + ": fascia " + band_text(*f.band);
}

// The cap is placed between the sum and the band because it explains a band that does not contain
// the sum: 120 with "oltre 90 vale 91" leads to the band 91-95.
std::string spell_working(const tables::SpellStep& step)
{
    std::string text = "Tiro " + to_string(step.roll.value) + ", modificatore " + signed_text(step.modifier) + " = " +
                       to_string(step.modified) + ": ";
    if (step.attack.cap) {
        text += "oltre " + to_string(step.attack.cap->threshold) + " vale " + to_string(step.attack.cap->replacement) +
                ", ";
    }
    return text + "fascia " + band_text(step.attack.band);
}

std::string critical_brief(const tables::CriticalStrike& s)
{
    return "Tiro " + to_string(s.roll) + " " + signed_text(s.modifier) + " = " + to_string(s.modified) + " (fascia " +
           band_text(s.band) + ")";
}

// Leaves out the limits of the table that failure_working() gives; in the list, no_row_text()
// states them in the details below.
std::string failure_brief(const tables::Failure& f)
{
    std::string text = "Tiro " + to_string(f.roll);
    if (!f.table->shifts.empty()) {
        text += " " + signed_text(f.shift ? f.shift->amount : 0) + " = " + to_string(f.shifted);
    }
    return text + (f.band ? " (fascia " + band_text(*f.band) + ")" : ": fuori dalla tabella");
}

std::string spell_brief(const tables::SpellStep& step)
{
    std::string text = "Tiro " + to_string(step.roll.value) + " " + signed_text(step.modifier) + " = " +
                       to_string(step.modified);
    if (step.attack.cap) {
        text += ", oltre " + to_string(step.attack.cap->threshold) + " vale " + to_string(step.attack.read);
    }
    return text + " (fascia " + band_text(step.attack.band) + ")";
}

// A code of 0 means that the hits carry no critical, so it is never passed on to be written as a
// letter.
std::string spell_outcome(const tables::SpellAttack& attack)
{
    return "Danni: " + to_string(attack.hits) + " Pf, " +
           (attack.code == 0 ? "nessun critico." : "critico di gravità " + data::quoted_letter(attack.code) + ".");
}

// The armour must be a number that armour_of() knows, since its result is used without a test.
std::string spell_name(const tables::SpellFamily& family, int armour)
{
    // "contro nessuna armatura" would read oddly; every armour is named alike.
    const data::Armour* a = data::armour_of(armour);
    return "Attacco magico, tabelle " + std::string(family.name) + ", armatura: " +
           (a->letter == 'n' ? std::string("nessuna") : std::string(a->name));
}

std::string family_choice(const tables::SpellFamily& family)
{
    return "Attacco magico, tabelle " + std::string(family.name) + (family.caps.empty() ? "" : " (con limite)");
}

std::string selector_choice(const tables::Shift& s)
{
    // A shift of 0 is put in words, as "+0 al tiro" would read like a change.
    return s.amount == 0 ? std::string("Tiro invariato") : signed_text(s.amount) + " al tiro";
}

std::string cap_choice(const tables::SpellCap& cap)
{
    return "Oltre " + to_string(cap.threshold) + " vale " + to_string(cap.replacement);
}

// For a table with shifts, both a selector that matches none and a shift of 0 read "tiro
// invariato". A table without shifts is named alone, and its selector is ignored.
std::string failure_name(const tables::FailureTable& table, std::int16_t selector)
{
    std::string name(table.name);
    if (!table.shifts.empty()) {
        const tables::Shift* shift = tables::shift_of(table, selector);
        name += ", " + (shift && shift->amount != 0 ? signed_text(shift->amount) + " al tiro" : std::string("tiro invariato"));
    }
    return name;
}

// The empty text for the subject is what lets pieces() leave out any name. The switch has no
// default, so a compiler can warn when Who gains a value that is not worded here.
std::string_view who_text(tables::Who w)
{
    switch (w) {
    case tables::Who::subject: return "";
    case tables::Who::opponent: return "l'avversario";
    case tables::Who::friend_nearby: return "un compagno vicino";
    case tables::Who::attacker: return "l'attaccante";
    case tables::Who::nearest_object: return "l'oggetto più vicino";
    case tables::Who::nearest_combatant: return "il combattente più vicino";
    }
    return "";
}

// Works in two stages: the kind settles all but timed durations, and only for those are count and
// unit read. Rounds use the abbreviation "Rd", which needs no plural.
std::string duration_text(const tables::Duration& d)
{
    switch (d.kind) {
    case tables::Duration::unstated: return "";
    case tables::Duration::until: return "finché " + std::string(d.event);
    case tables::Duration::rest_of_fight: return "fino a fine combattimento";
    case tables::Duration::permanent: return "per sempre";
    case tables::Duration::timed: break;
    }
    switch (d.unit) {
    case tables::Unit::rounds: return to_string(d.count) + " Rd";
    case tables::Unit::minutes: return counted(d.count, "minuto", "minuti");
    case tables::Unit::hours: return counted(d.count, "ora", "ore");
    case tables::Unit::days: return counted(d.count, "giorno", "giorni");
    case tables::Unit::weeks: return counted(d.count, "settimana", "settimane");
    case tables::Unit::months: return counted(d.count, "mese", "mesi");
    case tables::Unit::years: return counted(d.count, "anno", "anni");
    }
    return "";
}

// The detail in e.what plays different parts: for some kinds it is the whole text, for some it
// replaces a default phrase, and for others it is added after the fixed words. Both when and next
// carry their own leading blank, so the cases join them directly.
std::string effect_text(const tables::Effect& e)
{
    const std::string when = lasting(e.lasts);
    const std::string next = e.starts == tables::Start::next_round ? " dal Rd seguente" : "";
    switch (e.kind) {
    case Kind::none: return "";
    case Kind::hits: return "+" + to_string(e.amount) + " Pf";
    // For example, an amount of 2 for 3 rounds, starting next round, gives "2 Pf/Rd per 3 Rd dal
    // Rd seguente".
    case Kind::per_round: return to_string(e.amount) + " Pf/Rd" + span(e.lasts) + next;
    // The amount is written without signed_text(): a penalty is stored negative and brings its own
    // minus, "-40 all'attività".
    case Kind::penalty: return to_string(e.amount) + " all'attività" + span(e.lasts) + next;
    case Kind::manoeuvre_penalty: return to_string(e.amount) + " alle manovre" + span(e.lasts) + next;
    case Kind::stun:
        return e.lasts.kind == tables::Duration::rest_of_fight ? "stordito fino a fine combattimento"
                                                                : "stordito" + when;
    case Kind::no_activity: return "nessuna attività";
    // A given detail takes the place of the default phrase; it is not added to it. Dropped and
    // broken weapons follow the same rule.
    case Kind::action_lost: return e.what.empty() ? "perde il Rd" : std::string(e.what);
    case Kind::down: return "a terra";
    case Kind::thrown: return "sbalzato " + to_string(e.amount) + "m" + (e.what.empty() ? "" : " " + std::string(e.what));
    case Kind::held: return "immobilizzato" + when;
    case Kind::unconscious: return "privo di sensi" + when;
    case Kind::coma: return "coma" + when;
    case Kind::paralysed: return e.what.empty() ? "paralizzato" : "paralizzato " + std::string(e.what);
    // With no duration death is immediate; with one it is a delay, "muore tra 3 Rd".
    case Kind::dies: return e.lasts.kind == tables::Duration::unstated ? "morto" : "muore tra" + when;
    case Kind::eye_lost: return "perde un occhio";
    case Kind::limb_broken:
    case Kind::limb_useless:
    case Kind::injury: return std::string(e.what);
    case Kind::limb_lost: return "perde " + std::string(e.what);
    case Kind::disarmed: return "disarmato";
    case Kind::weapon_dropped: return e.what.empty() ? "arma a terra" : std::string(e.what);
    case Kind::weapon_broken: return e.what.empty() ? "arma spezzata" : std::string(e.what);
    case Kind::weapon_stuck: return "arma conficcata" + when;
    case Kind::no_spells: return "niente incantesimi" + when;
    case Kind::spell_lost: return with_what("incantesimo perso", e.what);
    case Kind::spell_delayed: return "incantesimo ritardato di" + when;
    case Kind::spell_turned: return "incantesimo " + std::string(e.what);
    case Kind::magic_points_lost: return "punti magia persi";
    case Kind::blind_deaf: return "cieco e sordo" + when;
    case Kind::other: return std::string(e.what);
    }
    return "";
}

namespace {

// The pieces of the effects line: each effect, with the chance and whom
// it falls on before it; then each case of the condition, its effects
// gathered after it.
std::vector<std::string> pieces(const tables::Effects& fx, tables::FollowOn follow, bool named = true)
{
    // The order of the pieces is fixed: unconditional effects, then the "with" case, then the
    // "without" case, then the critical called, if it has not already gone into a case.
    std::vector<std::string> out;
    // "l'attaccante: …", "30%: …", and both with one colon:
    // "l'attaccante (25%): …".
    const auto piece = [](const tables::Effect& e) {
        std::string text;
        if (e.who != tables::Who::subject) {
            text += std::string(who_text(e.who));
            text += e.chance ? " (" + to_string(e.chance) + "%): " : ": ";
        } else if (e.chance) {
            text += to_string(e.chance) + "%: ";
        }
        return text + effect_text(e);
    };
    for (const tables::Effect& e : fx) {
        if (e.when == tables::Case::always) {
            out.push_back(piece(e));
        }
    }
    // The label is built only when a follow-on exists, because critical_label() needs a real
    // table. Otherwise, or when the caller asks for no name, the general "critico seguente" stands
    // in.
    const std::string called =
        follow && named ? lowered_first(critical_label(follow.table, follow.code)) : std::string("critico seguente");
    for (const tables::Case c : {tables::Case::with, tables::Case::without}) {
        std::string gathered;
        for (const tables::Effect& e : fx) {
            if (e.when == c) {
                gathered += (gathered.empty() ? "" : ", ") + piece(e);
            }
        }
        // A critical called under a condition joins the effects of that case. A case with no
        // effects but such a critical still gives a piece, for example "senza elmo: critico da
        // impatto 'B'".
        if (fx.follow_when == c) {
            gathered += (gathered.empty() ? "" : ", ") + called;
        }
        if (!gathered.empty()) {
            out.push_back(std::string(c == tables::Case::with ? fx.condition.holds : fx.condition.fails) + ": " +
                          gathered);
        }
    }
    // A critical that falls on someone else has a piece of its own, ending in whom it strikes. One
    // on the subject is added here only when it is unconditional; under a condition the loop above
    // has already placed it, and it would appear twice.
    if (fx.follow_on != tables::Who::subject) {
        out.push_back(called + ": " + std::string(who_text(fx.follow_on)));
    } else if (follow && fx.follow_when == tables::Case::always) {
        out.push_back(called);
    }
    return out;
}

// Joining and measuring share this one string, so the width that broken_pieces() reckons with
// matches what it puts between two pieces.
const std::string parting = " · ";

}  // namespace

std::string effects_line(const tables::Effects& fx, tables::FollowOn follow)
{
    std::string line;
    for (const std::string& p : pieces(fx, follow)) {
        line += (line.empty() ? "" : parting) + p;
    }
    return line.empty() ? "nessun effetto" : line;
}

namespace {

// Fills lines greedily and breaks only between pieces. The result always holds at least one line,
// which details_of() relies on to tell a row without effects from a missing row.
std::vector<std::string> broken_pieces(const std::vector<std::string>& pieces, std::size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& p : pieces) {
        // The test for a non-empty line lets a piece wider than the box take a line by itself,
        // where otherwise an empty line would be pushed before it.
        if (!line.empty() && columns(line) + columns(parting) + columns(p) > width) {
            lines.push_back(line + " ·");
            line.clear();
        }
        line += (line.empty() ? "" : parting) + p;
    }
    // With no pieces at all the single line says "nessun effetto"; otherwise this adds the last
    // line, which the loop leaves pending.
    if (!line.empty() || lines.empty()) {
        lines.push_back(line.empty() ? "nessun effetto" : line);
    }
    return lines;
}

}  // namespace

std::vector<std::string> effects_lines(const tables::Effects& fx, std::size_t width, tables::FollowOn follow)
{
    std::vector<std::string> lines = broken_pieces(pieces(fx, follow), width);
    // The critical called is named unless its name costs the box a line:
    // the question of its roll, just below, names it all the same.
    if (follow && lines.size() > 1) {
        // Everything is laid out a second time without the name, and that layout wins only if it
        // is strictly shorter: 3 lines against 2 drops the name, 2 against 2 keeps it. One line
        // cannot get shorter, so that case is not tried.
        std::vector<std::string> unnamed = broken_pieces(pieces(fx, follow, false), width);
        if (unnamed.size() < lines.size()) {
            return unnamed;
        }
    }
    return lines;
}

// With fewer than two dice there is no sum to show, which covers typed rolls without dice as well
// as a single die.
std::string dice_text(const tables::Roll& roll)
{
    if (roll.dice.size() < 2) {
        return to_string(roll.value);
    }
    std::string sum;
    for (std::size_t i = 0; i < roll.dice.size(); ++i) {
        sum += (i ? " + " : "") + to_string(roll.dice[i]);
    }
    // The dice are listed as they were kept, and the sign comes from the value: dice 2 and 40 with
    // a value of -42 read "-(2 + 40) = -42".
    if (roll.value < 0) {
        return "-(" + sum + ") = " + to_string(roll.value);
    }
    return sum + " = " + to_string(roll.value);
}

// A typed roll is given no figure here; the working already states it.
std::string roll_owner(const tables::Roll& roll)
{
    return roll.by_program ? "Tiro del programma: " + dice_text(roll) : "Tiro del Master";
}

std::string no_row_text()
{
    return "Nessuna riga: la tabella va da " + to_string(tables::failure_low) + " a " + to_string(tables::failure_high) +
           ".";
}

namespace {

// What the list says of a table's section: its effects on one line, or,
// for a row that states none (a spell's hits), its lines; for a failure
// roll outside its table, that there is no row.
std::vector<std::string> details_of(const Section& s)
{
    // Both lists empty can only mean a failure outside its table: a row always gets at least one
    // effects line, and a spell always has its outcome line.
    if (s.effects.empty() && s.lines.empty()) {
        return {no_row_text()};
    }
    if (s.effects.empty()) {
        return s.lines;
    }
    std::string joined;
    for (const std::string& l : s.effects) {
        // A blank is enough to join: each broken line but the last ends in " ·", so "a ·" and "b"
        // become "a · b", the same parting as on an unbroken line.
        joined += (joined.empty() ? "" : " ") + l;
    }
    return {joined};
}

}  // namespace

// The name given titles the spell section, or the first critical when nothing comes before it. A
// failure is titled by its table's header instead, and the name is then not used.
std::vector<Section> report(const tables::Resolution& r, std::string_view name)
{
    std::vector<Section> sections;
    if (r.failure) {
        const tables::Failure& f = r.failure->failure;
        Section s{std::string(f.table->header), true, failure_working(f), {}, {}, failure_brief(f),
                  roll_owner(r.failure->roll)};
        // Outside the table there is no row, so lines and effects both stay empty, and
        // details_of() later reads that as "no row".
        if (f.row) {
            for (std::size_t i = 0; i < f.row->count(); ++i) {
                s.lines.emplace_back(f.row->lines[i]);
            }
            s.effects = effects_lines(f.row->effects, box_width, f.row->follow);
        }
        sections.push_back(std::move(s));
    }
    if (r.spell) {
        sections.push_back(Section{std::string(name), false, spell_working(*r.spell), {spell_outcome(r.spell->attack)},
                                   {}, spell_brief(*r.spell), roll_owner(r.spell->roll)});
    }
    for (const tables::CriticalStep& step : r.criticals) {
        const tables::CriticalStrike& s = step.strike;
        // Whether any section exists yet decides the title: a critical that opens the consultation
        // takes the given name, and one called by an earlier step takes its own kind and letter.
        Section section{sections.empty() ? std::string(name) : critical_label(s.table->kind, s.code), false,
                        critical_working(s), {}, effects_lines(s.row->effects, box_width, s.row->follow),
                        critical_brief(s),
                        roll_owner(step.roll)};
        for (std::size_t i = 0; i < s.row->count(); ++i) {
            section.lines.emplace_back(s.row->lines[i]);
        }
        sections.push_back(std::move(section));
    }
    // Runs last because details_of() judges by the lines and effects. Called before they were
    // filled, it would report a missing row for a row that exists.
    for (Section& s : sections) {
        s.details = details_of(s);
    }
    return sections;
}

std::vector<std::string> owner_lines(const std::vector<Section>& sections)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Only the later sections need their title, since the first is the result itself; its
        // owner text then loses its capital because it follows a colon.
        lines.push_back(i == 0 ? sections[i].owner : sections[i].title + ": " + lowered_first(sections[i].owner));
    }
    return lines;
}

// The first brief becomes the heading of the entry and is not repeated in the details. Each later
// section opens with its title and brief, followed at once by its own details, so the steps stay
// in order.
Listing listing(const std::vector<Section>& sections)
{
    Listing l;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (i == 0) {
            l.working = s.brief;
        } else {
            l.details.push_back(s.title + ": " + lowered_first(s.brief));
        }
        l.details.insert(l.details.end(), s.details.begin(), s.details.end());
    }
    return l;
}

std::string manoeuvre_name(int modifier) { return "Manovra statica, modificatore " + signed_text(modifier); }

Section manoeuvre_report(const tables::Roll& roll, int modifier)
{
    // The addition is made in long, so the total is not held to the 16 bits of the roll.
    const long total = long{roll.value} + modifier;
    const std::string sum = "Totale: " + to_string(total);
    // The empty string among the lines leaves a blank line between the total and the instruction
    // to read it on the manual's table.
    Section s{"Manovra statica", false, "Tiro: " + dice_text(roll),
              {"Modificatore: " + signed_text(modifier), sum, "",
               "Leggi il totale sulla tabella delle manovre statiche del manuale."},
              {}, "Tiro " + to_string(roll.value) + " " + signed_text(modifier) + " = " + to_string(total),
              roll_owner(roll)};
    // Set by hand because this section does not pass through report(); the list gets the total and
    // the owner, not the instruction.
    s.details = {sum, s.owner};
    return s;
}

// The plain roll comes first and the open-ended one second, so a caller that maps a position to
// open_ended depends on this order. The names come from dice_name(), which also titles the result,
// so the two stay alike.
std::vector<std::string> dice_choices() { return {dice_name(false) + " (da 1 a 100)", dice_name(true)}; }

std::string dice_name(bool open_ended) { return open_ended ? "Tiro aperto" : "Tiro semplice"; }

Section dice_report(const tables::Roll& roll, bool open_ended)
{
    // There is no table behind this roll, so lines, effects and details stay empty, and the chain
    // of dice serves as both the working and the brief.
    return Section{dice_name(open_ended), false, dice_text(roll), {}, {}, dice_text(roll), roll_owner(roll)};
}

}  // namespace zedul::words
