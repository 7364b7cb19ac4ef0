/*
 * Applies a table result to the combatants of a fight and lets the master run that fight from one
 * screen. apply_effects breaks a resolution into steps, asks what they need, turns the answers
 * into shares and hands each share that counts to the Session under a combatant's name.
 * fight_screen draws the table, waits for a key, calls the matching Session method and gathers the
 * lines that the next draw shows. Both work on the same Session and return false when the master
 * ends or a question gets no answer. In both, a change is made only after all the questions it
 * depends on have been answered.
 */
#include "programs/fight_screen.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/console.hpp"
#include "core/text.hpp"
#include "fight/rows.hpp"
#include "programs/dialog.hpp"
#include "tables/words.hpp"

namespace zedul::ui {

namespace {

using fight::Condition;
using fight::Session;
using fight::State;
using fight::Status;

constexpr std::size_t width = 78;

// Changes only the letters a to z; a text that starts with an accented letter comes back as it is.
std::string capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// A text broken into the screen's lines.
std::vector<std::string> broken(std::string_view text, std::size_t cols = width) { return wrapped_words(text, cols); }

void say(std::string_view text)
{
    for (const std::string& l : broken(text)) {
        con::print(new_line(" " + l));
    }
}

// The name of a combatant as the master types it; empty for no name.
std::string typed_name(std::string_view line) { return fight::clean_name(line); }

const std::string name_refusal = con::format("Nome non valido: da 1 a %zu caratteri.", fight::name_length);

// Who a share falls on: one of the fight, or one already named for this
// result, by its number, or a new name. The question names the one asked
// for ("Il bersaglio", "L'attaccante").
std::optional<std::string> choose_combatant(Session& session, const std::string& who,
                                            const std::vector<std::string>& named = {})
{
    std::vector<std::string> names;
    for (const fight::Combatant& c : session.fight().combatants()) {
        names.push_back(c.name);
    }
    for (const std::string& n : named) {
        if (std::find(names.begin(), names.end(), n) == names.end()) {
            names.push_back(n);
        }
    }
    // With nobody to choose from, a list would hold only its last item, so the name is asked at
    // once.
    if (names.empty()) {
        con::print("\n");
        return ask_text("Nome (" + who + "):", name_refusal, typed_name);
    }
    std::vector<std::string> items;
    for (const std::string& n : names) {
        // The cut to 40 columns is for the list alone; the name returned below is the whole one,
        // which the Session needs to find the combatant.
        items.push_back(clipped(n, 40));
    }
    items.emplace_back("Un altro, da scrivere");
    const auto n = choose(capitalised(who) + ":", items);
    if (!n) {
        return std::nullopt;
    }
    if (static_cast<std::size_t>(*n) <= names.size()) {
        return names[static_cast<std::size_t>(*n - 1)];
    }
    return ask_text("Nome:", name_refusal, typed_name);
}

// The answers of a step: its condition, asked, then each chance, rolled
// by the program or typed by the master. A chance of an effect whose case
// does not hold is not asked.
std::optional<fight::Answer> answer_step(const fight::Step& step, bool several, std::vector<std::string>& rolled)
{
    fight::Answer a;
    // A step without effects has nothing to ask and gives a default answer.
    if (step.effects == nullptr) {
        return a;
    }
    const auto chances = fight::chances_of(step);
    // The step's title is printed only when there are several steps and this one will ask
    // something, so no heading stands without a question.
    if (several && (step.effects->condition.stated() || !chances.empty())) {
        con::print("\n" + below_line(step.title));
    }
    if (step.effects->condition.stated()) {
        const auto yes = ask_yes_no(fight::condition_question(step.effects->condition, step.failure) + " (s/n)");
        if (!yes) {
            return std::nullopt;
        }
        a.condition = *yes;
    }
    for (const tables::Effect* e : chances) {
        // An effect marked always holds in either case, one marked with needs a yes to the
        // condition, and the remaining case needs a no.
        const bool case_holds = e->when == tables::Case::always || (e->when == tables::Case::with) == a.condition;
        if (!case_holds) {
            // A skipped chance still gets its false, so that the answers stay in step with the
            // list from chances_of.
            a.chances.push_back(false);
            continue;
        }
        const std::string what = words::effect_text(*e);
        // Drops what precedes the first ": " in the effect's text, or keeps the text whole when
        // there is none, so that the question names the effect alone.
        const std::string effect_alone = what.substr(what.find(": ") == std::string::npos ? 0 : what.find(": ") + 2);
        const auto roll = ask_roll(con::format("Tiro per il %d%%, %s (Invio: tira):", e->chance, effect_alone.c_str()),
                                   tables::Dice::plain, 1, 100);
        if (!roll) {
            return std::nullopt;
        }
        // A chance of 30% comes on 1 to 30 and fails from 31.
        const bool came = roll->value <= e->chance;
        a.chances.push_back(came);
        // Kept for apply_effects, which repeats these lines on its closing page after the
        // questions have been cleared away.
        rolled.push_back(con::format("Tiro %d per il %d%%, %s: %s.", roll->value, e->chance, effect_alone.c_str(),
                                     came ? "avviene" : "non avviene"));
    }
    return a;
}

// ---------------------------------------------------------------------------
// The fight screen

std::string states_text(const Condition& c)
{
    std::string text;
    for (int s = 0; s < fight::state_count; ++s) {
        if (c.has(static_cast<State>(s))) {
            text += (text.empty() ? "" : ", ") + std::string(fight::state_word(static_cast<State>(s)));
        }
    }
    if (c.dying > 0) {
        text += (text.empty() ? "" : ", ") + con::format("muore tra %d Rd", c.dying);
    }
    return text;
}

// A cell of the table: the text cut to its columns, then blanks.
std::string cell(std::string_view text, std::size_t cols, bool right = false)
{
    const std::string t = clipped(text, cols);
    const std::string pad(cols - columns(t), ' ');
    return right ? pad + t : t + pad;
}

constexpr std::size_t table_rows = 10;

// The keys of the fight screen, on the row above its prompt.
constexpr std::string_view fight_keys = "'n' round seguente · 'm' modifica · 't' togli · 'u' annulla · 'p' partita nuova";

// The combatants, the round and the messages: 23 rows, the prompt's two
// below.
void draw(Session& session, const std::vector<std::string>& messages)
{
    const fight::Fight& f = session.fight();
    con::clear_screen();
    const std::string heading = con::format("Scontro · round %d", f.round());
    con::print(new_line(std::string((80 - columns(heading)) / 2, ' ') + heading));
    const fight::Journal& j = session.journal();
    // Names the journal while its status is good, else shows in the same place why it could not be
    // written.
    con::print(new_line(" " + clipped(j.status() ? "Giornale: " + j.where() + "/" + j.name()
                                                 : fight::write_message(j.status()),
                                      width)));
    con::print("\n");
    con::print(new_line("  N. " + cell("Combattente", 24) + cell("Pf", 5, true) + cell("Pf/Rd", 7, true) +
                        cell("Stord.", 7, true) + cell("Penalità", 9, true) + "  Stato"));
    con::print(new_line(" " + repeat("─", width)));
    std::size_t rows = 0;
    const auto& all = f.combatants();
    for (std::size_t i = 0; i < all.size() && rows < table_rows; ++i, ++rows) {
        const Condition& c = all[i].condition;
        // With more than ten combatants the tenth place tells how many are left: of 12, nine are
        // listed and the line says "e altri 3".
        if (rows + 1 == table_rows && all.size() > table_rows) {
            con::print(new_line(con::format("  ... e altri %zu", all.size() - i)));
            break;
        }
        con::print(new_line(con::format("%3zu. ", i + 1) + cell(all[i].name, 24) + cell(std::to_string(c.hits), 5, true) +
                            cell(std::to_string(c.per_round()), 7, true) + cell(std::to_string(c.stun), 7, true) +
                            cell(std::to_string(c.penalty()), 9, true) + "  " + clipped(states_text(c), 24)));
    }
    if (all.empty()) {
        con::print(new_line("  Nessun combattente: 'a' al risultato applica i suoi effetti a uno."));
        ++rows;
    }
    for (; rows < table_rows; ++rows) {
        con::print("\n");
    }
    con::print("\n");
    std::vector<std::string> lines;
    // Messages are wrapped before they are counted, so a long one can fill several of the five
    // rows. Lines past the fifth are not shown, which is why callers put the main message first.
    for (const std::string& m : messages) {
        for (const std::string& l : broken(m)) {
            lines.push_back(l);
        }
    }
    constexpr std::size_t message_rows = 5;
    for (std::size_t i = 0; i < message_rows; ++i) {
        con::print(i < lines.size() ? new_line(" " + lines[i]) : "\n");
    }
    con::print(new_line(std::string(fight_keys)));
}

// What a next round did, one line for each one it changed.
// The stun still left is said too, read from the fight after the round.
std::vector<std::string> round_lines(const std::vector<fight::RoundChange>& changes, const fight::Fight& after)
{
    std::vector<std::string> lines;
    std::string head = con::format("Round %d.", after.round());
    // In the order of the table.
    std::vector<fight::RoundChange> all;
    // Walks the table rather than the changes, so the lines follow the order on the screen. A
    // combatant with no change but some stun left is added by name alone, and its remaining rounds
    // are read from the fight further down.
    for (const fight::Combatant& k : after.combatants()) {
        const auto listed =
            std::find_if(changes.begin(), changes.end(), [&](const fight::RoundChange& c) { return c.name == k.name; });
        if (listed != changes.end()) {
            all.push_back(*listed);
        } else if (k.condition.stun > 0) {
            all.push_back({k.name});
        }
    }
    if (all.empty()) {
        lines.push_back(head + " Nessun cambiamento.");
        return lines;
    }
    std::string text = head;
    for (const fight::RoundChange& c : all) {
        const fight::Combatant* now = after.find(c.name);
        std::vector<std::string> parts;
        if (c.hits > 0) {
            parts.push_back(con::format("+%d Pf", c.hits));
        }
        if (c.bleeding_over > 0) {
            parts.emplace_back("smette di sanguinare");
        }
        // Either the stun ended in this round or the rounds still left are told; nothing is said
        // of one who was not stunned.
        if (c.stun_over) {
            parts.emplace_back("non è più stordito");
        } else if (now != nullptr && now->condition.stun > 0) {
            parts.push_back(con::format("stordito ancora %d Rd", now->condition.stun));
        }
        if (c.penalties_over == 1) {
            parts.emplace_back("finisce una penalità");
        } else if (c.penalties_over > 1) {
            parts.push_back(con::format("finiscono %d penalità", c.penalties_over));
        }
        // A death in this round takes the place of the countdown to it.
        if (c.died) {
            parts.emplace_back("muore");
        } else if (c.dies_in > 0) {
            parts.push_back(con::format("muore tra %d Rd", c.dies_in));
        }
        std::string line = c.name + ":";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            line += (i == 0 ? " " : ", ") + parts[i];
        }
        // All combatants go into one text, which draw wraps later. With 3 hits and 2 rounds of
        // stun left, round 4 reads "Round 4. Nome: +3 Pf, stordito ancora 2 Rd."
        text += " " + line + ".";
    }
    lines.push_back(text);
    return lines;
}

// The states typed by number ("1 3"), 0 for none, nothing typed for those
// kept; nothing for an answer that is not such numbers.
std::optional<std::uint16_t> states_typed(std::string_view line, std::uint16_t kept)
{
    std::uint16_t bits = 0;
    bool any = false;
    // Read one character at a time, so "1 3", "1,3" and "13" mean the same. A 0 sets no bit: alone
    // it clears every state, while "0 2" gives state 2.
    for (const char ch : line) {
        if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r') {
            continue;
        }
        if (ch < '0' || ch > '0' + fight::state_count) {
            return std::nullopt;
        }
        any = true;
        if (ch != '0') {
            // The digits start at 1 and the states at 0, so "1" is the first state.
            bits = static_cast<std::uint16_t>(bits | fight::Condition::bit(static_cast<State>(ch - '1')));
        }
    }
    return any ? bits : kept;
}

