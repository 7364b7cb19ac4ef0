// One case of the journal's fuzzing: bytes played as a journal that a
// program opens and goes on writing, then opens again. Whatever the bytes,
// nothing may crash, every figure stays in its range, no text that was
// read holds a control character, and the fight read again is the fight
// that was played. A case that breaks one of these aborts.
//
// The bytes are the journal's file as they are; or, when they begin with
// '\x01', entries to be written with right checksums (so that the fuzzer
// reaches the fight's replay, not only the reading): separated by '\0',
// each a kind word and its lines, one a line, a first line "#N WORD"
// giving the entry's number.
//
// The same bytes then drive two programs on one journal (play_two): one
// chooses a combatant and answers its questions while the other changes
// the fight in between; a change for one who is gone by then is never
// written, and both programs, and a third that opens the journal after
// them, read the same fight.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fight/model/fight.hpp"

namespace zedul::fight::fuzzing {

inline std::string journal_bytes(std::string_view data)
{
    if (data.empty() || data[0] != '\x01') {
        return std::string(data);
    }
    data.remove_prefix(1);
    std::string text;
    long long number = 0;
    while (!data.empty()) {
        std::size_t end = data.find('\0');
        std::string_view chunk = data.substr(0, end);
        data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
        std::vector<std::string> lines;
        for (std::size_t at = 0; at <= chunk.size();) {
            const std::size_t nl = chunk.find('\n', at);
            const std::size_t stop = nl == std::string_view::npos ? chunk.size() : nl;
            lines.emplace_back(chunk.substr(at, stop - at));
            at = stop + 1;
        }
        Entry e;
        std::string word = lines.front();
        lines.erase(lines.begin());
        ++number;
        if (word.starts_with("#")) {
            const std::size_t space = word.find(' ');
            number = std::strtoll(word.substr(1, space).c_str(), nullptr, 10);
            word = space == std::string::npos ? "" : word.substr(space + 1);
        }
        number = std::clamp<long long>(number, INT_MIN, INT_MAX);
        e.number = static_cast<int>(number);
        e.program = "kelto";
        e.time = "2026-12-22 18:40:00";
        e.word = word;
        e.kind = kind_of(word);
        e.lines = std::move(lines);
        text += format_entry(e, "\n");
    }
    return text;
}

// The newest journal of the folder (the last of their names in order), or
// the one given.
inline std::string folder_newest(MemoryFolder& folder, const std::string& given)
{
    std::vector<std::string> names;
    folder.list(names);
    std::erase_if(names, [](const std::string& n) { return !n.starts_with("partita-"); });
    std::sort(names.begin(), names.end());
    return names.empty() ? given : names.back();
}

inline void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

inline void check_text(std::string_view text)
{
    for (const char c : text) {
        check(static_cast<unsigned char>(c) >= 0x20);
    }
}

inline void check_figures(const Fight& f)
{
    check(f.round() >= 1 && f.round() <= most_figure);
    for (const Combatant& c : f.combatants()) {
        const Plight& k = c.condition;
        for (const int v : {k.hits, k.stun, k.dying, k.per_round(), k.penalty()}) {
            check(v >= -most_figure && v <= most_figure);
        }
        check_text(c.name);
        check(!c.hit_points || (*c.hit_points >= 1 && *c.hit_points <= most_hit_points));
        check(!c.initiative || (*c.initiative >= -most_initiative && *c.initiative <= most_initiative));
        for (const Reminder& r : k.reminders) {
            check(!r.text.empty() && r.rounds >= 0 && r.rounds <= most_figure);
            check_text(r.text);
        }
    }
    check(f.on_turn() == nullptr || f.find(f.on_turn()->name) == f.on_turn());
    for (const Application& a : f.applications()) {
        check_text(a.target);
        check_text(a.attacker);
        check_text(a.events);
    }
}

inline void play_journal(std::string_view data)
{
    auto clock = [] { return std::string("2026-12-22 18:40:12"); };
    read_entries(data);
    MemoryFolder folder;
    folder.bytes("partita-2026-12-22.txt") = journal_bytes(data);
    Session s(folder, "kelto", clock);
    check_figures(s.known());
    // What a program does on top of it.
    s.record({"Critico da taglio", "Tiro 57"});
    s.apply({"Thorg", {.hits = 5, .bleeding = {{2, 0, 3}}, .stun = 2, .penalties = {{-20, 2}}, .dying = 4,
                       .reminders = {{"arma conficcata", 2}}},
             "Zeth", s.last_recorded()});
    // One result on two, with a one-off event: one entry.
    s.apply(std::vector<Applied>{{"Zeth", {.stun = 1}, "Thorg", s.last_recorded(), {"sbalzato 3m indietro"}},
                                 {"Thorg", {.reminders = {{"arma conficcata", 2}}}, {}, s.last_recorded()}});
    s.enter("Zeth", {true, 30, true, 12});
    s.damage("Thorg", 3, "Zeth");
    std::vector<RoundChange> changes;
    bool round = false;
    s.pass_turn(round, changes);
    if (!s.known().combatants().empty()) {
        const Combatant first = s.known().combatants().front();
        const std::vector<Item> items = items_of(first.condition);
        if (!items.empty()) {
            s.clear(first.name, items.front());
        }
    }
    s.next_round(changes);
    bool undone = false;
    s.undo(undone);
    for (const Combatant& c : std::vector<Combatant>(s.known().combatants())) {
        s.set(c.name, {.hits = c.condition.hits + 1});
        break;
    }
    s.undo(undone);
    s.next_round(changes);
    if (!s.known().combatants().empty()) {
        s.remove(s.known().combatants().back().name);
    }
    check_figures(s.known());
    for (const std::string& n : s.take_notes()) {
        check_text(n);
    }
    for (const std::string& n : s.journal().take_notices()) {
        check_text(n);
    }
    for (const Entry& e : s.journal().entries()) {
        check_text(e.word);
        check_text(e.time);
        for (const std::string& l : e.lines) {
            check_text(l);
        }
    }
    // The fight is what reading the journal gives.
    Session again(folder, "pelum", clock);
    check(again.known() == s.known());
    check(again.known().applications() == s.known().applications());
    check(again.journal().last_number() == s.journal().last_number());
}

inline void play_two(std::string_view data)
{
    auto clock = [] { return std::string("2026-12-22 18:40:12"); };
    const std::string name = "partita-2026-12-22.txt";
    MemoryFolder folder;
    folder.bytes(name) = journal_bytes(data);
    Session a(folder, "kelto", clock);
    Session b(folder, "pelum", clock);
    // The questions and the other program's changes, two bytes a step,
    // from the data's last bytes.
    const std::string_view steps = data.substr(data.size() - std::min<std::size_t>(data.size(), 32));
    for (std::size_t i = 0; i + 1 < steps.size(); i += 2) {
        const auto what = static_cast<unsigned char>(steps[i]);
        const auto which = static_cast<unsigned char>(steps[i + 1]);
        // The first program's screen: the fight as it last read it, and the
        // one chosen on it.
        const std::vector<Combatant> seen = a.fight().combatants();
        const int session = a.journal().generation();
        const std::string chosen = seen.empty() ? std::string("Thorg") : seen[which % seen.size()].name;
        std::vector<Item> items;
        if (!seen.empty()) {
            items = items_of(seen[which % seen.size()].condition);
        }
        // Meanwhile, the other program.
        std::vector<RoundChange> changes;
        bool done = false;
        switch (what % 10) {
        case 0: b.remove(chosen); break;
        case 1: b.start_new(); break;
        case 2: b.undo(done); break;
        case 3: b.apply({chosen, {.hits = 2, .stun = 1, .reminders = {{"arma conficcata", 1}}}}); break;
        case 4: b.next_round(changes); break;
        case 5: b.pass_turn(done, changes); break;
        case 6: b.enter("Zeth", {true, 20, true, which % 30}); break;
        case 7: folder.bytes(folder_newest(folder, name)) += "=== n.9 · ritaglio"; break;
        default: break;
        }
        // The first program's answer, once the journal is read again: what
        // the fight screen does.
        a.fight();
        if (a.journal().generation() != session) {
            continue;
        }
        const bool there = a.known().find(chosen) != nullptr;
        const int before = a.journal().last_number();
        Status st;
        switch ((what / 10) % 4) {
        case 0: st = a.set(chosen, {.hits = which % 50}, {}, Session::Whom::in_fight); break;
        case 1: st = a.damage(chosen, which % 20 + 1, {}, Session::Whom::in_fight); break;
        case 2: st = a.remove(chosen); break;
        default:
            if (items.empty()) {
                continue;
            }
            st = a.clear(chosen, items.front());
            break;
        }
        if (!there) {
            check(a.journal().last_number() == before);
            check(!st);
        }
        check_figures(a.known());
    }
    a.fight();
    b.fight();
    check(a.known() == b.known());
    check(a.journal().name() == b.journal().name());
    Session again(folder, "tasko", clock);
    check(again.known() == a.known());
    for (const std::string& n : a.take_notes()) {
        check_text(n);
    }
    for (const std::string& n : b.journal().take_notices()) {
        check_text(n);
    }
}

}  // namespace zedul::fight::fuzzing
