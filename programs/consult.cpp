/*
 * Turns the master's choices into a resolved table result and keeps the results of a session.
 * critical_strike, failure and spell_attack ask the choices and pack them into a Consultation: a
 * name, details and a resolve function that asks for the roll and shows the box. run holds the
 * loop: it gets a Consultation, resolves it, stores the Record in Results and asks what comes
 * next, so a repeat calls resolve again without asking the choices. An empty optional from a
 * question passes up through these functions until run leaves its loop and calls con::finish. All
 * three kinds share add_critical, since a failure or a spell attack can lead to a critical.
 */
#include "programs/consult.hpp"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

#include "core/console.hpp"
#include "core/text.hpp"
#include "tables/armours.hpp"
#include "tables/severity.hpp"

namespace zedul::ui {

namespace {

// A result box and the lines under it that tell which rolls were used.
struct Sheet {
    Box box;
    // One line for each roll, in the order they were made; the whole list is handed over again
    // each time the box is redrawn.
    std::vector<std::string> below;
};

// Lowers the first byte only, so that a label can go on inside a sentence. The cast matters:
// std::tolower is undefined for a negative char, which a byte of an accented letter can be.
std::string lowered_first(std::string text)
{
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// The first line of a row, as the list of results recalls it.
std::string first_words(const tables::Row& row) { return std::string(row.lines[0]); }

// The working in short, as the list of results shows it.
std::string critical_brief(const tables::CriticalStrike& s)
{
    return con::format("Tiro %d %s = %d (%s)", s.roll, signed_text(s.modifier).c_str(), s.modified,
                       band_text(s.band).c_str());
}

// The middle part appears only for a table with shifts, where a null shift counts as 0. Roll 90
// with a shift of +10 gives "Tiro 90 +10 = 100", then the band, or the note that no band holds the
// shifted roll.
std::string failure_brief(const tables::Failure& f)
{
    std::string text = con::format("Tiro %d", f.roll);
    if (!f.table->shifts.empty()) {
        text += con::format(" %s = %d", signed_text(f.shift ? f.shift->amount : 0).c_str(), f.shifted);
    }
    return text + (f.band ? " (" + band_text(*f.band) + ")" : ": fuori dalla tabella");
}

// Resolves a critical strike into the sheet: asks its roll, adds its part
// of the box (its name, the working, the row), then does the same for the
// critical that its row calls, if any. The first critical of a box opens
// it; a later one is asked with the box so far on the screen and adds a
// part below a rule. False when the master typed "f" or the input ended.
bool add_critical(Sheet& sheet, tables::Critical kind, std::int16_t code, bool opens_box, Record& record)
{
    // Each pass resolves one critical, and the follow of its row sets kind and code for the next
    // pass. A chain of criticals thus needs no recursion and ends at the first row without a
    // follow.
    for (;;) {
        const std::string label = critical_label(kind, code);
        std::optional<Roll> roll;
        if (opens_box) {
            roll = ask_roll(roll_question, Dice::plain, 1, 100);
        } else {
            sheet.box.show(sheet.below);
            con::print("\n");
            roll = ask_roll("Tiro del " + lowered_first(label) + " (Invio: tira):", Dice::plain, 1, 100);
        }
        // Sheet and record may be half filled here, with earlier criticals already in them; the
        // callers drop both when they get false.
        if (!roll) {
            return false;
        }
        const tables::CriticalStrike strike = tables::look_up_critical(kind, roll->value, code);
        if (opens_box) {
            sheet.box.head(label);
            sheet.below.push_back(roll_text(*roll));
        } else {
            sheet.box.divider(label);
            sheet.below.push_back(label + ", " + lowered_first(roll_text(*roll)));
        }
        sheet.box.line(critical_working(strike));
        sheet.box.row(*strike.row);
        // An empty working marks a record that this critical opens. A failure or a spell attack
        // arrives with its working set, so its critical goes to the outcome after "; ", as does
        // each later critical of a chain.
        if (record.working.empty()) {
            record.working = critical_brief(strike);
            record.outcome = first_words(*strike.row);
        } else {
            record.outcome += "; " + label + ", " + critical_brief(strike) + ": " + first_words(*strike.row);
        }
        if (!strike.row->follow) {
            return true;
        }
        kind = strike.row->follow.table;
        code = strike.row->follow.code;
        opens_box = false;
    }
}

// The selector choices of a failure table, from its shift list:
// "Codice 25: +10 al tiro", "Codice 5: tiro invariato".
std::vector<std::string> selector_choices(const tables::FailureTable& table)
{
    std::vector<std::string> items;
    for (const tables::Shift& s : table.shifts) {
        items.push_back(con::format("Codice %d: ", s.code) +
                        (s.amount == 0 ? std::string("tiro invariato") : signed_text(s.amount) + " al tiro"));
    }
    return items;
}

// The cap choices of a family: "Nessun limite", "Oltre 90 vale 91"...
std::vector<std::string> cap_choices(const tables::SpellFamily& family)
{
    std::vector<std::string> items{"Nessun limite"};
    for (const tables::SpellCap& cap : family.caps) {
        items.push_back(con::format("Oltre %d vale %d", cap.threshold, cap.replacement));
    }
    return items;
}

// A roll and a modifier, kept within the rolls the tables take: beyond
// -32768 and 32767 every table reads its first or its last row anyway.
std::int16_t clamped(int roll)
{
    // The limits become int first because std::clamp needs all three arguments of one type. A sum
    // of 32867 gives 32767.
    return static_cast<std::int16_t>(
        std::clamp(roll, int{std::numeric_limits<std::int16_t>::min()}, int{std::numeric_limits<std::int16_t>::max()}));
}

// A spell attack with all its choices made.
struct SpellChoices {
    // Not owned: a Consultation keeps a copy of this struct and may run again later, so the family
    // must outlive it.
    const tables::SpellFamily* family;
    std::int16_t cap;  // selector; 0 caps nothing
    int armour;
    std::int16_t modifier;
};

std::string spell_name(const SpellChoices& c)
{
    return "Attacco magico, tabelle " + std::string(c.family->name) + ", contro " +
           std::string(tables::armour_of(c.armour)->name);
}

std::optional<Record> resolve_spell(const SpellChoices& c)
{
    // The whole range of the type is accepted, since an open-ended roll can go below 1 or above
    // 100.
    const auto roll = ask_roll(roll_question, Dice::open_ended, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max());
    if (!roll) {
        return std::nullopt;
    }
    // Added as int, so the sum cannot overflow: 32000 and 1000 are shown as 33000, while the table
    // is read with the clamped 32767.
    const int modified = int{roll->value} + c.modifier;
    const tables::SpellAttack attack = tables::look_up_spell(*c.family, c.armour, clamped(modified), c.cap);
    Sheet sheet;
    sheet.box.head(spell_name(c));
    std::string working = con::format("Tiro %d, modificatore %s = %d", roll->value, signed_text(c.modifier).c_str(),
                                      modified);
    if (attack.cap) {
        working += con::format(": oltre %d vale %d", attack.cap->threshold, attack.cap->replacement);
    }
    sheet.box.line(working);
    std::string outcome = con::format("Danni: %d Pf, ", attack.hits) +
                          (attack.code == 0 ? "nessun critico."
                                            : "critico di gravità " + tables::quoted_letter(attack.code) + ".");
    sheet.box.line(outcome);
    sheet.below.push_back(roll_text(*roll));
    std::string brief = con::format("Tiro %d %s = %d", roll->value, signed_text(c.modifier).c_str(), modified);
    if (attack.cap) {
        brief += con::format(", letto %d", attack.read);
    }
    // Built before the critical is asked, with its working filled, so that add_critical adds to
    // the outcome instead of replacing the attack's own figures.
    Record record{spell_name(c), brief, outcome};
    if (attack.code == 0) {
        sheet.box.show(sheet.below);
        return record;
    }
    sheet.box.show(sheet.below);
    con::print("\n");
    std::vector<std::string> items;
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        items.push_back("Sì, " + std::string(t->announcement));
    }
    // "No" comes after the tables, so a choice up to the number of tables names one of them and
    // the next number declines. Declining leaves the box as it is on the screen.
    items.emplace_back("No");
    const auto choice = choose("Risolvere subito il critico?", items);
    if (!choice) {
        return std::nullopt;
    }
    if (static_cast<std::size_t>(*choice) <= tables::critical_tables().size()) {
        const tables::CriticalTable* t = tables::critical_tables()[static_cast<std::size_t>(*choice - 1)];
        // The box already has its head, hence opens_box is false and the critical goes below a
        // divider.
        if (!add_critical(sheet, t->kind, attack.code, false, record)) {
            return std::nullopt;
        }
        sheet.box.show(sheet.below);
    }
    return record;
}

}  // namespace

std::string critical_label(tables::Critical kind, std::int16_t code)
{
    return "Colpo " + std::string(tables::critical_table(kind)->announcement) + " " + tables::quoted_letter(code);
}

// Open ends are tested first, so that only the bound that counts is printed. A closed band of 66
// to 66 then reads "66", and one of 61 to 65 reads "61-65".
std::string band_text(const tables::Band& band)
{
    if (band.open_below()) {
        return con::format("fino a %d", band.high);
    }
    if (band.open_above()) {
        return con::format("da %d in su", band.low);
    }
    if (band.low == band.high) {
        return con::format("%d", band.low);
    }
    return con::format("%d-%d", band.low, band.high);
}

std::string critical_working(const tables::CriticalStrike& strike)
{
    return con::format("Tiro %d, gravità %s %s = %d: fascia %s", strike.roll, tables::quoted_letter(strike.code).c_str(),
                       signed_text(strike.modifier).c_str(), strike.modified, band_text(strike.band).c_str());
}

// The long form for the box, where failure_brief serves the list. Roll 95 with code 25 and a shift
// of +10 reads "Tiro 95, codice 25 +10 = 105", then the band or the limits of the table.
std::string failure_working(const tables::Failure& failure)
{
    std::string text = con::format("Tiro %d", failure.roll);
    if (!failure.table->shifts.empty()) {
        text += con::format(", codice %d %s = %d", failure.selector,
                            signed_text(failure.shift ? failure.shift->amount : 0).c_str(), failure.shifted);
    }
    if (!failure.band) {
        return text + con::format(": fuori dalla tabella, che va da %d a %d.", tables::failure_low,
                                  tables::failure_high);
    }
    return text + ": fascia " + band_text(*failure.band);
}

Consultation critical_consultation(tables::Critical kind, std::int16_t code)
{
    // Kind and code are captured by value because the function runs after this one has returned,
    // and again on each repeat. Every run makes its own Sheet and Record, so nothing carries over
    // from the run before.
    return {critical_label(kind, code), "", [kind, code]() -> std::optional<Record> {
                Sheet sheet;
                Record record{critical_label(kind, code), "", ""};
                if (!add_critical(sheet, kind, code, true, record)) {
                    return std::nullopt;
                }
                // add_critical shows the box only ahead of a later roll, so the finished box still
                // has to be shown here.
                sheet.box.show(sheet.below);
                return record;
            }};
}

std::optional<Consultation> critical_strike()
{
    std::vector<std::string> kinds;
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        kinds.emplace_back(t->name);
    }
    const auto kind = choose("Tipo di colpo critico:", kinds);
    if (!kind) {
        return std::nullopt;
    }
    con::print("\n");
    const auto code = ask_severity();
    if (!code) {
        return std::nullopt;
    }
    con::print("\n");
    return critical_consultation(tables::critical_tables()[static_cast<std::size_t>(*kind - 1)]->kind, *code);
}

