#include "fight/rows.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "tables/words/words.hpp"

namespace zedul::fight {

using tables::Case;
using tables::Duration;
using tables::Who;

namespace {

// The rounds of a duration as the fight counts them: a count of rounds,
// or 0 for one that lasts the fight out (longer units, the rest of the
// fight, for good, unstated).
int fight_rounds(const Duration& d)
{
    return d.kind == Duration::timed && d.unit == tables::Unit::rounds ? d.count : 0;
}

bool in_rounds(const Duration& d)
{
    return d.kind == Duration::timed && d.unit == tables::Unit::rounds && d.count > 0;
}

// The step that a critical follows, and on whom that critical falls.
Step critical_step(const tables::CriticalStep& c, const Step& caller, const tables::Effects* caller_effects)
{
    Step s;
    s.title = words::critical_label(c.strike.table->kind, c.strike.code);
    s.effects = &c.strike.row->effects;
    if (caller_effects == nullptr) {
        s.role = caller.role;
        s.failure = caller.failure;
        return s;
    }
    const Who follow = caller_effects->follow_on;
    s.role = follow == Who::subject ? caller.role : follow;
    s.failure = follow == Who::subject && caller.failure;
    s.when = caller_effects->follow_when;
    return s;
}

// Whether an effect holds with the answer given for its row.
bool effect_holds(const tables::Effect& e, const Answer& a, std::size_t& chance)
{
    bool holds = case_holds(e.when, a.condition);
    if (e.chance > 0) {
        // Every chance has its answer, even of an effect whose case fails.
        const bool came = chance < a.chances.size() && a.chances[chance];
        ++chance;
        holds = holds && came;
    }
    return holds;
}

Share& share_of(std::vector<Share>& shares, Who who, bool failure)
{
    for (Share& s : shares) {
        if (s.who == who) {
            return s;
        }
    }
    shares.push_back({who, failure && who == Who::subject, {}});
    return shares.back();
}

// The effects of a row that fall on someone other than the step's subject
// fall on the one the row names; the others on the step's own.
Who who_of(const tables::Effect& e, const Step& step)
{
    return e.who == Who::subject ? step.role : e.who;
}

}  // namespace

std::vector<Step> steps_of(const tables::Resolution& r)
{
    std::vector<Step> steps;
    const tables::Effects* caller = nullptr;
    if (r.failure) {
        Step s;
        s.title = words::failure_name(*r.failure->failure.table, r.failure->failure.selector);
        s.failure = true;
        if (r.failure->failure.row != nullptr) {
            s.effects = &r.failure->failure.row->effects;
            caller = s.effects;
        }
        steps.push_back(s);
    } else if (r.spell) {
        Step s;
        s.title = words::spell_name(*r.spell->attack.family, static_cast<int>(r.spell->attack.table - r.spell->attack.family->tables.data()) + 1);
        s.hits = r.spell->attack.hits;
        steps.push_back(s);
    }
    for (const tables::CriticalStep& c : r.criticals) {
        const Step head{};
        steps.push_back(critical_step(c, steps.empty() ? head : steps.back(), steps.empty() ? nullptr : caller));
        caller = steps.back().effects;
    }
    return steps;
}

bool case_holds(Case when, bool condition)
{
    switch (when) {
    case Case::with: return condition;
    case Case::without: return !condition;
    case Case::always: return true;
    }
    return true;
}

std::vector<const tables::Effect*> chances_of(const Step& step)
{
    std::vector<const tables::Effect*> out;
    if (step.effects != nullptr) {
        for (const tables::Effect& e : *step.effects) {
            if (e.chance > 0) {
                out.push_back(&e);
            }
        }
    }
    return out;
}

bool step_holds(const std::vector<Step>& steps, const std::vector<Answer>& answers, std::size_t i)
{
    if (i >= steps.size() || steps[i].role == Who::nearest_object) {
        return false;
    }
    if (i == 0) {
        return true;
    }
    if (!step_holds(steps, answers, i - 1) && steps[i - 1].role != Who::nearest_object) {
        return false;
    }
    const bool before = i - 1 < answers.size() && answers[i - 1].condition;
    return case_holds(steps[i].when, before);
}

namespace {

// The conditions of the rows, as a question about the one they concern
// reads them; the rest are asked as they stand.
struct Wording {
    std::string_view holds;
    std::string_view question;
};
constexpr std::array<Wording, 11> wordings{{
    {"con l'elmo", "porta l'elmo"},
    {"con lo scudo", "porta lo scudo"},
    {"gamba protetta", "ha la gamba protetta"},
    {"collo protetto", "ha il collo protetto"},
    {"braccio protetto", "ha il braccio protetto"},
    {"torace protetto", "ha il torace protetto"},
    {"a cavallo", "è a cavallo"},
    {"con un arco", "tira con un arco"},
    {"arma a una mano", "usa un'arma a una mano"},
    {"arma a una mano non magica", "usa un'arma a una mano non magica"},
    {"con un'arma in asta", "usa un'arma in asta"},
}};

}  // namespace

std::string role_words(Who who, bool failure)
{
    if (who == Who::subject) {
        return failure ? "chi ha fallito" : "il bersaglio";
    }
    return std::string(words::who_text(who));
}

std::string condition_question(const tables::Condition& condition, bool failure, const std::string& name)
{
    const std::string who = name.empty() ? words::capitalised(role_words(Who::subject, failure)) : name;
    for (const Wording& w : wordings) {
        if (w.holds == condition.holds) {
            return who + " " + std::string(w.question) + "?";
        }
    }
    return who + ": " + std::string(condition.holds) + "?";
}

Reminder reminder_of(const tables::Effect& e)
{
    using tables::Kind;
    // What lasts rounds is counted: its words without them, and one more
    // round for one that starts in the next.
    if (in_rounds(e.lasts)) {
        tables::Effect bare = e;
        bare.lasts = {};
        bare.starts = tables::Start::now;
        std::string text = e.kind == Kind::spell_delayed ? "incantesimo ritardato" : words::effect_text(bare);
        return {std::move(text), e.lasts.count + (e.starts == tables::Start::next_round ? 1 : 0)};
    }
    // Losing the action or the round is over at the next round.
    if (e.kind == Kind::action_lost && e.lasts.kind == Duration::unstated) {
        return {words::effect_text(e), 1};
    }
    return {words::effect_text(e), 0};
}

bool one_off(const tables::Effect& e)
{
    using tables::Kind;
    switch (e.kind) {
    case Kind::thrown:
    case Kind::spell_lost:
    case Kind::spell_turned:
    case Kind::magic_points_lost: return true;
    case Kind::other:
    case Kind::action_lost:
        return std::find(one_off_texts.begin(), one_off_texts.end(), e.what) != one_off_texts.end();
    default: return false;
    }
}

void add_effect(const tables::Effect& e, Plight& c)
{
    using tables::Kind;
    // A state for a stated time is kept in its words ("privo di sensi 4 ore").
    const bool unstated = e.lasts.kind == Duration::unstated;
    switch (e.kind) {
    case Kind::hits: c.hits += e.amount; return;
    case Kind::per_round:
        // Bleeding counts from the next round on, whenever it starts.
        c.bleeding.push_back({e.amount, 0, fight_rounds(e.lasts)});
        return;
    case Kind::penalty: {
        // One that starts in the next round is there from now on, and one
        // round longer, so that it holds through the rounds it is meant for.
        int lasts = fight_rounds(e.lasts);
        if (lasts > 0 && e.starts == tables::Start::next_round) {
            ++lasts;
        }
        c.penalties.push_back({e.amount, lasts});
        return;
    }
    case Kind::stun:
        if (!in_rounds(e.lasts)) {
            break;
        }
        c.stun += e.lasts.count;
        return;
    case Kind::down: c.set(State::down); return;
    case Kind::unconscious:
        if (!unstated) {
            break;
        }
        c.set(State::unconscious);
        return;
    case Kind::coma:
        if (!unstated) {
            break;
        }
        c.set(State::coma);
        return;
    case Kind::paralysed: c.set(State::paralysed); return;
    case Kind::eye_lost: c.set(State::eye_lost); return;
    case Kind::limb_lost: c.set(State::limb_lost); return;
    case Kind::disarmed: c.set(State::disarmed); return;
    case Kind::weapon_dropped:
        // A weapon dropped with its words ("2 Rd per raccoglierla") keeps them.
        if (!e.what.empty()) {
            break;
        }
        c.set(State::disarmed);
        return;
    case Kind::dies:
        if (unstated) {
            c.set(State::dead);
            return;
        }
        if (!in_rounds(e.lasts)) {
            break;
        }
        c.dying = c.dying == 0 ? e.lasts.count : std::min<int>(c.dying, e.lasts.count);
        return;
    case Kind::none: return;
    default: break;
    }
    c.reminders.push_back(reminder_of(e));
}

std::vector<Share> shares_of(const std::vector<Step>& steps, const std::vector<Answer>& answers)
{
    std::vector<Share> shares;
    if (!steps.empty()) {
        share_of(shares, steps[0].role, steps[0].failure);
    }
    const Answer none;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!step_holds(steps, answers, i)) {
            continue;
        }
        const Step& step = steps[i];
        const Answer& a = i < answers.size() ? answers[i] : none;
        if (step.hits > 0) {
            share_of(shares, step.role, step.failure).adds.hits += step.hits;
        }
        if (step.effects == nullptr) {
            continue;
        }
        std::size_t chance = 0;
        for (const tables::Effect& e : *step.effects) {
            if (!effect_holds(e, a, chance)) {
                continue;
            }
            const Who who = who_of(e, step);
            if (who == Who::nearest_object) {
                continue;
            }
            Share& share = share_of(shares, who, step.failure);
            if (one_off(e)) {
                share.events.push_back(words::effect_text(e));
            } else {
                add_effect(e, share.adds);
            }
        }
    }
    return shares;
}

