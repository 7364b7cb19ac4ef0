// What the function programs of the menu share: the look of sibra (a blue
// screen cleared for every consultation, prompts filled so that answers
// start in one column), numbered choices like the menu's, a roll typed by
// the master or made by the program, and the result box.
//
// At every question "f" alone ends the program, as at the closing prompt:
// each ask gives nullopt then, and at the end of input. Esc takes the
// master back (to the first question, or to the fight screen): the ask
// gives nullopt too, and no_answer says which it was.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/outcome/outcome.hpp"
#include "tables/print/print.hpp"
#include "tables/words/resolve.hpp"

namespace zedul::ui {

// The answer that ends a program at any of its questions.
inline constexpr std::string_view quit_answer = "f";

// Why a question gave no answer: the program ends ("f", the end of input)
// or the master went back (Esc). Set by every question below that gives
// nothing, for the caller to read.
enum class NoAnswer { end, back };
NoAnswer no_answer();

// Clears the screen and shows the program's title in a box.
void title(std::string_view name);

// Shows a numbered list, like the menu's, and asks for a number of it:
// one key, without Enter, for at most nine items (the first character of
// a line from a script), else a number and Enter. Returns 1 to the number
// of items. A bad answer gets a message that names the valid numbers and
// the question again.
std::optional<int> choose(std::string_view question, std::span<const std::string> items);
std::optional<int> choose(std::string_view question, std::initializer_list<std::string_view> items);

// The same choice on a screen under a title (heading): a list too long for
// the screen is shown a page at a time, each on a cleared screen under the
// title, with the question below; Enter alone turns the page (after the
// last comes the first again), and the number of any item, on any page,
// chooses it. The screen then holds the title, the item chosen and the
// question answered, for the questions that follow. A shorter list is
// choose's, below what the screen holds.
std::optional<int> choose_in_pages(std::string_view heading, std::string_view question,
                                   std::span<const std::string> items);

// Asks for a modifier or a bonus, any whole number; Enter alone is 0.
std::optional<std::int16_t> ask_modifier(std::string_view question, std::string_view what = "Modificatore");

// Asks for a severity letter ("t", "a" to "e", either case), one key, and
// gives its severity code.
std::optional<std::int16_t> ask_severity();

// The armour panel, then its answer: an armour code, 1 to 5.
std::optional<int> ask_armour();

// How the program rolls when the master answers with Enter alone, and the
// roll as it was used (typed, or the program's with its dice).
using Dice = tables::Dice;
using Roll = tables::Roll;

// Asks for the roll of the master's dice; Enter alone lets the program roll.
// A typed roll must lie within lo..hi.
std::optional<Roll> ask_roll(std::string_view question, Dice dice, int lo, int hi);

// What every roll question says of Enter alone, and the question of the
// first roll of a consultation.
inline constexpr std::string_view roll_enter = "(Invio: tira il programma):";
inline constexpr std::string_view roll_question = "Tiro (Invio: tira il programma):";

// The question of a failure table's selector: a choice, not a number.
inline constexpr std::string_view selector_question = "Quale modifica al tiro:";

// "96 + 30 = 126", "-(3 + 50) = -53", or the roll alone.
std::string dice_text(const Roll& roll);

// A number with its sign, as modifiers are written: "+20", "-10", "+0".
std::string signed_text(int n);

// A result box as it was shown, from its top edge to the lines under it:
// plain lines, each with the part of it that the console shows bright.
using BoxLines = std::vector<tables::BoxLine>;

// A result box, made line by line, so that the screen can be drawn again
// with more below it (a follow-on critical, the critical of a spell).
class Box {
public:
    // The top edge with a name in it, then a blank line.
    void head(std::string_view name);
    // A top edge given whole (a failure table's header line), then a blank line.
    void head_line(std::string_view line);
    // A rule across the box that opens a further part.
    void divider(std::string_view name);
    // One outcome line, the text centred.
    void line(std::string_view text);
    // One outcome line that stands out: bright where colours are shown.
    void bright_line(std::string_view text);

