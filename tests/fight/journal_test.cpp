// The journal on the disk: where it lives, game sessions, torn tails set
// aside, two writers at once, and the folder that cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fight/model/fight.hpp"
#include "state_folder.hpp"

namespace zedul::fight {
namespace {

namespace fs = std::filesystem;
using testing::fixed_clock;

class DiskJournal : public testing::StateFolder {};

std::vector<std::string> file_names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(DiskJournal, LivesInTheStateFolder)
{
    const auto folder = state_folder();
    EXPECT_EQ(fs::path(folder->where()), journals());
    Session s(*folder, "kelto", fixed_clock);
    ASSERT_TRUE(s.journal().status());
    EXPECT_EQ(file_names(journals()), std::vector<std::string>{"partita-2026-12-22.txt"});
    const std::string text = read_file(journals() / "partita-2026-12-22.txt");
#ifdef _WIN32
    EXPECT_NE(text.find(" ===\r\nPartita iniziata il 22/12/2026 alle 18:40.\r\n"), std::string::npos) << text;
#else
    EXPECT_NE(text.find(" ===\nPartita iniziata il 22/12/2026 alle 18:40.\n"), std::string::npos) << text;
#endif
}

// The journal's path as the fight screen shows it: on Windows with the
// backslash alone, even when the variable was written with slashes.
TEST_F(DiskJournal, PathWithTheSystemsSeparator)
{
    testing::set_env(testing::state_variable, base_.generic_string());
    const auto folder = state_folder();
    Session s(*folder, "kelto", fixed_clock);
    ASSERT_TRUE(s.journal().status());
    fs::path expected = journals() / "partita-2026-12-22.txt";
    EXPECT_EQ(s.journal().path(), expected.make_preferred().string());
#ifdef _WIN32
    EXPECT_EQ(s.journal().path().find('/'), std::string::npos) << s.journal().path();
#endif
}

#ifndef _WIN32
TEST_F(DiskJournal, WithoutTheVariableUnderHome)
{
    ::unsetenv("XDG_STATE_HOME");
    testing::set_env("HOME", base_.string());
    EXPECT_EQ(fs::path(state_folder()->where()), base_ / ".local" / "state" / "zedul");
    testing::set_env("XDG_STATE_HOME", "relative/path");
    EXPECT_EQ(fs::path(state_folder()->where()), base_ / ".local" / "state" / "zedul");
}
#endif

// What one program writes, the next one reads; and a program reads what
// another writes while both run.
TEST_F(DiskJournal, ProgramsReadEachOthersEntries)
{
    const auto folder = state_folder();
    Session kelto(*folder, "kelto", fixed_clock);
    Session pelum(*folder, "pelum", fixed_clock);
    ASSERT_TRUE(kelto.record({"Critico da taglio 'C'", "Tiro 57: fascia 51-65"}));
    ASSERT_TRUE(kelto.apply({"Thorg", {.hits = 5, .bleeding = {{2, 0, 0}}}}));
    EXPECT_EQ(pelum.fight().find("Thorg")->condition.per_round(), 2);
    ASSERT_TRUE(pelum.apply({"Zeth", {.hits = 9, .stun = 1}}));
    std::vector<RoundChange> changes;
    ASSERT_TRUE(kelto.next_round(changes));
    EXPECT_EQ(changes.size(), 2u) << "kelto's round counts pelum's Zeth too";
    Session later(*folder, "varno", fixed_clock);
    EXPECT_EQ(later.known(), kelto.known());
    EXPECT_EQ(later.journal().entries(), kelto.journal().entries());
    ASSERT_EQ(later.journal().entries().size(), 5u);
    EXPECT_EQ(later.journal().entries()[1].lines[1], "Tiro 57: fascia 51-65");
}

// A new game session: a new journal, the old one kept under its date as
// it was; two on the same day get their own names; a running program
// follows the new session.
TEST_F(DiskJournal, NewSessionsKeepTheOldOnes)
{
    const auto folder = state_folder();
    Session kelto(*folder, "kelto", fixed_clock);
    ASSERT_TRUE(kelto.apply({"Thorg", {.hits = 5}}));
    Session pelum(*folder, "pelum", fixed_clock);
    const std::string first = read_file(journals() / "partita-2026-12-22.txt");
    ASSERT_TRUE(kelto.start_new());
    ASSERT_TRUE(kelto.start_new());
    EXPECT_EQ(kelto.journal().name(), "partita-2026-12-22-3.txt");
    EXPECT_EQ(file_names(journals()), (std::vector<std::string>{"partita-2026-12-22-2.txt",
                                                                "partita-2026-12-22-3.txt", "partita-2026-12-22.txt"}));
    EXPECT_EQ(read_file(journals() / "partita-2026-12-22.txt"), first);
    EXPECT_TRUE(kelto.known().combatants().empty());
    EXPECT_TRUE(pelum.fight().combatants().empty());
    EXPECT_EQ(pelum.journal().name(), "partita-2026-12-22-3.txt");
    ASSERT_TRUE(pelum.apply({"Zeth", {.hits = 1}}));
    EXPECT_EQ(kelto.fight().find("Zeth")->condition.hits, 1);
    // The next day's session sorts after them all.
    Session next(*folder, "kelto", [] { return std::string("2026-12-23 09:00:00"); });
    ASSERT_TRUE(next.start_new());
    EXPECT_EQ(next.journal().name(), "partita-2026-12-23.txt");
    EXPECT_EQ(kelto.fight().combatants().size(), 0u);
    EXPECT_EQ(kelto.journal().name(), "partita-2026-12-23.txt");
}

// A note that the master wrote at the end of the journal is no write that
// was cut: it stays where it is, said, and the next entry follows it on a
// line of its own; a cut write there is still set aside.
TEST(MastersNote, AtTheEndStaysInPlace)
{
    MemoryFolder folder;
    {
        Session s(folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.record({"Primo"}));
    }
    std::string& text = folder.bytes("partita-2026-12-22.txt");
    const std::string note = "Nota del master: il troll è fuggito.";
    text += note;
    Session s(folder, "pelum", fixed_clock);
    const std::vector<std::string> told = s.journal().take_notices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("che non è una voce intera: resta dove sta e non viene letto."), std::string::npos) << told[0];
    ASSERT_TRUE(s.record({"Secondo"}));
    EXPECT_NE(folder.bytes("partita-2026-12-22.txt").find(note + "\n=== n.3 "), std::string::npos);
    std::vector<std::string> names;
    folder.list(names);
    EXPECT_EQ(names, std::vector<std::string>{"partita-2026-12-22.txt"});
    Session later(folder, "varno", fixed_clock);
    ASSERT_EQ(later.journal().results().size(), 2u);
    EXPECT_EQ(later.journal().results()[1].lines, std::vector<std::string>{"Secondo"});
}

// A journal saved by an editor that leaves no line end after its last
// line: that line is the last entry's own, and the entry is read whole,
// with nothing said; the next entry starts on a line of its own.
class NoFinalLineEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(NoFinalLineEnd, LastEntryIsRead)
{
    const std::string eol = GetParam();
    MemoryFolder folder;
    folder.set_line_end(eol);
    {
        Session s(folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.apply({"Thorg", {.hits = 5, .stun = 2}}));
    }
    std::string& text = folder.bytes("partita-2026-12-22.txt");
    ASSERT_TRUE(text.ends_with(eol + eol));
    text.resize(text.size() - 2 * eol.size());
    ASSERT_TRUE(text.ends_with("stordito: 2 Rd")) << text;
    Session s(folder, "pelum", fixed_clock);
    EXPECT_EQ(s.journal().take_notices(), std::vector<std::string>{});
    EXPECT_EQ(s.journal().last_number(), 2);
    const Combatant* thorg = s.known().find("Thorg");
    ASSERT_NE(thorg, nullptr);
    EXPECT_EQ(thorg->condition.hits, 5);
    EXPECT_EQ(thorg->condition.stun, 2);
    ASSERT_TRUE(s.apply({"Zeth", {.hits = 1}}));
    EXPECT_EQ(s.journal().last_number(), 3);
    Session later(folder, "varno", fixed_clock);
    EXPECT_EQ(later.journal().take_notices(), std::vector<std::string>{});
    EXPECT_EQ(later.known(), s.known());
    EXPECT_EQ(later.journal().entries(), s.journal().entries());
}

INSTANTIATE_TEST_SUITE_P(Journal, NoFinalLineEnd, ::testing::Values("\n", "\r\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).size() == 1 ? "lf" : "crlf";
                         });

// What was set aside is said once: neither a refresh that finds nothing
// new nor one that reads entries written after it says it again, nor
// does the next change.
TEST(MastersNote, SaidOnceOnly)
{
    MemoryFolder folder;
    {
        Session s(folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.record({"Primo"}));
    }
    folder.bytes("partita-2026-12-22.txt") += "Nota del master: il troll è fuggito.\n";
    Session s(folder, "pelum", fixed_clock);
    ASSERT_EQ(s.journal().take_notices().size(), 1u);
    ASSERT_TRUE(s.journal().refresh());
    EXPECT_EQ(s.journal().take_notices(), std::vector<std::string>{}) << "nothing new";
    Session other(folder, "kelto", fixed_clock);
    ASSERT_EQ(other.journal().take_notices().size(), 1u);
    ASSERT_TRUE(other.apply({"Thorg", {.hits = 5}}));
    EXPECT_EQ(s.fight().find("Thorg")->condition.hits, 5);
    EXPECT_EQ(s.journal().take_notices(), std::vector<std::string>{}) << "the note, now before an entry";
    ASSERT_TRUE(s.record({"Secondo"}));
    EXPECT_EQ(s.journal().take_notices(), std::vector<std::string>{}) << "the next change";
    ASSERT_TRUE(s.journal().refresh());
    EXPECT_EQ(s.journal().take_notices(), std::vector<std::string>{});
}

// A journal dated after today, as a device whose clock is ahead names its
// export: a new session still gets a name of its own, after it, with its
// start entry; the next result goes there, and the next program opens it.
TEST(FutureJournal, NewSessionAfterIt)
{
    MemoryFolder folder;
    {
        Session ahead(folder, "pagina", [] { return std::string("2026-12-26 10:00:00"); });
        ASSERT_TRUE(ahead.record({"Dal futuro"}));
    }
    auto today = [] { return std::string("2026-12-25 16:00:00"); };
    Session s(folder, "kelto", today);
    EXPECT_EQ(s.journal().name(), "partita-2026-12-26.txt");
    ASSERT_TRUE(s.start_new());
    EXPECT_EQ(s.journal().name(), "partita-2026-12-26-2.txt");
    ASSERT_EQ(s.journal().entries().size(), 1u);
    EXPECT_EQ(s.journal().entries()[0].kind, EntryKind::start);
    EXPECT_EQ(s.journal().entries()[0].time, "2026-12-25 16:00:00");
    ASSERT_TRUE(s.record({"Di oggi"}));
    Session later(folder, "pelum", today);
    EXPECT_EQ(later.journal().name(), "partita-2026-12-26-2.txt");
    ASSERT_EQ(later.journal().results().size(), 1u);
    EXPECT_EQ(later.journal().results()[0].lines, std::vector<std::string>{"Di oggi"});
    const Reading old = read_entries(folder.bytes("partita-2026-12-26.txt"));
    ASSERT_EQ(old.entries.size(), 2u);
    EXPECT_EQ(old.entries[1].lines, std::vector<std::string>{"Dal futuro"});
}

// A journal cut at every byte of its last entry, as a write stopped there
// leaves it: the next program keeps every earlier entry, moves the cut
// bytes to the side file with a message, and writes on after them.
TEST_F(DiskJournal, CutTailIsSetAsideAtEveryByte)
{
    const auto folder = state_folder();
    std::string whole;
    std::string before;
    std::vector<Entry> kept;
    {
        Session s(*folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.apply({"Thorg", {.hits = 5}}));
        before = read_file(journals() / "partita-2026-12-22.txt");
        kept = s.journal().entries();
        ASSERT_TRUE(s.apply({"Zeth à Forêt", {.hits = 9, .stun = 2, .penalties = {{-20, 3}}}}));
        whole = read_file(journals() / "partita-2026-12-22.txt");
    }
    const fs::path file = journals() / "partita-2026-12-22.txt";
    const fs::path aside = journals() / "resti-partita-2026-12-22.txt";
    int set_aside = 0;
    for (std::size_t cut = before.size() + 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        write_file(file, whole.substr(0, cut));
        fs::remove(aside);
        Session s(*folder, "pelum", fixed_clock);
        const std::vector<std::string> notices = s.journal().take_notices();
        const auto& entries = s.journal().entries();
        ASSERT_GE(entries.size(), kept.size());
        EXPECT_EQ(std::vector<Entry>(entries.begin(), entries.begin() + static_cast<long>(kept.size())), kept);
        if (entries.size() == kept.size()) {
            ++set_aside;
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0], "Il giornale finiva con una scrittura interrotta: " +
                                      std::to_string(cut - before.size()) +
                                      " byte messi da parte in resti-partita-2026-12-22.txt.");
            EXPECT_NE(read_file(aside).find(whole.substr(before.size(), cut - before.size())), std::string::npos);
            EXPECT_EQ(read_file(file), before);
        }
        ASSERT_TRUE(s.apply({"Borin", {.hits = 1}}));
        Session again(*folder, "varno", fixed_clock);
        EXPECT_EQ(again.journal().entries(), s.journal().entries());
        EXPECT_TRUE(again.journal().take_notices().empty());
        EXPECT_EQ(again.known().find("Borin")->condition.hits, 1);
    }
    EXPECT_GT(set_aside, 0);
}