// The figures of a combatant typed by hand, each kept with Enter.
std::optional<Condition> by_hand(const fight::Combatant& who)
{
    title("Modifica: " + clipped(who.name, 40));
    const Condition& was = who.condition;
    // Starts as a copy, so whatever is not asked below keeps its value. The new figures are
    // written only after the last question, and a missing answer returns nothing at all.
    Condition c = was;
    const auto hits = ask_number_or(con::format("Pf subiti (Invio: %d):", was.hits), was.hits, -9999, 9999);
    if (!hits) {
        return std::nullopt;
    }
    const auto per_round =
        ask_number_or(con::format("Pf per round (Invio: %d):", was.per_round()), was.per_round(), 0, 999);
    if (!per_round) {
        return std::nullopt;
    }
    const auto stun = ask_number_or(con::format("Round di stordimento (Invio: %d):", was.stun), was.stun, 0, 999);
    if (!stun) {
        return std::nullopt;
    }
    const auto penalty =
        ask_number_or(con::format("Penalità (Invio: %d):", was.penalty()), was.penalty(), -999, 0);
    if (!penalty) {
        return std::nullopt;
    }
    const auto dying = ask_number_or(con::format("Muore tra Rd, 0 no (Invio: %d):", was.dying), was.dying, 0, 999);
    if (!dying) {
        return std::nullopt;
    }
    std::string legend;
    for (int s = 0; s < fight::state_count; ++s) {
        legend += con::format("%s%d %s", s == 0 ? "" : "  ", s + 1, std::string(fight::state_word(static_cast<State>(s))).c_str());
    }
    con::print("\n");
    for (const std::string& l : broken(legend, 76)) {
        con::print(new_line("   " + l));
    }
    con::print("\n");
    std::uint16_t chosen = was.states;
    // The function given here answers with a text, where an empty one means refused. "sì" only
    // says that the line was good; the states themselves go out through chosen.
    const auto states = ask_text("Stati, per numero (0 nessuno, Invio: invariati):",
                                 "Numeri da 1 a 8 separati da spazi, 0 per nessuno.",
                                 [&](std::string_view line) -> std::string {
                                     const auto bits = states_typed(line, was.states);
                                     chosen = bits.value_or(was.states);
                                     return bits ? "sì" : "";
                                 });
    if (!states) {
        return std::nullopt;
    }
    c.hits = *hits;
    // The figure shown is a total over the bleeding entries. Left unchanged, it keeps those
    // entries as they are; a new total replaces them all with one entry, and 0 leaves none.
    if (*per_round != was.per_round()) {
        c.bleeding.clear();
        if (*per_round > 0) {
            c.bleeding.push_back({*per_round, 0, 0});
        }
    }
    c.stun = *stun;
    // Same rule as for bleeding, with the sign turned: the question allows -999 to 0, so a new
    // figure is either one negative entry or an empty list.
    if (*penalty != was.penalty()) {
        c.penalties.clear();
        if (*penalty < 0) {
            c.penalties.push_back({*penalty, 0});
        }
    }
    c.dying = *dying;
    c.states = chosen;
    return c;
}