Consultation failure_consultation(const tables::FailureTable& table, std::int16_t selector)
{
    std::string name(table.name);
    if (!table.shifts.empty()) {
        name += con::format(", codice %d", selector);
    }
    // The table is captured by reference and must outlive the Consultation; selector and name are
    // copies.
    return {name, "", [&table, selector, name]() -> std::optional<Record> {
                const auto roll = ask_roll(roll_question, Dice::plain, std::numeric_limits<std::int16_t>::min(),
                                           std::numeric_limits<std::int16_t>::max());
                if (!roll) {
                    return std::nullopt;
                }
                const tables::Failure failure = tables::look_up_failure(table, roll->value, selector);
                Sheet sheet;
                sheet.box.head_line(table.header);
                sheet.box.line(failure_working(failure));
                sheet.below.push_back(roll_text(*roll));
                Record record{name, failure_brief(failure),
                              failure.row ? first_words(*failure.row)
                                          : con::format("Nessuna riga: la tabella va da %d a %d.",
                                                        tables::failure_low, tables::failure_high)};
                // A roll outside the table has no row, yet it still gets its box and its record,
                // with the table's limits as the outcome.
                if (failure.row) {
                    sheet.box.row(*failure.row);
                    if (const tables::FollowOn next = failure.row->follow) {
                        if (!add_critical(sheet, next.table, next.code, false, record)) {
                            return std::nullopt;
                        }
                    }
                }
                sheet.box.show(sheet.below);
                return record;
            }};
}

