/*
 * Asks the user who a result falls on and what was rolled, turns the answers into changes of a
 * fight, and words the fight's state and its changes in Italian. apply_effects drives the dialog:
 * it takes the steps of a resolution, puts its questions through Questions, gathers the answers
 * into one block per combatant and hands the blocks to the Session in a single call. A question
 * left unanswered ends it with no value before it asks the session to change anything. The
 * remaining functions keep no state of their own: the typed ones parse a line into a value or a
 * refusal, the others build sentences and screen cells. Where words depend on what changed, the
 * earlier state has to be captured before the change, as spent_names is for spent_texts.
 */
#include "fight/dialog.hpp"

#include <algorithm>

#include "core/text/text.hpp"
#include "tables/words/words.hpp"

namespace zedul::fight {

// ---------------------------------------------------------------------------
// Applying a result's effects

namespace {

// Who a share falls on, asked with the fight's combatants and the others
// named for this result so far (the shares that count nothing have no name).
std::optional<std::string> ask_name(Session& session, Questions& questions, const std::string& who,
                                    const std::vector<std::string>& named)
{
    std::vector<std::string> names;
    for (const Combatant& c : session.fight().combatants()) {
        names.push_back(c.name);
    }
    for (const std::string& n : named) {
        // A name given for an earlier share may belong to no combatant, so it is offered too,
        // once. Empty entries are the placeholders apply_effects leaves for shares that count
        // nothing.
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) {
            names.push_back(n);
        }
    }
    return questions.name(who, names);
}

// The answers of a step that holds: its condition, then each chance,
// with what its roll gave said in rolled. The chance of an effect whose
// case does not hold is not asked: it does not come.
std::optional<Answer> answer_step(const Step& step, bool several, Questions& questions,
                                  std::vector<std::string>& rolled, const std::string& subject)
{
    Answer a;
    // A step without effects asks nothing and gives a default Answer. That differs from nullopt,
    // which means that a question went unanswered and the whole dialog stops.
    if (step.effects == nullptr) {
        return a;
    }
    const auto chances = chances_of(step);
    // The title is announced when there are several steps and this one is going to ask something,
    // so a silent step leaves no stray heading.
    if (several && (step.effects->condition.stated() || !chances.empty())) {
        questions.step(step.title);
    }
    if (step.effects->condition.stated()) {
        // Asked with the name of the one it concerns, where it is the subject's.
        const std::string name = step.role == tables::Who::subject ? subject : std::string();
        const auto yes = questions.condition(condition_question(step.effects->condition, step.failure, name));
        if (!yes) {
            return std::nullopt;
        }
        a.condition = *yes;
    }
    for (const tables::Effect* e : chances) {
        if (!case_holds(e->when, a.condition)) {
            // The false keeps a.chances in step with chances_of(step), one entry per chance in the
            // same order. With three chances whose second does not apply, the list is still three
            // long and the third answer stays third.
            a.chances.push_back(false);
            continue;
        }
        // What is rolled for, and on whom where it is not the step's subject:
        // "A terra con il 45%", "Arma conficcata 2 Rd (l'attaccante) con il 25%".
        std::string what = words::effect_text(*e);
        if (e->who != tables::Who::subject) {
            what += " (" + std::string(words::who_text(e->who)) + ")";
        }
        const std::string percent = std::to_string(e->chance) + "%";
        const auto roll = questions.chance(words::capitalised(what) + " con il " + percent);
        if (!roll) {
            return std::nullopt;
        }
        // A roll equal to the chance succeeds: against 25%, a 25 comes and a 26 does not. Both
        // outcomes are reported in rolled.
        const bool came = *roll <= e->chance;
        a.chances.push_back(came);
        rolled.push_back("Tiro " + std::to_string(*roll) + " su " + percent + ": " + what +
                         (came ? "." : ", non avviene."));
    }
    return a;
}

}  // namespace

std::string name_refusal() { return "Nome non valido: da 1 a " + std::to_string(name_length) + " caratteri."; }

bool has_effects(const tables::Resolution& resolution) { return !steps_of(resolution).empty(); }

std::string acting_attacker_words(const std::string& acting) { return acting + ", di turno"; }
std::string keep_attacker_words(const std::string& last) { return "Ancora " + last; }

std::vector<std::string> spent_names(const Fight& fight)
{
    // Taken before a change, so that spent_texts can tell who became spent through it from who
    // already was.
    std::vector<std::string> names;
    for (const Combatant& k : fight.combatants()) {
        if (k.spent()) {
            names.push_back(k.name);
        }
    }
    return names;
}