// Asks, on the prompt's row under the table, for a combatant's number.
std::optional<fight::Combatant> numbered(Session& session, const std::vector<std::string>& messages)
{
    const auto& all = session.fight().combatants();
    draw(session, messages);
    con::print("\n");
    // The range is 1 to the number of combatants, so there must be at least one; fight_screen
    // tests that before it calls. The combatant is returned as a copy, which stays valid when the
    // fight changes.
    const auto n = ask_number("Numero del combattente:", 1, static_cast<int>(all.size()));
    if (!n) {
        return std::nullopt;
    }
    return session.known().combatants()[static_cast<std::size_t>(*n - 1)];
}

// What an undo took back, read from its entry, the journal's last:
// "Annullata la modifica n.7 (round, pelum)."
std::string undone_text(const std::vector<fight::Entry>& entries)
{
    const std::string plain = "Annullata l'ultima modifica.";
    // The detailed sentence needs a last entry that is an undo with exactly one line. Whatever
    // else is found gives the plain sentence, so the undo is reported in any case.
    if (entries.empty() || entries.back().kind != fight::Kind::undo || entries.back().lines.size() != 1) {
        return plain;
    }
    const std::string& line = entries.back().lines[0];
    const std::size_t at = line.find("n.");
    if (at == std::string::npos) {
        return plain;
    }
    // All that follows "n." is compared as text with each entry's number: "n.7" matches entry 7,
    // but any further character on the line would match none.
    const std::string number = line.substr(at + 2);
    for (const fight::Entry& e : entries) {
        if (std::to_string(e.number) == number) {
            return "Annullata la modifica n." + number + " (" + e.word + ", " + e.program + ").";
        }
    }
    return plain;
}

