// Journals that nobody tore but somebody wrote differently: whole entries
// with right checksums whose content does not fit the fight, numbers at
// the edge of their range, escape sequences in their texts. Each is set
// aside with a message, and the rest reads on; nothing crashes, nothing
// reaches the screen raw, and the next change fits after them.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "fight/model/fight.hpp"

namespace zedul::fight {
namespace {

std::string clock() { return "2026-12-22 18:40:12"; }

// An entry as a file would hold it, its checksum right.
std::string entry(int number, std::string_view word, std::vector<std::string> lines)
{
    Entry e;
    e.number = number;
    e.program = "kelto";
    e.time = "2026-12-22 18:40:00";
    e.word = std::string(word);
    e.kind = kind_of(word);
    e.lines = std::move(lines);
    return format_entry(e, "\n");
}

const std::string start = entry(1, "inizio", {"Partita iniziata il 22/12/2026 alle 18:40."});

struct Crafted {
    const char* name;
    std::string text;          // the journal after its start entry
    std::string fight;         // the fight it gives: "round 1; Thorg 5"
    std::vector<std::string> said;  // what the notes and notices say, in part
    int next;                  // the number of the next entry written
};

// The fight in short: the round, then each combatant with its hits.
std::string summary(const Fight& f)
{
    std::string s = "round " + std::to_string(f.round());
    for (const Combatant& c : f.combatants()) {
        s += "; " + c.name + " " + std::to_string(c.condition.hits);
    }
    return s;
}

class CraftedJournal : public ::testing::TestWithParam<Crafted> {};

TEST_P(CraftedJournal, SetAsideWithAMessageAndTheRestReadsOn)
{
    const Crafted& c = GetParam();
    MemoryFolder folder;
    folder.bytes("partita-2026-12-22.txt") = start + c.text;
    Session s(folder, "pelum", clock);
    EXPECT_EQ(summary(s.known()), c.fight);
    std::vector<std::string> said = s.journal().take_notices();
    for (std::string& n : s.take_notes()) {
        said.push_back(std::move(n));
    }
    std::string all;
    for (const std::string& n : said) {
        all += n + "\n";
    }
    for (const std::string& part : c.said) {
        EXPECT_NE(all.find(part), std::string::npos) << "not said: " << part << "\nsaid:\n" << all;
    }
    if (c.said.empty()) {
        EXPECT_EQ(all, "");
    }
    // Nothing that was read holds a control character, nor does what was said.
    for (const Entry& e : s.journal().entries()) {
        for (const std::string& text : [&] {
                 std::vector<std::string> t = e.lines;
                 t.push_back(e.word);
                 t.push_back(e.time);
                 return t;
             }()) {
            for (const char ch : text) {
                EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << "entry n." << e.number << ": " << text;
            }
        }
    }
    for (const char ch : all) {
        EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << all;
    }
    // The next change fits after what was read, and reads back the same.
    ASSERT_TRUE(s.apply({"Ugo", {.hits = 1}}));
    EXPECT_EQ(s.journal().last_number(), c.next);
    Session again(folder, "kelto", clock);
    EXPECT_EQ(again.known(), s.known());
}

const std::string esc = "\x1b";

INSTANTIATE_TEST_SUITE_P(
    Journal, CraftedJournal,
    ::testing::Values(
        Crafted{"undo_of_nothing",
                entry(2, "annulla", {"annulla: n.0"}) + entry(3, "effetti", {"bersaglio: \"Thorg\"", "colpi: 5"}),
                "round 1; Thorg 5",
                {"La voce n. 2 (annulla) annulla una modifica, ma non ce n'è alcuna da annullare"}, 4},
        Crafted{"undo_of_plus_nothing", entry(2, "annulla", {"annulla: n.+0"}), "round 1",
                {"La voce n. 2 (annulla)"}, 3},
        Crafted{"undo_after_everything_undone",
                entry(2, "effetti", {"bersaglio: \"Thorg\"", "colpi: 5"}) + entry(3, "annulla", {"annulla: n.2"}) +
                    entry(4, "annulla", {"annulla: n.2"}),
                "round 1", {"La voce n. 4 (annulla) annulla una modifica, ma non ce n'è alcuna"}, 5},
        Crafted{"undo_of_another_change",
                entry(2, "effetti", {"bersaglio: \"Thorg\"", "colpi: 5"}) + entry(3, "round", {"round: 2"}) +
                    entry(4, "annulla", {"annulla: n.2"}),
                "round 2; Thorg 5", {"La voce n. 4 (annulla) non annulla l'ultima modifica"}, 5},
        Crafted{"removal_of_nobody", entry(2, "tolto", {"bersaglio: \"Nessuno\""}), "round 1",
                {"La voce n. 2 (tolto) toglie Nessuno, che non è nello scontro"}, 3},
        // A name after these messages' words needs no preposition.
        Crafted{"turn_to_nobody", entry(2, "turno", {"turno: \"Aldo\""}), "round 1",
                {"La voce n. 2 (turno) passa il turno: Aldo non è nello scontro, lasciata da parte."}, 3},
        Crafted{"clearing_what_is_not_there",
                entry(2, "effetti", {"bersaglio: \"Aldo\"", "Pf: 5"}) +
                    entry(3, "cancella", {"bersaglio: \"Aldo\"", "stato: a terra"}),
                "round 1; Aldo 5", {"La voce n. 3 (cancella) toglie da Aldo ciò che non ha: lasciata da parte."}, 4},
        Crafted{"number_at_the_top",
                entry(2, "effetti", {"bersaglio: \"Thorg\"", "colpi: 5"}) +
                    entry(INT_MAX, "effetti", {"bersaglio: \"Zeth\"", "colpi: 1"}),
                "round 1; Thorg 5", {"byte messi da parte in resti-partita-2026-12-22.txt"}, 3},
        Crafted{"number_that_goes_back",
                entry(5, "effetti", {"bersaglio: \"Thorg\"", "colpi: 5"}) +
                    entry(3, "effetti", {"bersaglio: \"Zeth\"", "colpi: 1"}) +
                    entry(5, "effetti", {"bersaglio: \"Zeth\"", "colpi: 2"}) +
                    entry(6, "effetti", {"bersaglio: \"Ugo\"", "colpi: 4"}),
                "round 1; Thorg 5; Ugo 4", {"che non è una voce intera"}, 7},
        Crafted{"figure_out_of_range",
                entry(2, "effetti", {"bersaglio: \"Thorg\"", "colpi: 2147483647"}) +
                    entry(3, "effetti", {"bersaglio: \"Thorg\"", "Pf per round: -2147483648"}) +
                    entry(4, "effetti", {"bersaglio: \"Thorg\"", "stordito: 99999999 Rd"}),
                "round 1", {"La voce n. 2 (effetti) non si legge", "La voce n. 3", "La voce n. 4"}, 5},
        // By hand a combatant keeps hits and stun up to the fight's most;
        // what the results add on stops there.
        Crafted{"sums_that_would_wrap",
                [] {
                    std::string t = entry(2, "a mano", {"bersaglio: \"Thorg\"", "Pf: 999999", "stordito: 999999 Rd"});
                    for (int i = 0; i < 4; ++i) {
                        t += entry(3 + i, "effetti", {"bersaglio: \"Thorg\"", "colpi: 999", "Pf per round: 999",
                                                      "stordito: 999 Rd", "penalità: -999"});
                    }
                    return t + entry(7, "round", {"round: 2"}) + entry(8, "round", {"round: 3"});
                }(),
                "round 3; Thorg 999999", {}, 9},
        // Figures beyond what the dialogs give: a penalty above nothing (by
        // hand one is -999 to 0), a blow of more than 999, a result's hits,
        // stun or rounds of more than 999, hits by hand below -9999.
        Crafted{"figures_beyond_the_dialogs",
                entry(2, "a mano", {"bersaglio: \"Thorg\"", "penalità: 500"}) +
                    entry(3, "danno", {"bersaglio: \"Thorg\"", "Pf: 1000"}) +
                    entry(4, "effetti", {"bersaglio: \"Thorg\"", "Pf: 5", "stordito: 1000 Rd"}) +
                    entry(5, "effetti", {"bersaglio: \"Thorg\"", "Pf per round: 2 per 1000 Rd"}) +
                    entry(6, "a mano", {"bersaglio: \"Thorg\"", "Pf: -10000"}) +
                    entry(7, "effetti", {"bersaglio: \"Thorg\"", "Pf: 999", "penalità: -999 per 999 Rd"}),
                "round 1; Thorg 999",
                {"La voce n. 2 (a mano) ha penalità 500, fuori dai limiti (da -999 a -1): lasciata da parte.",
                 "La voce n. 3 (danno) ha Pf 1000, fuori dai limiti (da 1 a 999)",
                 "La voce n. 4 (effetti) ha stordito 1000", "La voce n. 5 (effetti) ha Pf per round (Rd) 1000",
                 "La voce n. 6 (a mano) ha Pf -10000, fuori dai limiti (da -9999 a 999999)"},
                8},
        // A line that may stand once, twice: the entry is set aside; a
        // reminder, a penalty or a bleeding may come more than once.
        Crafted{"lines_that_stand_once_twice",
                entry(2, "danno", {"bersaglio: \"Thorg\"", "Pf: 5", "Pf: 7"}) +
                    entry(3, "effetti", {"bersaglio: \"Thorg\"", "colpi: 5", "Pf: 7"}) +
                    entry(4, "effetti", {"bersaglio: \"Thorg\"", "stato: a terra", "stato: a terra"}) +
                    entry(5, "a mano", {"bersaglio: \"Thorg\"", "stordito: 2 Rd", "stordito: 3 Rd"}) +
                    entry(6, "combattente", {"bersaglio: \"Thorg\"", "iniziativa: 3", "iniziativa: 5"}) +
                    entry(7, "effetti", {"bersaglio: \"Thorg\"", "muore tra: 3 Rd", "muore tra: 2 Rd"}) +
                    entry(8, "effetti", {"bersaglio: \"Thorg\"", "Pf: 2", "ricorda: arma conficcata",
                                         "ricorda: arma conficcata", "penalità: -10", "penalità: -10",
                                         "Pf per round: 1", "Pf per round: 1"}),
                "round 1; Thorg 2",
                {"La voce n. 2 (danno) ripete la riga «Pf»: lasciata da parte.", "La voce n. 3 (effetti) ripete la riga «Pf»",
                 "La voce n. 4 (effetti) ripete la riga «stato: a terra»", "La voce n. 5 (a mano) ripete la riga «stordito»",
                 "La voce n. 6 (combattente) ripete la riga «iniziativa»", "La voce n. 7 (effetti) ripete la riga «muore tra»"},
                9},
        // A combatant holds a hundred reminders at most; an entry that
        // claims more lines than any program writes is no entry.
        Crafted{"more_than_a_combatant_holds",
                [] {
                    std::vector<std::string> sixty{"bersaglio: \"Thorg\"", "Pf: 1"};
                    for (int i = 0; i < 60; ++i) {
                        sixty.push_back("ricorda: cosa " + std::to_string(i));
                    }
                    std::vector<std::string> many{"bersaglio: \"Zeth\""};
                    for (int i = 0; i < Journal::most_lines; ++i) {
                        many.push_back("ricorda: r" + std::to_string(i));
                    }
                    return entry(2, "effetti", sixty) + entry(3, "effetti", sixty) + entry(4, "effetti", many) +
                           entry(5, "effetti", {"bersaglio: \"Ugo\"", "colpi: 3"});
                }(),
                "round 1; Thorg 1; Ugo 3",
                {"La voce n. 3 (effetti) darebbe a Thorg più di 100 cose da tenere a mente: lasciata da parte.",
                 "che non è una voce intera"},
                6},
        Crafted{"round_beyond_range", entry(2, "round", {"round: 99999999999"}), "round 1",
                {"La voce n. 2 (round) non si legge"}, 3},
        Crafted{"escapes_in_a_result",
                entry(2, "risultato", {"Critico " + esc + "]0;titolo\a", esc + "[?1049l" + esc + "[2J", "┌─┐"}),
                "round 1", {}, 3},
        Crafted{"escape_in_a_kind_word", entry(2, "voce" + esc + "[2J" + esc + "]0;x\a", {"qualcosa"}), "round 1",
                {"La voce n. 2 (voce [2J ]0;x ) non è di questo programma"}, 3},
        Crafted{"escape_in_a_time",
                [] {
                    Entry e;
                    e.number = 2;
                    e.program = "kelto";
                    e.time = "2026" + esc + "[2J";
                    e.kind = EntryKind::result;
                    e.word = "risultato";
                    e.lines = {"Dadi"};
                    return format_entry(e, "\n");
                }(),
                "round 1", {}, 3}),
    [](const ::testing::TestParamInfo<Crafted>& i) { return std::string(i.param.name); });

// A change whose figures are beyond the fight's range is written within
// it, so that it reads back as it was taken.
TEST(CraftedJournal, FiguresTypedBeyondTheRangeAreWrittenWithinIt)
{
    MemoryFolder folder;
    Session s(folder, "kelto", clock);
    ASSERT_TRUE(s.set("Thorg", {.hits = INT_MAX, .stun = INT_MAX, .dying = INT_MAX}));
    ASSERT_TRUE(s.apply({"Thorg", {.hits = INT_MAX, .penalties = {{INT_MIN, 0}}}}));
    EXPECT_EQ(s.known().find("Thorg")->condition.hits, most_figure);
    EXPECT_EQ(s.known().find("Thorg")->condition.penalty(), -most_given);
    Session again(folder, "pelum", clock);
    EXPECT_EQ(again.known(), s.known());
    EXPECT_TRUE(again.take_notes().empty());
}

// A result applied to a combatant that holds nearly all the reminders it
// can adds those that fit and no more; figures by hand keep a hundred.
// What is written reads back the same, with nothing set aside.
TEST(CraftedJournal, RemindersStopAtTheMost)
{
    MemoryFolder folder;
    Session s(folder, "kelto", clock);
    Plight held;
    for (std::size_t i = 0; i + 2 < most_reminders; ++i) {
        held.reminders.push_back({"cosa " + std::to_string(i), 0});
    }
    ASSERT_TRUE(s.set("Thorg", held));
    EXPECT_EQ(reminders_room(s.known(), "Thorg"), 2u);
    ASSERT_TRUE(s.apply({"Thorg", {.hits = 3, .reminders = {{"a", 0}, {"b", 2}, {"c", 0}}}}));
    const Plight& c = s.known().find("Thorg")->condition;
    EXPECT_EQ(c.hits, 3);
    ASSERT_EQ(c.reminders.size(), most_reminders);
    EXPECT_EQ(c.reminders.back(), (Reminder{"b", 2}));
    EXPECT_EQ(reminders_room(s.known(), "Thorg"), 0u);
    Plight more = c;
    more.reminders.push_back({"d", 0});
    ASSERT_TRUE(s.set("Thorg", more));
    EXPECT_EQ(s.known().find("Thorg")->condition.reminders.size(), most_reminders);
    EXPECT_TRUE(s.take_notes().empty());
    Session again(folder, "pelum", clock);
    EXPECT_EQ(again.known(), s.known());
    EXPECT_TRUE(again.take_notes().empty());
}

// The file's numbers used up: the journal says so and the way on, and
// keeps what it says it keeps. The result is in the list, every change
// stands in the fight (an application of that result too), undo takes the
// last one back, the file stays as it was; a new game session is written
// again.
TEST(CraftedJournal, NumbersUsedUpKeepEverythingInMemory)
{
    MemoryFolder folder;
    const std::string file = start + entry(Journal::most_written, "round", {"round: 2"});
    folder.bytes("partita-2026-12-22.txt") = file;
    Session s(folder, "kelto", clock);
    EXPECT_EQ(s.known().round(), 2);
    ASSERT_TRUE(s.journal().status());
    const std::string used_up =
        "Giornale non scritto (numeri delle voci esauriti: comincia una nuova partita): i risultati restano in memoria.";

    const Status recorded = s.record({"Critico da taglio 'C'", "Tiro 57: fascia 51-65"});
    EXPECT_EQ(write_message(recorded), used_up);
    EXPECT_EQ(write_message(s.journal().status()), used_up);
    ASSERT_FALSE(s.journal().results().empty());
    EXPECT_EQ(s.journal().results().back().lines[0], "Critico da taglio 'C'");
    EXPECT_GT(s.last_recorded(), Journal::most_written);

    EXPECT_EQ(write_message(s.apply({"Thorg", {.hits = 5}, "Aldo", s.last_recorded()})), used_up);
    EXPECT_EQ(write_message(s.enter("Borin", {.sets_hit_points = true, .hit_points = 30})), used_up);
    const Combatant* borin = s.fight().find("Borin");
    ASSERT_NE(borin, nullptr);
    EXPECT_EQ(borin->hit_points, 30);
    ASSERT_NE(s.known().find("Thorg"), nullptr);
    EXPECT_EQ(s.known().find("Thorg")->condition.hits, 5);
    const auto applied = s.known().applications_of(s.last_recorded());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].target, "Thorg");
    EXPECT_TRUE(s.take_notes().empty());