// Where the side file cannot be written (here a folder has its name), the
// cut bytes stay where they are, the message says so, and the next entry
// is whole after them.
TEST_F(DiskJournal, CutTailKeptInPlaceWhenItCannotBeMoved)
{
    const auto folder = state_folder();
    {
        Session s(*folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.apply({"Thorg", {.hits = 5}}));
    }
    const fs::path file = journals() / "partita-2026-12-22.txt";
    const std::string torn = "=== n.3 · kelto · 2026-12-22 18:40:12 · effetti · 2 righe · 0000";
    write_file(file, read_file(file) + torn);
    fs::create_directory(journals() / "resti-partita-2026-12-22.txt");
    Session s(*folder, "pelum", fixed_clock);
    const auto notices = s.journal().take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Il giornale finisce con una scrittura interrotta (" + std::to_string(torn.size()) +
                              " byte): restano in fondo al file, non letti.");
    ASSERT_TRUE(s.apply({"Zeth", {.hits = 2}}));
    EXPECT_NE(read_file(file).find(torn), std::string::npos);
    Session later(*folder, "varno", fixed_clock);
    EXPECT_EQ(later.known(), s.known());
    EXPECT_EQ(later.journal().entries().back().number, 3);
    const auto told = later.journal().take_notices();
    ASSERT_EQ(told.size(), 1u) << "the piece is said again to each program that reads it";
}