void note_status(const Status& s, std::vector<std::string>& messages)
{
    if (!s) {
        messages.push_back(fight::write_message(s));
    }
}

}  // namespace

bool apply_effects(Session& session, const tables::Resolution& resolution)
{
    title("Applicare gli effetti");
    const auto steps = fight::steps_of(resolution);
    if (steps.empty()) {
        say("Questo risultato non ha effetti da applicare.");
        return next_page("-■[ Tasto: torna al risultato; 'f' termina. ]■-");
    }
    // Asked before the steps, worded by the role in the first one; this name then stands for the
    // first share.
    const auto target = choose_combatant(session, fight::role_words(steps[0].role, steps[0].failure));
    if (!target) {
        return false;
    }
    std::vector<fight::Answer> answers;
    std::vector<std::string> rolled;  // what the chances' rolls gave
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Whether a step holds depends on the answers so far, so the steps go in order. One that
        // does not hold still gets an empty answer, which keeps answers[i] tied to steps[i].
        if (!fight::step_holds(steps, answers, i)) {
            answers.emplace_back();
            continue;
        }
        const auto a = answer_step(steps[i], steps.size() > 1, rolled);
        if (!a) {
            return false;
        }
        answers.push_back(*a);
    }
    const auto shares = fight::shares_of(steps, answers);
    // Every name first, then every change: a question left with "f"
    // applies nothing.
    std::vector<std::string> names{*target};
    for (std::size_t i = 1; i < shares.size(); ++i) {
        if (!shares[i].counts()) {
            // A share that changes nobody needs no name, but the empty entry keeps names[i] tied
            // to shares[i] for the loop below.
            names.emplace_back();
            continue;
        }
        con::print("\n");
        const auto other = choose_combatant(session, fight::role_words(shares[i].who, shares[i].failure), names);
        if (!other) {
            return false;
        }
        names.push_back(*other);
    }
    std::vector<std::string> said = rolled;
    bool applied = false;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const fight::Share& s = shares[i];
        const std::string& name = names[i];
        if (s.counts()) {
            const Status st = session.apply({name, s.adds});
            applied = true;
            said.push_back("Applicato a " + name + ": " + fight::condition_text(s.adds) + ".");
            // A failed status adds its own line after the one for the share, and the remaining
            // shares are still applied.
            if (!st) {
                said.push_back(fight::write_message(st));
            }
        }
        // Effects that the fight does not follow are only told to the master. A share that does
        // not count may have no name, and then the words for its role stand in.
        if (!s.untracked.empty()) {
            const std::string who = name.empty() ? fight::role_words(s.who, s.failure) : name;
            std::string line = "Da tenere a mente (" + who + "):";
            for (std::size_t k = 0; k < s.untracked.size(); ++k) {
                line += (k == 0 ? " " : " · ") + s.untracked[k];
            }
            said.push_back(line + ".");
        }
    }
    if (!applied) {
        // Placed right after the rolls and ahead of the reminders, so the page reads in the order
        // things happened.
        said.insert(said.begin() + static_cast<std::ptrdiff_t>(rolled.size()),
                    "Nessun effetto da applicare: nulla è cambiato.");
    }
    title("Applicare gli effetti");
    for (const std::string& l : said) {
        say(l);
        con::print("\n");
    }
    return next_page("-■[ Tasto: torna al risultato; 'f' termina. ]■-");
}