std::vector<std::string> spent_texts(const std::vector<std::string>& before, const Fight& after)
{
    std::vector<std::string> said;
    for (const Combatant& k : after.combatants()) {
        // Names missing from before are the newly spent, so nobody is announced twice for the same
        // state. hit_points is dereferenced below without a test: spent() must hold only where the
        // hit points are known.
        if (k.spent() && std::find(before.begin(), before.end(), k.name) == before.end()) {
            said.push_back(k.name + ": " + std::to_string(k.condition.hits) + " Pf subiti su " +
                           std::to_string(*k.hit_points) +
                           ", Pf finiti. Cosa accade lo dice la regola del manuale: decide il master.");
        }
    }
    return said;
}

std::string applications_text(const std::vector<Application>& applications)
{
    // Each application reads like "→ Aldo (da Carla): …, annullato". The attacker, the events and
    // the undone mark are left out when they do not apply, and " · " stands between applications.
    std::string text;
    for (const Application& a : applications) {
        std::string one = "→ " + a.target;
        if (!a.attacker.empty()) {
            one += " (da " + a.attacker + ")";
        }
        if (!a.events.empty()) {
            one += ": " + a.events;
        }
        if (a.undone) {
            one += ", annullato";
        }
        text += (text.empty() ? "" : " · ") + one;
    }
    return text;
}

std::string events_text(const std::string& name, const std::vector<std::string>& events)
{
    std::string text = name + ": ";
    for (std::size_t i = 0; i < events.size(); ++i) {
        text += (i == 0 ? "" : " · ") + events[i];
    }
    return text + " (accade ora: non resta fra gli stati).";
}

std::string reminders_left_text(const std::string& name, const std::vector<Reminder>& left)
{
    // The ending of "aggiunt" agrees with the count: "aggiunta" for one reminder left out,
    // "aggiunte" for more. The list is expected to hold something, as apply_effects makes sure, or
    // the sentence would list nothing after its colon.
    std::string text = name + ": al massimo " + std::to_string(most_reminders) + " cose da tenere a mente; non aggiunt" +
                       (left.size() == 1 ? "a" : "e") + ": ";
    for (std::size_t i = 0; i < left.size(); ++i) {
        text += (i == 0 ? "«" : ", «") + reminder_text(left[i]) + "»";
    }
    return text + ".";
}