std::vector<std::string> condition_parts(const Plight& c)
{
    std::vector<std::string> parts;
    if (c.hits != 0) {
        parts.push_back(words::signed_text(c.hits) + " Pf");
    }
    for (const Bleeding& b : c.bleeding) {
        std::string p = std::to_string(b.per_round) + " Pf/Rd";
        if (b.delay > 0) {
            p += " tra " + std::to_string(b.delay) + " Rd";
        }
        if (b.rounds > 0) {
            p += " per " + std::to_string(b.rounds) + " Rd";
        }
        parts.push_back(p);
    }
    if (c.stun > 0) {
        parts.push_back("stordito " + std::to_string(c.stun) + " Rd");
    }
    for (const Penalty& p : c.penalties) {
        parts.push_back(std::to_string(p.amount) + " all'attività" +
                        (p.rounds > 0 ? " per " + std::to_string(p.rounds) + " Rd" : ""));
    }
    for (int s = 0; s < state_count; ++s) {
        if (c.has(static_cast<State>(s))) {
            parts.emplace_back(state_word(static_cast<State>(s)));
        }
    }
    if (c.dying > 0) {
        parts.push_back("muore tra " + std::to_string(c.dying) + " Rd");
    }
    for (const Reminder& r : c.reminders) {
        parts.push_back(reminder_text(r));
    }
    return parts;
}

std::string condition_text(const Plight& c)
{
    std::string text;
    for (const std::string& p : condition_parts(c)) {
        text += (text.empty() ? "" : " · ") + p;
    }
    return text.empty() ? "nessun effetto" : text;
}

std::string applied_text(const std::string& name, const Plight& c)
{
    return name + (condition_parts(c).size() == 1 ? ": applicato " : ": applicati ") + condition_text(c) + ".";
}

}  // namespace zedul::fight