    std::optional<Undone> undone;
    EXPECT_EQ(write_message(s.undo(undone)), used_up);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->word, "combattente");
    EXPECT_EQ(s.known().find("Borin"), nullptr);
    EXPECT_NE(s.known().find("Thorg"), nullptr);
    EXPECT_EQ(folder.bytes("partita-2026-12-22.txt"), file);

    // Another program reads the file as it is, and is told the same.
    Session other(folder, "pelum", clock);
    EXPECT_EQ(other.known().round(), 2);
    EXPECT_EQ(write_message(other.damage("Zeth", 3)), used_up);

    // The way on: a new game session, written again, followed by the other.
    ASSERT_TRUE(s.start_new());
    EXPECT_EQ(s.journal().name(), "partita-2026-12-22-2.txt");
    EXPECT_TRUE(s.journal().status());
    EXPECT_TRUE(s.apply({"Zeth", {.hits = 1}}));
    EXPECT_TRUE(other.damage("Zeth", 2));
    EXPECT_EQ(s.fight().find("Zeth")->condition.hits, 3);
    EXPECT_TRUE(other.journal().status());
    EXPECT_EQ(folder.bytes("partita-2026-12-22.txt"), file);
}

// A new game session needs a name after every journal of the folder; with
// the highest number a name can carry taken, none can follow it. The name
// that would come, and the session: started in memory, said as such, and
// no journal made that would sort before the old one.
struct Naming {
    const char* name;
    std::vector<std::string> names;  // the journals in the folder
    const char* today;
    std::string next;                // new_session_name; empty: none
};