// A journal that can only be read still says that its tail was cut.
TEST(ReadOnlyJournal, CutTailIsSaid)
{
    MemoryFolder folder;
    {
        Session s(folder, "kelto", fixed_clock);
        ASSERT_TRUE(s.apply({"Thorg", {.hits = 5}}));
    }
    const std::string torn = "=== n.3 · kelto";
    folder.bytes("partita-2026-12-22.txt") += torn;
    folder.set_read_only(true);
    Session s(folder, "pelum", fixed_clock);
    EXPECT_EQ(s.journal().status().failure, Failure::read_only);
    EXPECT_EQ(s.known().find("Thorg")->condition.hits, 5);
    EXPECT_EQ(s.journal().take_notices(),
              std::vector<std::string>{"Il giornale finisce con una scrittura interrotta (" +
                                       std::to_string(torn.size()) + " byte): restano in fondo al file, non letti."});
}

// Two programs writing at once, each through its own handle on the file:
// every entry is whole, none is lost, the numbers follow one another.
TEST_F(DiskJournal, TwoWritersAtOnce)
{
    const auto folder = state_folder();
    { Session first(*folder, "kelto", fixed_clock); }
    constexpr int each = 150;
    auto writer = [&](const char* program) {
        Journal j(*folder, program, fixed_clock);
        for (int i = 0; i < each; ++i) {
            std::vector<std::string> lines;
            for (int k = 0; k < 20; ++k) {
                lines.push_back(std::string(program) + " " + std::to_string(i) + " riga " + std::to_string(k) +
                                std::string(200, static_cast<char>('a' + k)));
            }
            ASSERT_TRUE(j.append(EntryKind::result, lines));
        }
    };
    std::thread a(writer, "kelto");
    std::thread b(writer, "pelum");
    a.join();
    b.join();
    Journal j(*folder, "varno", fixed_clock);
    EXPECT_TRUE(j.take_notices().empty());
    const auto& entries = j.entries();
    ASSERT_EQ(entries.size(), 1u + 2 * each);
    int next_of_kelto = 0;
    int next_of_pelum = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].number, static_cast<int>(i + 1));
        if (i == 0) {
            continue;
        }
        int& next = entries[i].program == "kelto" ? next_of_kelto : next_of_pelum;
        ASSERT_EQ(entries[i].lines.size(), 20u);
        EXPECT_EQ(entries[i].lines[19], entries[i].program + " " + std::to_string(next) + " riga 19" +
                                            std::string(200, 't'));
        ++next;
    }
    EXPECT_EQ(next_of_kelto, each);
    EXPECT_EQ(next_of_pelum, each);
}

