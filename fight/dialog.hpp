// The fight as every front end tells it: the dialog that applies a
// result's effects to the combatants (its questions in their order, asked
// through the front end, and what it says it applied), and the words of
// the fight's screen and keys: the table's columns, the next round, undo,
// a combatant taken out or set by hand, a new game session. No console:
// the programs' fight screen and the page ask and show what these give.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fight/model/fight.hpp"
#include "fight/rows.hpp"
#include "tables/words/resolve.hpp"

namespace zedul::fight {

// ---------------------------------------------------------------------------
// Applying a result's effects

inline constexpr std::string_view applying_title = "Applica gli effetti";
inline constexpr std::string_view nothing_to_apply = "Questo risultato non ha effetti da applicare.";

// The choice of a combatant not on the list, and the question of a name
// typed when there is no list to choose from.
inline constexpr std::string_view another_name = "Un altro, da scrivere";
inline constexpr std::string_view name_question = "Nome";

// The refusal of a name that clean_name does not take.
std::string name_refusal();

// Who may have struck, as the question of the attacker offers them: the
// one whose action it is and the last attacker named, each one key (empty
// when there is none, or when it is the target), then the fight's others.
struct Attackers {
    std::string acting;
    std::string last;
    std::vector<std::string> names;
};

// The questions of the dialog, each asked by the front end in its own way.
// Each gives nothing to stop the dialog: the master left, or, on the page,
// which makes the dialog again from the start at every answer, the answer
// is not there yet.
class Questions {
public:
    virtual ~Questions() = default;