class SessionNames : public ::testing::TestWithParam<Naming> {};

TEST_P(SessionNames, NoNameIsNoNewSession)
{
    const Naming& c = GetParam();
    MemoryFolder folder;
    for (const std::string& n : c.names) {
        folder.bytes(n) = start;
    }
    EXPECT_EQ(new_session_name(folder, c.today), c.next);
    const std::string today = c.today;
    Session s(folder, "kelto", [&] { return today + " 18:40:12"; });
    ASSERT_TRUE(s.apply({"Thorg", {.hits = 5}}));
    const std::string old = s.journal().name();
    std::vector<std::string> before, after;
    folder.list(before);
    const Status st = s.start_new();
    folder.list(after);
    if (!c.next.empty()) {
        EXPECT_TRUE(st);
        EXPECT_NE(s.journal().name(), old);
        EXPECT_EQ(after.size(), before.size() + 1) << "a journal made";
        return;
    }
    EXPECT_FALSE(st);
    EXPECT_EQ(write_message(st), "Giornale non scritto (nessun nome di giornale nuovo viene dopo " + old +
                                     "): i risultati restano in memoria.");
    EXPECT_EQ(write_message(s.journal().status()), write_message(st));
    EXPECT_EQ(after, before) << "no journal made";
    EXPECT_TRUE(s.known().combatants().empty()) << "the new session, in memory";
    EXPECT_FALSE(s.apply({"Zeth", {.hits = 1}}));
    EXPECT_EQ(s.fight().find("Zeth")->condition.hits, 1);
    EXPECT_EQ(s.fight().find("Thorg"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, SessionNames,
    ::testing::Values(
        Naming{"last_of_all", {"partita-9999-12-31-2147483647.txt"}, "2026-12-22", ""},
        Naming{"last_of_today", {"partita-2026-12-22-2147483647.txt"}, "2026-12-22", ""},
        Naming{"last_among_others",
               {"partita-2026-12-22.txt", "partita-9999-12-31-2147483647.txt", "partita-9999-12-31-5.txt"},
               "2026-12-22", ""},
        Naming{"one_before_the_last", {"partita-9999-12-31-2147483646.txt"}, "2026-12-22",
               "partita-9999-12-31-2147483647.txt"},
        Naming{"last_of_yesterday", {"partita-2026-12-21-2147483647.txt"}, "2026-12-22", "partita-2026-12-22.txt"},
        Naming{"beyond_the_numbers_is_no_journal", {"partita-2026-12-22-2147483648.txt"}, "2026-12-22",
               "partita-2026-12-22.txt"}),
    [](const ::testing::TestParamInfo<Naming>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace zedul::fight