std::optional<std::vector<std::string>> apply_effects(Session& session, const tables::Resolution& resolution,
                                                      Questions& questions, int blow)
{
    const auto steps = steps_of(resolution);
    // With neither effects nor a blow there is nobody to ask about. The answer is a sentence, not
    // nullopt, since nothing was abandoned.
    if (steps.empty() && blow <= 0) {
        return std::vector<std::string>{std::string(nothing_to_apply)};
    }
    // A blow without effects needs just a target and an attacker, and goes through session.damage
    // rather than through blocks.
    if (steps.empty()) {
        const auto target = ask_name(session, questions, role_words(tables::Who::subject, false), {});
        if (!target) {
            return std::nullopt;
        }
        Attackers offered;
        // The combatant on turn is proposed as the attacker unless it is the very target.
        if (const Combatant* acting = session.known().on_turn(); acting != nullptr && acting->name != *target) {
            offered.acting = acting->name;
        }
        const auto by = questions.attacker(offered);
        if (!by) {
            return std::nullopt;
        }
        // This has to come before the damage: read afterwards, the list would already hold a
        // combatant this blow finished, and spent_texts would say nothing of it.
        const std::vector<std::string> spent = spent_names(session.known());
        const Status st = session.damage(*target, blow, *by);
        std::vector<std::string> said;
        // The damage sentence is said on success and also on a failure other than Failure::other,
        // where the message of the failure follows it. With Failure::other the message stands
        // alone.
        if (st || st.failure != Failure::other) {
            said.push_back(damage_text(*target, blow, *by));
        }
        if (!st) {
            said.push_back(write_message(st));
        }
        for (std::string& t : spent_texts(spent, session.known())) {
            said.push_back(std::move(t));
        }
        return said;
    }
    const auto target = ask_name(session, questions, role_words(steps[0].role, steps[0].failure), {});
    if (!target) {
        return std::nullopt;
    }
    // Who struck, but for a failure: its subject is the one who acted.
    std::string attacker;
    // For a failure the attacker stays empty and is not asked for. A share that falls on the
    // attacker then has its name asked further down.
    if (!steps[0].failure) {
        Attackers offered;
        for (const Combatant& c : session.fight().combatants()) {
            if (c.name != *target) {
                offered.names.push_back(c.name);
            }
        }
        const Combatant* acting = session.known().on_turn();
        if (acting != nullptr && acting->name != *target) {
            offered.acting = acting->name;
        }
        offered.last = session.known().last_attacker();
        // The last attacker is dropped when it is the target or is already proposed as the one on
        // turn, so the same name is not offered in both places.
        if (offered.last == *target || offered.last == offered.acting) {
            offered.last.clear();
        }
        const auto by = questions.attacker(offered);
        if (!by) {
            return std::nullopt;
        }
        attacker = *by;
    }
    std::vector<Answer> answers;
    std::vector<std::string> said;  // first what the chances' rolls gave
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Whether a step holds depends on the answers before it. A step that does not hold still
        // gets a default Answer, which keeps answers[i] the answer to steps[i] for step_holds and
        // shares_of.
        if (!step_holds(steps, answers, i)) {
            answers.emplace_back();
            continue;
        }
        const auto a = answer_step(steps[i], steps.size() > 1, questions, said, *target);
        if (!a) {
            return std::nullopt;
        }
        answers.push_back(*a);
    }
    // So far said holds the sentences of the rolls alone. Their count is kept as the place where
    // the sentence about no effects goes.
    const std::size_t rolled = said.size();
    const auto shares = shares_of(steps, answers);
    // names runs parallel to shares: names[i] is who shares[i] falls on. The first share is the
    // target's, already named, so the loop starts from the second.
    std::vector<std::string> names{*target};
    for (std::size_t i = 1; i < shares.size(); ++i) {
        // A share that adds nothing is not asked about, but its empty name holds the place so that
        // the later indexes still match.
        if (!shares[i].counts()) {
            names.emplace_back();
            continue;
        }
        if (shares[i].who == tables::Who::attacker && !attacker.empty()) {
            names.push_back(attacker);
            continue;
        }
        // Passing the names gathered so far lets someone named for one share be picked again for
        // the next.
        const auto other = ask_name(session, questions, role_words(shares[i].who, shares[i].failure), names);
        if (!other) {
            return std::nullopt;
        }
        names.push_back(*other);
    }
    // The questions are over here and nothing has been written yet. The list must be taken before
    // session.apply for spent_texts to find the newly spent.
    const std::vector<std::string> spent = spent_names(session.known());
    bool applied = false;
    // Every share is one block of one change: one undo takes it all back.
    std::vector<Applied> blocks;
    // The blow opens the target's block. The target's own share joins it in the loop below, so a
    // blow of 7 and an effect of 5 hits make a single block of 12.
    if (blow > 0) {
        blocks.push_back(Applied{*target, {.hits = blow}, attacker, session.last_recorded()});
        applied = true;
    }
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const Share& s = shares[i];
        const std::string& name = names[i];
        if (!s.counts()) {
            continue;
        }
        applied = true;
        // Two shares on the same combatant are one block for it.
        const auto same = std::find_if(blocks.begin(), blocks.end(), [&](const Applied& b) { return b.target == name; });
        // The reference points into blocks and would dangle once a later emplace_back moved the
        // elements, so it is looked up afresh for each share and not kept between passes.
        Applied& to = same != blocks.end() ? *same : blocks.emplace_back(Applied{name, {}, {}, session.last_recorded()});
        // The target's share is the attacker's blow; another's is not.
        if (i == 0) {
            to.attacker = attacker;
        }
        const Plight& c = s.adds;
        // Hits and stun add up, bleeding, penalties, reminders and events are appended as separate
        // entries, and states are joined bit by bit.
        to.adds.hits += c.hits;
        to.adds.bleeding.insert(to.adds.bleeding.end(), c.bleeding.begin(), c.bleeding.end());
        to.adds.stun += c.stun;
        to.adds.penalties.insert(to.adds.penalties.end(), c.penalties.begin(), c.penalties.end());
        to.adds.states = static_cast<std::uint16_t>(to.adds.states | c.states);
        // Zero means no death is due, so a plain minimum would be wrong: 0 joined with 6 must give
        // 6, while 6 joined with 3 gives 3, the earlier death.
        if (c.dying > 0) {
            to.adds.dying = to.adds.dying == 0 ? c.dying : std::min(to.adds.dying, c.dying);
        }
        to.adds.reminders.insert(to.adds.reminders.end(), c.reminders.begin(), c.reminders.end());
        to.events.insert(to.events.end(), s.events.begin(), s.events.end());
    }
    std::vector<std::string> done;
    for (Applied& b : blocks) {
        // What a combatant cannot hold more of is said, not applied.
        std::vector<Reminder> left;
        // There is one block per target, so this room covers all the reminders the target is about
        // to get. With room for 2 and 3 to add, the first two stay in the block and the third goes
        // to left.
        const std::size_t room = reminders_room(session.known(), b.target);
        if (b.adds.reminders.size() > room) {
            left.assign(b.adds.reminders.begin() + static_cast<std::ptrdiff_t>(room), b.adds.reminders.end());
            b.adds.reminders.resize(room);
        }
        // A block may carry events alone, or lose its last reminders just above. It then has no
        // change to describe, yet it is still handed to session.apply with the others.
        if (!(b.adds == Plight{})) {
            done.push_back(applied_text(b.target, b.adds));
        }
        if (!b.events.empty()) {
            done.push_back(events_text(b.target, b.events));
        }
        if (!left.empty()) {
            done.push_back(reminders_left_text(b.target, left));
        }
    }
    if (!blocks.empty()) {
        // The sentences in done were built before this call because reminders_room has to see the
        // fight without the new reminders. They are said even when the call fails, and the message
        // of the failure then follows them.
        const Status st = session.apply(blocks);
        said.insert(said.end(), done.begin(), done.end());
        if (!st) {
            said.push_back(write_message(st));
        }
    }
    // No blow and no share that counts: blocks is empty and session.apply was not called, so the
    // user is told that nothing changed.
    if (!applied) {
        said.insert(said.begin() + static_cast<std::ptrdiff_t>(rolled), "Nessun effetto da applicare: nulla è cambiato.");
    }
    for (std::string& t : spent_texts(spent, session.known())) {
        said.push_back(std::move(t));
    }
    return said;
}