    // The box closed by its bottom edge and under it the given lines
    // (which roll was used), as the screen shows them.
    BoxLines closed(std::span<const std::string> below) const;

private:
    BoxLines lines_;
};

// The lines under a box: indented like the questions, after a blank line.
std::string below_line(std::string_view text);

// Clears the screen and shows a box's lines, their bright parts bright
// where colours are shown. A box of no lines (a result that the master
// wrote in the journal by hand) leaves the screen clear. On a window of
// beside_from columns or more, what set_beside gives stands beside it, in
// the columns right of the box; a resize draws both again for the new size.
inline constexpr std::size_t beside_from = 120;
void show_box(const BoxLines& box);

// What stands beside a result's box on a wide window (the fight's table),
// given the columns and the rows it may take; nothing to leave it alone.
using Beside = std::function<std::vector<std::string>(std::size_t cols, std::size_t rows)>;
void set_beside(Beside beside);

// A text broken at its blanks into lines of at most width columns (a word
// wider than a line goes on over the next, broken between characters):
// nothing of it is ever cut.
std::vector<std::string> wrapped_words(std::string_view text, std::size_t width);

// Cuts a text to a number of screen columns, marking the cut with "...";
// a character is never split, nor parted from its accents.
std::string clipped(std::string_view text, std::size_t width);

// What the master can do at the closing prompt of a consultation.
enum class Next { another, repeat, results, apply, fight, end };

// The closing prompt of a consultation, on one line.
inline constexpr std::string_view closing_prompt =
    "-■[ Invio: nuova · r ripeti · s risultati · a applica · c scontro · f esci ]■-";
// The same after a result with nothing to apply (a static manoeuvre, dice).
inline constexpr std::string_view closing_prompt_no_apply =
    "-■[ Invio: nuova · r ripeti · s risultati · c scontro · f esci ]■-";

// The closing prompt of a consultation, under the box shown: one key. "f"
// and the end of input end the program, "r" repeats the consultation, "s"
// shows the results, "a" applies its effects to a combatant (where
// can_apply: else it is one more key of the others), "c" shows the
// fight, any other key starts a new consultation. A message, when given,
// stands on the row above the prompt, or, on a screen with no free row, in
// the prompt's place until a key, after which the box is shown again.
Next next_consultation(const BoxLines& shown, std::string_view message = {}, bool can_apply = true);

// Shows the prompt of a page of a list and waits for one key: false for
// "f" and at the end of input, which end the program.
bool next_page(std::string_view prompt);
// The same prompt, giving the key pressed (con::key_end at the end of input).
int page_key(std::string_view prompt);

// Asks for a whole number within lo..hi.
std::optional<int> ask_number(std::string_view question, int lo, int hi);

// Asks a question answered "s" (sì) or "n" (no), either case: one key, as
// a choice is.
std::optional<bool> ask_yes_no(std::string_view question);

// Asks for a line that judge turns into a number, or refuses with the
// words judge gives it, and the question again.
std::optional<int> ask_judged(std::string_view question,
                              const std::function<std::optional<int>(std::string_view, std::string&)>& judge);

// Asks for a line of text that take accepts, refusing the others with the
// message given; take gives the text as it is kept.
std::optional<std::string> ask_text(std::string_view question, std::string_view message,
                                    const std::function<std::string(std::string_view)>& take);

// Answers known before they are asked, for a consultation started from
// the fight screen for the one on turn: the usual answers of its program's
// choices, in the order they are asked, and the target's figures. While a
// Presets is set, a choice, a modifier or a number that it holds is shown
// answered and not asked; those asked are taken down, to be known the
// next time; and at any question that is asked, "x" alone asks them all
// again (the ask gives nothing, and again is set).
struct Presets {
    std::vector<int> usual;
    std::size_t at = 0;          // the next usual answer
    std::vector<int> given;      // the answers of this time, in order
    bool shown = false;          // some answer was shown, not asked
    bool again = false;          // the master asked for the choices again
    // The target's figures, known or answered now (learnt tells which).
    std::string target;          // empty: no target
    std::optional<int> armour, level, bonus;
    bool armour_learnt = false, level_learnt = false, bonus_learnt = false;
    // Under the title of every screen of the consultation: who acts on whom.
    std::string header;
    // A critical strike on a target asks first the blow's ordinary hits;
    // a severity left blank (Enter) is then the blow alone.
    bool weapon = false;
    int blow = 0;
    bool blow_alone = false;
};

// The key that asks again the answers shown answered.
inline constexpr std::string_view again_answer = "x";

// Sets the answers known (nothing: none), for the questions that follow.
void set_presets(Presets* presets);
Presets* presets();

// A figure of the target asked, or shown when it is known: "Livello della
// vittima" from its level. ask asks it when it is not known; the answer is
// then learnt.
enum class TargetFigure { armour, level, bonus };
std::optional<int> target_figure(TargetFigure which, std::string_view question,
                                 const std::function<std::optional<int>()>& ask);

}  // namespace zedul::ui