std::optional<Consultation> failure(const tables::FailureTable& table)
{
    // Stays 0 for a table without shifts, which also keeps the code out of the consultation's
    // name.
    std::int16_t selector = 0;
    if (!table.shifts.empty()) {
        const auto choice = choose("Modifica del tiro:", selector_choices(table));
        if (!choice) {
            return std::nullopt;
        }
        selector = table.shifts[static_cast<std::size_t>(*choice - 1)].code;
        con::print("\n");
    }
    return failure_consultation(table, selector);
}

std::string family_choice(const tables::SpellFamily& family)
{
    return "Attacco magico, tabelle " + std::string(family.name) + (family.caps.empty() ? "" : " (con limite)");
}

std::optional<Consultation> spell_attack(std::string_view program, const tables::SpellFamily& family)
{
    std::int16_t cap = 0;
    if (!family.caps.empty()) {
        const auto choice = choose("Limite al tiro:", cap_choices(family));
        if (!choice) {
            return std::nullopt;
        }
        // Choice 1 leaves cap at 0, no limit; choice 2 is caps[0], choice 3 is caps[1].
        if (*choice > 1) {
            cap = family.caps[static_cast<std::size_t>(*choice - 2)].selector;
        }
    }
    // Clears the screen, so the armour question starts on a fresh page whether or not a cap was
    // asked.
    title(program);
    const auto armour = ask_armour();
    if (!armour) {
        return std::nullopt;
    }
    con::print("\n");
    const auto modifier = ask_modifier("Modificatore dell'attacco:");
    if (!modifier) {
        return std::nullopt;
    }
    con::print("\n");
    const SpellChoices c{&family, cap, *armour, *modifier};
    std::string details = "Modificatore " + signed_text(c.modifier);
    if (const tables::SpellCap* chosen = tables::cap_of(family, cap)) {
        details += con::format("; oltre %d vale %d", chosen->threshold, chosen->replacement);
    }
    return Consultation{spell_name(c), details, [c] { return resolve_spell(c); }};
}