// ---------------------------------------------------------------------------
// The fight's screen and keys

std::string fight_heading(int round) { return "Scontro · round " + std::to_string(round); }

std::vector<std::string> states_items(const Plight& c)
{
    std::vector<std::string> items;
    for (Item& item : items_of(c)) {
        items.push_back(std::move(item.text));
    }
    return items;
}

std::vector<std::string> combatant_items(const Combatant& k)
{
    std::vector<std::string> items = states_items(k.condition);
    // The word for a spent combatant goes first, which shifts the states by one: an index into
    // this list is not an index into states_items when k is spent.
    if (k.spent()) {
        items.insert(items.begin(), std::string(spent_word));
    }
    return items;
}

std::array<std::string, 6> table_cells(const Combatant& k)
{
    const Plight& c = k.condition;
    // The order of the six cells is fixed: hits taken, hits left, bleeding per round, stun,
    // penalty, initiative. Unknown hit points show as "?" and a missing initiative as "-".
    return {hits_text(k),
            k.hit_points ? left_text(k) : std::string("?"),
            std::to_string(c.per_round()),
            std::to_string(c.stun),
            std::to_string(c.penalty()),
            k.initiative ? std::to_string(*k.initiative) : std::string("-")};
}

std::string hits_text(const Combatant& k)
{
    const std::string taken = std::to_string(k.condition.hits);
    // With 12 hits taken this gives "12/40" when the hit points are known to be 40, and "12" when
    // they are unknown.
    return k.hit_points ? taken + "/" + std::to_string(*k.hit_points) : taken;
}

std::string left_text(const Combatant& k)
{
    const auto left = k.left();
    // Empty when the hits left are not known; table_cells puts its own "?" instead of calling this
    // for unknown hit points.
    return left ? std::to_string(*left) : std::string();
}

std::string sheet_text(const std::string& name, const Combatant* now)
{
    std::string hp = "Pf ignoti";
    std::string in = "nessuna iniziativa";
    // now may be null, for a name without a combatant; both figures then keep their words for
    // unknown and none.
    if (now != nullptr && now->hit_points) {
        hp = std::to_string(*now->hit_points) + " Pf";
    }
    if (now != nullptr && now->initiative) {
        in = "iniziativa " + std::to_string(*now->initiative);
    }
    return name + ": " + hp + ", " + in + ".";
}

std::string damage_text(const std::string& name, int hits, const std::string& attacker)
{
    return name + ": " + words::signed_text(hits) + " Pf" + (attacker.empty() ? "" : " (da " + attacker + ")") + ".";
}

std::string cleared_text(const std::string& name, const std::string& item)
{
    return name + ": tolto «" + item + "».";
}

std::string turn_text(const Fight& fight)
{
    const Combatant* k = fight.on_turn();
    // Empty when nobody is on turn.
    return k == nullptr ? std::string() : "Di turno: " + k->name + ".";
}