// What stands in the journal's way on the disk is said in the program's
// words, the same on every system, never in the system's own: a file where
// the folder of the journals (or one above it) should be, a folder where
// the journal should be, found at start or once the program runs.
struct InTheWay {
    const char* name;
    std::function<void(const fs::path& base, const fs::path& journals)> before;  // before the program starts
    bool meanwhile;  // the journal becomes a folder after the first result
    const char* why;
};

class JournalInTheWay : public testing::StateFolder, public ::testing::WithParamInterface<InTheWay> {};

TEST_P(JournalInTheWay, SaidInTheProgramsWords)
{
    const InTheWay& c = GetParam();
    if (c.before) {
        c.before(base_, journals());
    }
    const std::string said = std::string("Giornale non scritto (") + c.why + "): i risultati restano in memoria.";
    const auto folder = state_folder();
    Session s(*folder, "kelto", fixed_clock);
    if (c.meanwhile) {
        ASSERT_TRUE(s.record({"Primo"}));
        const fs::path journal = journals() / s.journal().name();
        fs::rename(journal, journals() / "altrove.txt");
        fs::create_directory(journal);
    } else {
        EXPECT_EQ(write_message(s.journal().status()), said);
    }
    const Status st = s.apply({"Thorg", {.hits = 5}});
    EXPECT_EQ(write_message(st), said);
    EXPECT_EQ(write_message(s.journal().status()), said);
    EXPECT_EQ(s.known().find("Thorg")->condition.hits, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalInTheWay,
    ::testing::Values(
        InTheWay{"folder_is_a_file",
                 [](const fs::path&, const fs::path& j) {
                     fs::create_directories(j.parent_path());
                     std::ofstream(j, std::ios::binary) << "non una cartella";
                 },
                 false, "la cartella dei giornali non è una cartella"},
        InTheWay{"folder_above_is_a_file",
                 [](const fs::path& base, const fs::path&) {
                     fs::remove_all(base);
                     std::ofstream(base, std::ios::binary) << "non una cartella";
                 },
                 false, "la cartella dei giornali non è una cartella"},
        InTheWay{"journal_is_a_folder",
                 [](const fs::path&, const fs::path& j) { fs::create_directories(j / "partita-2026-12-22.txt"); },
                 false, "non è un file"},
        InTheWay{"journal_becomes_a_folder", nullptr, true, "non è un file"}),
    [](const ::testing::TestParamInfo<InTheWay>& i) { return std::string(i.param.name); });

// A newer game session is followed however it came, also once the folder
// has stood still long enough for its mark to hold, before the new journal
// came and after: started by another program, or a journal with a later
// name that the master put there.
TEST_F(DiskJournal, NewerSessionFollowedOnceTheFolderStandsStill)
{
    const auto folder = state_folder();
    Session a(*folder, "kelto", fixed_clock);
    ASSERT_TRUE(a.record({"Primo"}));
    const auto wait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
    const auto still = [&] {
        wait();
        ASSERT_TRUE(a.record({"Fermo"}));  // the folder's mark, now settled, is taken
        ASSERT_TRUE(a.record({"Ancora fermo"}));
    };
    still();
    {
        Session b(*folder, "pelum", fixed_clock);
        ASSERT_TRUE(b.start_new());
    }
    wait();
    ASSERT_TRUE(a.record({"Nella nuova"}));
    EXPECT_EQ(a.journal().name(), "partita-2026-12-22-2.txt");
    EXPECT_NE(read_file(journals() / "partita-2026-12-22-2.txt").find("Nella nuova"), std::string::npos);

    still();
    MemoryFolder phone;
    {
        Session p(phone, "pagina", [] { return std::string("2026-12-23 09:00:00"); });
        ASSERT_TRUE(p.record({"Dal telefono"}));
    }
    std::ofstream(journals() / "partita-2026-12-23.txt", std::ios::binary) << phone.bytes("partita-2026-12-23.txt");
    wait();
    ASSERT_TRUE(a.record({"Dopo la copia"}));
    EXPECT_EQ(a.journal().name(), "partita-2026-12-23.txt");
    ASSERT_EQ(a.journal().results().size(), 2u);
    EXPECT_EQ(a.journal().results()[0].lines, std::vector<std::string>{"Dal telefono"});
}

// A folder that counts how often it is listed, over one in memory.
class CountedFolder : public Folder {
public:
    explicit CountedFolder(MemoryFolder& inner) : inner_(inner) {}
    std::string where() const override { return inner_.where(); }
    std::string_view line_end() const override { return inner_.line_end(); }
    Status make() override { return inner_.make(); }
    Status list(std::vector<std::string>& names) override
    {
        ++lists;
        return inner_.list(names);
    }
    Status names_mark(std::string& mark) override { return inner_.names_mark(mark); }
    Status identity(const std::string& name, std::string& id) override { return inner_.identity(name, id); }
    Status open(const std::string& name, Open how, std::unique_ptr<File>& file) override
    {
        return inner_.open(name, how, file);
    }
    int lists = 0;

private:
    MemoryFolder& inner_;
};

// Results on a journal already open list the folder no more while its
// names stay as they are; a name made there is seen at the next one.
TEST(FolderMark, ResultsDoNotListTheFolder)
{
    MemoryFolder memory;
    CountedFolder counted(memory);
    Session s(counted, "kelto", fixed_clock);
    Session other(memory, "pelum", fixed_clock);
    const int at_start = counted.lists;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(s.record({"Risultato " + std::to_string(i)}));
        ASSERT_TRUE(other.apply({"Thorg", {.hits = 1}}));
    }
    EXPECT_EQ(counted.lists, at_start);
    EXPECT_EQ(s.fight().find("Thorg")->condition.hits, 100) << "the other's entries are read all the same";
    ASSERT_TRUE(other.start_new());
    ASSERT_TRUE(s.record({"Nella nuova"}));
    EXPECT_EQ(s.journal().name(), "partita-2026-12-22-2.txt");
    EXPECT_GT(counted.lists, at_start);
}

}  // namespace
}  // namespace zedul::fight