// made_ counts every result added, also those dropped since. The newest stands at the back, so the
// one erased when the list passes its limit is the oldest.
void Results::add(Record record)
{
    ++made_;
    records_.push_back(std::move(record));
    if (records_.size() > kept) {
        records_.erase(records_.begin());
    }
}

namespace {

// Results on a page of the list: two lines each under the heading, the
// prompt on the last row.
constexpr std::size_t per_page = 10;
constexpr std::size_t list_width = 78;

}  // namespace

// Shows the list a page at a time, newest first. False when the master
// pressed "f" or the input ended.
bool list_results(const Results& results)
{
    // Rounds up: 21 results give (21 + 9) / 10 = 3 pages. With no results there are 0 pages, and
    // the function returns true without clearing the screen.
    const std::size_t pages = (results.size() + per_page - 1) / per_page;
    for (std::size_t page = 0; page < pages; ++page) {
        con::clear_screen();
        std::string heading = "Risultati, dal più recente";
        if (pages > 1) {
            heading += con::format(" (pagina %zu di %zu)", page + 1, pages);
        }
        con::print(new_line(std::string((80 - columns(heading)) / 2, ' ') + heading + "\n"));
        for (std::size_t i = page * per_page; i < (page + 1) * per_page; ++i) {
            if (i >= results.size()) {
                con::print("\n\n");  // the prompt stays on the last row
                continue;
            }
            const Record& r = results.at(i);
            const std::string number = con::format("%4zu. ", results.number(i));
            // The working stays whole: beside a name short enough, else at
            // the head of the second line, before the outcome.
            const std::string under(number.size(), ' ');
            std::string first = number + r.name;
            std::string second = under + r.outcome;
            if (!r.working.empty()) {
                // The 2 stands for the blanks put between name and working. A first part of 50
                // columns takes a working of up to 26 beside it; one of 27 moves to the second
                // line.
                if (columns(first) + 2 + columns(r.working) <= list_width) {
                    first += "  " + r.working;
                } else {
                    second = under + r.working + "  " + r.outcome;
                }
            }
            con::print(new_line(clipped(first, list_width)));
            con::print(new_line(clipped(second, list_width)));
        }
        const bool last = page + 1 == pages;
        if (!next_page(last ? "-■[ Tasto: torna alla consultazione; 'f' termina. ]■-"
                            : "-■[ Tasto: pagina seguente; 'f' termina. ]■-")) {
            return false;
        }
    }
    return true;
}

int run(std::string_view program, const Choices& choices)
{
    con::start();
    con::set_text_colour(con::blue);
    Results results;
    std::optional<Consultation> last;
    // The first pass must ask the choices: last is empty until then, and the repeat branch reads
    // it without a test.
    Next next = Next::another;
    while (next != Next::end) {
        title(program);
        if (next == Next::repeat) {
            // Wider than the questions' column: the longest name fits from column 11.
            const std::string indent(10, ' ');
            con::print("\n" + indent + clipped("Di nuovo: " + last->name, 69));
            if (!last->details.empty()) {
                con::print("\n" + indent + clipped("          " + last->details, 69));
            }
            con::print("\n");
        } else {
            last = choices();
            if (!last) {
                break;
            }
        }
        const auto record = last->resolve();
        if (!record) {
            break;
        }
        results.add(*record);
        next = next_consultation();
        // Looking at the list is not a consultation: once it closes, the last box is drawn again
        // over it and the same question returns.
        while (next == Next::results) {
            if (!list_results(results)) {
                // The break leaves only the inner loop; this value is what stops the outer one.
                next = Next::end;
                break;
            }
            show_last_box();
            next = next_consultation();
        }
    }
    con::finish();
    return 0;
}

}  // namespace zedul::ui