std::string hit_points_question(const std::optional<int>& now)
{
    return "Punti ferita (ora " + (now ? std::to_string(*now) : std::string("ignoti")) +
           "; Invio: invariati, 0: ignoti)";
}

std::string initiative_question(const std::optional<int>& now)
{
    // Zero is an initiative like any other, so "-" stands for none, while in hit_points_question 0
    // can mean unknown. typed_initiative reads the answer by the same convention.
    return "Iniziativa (ora " + (now ? std::to_string(*now) : std::string("nessuna")) +
           "; Invio: invariata, -: nessuna)";
}

namespace {

// The result is a view into the caller's text, not a copy, so it must not outlive that text.
std::string_view trimmed(std::string_view t)
{
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (!t.empty() && blank(t.front())) {
        t.remove_prefix(1);
    }
    while (!t.empty() && blank(t.back())) {
        t.remove_suffix(1);
    }
    return t;
}

}  // namespace

TypedSheet typed_hit_points(std::string_view typed)
{
    typed = trimmed(typed);
    // The first flag says whether the line was accepted, the second whether it sets a value. Enter
    // is accepted and sets nothing, "0" sets the hit points to unknown, and "35" sets them to 35
    // if the limit allows it.
    if (typed.empty()) {
        return {true, false, {}, {}};
    }
    const auto n = parse_whole(typed, 0, most_hit_points);
    if (!n) {
        return {false, false, {}, "Punti ferita: un numero da 1 a " + std::to_string(most_hit_points) + ", 0 se ignoti."};
    }
    return {true, true, *n == 0 ? std::nullopt : std::optional<int>(static_cast<int>(*n)), {}};
}

TypedSheet typed_initiative(std::string_view typed)
{
    typed = trimmed(typed);
    if (typed.empty()) {
        return {true, false, {}, {}};
    }
    // A lone "-" must be caught before parse_whole, which needs at least one digit and would
    // refuse it.
    if (typed == "-") {
        return {true, true, std::nullopt, {}};
    }
    const auto n = parse_whole(typed, -most_initiative, most_initiative, {.blanks = false, .plus = true});
    if (!n) {
        return {false, false, {}, "Iniziativa: un numero da -" + std::to_string(most_initiative) + " a " +
                                      std::to_string(most_initiative) + ", - per nessuna."};
    }
    return {true, true, static_cast<int>(*n), {}};
}

TypedProfile typed_profile(std::string_view typed)
{
    TypedProfile t;
    // The refusal is written first so that every early return below carries it; it is cleared once
    // the whole line has been read.
    t.refusal = "Fino a tre numeri: armatura da 1 a " + std::to_string(most_armour) + ", livello da 1 a " +
                std::to_string(most_level) + ", bonus da -" + std::to_string(most_bonus) + " a " +
                std::to_string(most_bonus) + " (- per uno ignoto), o Invio.";
    // Each row refers to fields of t.sheet, so writing through figures fills the result directly.
    // The position of a word picks its row: "4 - 20" sets armour to 4, skips the level and sets
    // the bonus to 20, where the limits allow it.
    const struct {
        bool& sets;
        std::optional<int>& value;
        int lo, hi;
    } figures[] = {{t.sheet.sets_armour, t.sheet.armour, 1, most_armour},
                   {t.sheet.sets_level, t.sheet.level, 1, most_level},
                   {t.sheet.sets_bonus, t.sheet.bonus, -most_bonus, most_bonus}};
    std::size_t i = 0;
    std::size_t at = 0;
    while (at < typed.size()) {
        at = typed.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos) {
            break;
        }
        // At the last word find_first_of gives npos, which the minimum turns into the end of the
        // text.
        const std::size_t end = std::min(typed.find_first_of(" \t\r", at), typed.size());
        const std::string_view word = typed.substr(at, end - at);
        at = end;
        // A fourth word refuses the line, even when it is a "-".
        if (i == std::size(figures)) {
            return t;
        }
        if (word != "-") {
            const auto n = parse_number(word);
            // Figures before a bad word have already been stored in t.sheet, so the sheet means
            // something to the caller only when ok is true.
            if (!n || *n < figures[i].lo || *n > figures[i].hi) {
                return t;
            }
            figures[i].sets = true;
            figures[i].value = static_cast<int>(*n);
        }
        ++i;
    }
    // Reached also by an empty line, which is accepted and sets none of the figures.
    t.ok = true;
    t.refusal.clear();
    return t;
}