    // Who a share falls on, who being its role in words ("il bersaglio"):
    // one of names (the fight's combatants, then those named for this
    // result), or a new name as clean_name gives it.
    virtual std::optional<std::string> name(const std::string& who, const std::vector<std::string>& names) = 0;
    // Whether a row's condition holds, asked as condition_question asks it.
    virtual std::optional<bool> condition(const std::string& question) = 0;
    // A roll of 1 to 100 for the chance of an effect, asked as
    // "Arma conficcata 2 Rd (l'attaccante) con il 25%".
    virtual std::optional<int> chance(const std::string& question) = 0;
    // Who struck: one offered, a new name as clean_name gives it, or an
    // empty name when the master leaves it unsaid.
    virtual std::optional<std::string> attacker(const Attackers& offered) = 0;
    // Said before the questions of a step, when the result has more than one.
    virtual void step(const std::string& title) { (void)title; }
};

// The question of the attacker, and the words of its two quick answers.
inline constexpr std::string_view attacker_question = "Chi attacca";
std::string acting_attacker_words(const std::string& acting);  // "Bruno, di turno"
std::string keep_attacker_words(const std::string& last);      // "Ancora Bruno"
inline constexpr std::string_view unknown_attacker_words = "Non si sa";

// The dialog over a consultation: who its subject is, then the condition
// and the chances of each step that holds, then who each other share
// falls on; every name before any change, so that a question left applies
// nothing. What holds is then applied to the session. Gives what is said
// after: each chance's roll and what it gave, what was applied to whom,
// what the fight does not count ("Da tenere a mente"); nothing, with
// nothing applied, when a question stopped the dialog.
// blow is the ordinary hits of the same action (a weapon's, read from the
// manual's attack table), which the target takes from the attacker in the
// same change: with no effects to apply, the blow alone.
std::optional<std::vector<std::string>> apply_effects(Session& session, const tables::Resolution& resolution,
                                                      Questions& questions, int blow = 0);

// What is said of what happened once to a combatant, which it does not
// keep: "Thorg: si libera dalla presa (accade ora: non resta fra gli stati)."
std::string events_text(const std::string& name, const std::vector<std::string>& events);

// What is said of the reminders that a combatant who holds the most it
// can did not take: "Thorg: al massimo 100 cose da tenere a mente; non
// aggiunta: «arma conficcata»."
std::string reminders_left_text(const std::string& name, const std::vector<Reminder>& left);

// Whether a result has effects to apply at all.
bool has_effects(const tables::Resolution& resolution);

// Those whose hits taken have reached their hit points; and what is said
// of each one among after that was not among before: the program marks
// it, the manual's rule says what follows and the master decides.
std::vector<std::string> spent_names(const Fight& fight);
std::vector<std::string> spent_texts(const std::vector<std::string>& before, const Fight& after);

// What the list of results says of a result's applications: "→ Zeth
// (da Orm)", "→ Ugo: incantesimo perso", "→ Ugo, annullato"; empty when
// it was never applied.
std::string applications_text(const std::vector<Application>& applications);

// ---------------------------------------------------------------------------
// The fight's screen and keys

// "Scontro · round 2".
std::string fight_heading(int round);

// What is said when a key needs a combatant and the fight has none.
inline constexpr std::string_view no_combatants = "Nessun combattente nello scontro.";

// The table of the fight, a column for each of a combatant's figures
// after its name: hits taken (against the hit points, "13/40"), the hit
// points left ("?" unknown), hits per round, rounds of stun, penalty and
// initiative ("-" none); each head, and a combatant's cells.
inline constexpr std::array<std::string_view, 6> table_heads = {"Pf", "Rest.", "Pf/Rd", "Stord.", "Pen.", "Iniz."};
std::array<std::string, 6> table_cells(const Combatant& combatant);

// The heads of the table's figures, after the name: hits, hits per round,
// rounds of stun, penalty.
inline constexpr std::array<std::string_view, 4> figure_heads = {"Pf", "Pf/Rd", "Stord.", "Penalità"};

// A combatant's states and dying, in words: "a terra, muore tra 3 Rd";
// and the same as its items, "a terra" and "muore tra 3 Rd", for a
// screen that breaks them over lines. The items are those of items_of:
// states, dying, timed penalties and reminders.
std::string states_text(const Plight& condition);
std::vector<std::string> states_items(const Plight& condition);

// The same for a combatant, its hit points spent first ("Pf finiti").
inline constexpr std::string_view spent_word = "Pf finiti";
std::vector<std::string> combatant_items(const Combatant& combatant);

// The hits taken, against the hit points where they are known: "13/40";
// and what is left, "27" (nothing when they are unknown).
std::string hits_text(const Combatant& combatant);
std::string left_text(const Combatant& combatant);

// What a change of a combatant's own figures, a blow, an item taken off
// and the turn say: "Thorg: 40 Pf, iniziativa 12.", "Thorg: +7 Pf (da
// Bruno).", "Thorg: tolto «a terra».", "Di turno: Bruno."
std::string sheet_text(const std::string& name, const Combatant* now);
std::string damage_text(const std::string& name, int hits, const std::string& attacker);
std::string cleared_text(const std::string& name, const std::string& item);
std::string turn_text(const Fight& fight);

// The questions of a combatant's own figures, with the value now:
// "Punti ferita (ora 40; Invio: invariati, 0: ignoti)".
std::string hit_points_question(const std::optional<int>& now);
std::string initiative_question(const std::optional<int>& now);
// The same for a combatant that is not in the fight yet.
inline constexpr std::string_view new_hit_points_question = "Punti ferita (Invio: ignoti)";
inline constexpr std::string_view new_initiative_question = "Iniziativa (Invio: nessuna)";
// What those answers give: unchanged (nothing typed), unknown ("0" for
// hit points, "-" for initiative), or a value; or why they are refused.
struct TypedSheet {
    bool ok = false;
    bool sets = false;
    std::optional<int> value;
    std::string refusal;
};
TypedSheet typed_hit_points(std::string_view typed);
TypedSheet typed_initiative(std::string_view typed);


// What a next round did, read from the fight after it: "Round 2. Thorg:
// +2 Pf, stordito ancora 1 Rd." for each one it changed or who is still
// stunned, in the order of the table; "Round 2. Nessun cambiamento."
std::string round_text(const std::vector<RoundChange>& changes, const Fight& after);

// What passing the turn or a new round did, read from the fight after it:
// what ran out at the end of the action ("Aldo: finisce una penalità."),
// each one passed over ("Carla perde l'azione (stordito 1 Rd): stordimento
// finito."), the round as round_text says it, those passed over at its
// start, and "Nessuno può agire in questo round." when no one can.
std::vector<std::string> turn_pass_lines(const TurnPass& pass, const Fight& after);

// What undo said: "Annullata la modifica n. 7 (round, pelum).", read from
// the change taken back; or that nothing was left to take back.
std::string undo_text(const std::optional<Undone>& undone);

// "Thorg: tolto dallo scontro.", "Thorg: valori cambiati a mano."
std::string removed_text(const std::string& name);
std::string set_by_hand_text(const std::string& name);

// Why a change chosen on a screen was not made, when another program
// changed the fight meanwhile: the combatant is no longer in it, the state
// is no longer on it, a new game session has begun.
// A number answered for one who is gone asks again, with the first two.
std::string gone_text(const std::string& name);
std::string state_gone_text(const std::string& name);
inline constexpr std::string_view session_changed =
    "Un altro programma ha cominciato una nuova partita: nessuna modifica.";
std::string gone_refusal(const std::string& name);
inline constexpr std::string_view session_changed_refusal =
    "Un altro programma ha cominciato una nuova partita: scegli di nuovo.";

// "Nuova partita: il giornale OLD resta accanto al nuovo, NEW."; or, when
// the new journal could not be made (the status says why), that the new
// game session lives in memory and OLD stays as it is.
std::string new_session_text(const std::string& old_name, const std::string& new_name);
std::string new_session_text(const std::string& old_name, const std::string& new_name, const Status& status);

// The figures that the master sets by hand, in the order they are asked:
// a label, a few words more where it needs them ("0: no"), and the range.
struct Figure {
    std::string_view label;
    std::string_view hint;
    int lo;
    int hi;
};
inline constexpr std::array<Figure, 5> hand_figures = {{
    {"Pf subiti", "", -9999, 9999},
    {"Pf per round", "meno di 0: rigenera", -999, 999},
    {"Round di stordimento", "", 0, 999},
    {"Penalità", "", -999, 0},
    {"Muore tra quanti Rd", "0: no", 0, 999},
}};
using Figures = std::array<int, hand_figures.size()>;

// How a figure is typed by hand, the same for every figure: "+N" adds N,
// "-N" takes N away, "N" or "=N" makes it N ("=-20" for a penalty of
// -20); nothing typed keeps it.
inline constexpr std::string_view hand_rule = "+N aggiunge N, -N toglie N, N o =N mette N (=-20 per -20).";

// The question of a figure, with its value now and the forms that make
// sense for it: "Pf subiti (ora 13; +N, -N o N)", and "=N" in place of
// "N" for the penalty, which is never above 0.
std::string figure_question(const Figure& figure, int now);

// What a figure typed by hand gives: its new value, or why the answer is
// refused (a result outside the figure's range names the range).
struct Typed {
    std::optional<int> value;
    std::string refusal;
};
Typed typed_figure(const Figure& figure, int now, std::string_view typed);

// The hits of an ordinary blow typed by the master, 1 to 999; or why refused.
inline constexpr std::string_view damage_question = "Colpi (Pf)";
Typed typed_damage(std::string_view typed);

// A note of the master's on a combatant ("addormentato"), kept as a
// reminder, lasting until taken off or for a number of rounds: its
// questions, how they are read, what is said once it is kept, and why one
// is not kept when the combatant holds all the reminders it can.
inline constexpr std::string_view note_question = "Nota";
inline constexpr std::string_view note_rounds_question = "Per quanti Rd (Invio: finché non la togli)";
std::string note_refusal();
// The note's words as they are kept, or none (and why, in refusal).
std::optional<std::string> typed_note(std::string_view typed, std::string& refusal);
// Its rounds, 0 to 999, nothing typed 0 (until taken off).
Typed typed_note_rounds(std::string_view typed);
// "Thorg: nota «addormentato per 3 Rd»."
std::string note_text(const std::string& name, const Reminder& note);
// "Thorg tiene già 100 cose a mente: togline una con 'c' per una nota."
std::string notes_full_text(const std::string& name);

// A new combatant's profile in one answer: its armour (1-5), level (1-15)
// and resistance bonus, in that order, between blanks; the first ones
// alone, "-" for one not known, nothing typed for none. sets says which
// were given; refusal why an answer is refused.
inline constexpr std::string_view new_profile_question = "Armatura, livello, bonus resistenza (Invio: ignoti)";
struct TypedProfile {
    bool ok = false;
    Sheet sheet;
    std::string refusal;
};
TypedProfile typed_profile(std::string_view typed);

// A condition's figures, in that order.
Figures figures_of(const Plight& condition);

// A condition with its figures set by hand and its states: a bleeding or
// a penalty that changed becomes one lasting figure (none for 0); the
// others are kept as they were.
Plight by_hand(const Plight& was, const Figures& figures, std::uint16_t states);

// The label of the states set by hand.
inline constexpr std::string_view states_label = "Stati";

// States typed by their numbers, 1 to state_count ("1 3", "13", blanks
// and commas between them), 0 for none; untyped when no number is typed;
// nothing for any other character.
std::optional<std::uint16_t> typed_states(std::string_view typed, std::uint16_t untyped);

// ---------------------------------------------------------------------------
// The list of results

inline constexpr std::string_view no_results = "Nessun risultato in questa partita.";

}  // namespace zedul::fight