bool fight_screen(Session& session)
{
    std::vector<std::string> messages;
    for (const std::string& n : session.take_notes()) {
        messages.push_back(n);
    }
    for (;;) {
        draw(session, messages);
        // Cleared once drawn, so each message stays for one screen; what the key does below fills
        // the list for the next.
        messages.clear();
        const int key = page_key("-■[ Tasto: torna al risultato; 'f' termina. ]■-");
        if (key == 'f' || key == con::key_end) {
            return false;
        }
        const bool none = session.fight().combatants().empty();
        switch (key) {
        case 'n': {
            std::vector<fight::RoundChange> changes;
            const Status s = session.next_round(changes);
            // The lines are made after the round has been counted, from the fight as it stands
            // then, so stun left and round number are the new ones.
            messages = round_lines(changes, session.known());
            note_status(s, messages);
            break;
        }
        case 'm':
        case 't': {
            if (none) {
                messages.emplace_back("Nessun combattente nello scontro.");
                break;
            }
            const auto who = numbered(session, {});
            if (!who) {
                return false;
            }
            const std::string name = who->name;
            if (key == 't') {
                note_status(session.remove(name), messages);
                // Put in front of any failure message, so the line that tells what was done comes
                // first.
                messages.insert(messages.begin(), name + ": tolto dallo scontro.");
                break;
            }
            const auto c = by_hand(*who);
            if (!c) {
                return false;
            }
            note_status(session.set(name, *c), messages);
            messages.insert(messages.begin(), name + ": figure cambiate a mano.");
            break;
        }
        case 'u': {
            bool undone = false;
            const Status s = session.undo(undone);
            // undo sets the flag when it took something back; only then is the journal's last
            // entry worth reading for the details.
            messages.push_back(undone ? undone_text(session.journal().entries())
                                      : "Nessuna modifica da annullare dall'inizio della partita.");
            note_status(s, messages);
            break;
        }
        case 'p': {
            draw(session, {});
            con::print("\n");
            const auto yes = ask_yes_no("Nuova partita? (s/n)");
            if (!yes) {
                return false;
            }
            if (*yes) {
                // Taken before start_new, after which the journal gives the new name; the message
                // needs both.
                const std::string old = session.journal().name();
                const Status s = session.start_new();
                messages.push_back("Nuova partita: il giornale " + old + " resta accanto al nuovo, " +
                                   session.journal().name() + ".");
                note_status(s, messages);
            }
            break;
        }
        // A key without a task closes the screen and goes back to the result, as the prompt says.
        default: return true;
        }
        // Notes that the Session gathered during the action join the messages, so the next draw
        // shows them below the action's own lines.
        for (const std::string& n : session.take_notes()) {
            messages.push_back(n);
        }
    }
}

}  // namespace zedul::ui