Typed typed_damage(std::string_view typed)
{
    typed = trimmed(typed);
    // One leading "+" is dropped because parse_whole refuses it by default: "+12" gives 12. "++12"
    // is refused for its second sign, and "+-5" because -5 is below 1.
    if (typed.starts_with('+')) {
        typed.remove_prefix(1);
    }
    const auto n = parse_whole(typed, 1, 999);
    if (!n) {
        return {std::nullopt, "Colpi: un numero da 1 a 999."};
    }
    return {static_cast<int>(*n), {}};
}

std::string states_text(const Plight& c)
{
    std::string text;
    for (const std::string& item : states_items(c)) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

namespace {

// What a round, or the end of an action, did to one combatant, with the
// rounds of stun it has now: "+2 Pf", "stordito ancora 1 Rd".
std::vector<std::string> change_parts(const RoundChange& c, int stun_now)
{
    // Where something may either end or go on, the end wins: stun that is over hides the rounds
    // left, and a death hides the countdown to it. Negative hits are a regeneration, and their
    // minus sign comes from the number itself.
    std::vector<std::string> parts;
    if (c.hits > 0) {
        parts.push_back("+" + std::to_string(c.hits) + " Pf");
    } else if (c.hits < 0) {
        parts.push_back(std::to_string(c.hits) + " Pf (rigenera)");
    }
    if (c.bleeding_over > 0) {
        parts.emplace_back("smette di sanguinare");
    }
    if (c.stun_over) {
        parts.emplace_back("stordimento finito");
    } else if (stun_now > 0) {
        parts.push_back("stordito ancora " + std::to_string(stun_now) + " Rd");
    }
    if (c.penalties_over == 1) {
        parts.emplace_back("finisce una penalità");
    } else if (c.penalties_over > 1) {
        parts.push_back("finiscono " + std::to_string(c.penalties_over) + " penalità");
    }
    for (const std::string& r : c.reminders_over) {
        parts.push_back("finisce «" + r + "»");
    }
    if (c.died) {
        parts.emplace_back("muore");
    } else if (c.dies_in > 0) {
        parts.push_back("muore tra " + std::to_string(c.dies_in) + " Rd");
    }
    return parts;
}

std::string joined_parts(const std::vector<std::string>& parts)
{
    // The text starts with a space so that callers can put it straight after a colon; without
    // parts it is empty.
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? " " : ", ") + parts[i];
    }
    return text;
}

int stun_of(const Fight& fight, const std::string& name)
{
    const Combatant* k = fight.find(name);
    // A name no longer in the fight counts as not stunned.
    return k == nullptr ? 0 : k->condition.stun;
}

// The end of an action and those passed over, on one line: "Aldo: finisce
// una penalità. Carla perde l'azione (stordito 1 Rd): stordimento finito."
// With counted false, the round that came after them counted them and
// says so itself.
std::string action_line(const std::vector<RoundChange>& ended, const std::vector<Skip>& skipped, const Fight& after,
                        bool counted = true)
{
    std::string line;
    const auto add = [&line](const std::string& sentence) { line += (line.empty() ? "" : " ") + sentence + "."; };
    for (const RoundChange& c : ended) {
        // Whoever also lost an action is left to the loop below, so that one sentence tells both
        // things. The 0 passed for the stun keeps the rounds still to go out of this sentence.
        if (std::none_of(skipped.begin(), skipped.end(), [&](const Skip& s) { return s.name == c.name; })) {
            add(c.name + ":" + joined_parts(change_parts(c, 0)));
        }
    }
    for (const Skip& s : skipped) {
        const auto c = std::find_if(ended.begin(), ended.end(), [&](const RoundChange& r) { return r.name == s.name; });
        // A skipped combatant may have no change of its own. An empty RoundChange then stands in,
        // and the stun still left can be told all the same.
        const std::string parts =
            counted ? joined_parts(change_parts(c == ended.end() ? RoundChange{} : *c, stun_of(after, s.name))) : "";
        add(s.name + " perde l'azione (" + s.why + ")" + (parts.empty() ? "" : ":" + parts));
    }
    return line;
}

}  // namespace

namespace {

// The round's words, but for those passed over at its start (said apart)
// when they did not change at the round itself.
std::string round_words(const std::vector<RoundChange>& changes, const Fight& after, const std::vector<Skip>& apart)
{
    std::string text = "Round " + std::to_string(after.round()) + ".";
    bool any = false;
    // Going through the combatants, not the changes, gives the sentences in the fight's order and
    // leaves out a change whose combatant is no longer there.
    for (const Combatant& k : after.combatants()) {
        const auto listed =
            std::find_if(changes.begin(), changes.end(), [&](const RoundChange& c) { return c.name == k.name; });
        const bool said_apart =
            std::any_of(apart.begin(), apart.end(), [&](const Skip& s) { return s.name == k.name; });
        // A stunned combatant is mentioned even without a change, to say how many rounds remain,
        // unless another line already speaks of it.
        if (listed == changes.end() && (k.condition.stun == 0 || said_apart)) {
            continue;
        }
        const RoundChange c = listed != changes.end() ? *listed : RoundChange{k.name};
        text += " " + k.name + ":" + joined_parts(change_parts(c, k.condition.stun)) + ".";
        any = true;
    }
    // "Nessun cambiamento." is held back when someone is told of apart, since the line that
    // follows would contradict it.
    return any || !apart.empty() ? text : text + " Nessun cambiamento.";
}

}  // namespace

std::string round_text(const std::vector<RoundChange>& changes, const Fight& after)
{
    // Nobody is told of apart here, so every combatant still stunned appears in the text.
    return round_words(changes, after, {});
}

std::vector<std::string> turn_pass_lines(const TurnPass& pass, const Fight& after)
{
    std::vector<std::string> lines;
    // The lines follow the order of events: the action that ended, the new round, those passed
    // over at its start. When a round began, the first line leaves out the counts of the skipped,
    // which the round's own line gives.
    if (std::string line = action_line(pass.ended, pass.skipped, after, !pass.round); !line.empty()) {
        lines.push_back(std::move(line));
    }
    if (pass.round) {
        lines.push_back(round_words(pass.changes, after, pass.skipped_after));
    }
    if (std::string line = action_line(pass.ended_after, pass.skipped_after, after); !line.empty()) {
        lines.push_back(std::move(line));
    }
    if (pass.no_one) {
        lines.emplace_back("Nessuno può agire in questo round.");
    }
    return lines;
}

std::string undo_text(const std::optional<Undone>& undone)
{
    if (!undone) {
        return "Non c'è altro da annullare: la partita è al suo inizio.";
    }
    return "Annullata la modifica n. " + std::to_string(undone->number) + " (" + undone->word + ", " +
           undone->program + ").";
}

std::string removed_text(const std::string& name) { return name + ": tolto dallo scontro."; }

std::string set_by_hand_text(const std::string& name) { return name + ": valori cambiati a mano."; }

std::string gone_text(const std::string& name)
{
    return name + " non c'è più, l'ha tolto un altro programma: nessuna modifica.";
}

std::string gone_refusal(const std::string& name)
{
    return name + " non c'è più: l'ha tolto un altro programma.";
}

std::string state_gone_text(const std::string& name) { return name + ": quello stato non c'è più."; }

std::string new_session_text(const std::string& old_name, const std::string& new_name)
{
    return "Nuova partita: il giornale " + old_name + " resta accanto al nuovo, " + new_name + ".";
}

std::string new_session_text(const std::string& old_name, const std::string& new_name, const Status& status)
{
    // Without a good status the sentence names no new journal, and says that the new session lives
    // in memory alone.
    if (status) {
        return new_session_text(old_name, new_name);
    }
    return "Nuova partita, solo in memoria: il giornale " + old_name + " resta com'è.";
}

std::string figure_question(const Figure& f, int now)
{
    const std::string hint = f.hint.empty() ? "" : std::string(f.hint) + "; ";
    // For a figure that cannot be above zero the hint is "=N", since a bare "-5" is read as a
    // subtraction: with -10 now, "-5" asks for -15 and "=-5" for -5.
    return std::string(f.label) + " (" + hint + "ora " + std::to_string(now) + "; +N, -N o " + (f.hi <= 0 ? "=N" : "N") +
           ")";
}

Typed typed_figure(const Figure& f, int now, std::string_view typed)
{
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (!typed.empty() && blank(typed.front())) {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && blank(typed.back())) {
        typed.remove_suffix(1);
    }
    // Enter keeps the present value, without checking it against the limits.
    if (typed.empty()) {
        return {now, {}};
    }
    // The sign of "+N" and "-N" says what to do with N, which is then
    // digits alone; after "=" a number may have its own sign.
    const char first = typed.front();
    const bool relative = first == '+' || first == '-';
    if (relative || first == '=') {
        typed.remove_prefix(1);
    }
    std::optional<long long> n;
    // A digit must come right after a relative sign, otherwise parse_whole would take the second
    // sign of "+-5" as the number's own. After "=" blanks and a sign are allowed, as in "= -5".
    if (!relative || (!typed.empty() && typed.front() >= '0' && typed.front() <= '9')) {
        n = parse_whole(typed, -999'999'999, 999'999'999, {.blanks = first == '=', .plus = first == '='});
    }
    const std::string limits = "Fuori dai limiti: da " + std::to_string(f.lo) + " a " + std::to_string(f.hi);
    if (!n) {
        // Digits too many for any figure are still a number, out of range.
        std::string_view digits = typed;
        if (first == '=' && !digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        // This tells "99999999999", which gets the limits, from text that is no number, such as
        // "+" or "abc", which gets the accepted forms.
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
            return {std::nullopt, limits + "."};
        }
        return {std::nullopt, "Scrivi +N, -N, N o =N (N un numero intero)."};
    }
    // With 20 now, "+5" gives 25, "-5" gives 15, and both "5" and "=5" give 5. The sum is made in
    // long long and checked before it is narrowed to int, so the refusal can show the value it
    // came to.
    const long long value = first == '+' ? now + *n : first == '-' ? now - *n : *n;
    if (value < f.lo || value > f.hi) {
        return {std::nullopt, limits + ", non " + std::to_string(value) + "."};
    }
    return {static_cast<int>(value), {}};
}

std::string note_refusal()
{
    return "Nota: da 1 a " + std::to_string(most_reminder_bytes) + " caratteri, su una riga.";
}

std::optional<std::string> typed_note(std::string_view typed, std::string& refusal)
{
    std::string words = reminder_words(typed);
    // The test is on what reminder_words leaves of the line, not on the line as typed. refusal is
    // written in this case alone and otherwise keeps what it held.
    if (words.empty()) {
        refusal = note_refusal();
        return std::nullopt;
    }
    return words;
}

Typed typed_note_rounds(std::string_view typed)
{
    typed = trimmed(typed);
    // Enter and 0 both give 0, the value for a note that stays until it is removed by hand.
    if (typed.empty()) {
        return {0, {}};
    }
    const auto n = parse_whole(typed, 0, most_given);
    if (!n) {
        return {std::nullopt, "Round: un numero da 1 a " + std::to_string(most_given) + ", Invio o 0 finché non la togli."};
    }
    return {static_cast<int>(*n), {}};
}

std::string note_text(const std::string& name, const Reminder& note)
{
    return name + ": nota «" + reminder_text(note) + "».";
}

std::string notes_full_text(const std::string& name)
{
    return name + " tiene già " + std::to_string(most_reminders) +
           " cose a mente, quante ne può tenere: togline una con 'c' per una nota.";
}

// by_hand reads these figures by index, so their order must change in both places together.
Figures figures_of(const Plight& c) { return {c.hits, c.per_round(), c.stun, c.penalty(), c.dying}; }

Plight by_hand(const Plight& was, const Figures& f, std::uint16_t states)
{
    Plight c = was;
    c.hits = f[0];
    // Bleeding is a list shown as one figure. Left as it was, the list keeps its separate entries;
    // changed, a single entry with the new figure replaces them, and 0 leaves the list empty.
    // Penalties below follow the same rule, but only a negative figure makes an entry. The
    // reminders come over unchanged from was.
    if (f[1] != was.per_round()) {
        c.bleeding.clear();
        if (f[1] != 0) {
            c.bleeding.push_back({f[1], 0, 0});
        }
    }
    c.stun = f[2];
    if (f[3] != was.penalty()) {
        c.penalties.clear();
        if (f[3] < 0) {
            c.penalties.push_back({f[3], 0});
        }
    }
    c.dying = f[4];
    c.states = states;
    return c;
}

std::optional<std::uint16_t> typed_states(std::string_view typed, std::uint16_t untyped)
{
    std::uint16_t bits = 0;
    bool any = false;
    for (const char ch : typed) {
        if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r') {
            continue;
        }
        // Each state is typed as one digit, so state_count can be at most 9: beyond that,
        // characters after '9' would pass this test.
        if (ch < '0' || ch > '0' + state_count) {
            return std::nullopt;
        }
        any = true;
        // Digit 1 is the state of value 0, so "13" and "1, 3" both set the states of values 0 and
        // 2. A repeated digit changes nothing, and 0 adds no bit.
        if (ch != '0') {
            bits = static_cast<std::uint16_t>(bits | Plight::bit(static_cast<State>(ch - '1')));
        }
    }
    // A typed "0" clears the states, because any is true and no bit is set, while a line of blanks
    // or commas gives back untyped.
    return any ? bits : untyped;
}

}  // namespace zedul::fight
