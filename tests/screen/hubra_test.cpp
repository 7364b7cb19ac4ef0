// hubra on a real terminal emulator and through pipes: title, menu,
// launch of the programs, credits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "piped.hpp"
#include "support/screen.hpp"
#include "screen/common.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;
using zedul::testing::run_piped;

// Drives the real hubra binary in two ways: inside a terminal emulator, where rows, colours,
// cursor and raw output are checked, and through pipes, where the whole input is given at once and
// the output and status are read at the end. Screen tests follow one rhythm: wait for a prompt,
// settle, read the cells, and only then send the next keys. COMSPEC decides what a selection
// starts: tests of a real sibra run leave it unset, others point it at a small script that records
// or disturbs. The usual way out is "9", the credits and one more key.
constexpr int blue = 4;
const std::string& key_prompt = sibra_key;

// Processes still running in the session whose leader was `leader`.
int processes_in_session(pid_t leader)
{
    // Each comparison adds 0 or 1. The leader counts too while it runs, so a result of 1 means it
    // is alone in its session.
    int n = 0;
    for (const Process& p : running_processes()) {
        n += p.session == leader;
    }
    return n;
}

// From the title to the menu.
void to_the_menu(Terminal& t)
{
    // ASSERT_ macros need a function returning void and leave only this helper, so after a failure
    // here the calling test still goes on.
    ASSERT_TRUE(t.wait_for(title_prompt));
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.settle();
}

TEST(HubraScreen, TitleMenuAndCredits)
{
    Terminal t(Options{.argv = {bin("hubra")}});
    ASSERT_TRUE(t.wait_for(title_prompt));
    t.settle();
    EXPECT_TRUE(t.alternate_screen());
    // The frame is 79 columns wide: one corner, 77 bars, one corner.
    EXPECT_EQ(t.row(3), "╔" + std::string() + [] { std::string s; for (int i = 0; i < 77; ++i) s += "═"; return s; }() + "╗");
    // 17 blanks, 42 characters of title and 18 blanks make the same 77 columns between the two
    // sides.
    EXPECT_EQ(t.row(4), "║" + std::string(17, ' ') + "Programma di supporto per Master Ze.D.U.L." + std::string(18, ' ') + "║");
    EXPECT_EQ(t.row(7), std::string(30, ' ') + "<< Versione 1.0 >>");
    EXPECT_EQ(t.row(11).substr(0, 6), "-<>-<>");
    EXPECT_EQ(t.row(13), "  Questo programma permette di velocizzare le operazioni in cui è richiesto");
    EXPECT_EQ(t.row(20).substr(0, 6), "<>-<>-");
    EXPECT_EQ(t.row(24), std::string(19, ' ') + title_prompt);
    EXPECT_EQ(t.fg(4, 20), blue);
    // The colour is also checked in a corner far from the title's text, not just on the frame.
    EXPECT_EQ(t.fg(25, 80), blue);

    t.send("x");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.settle();
    // find_row gives 0 for text that stands nowhere, since rows count from 1. The check works
    // because the menu has no "x" of its own.
    EXPECT_EQ(t.find_row("x"), 0) << "the title's key is not echoed";
    EXPECT_EQ(t.row(6), std::string(24, ' ') + "╔══════════════════════════════╗");
    EXPECT_EQ(t.row(7), std::string(24, ' ') + "║   Menù principale funzioni   ║");
    EXPECT_EQ(t.row(8), std::string(24, ' ') + "╚══════════════════════════════╝");
    EXPECT_EQ(t.row(10), std::string(25, ' ') + ">  1: Attacco con armi       <");
    EXPECT_EQ(t.row(13), std::string(25, ' ') + ">  4: Attacco magico         <");
    EXPECT_EQ(t.row(18), std::string(25, ' ') + ">  9: Termina il programma   <");
    for (int r = 10; r <= 18; ++r) {
        // In a row of 80 cells, 80 - 26 = 54, the index of column 55 counted from one.
        EXPECT_EQ(t.row_cells(r).substr(t.row_cells(r).size() - 26, 1), "<") << "row " << r;
        // size() counts bytes, so this equals the column only while the entries are plain ASCII:
        // 25 blanks and 30 characters make 55.
        EXPECT_EQ(t.row(r).size(), 55u) << "the closing < stands in column 55, row " << r;
    }
    EXPECT_EQ(t.row(20), std::string(30, ' ') + menu_prompt);
    EXPECT_EQ(t.cursor(), std::make_pair(20, 53));

    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits));
    t.settle();
    EXPECT_EQ(t.row(7), std::string(26, ' ') + credits);
    EXPECT_EQ(t.row(10).substr(0, 9), std::string(8, ' ') + ",");
    EXPECT_EQ(t.row(19).substr(0, 9), std::string(8, ' ') + "'");
    EXPECT_FALSE(t.exited()) << "the credits wait for one more key";
    t.send("q");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
    // The sequence leaves the alternate screen. One occurrence means that the terminal is given
    // back once, not again by a second cleanup on the way out.
    EXPECT_EQ(count(t.output(), "\x1b[?1049l"), 1);
}

// 0 and 10 lie just outside the menu's range. The others are a negative number, a word, a sign
// without digits and a large number.
TEST(HubraScreen, InvalidSelectionsRedrawTheMenu)
{
    Terminal t(Options{.argv = {bin("hubra")}, .env = {{"COMSPEC", "/nonexistent/interpreter"}}});
    ASSERT_TRUE(t.wait_for(title_prompt));
    t.send(" ");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    // The row must equal the bare prompt, so an echoed selection still standing there fails it.
    // The cursor must also be back in its place behind the prompt.
    const auto redrawn = [&] {
        return t.row(20) == std::string(30, ' ') + menu_prompt && t.cursor() == std::make_pair(20, 53);
    };
    for (const char* typed : {"0\r", "10\r", "-1\r", "abc\r", "+\r", "99999\r"}) {
        ASSERT_TRUE(t.wait_until(redrawn)) << typed;
        // Taken before sending and after the previous redraw has been seen. The later test for
        // clears + 1 then demands exactly one clearing of the screen for each line typed.
        const int clears = count(t.output(), "\x1b[2J");
        t.send(typed);
        EXPECT_TRUE(t.wait_until([&] { return count(t.output(), "\x1b[2J") == clears + 1 && redrawn(); }))
            << "redrawn after " << typed << "\n" << t.text();
    }
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits));
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// Walks through one whole sibra run and back, then interrupts a second run. The raw output is
// counted as well as the cells, because a brief switch to the shell's screen would no longer be
// visible in the final picture.
TEST(HubraScreen, Option4RunsSibraOnTheSameScreenAndTheMenuComesBack)
{
    Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}});
    ASSERT_TRUE(t.wait_for(title_prompt));
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.send("4\r");
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.settle();
    // A fixed row shows that sibra began at the top: had the menu's text stayed, its prompt would
    // stand lower or the menu's would still be found.
    EXPECT_EQ(t.find_row(spell_prompt), 10) << "sibra starts on the screen the menu cleared";
    EXPECT_EQ(t.find_row(menu_prompt), 0);
    EXPECT_EQ(t.fg(1, 1), blue);
    // The answers go in one by one, each after its own prompt, up to the key that ends sibra.
    t.send("5\r");
    ASSERT_TRUE(t.wait_for("vittima:"));
    t.send("3\r");
    ASSERT_TRUE(t.wait_for("bonus"));
    t.send("10\r");
    ASSERT_TRUE(t.wait_for(key_prompt));
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.settle();
    EXPECT_EQ(t.find_row("Tiro resistenza"), 0) << "the menu comes back on a cleared screen";
    EXPECT_EQ(t.row(7), std::string(24, ' ') + "║   Menù principale funzioni   ║");
    EXPECT_EQ(t.fg(7, 30), blue);
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_EQ(count(t.output(), "\x1b[?1049l"), 0) << "no flash of the shell's screen";
    EXPECT_TRUE(line_mode_with_echo(t));

    // Ctrl-C ends the started program, not the menu.
    t.send("4\r");
    // The wait matters: Ctrl-C sent before sibra is up would reach the menu, which ends on it.
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.send("\x03");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.settle();
    EXPECT_FALSE(t.exited());
    EXPECT_TRUE(line_mode_with_echo(t));
    EXPECT_TRUE(t.alternate_screen());
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits));
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_EQ(count(t.output(), "\x1b[?1049l"), 1) << "the shell's screen comes back once";
}

TEST(HubraScreen, CtrlCAtTheMenuGivesTheTerminalBack)
{
    Terminal t(Options{.argv = {bin("hubra")}});
    ASSERT_TRUE(t.wait_for(title_prompt));
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.send("\x03");
    ASSERT_TRUE(t.wait_exit());
    // hubra must die of the signal itself rather than exit with a number, so that its parent can
    // tell an interruption from a normal end. The terminal has to be restored before that.
    EXPECT_EQ(t.exit_signal(), SIGINT);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
}

// Ctrl-Z in a started program, under a shell with job control: the whole
// job stops, the shell has its screen, and fg brings the program's screen
// back as it was, the menu after it.
TEST(HubraScreen, CtrlZInAProgramStopsTheJobAndFgGoesOn)
{
    // "set -m" turns on job control in a shell that is not interactive, and $0 is the argument
    // after the script, hubra's path. When the job stops, the shell prints FERMO and blocks in
    // read until Enter lets it reach fg.
    Terminal t(Options{.argv = {"/bin/sh", "-c", "set -m; \"$0\"; echo FERMO; read x; fg", bin("hubra")},
                       .unset = {"COMSPEC"}});
    to_the_menu(t);
    t.send("4\r");
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.send("7\r");
    ASSERT_TRUE(t.wait_for("vittima:"));
    t.settle();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("FERMO")) << t.text();
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
    // Answers the shell's read, not the program, which is still stopped.
    t.send("\r");
    // Both conditions are needed: the return to the alternate screen and the repainting of its old
    // contents may arrive in separate pieces of output.
    ASSERT_TRUE(t.wait_until([&] { return t.alternate_screen() && t.find_row("vittima:") == 13; })) << t.text();
    t.settle();
    // The 7 was typed before the stop and is not sent again, so it can only come from the restored
    // screen.
    EXPECT_EQ(t.row(10), std::string(21, ' ') + spell_prompt + " 7");
    t.send("3\r10\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits));
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    // The process watched is the shell. Its status is that of its last command, fg, which passes
    // on hubra's.
    EXPECT_EQ(t.exit_status(), 0);
}

// What follows the selection on its line belongs to no program and to no
// later selection: "9" still ends the menu after the program has run.
struct RestCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Without the closing Enter, which the test appends.
    std::string typed;
};

class HubraRestOfLine : public ::testing::TestWithParam<RestCase> {};

// Runs sibra to its end after a selection with extra text, then checks both sides: sibra's first
// prompt must not have received the rest, and the menu must not find it later.
TEST_P(HubraRestOfLine, IsDroppedBeforeTheProgramStarts)
{
    Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}});
    to_the_menu(t);
    t.send(GetParam().typed + "\r");
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.settle();
    // Leftover letters handed to sibra's first prompt would be refused with this message.
    EXPECT_EQ(t.find_row("Livello non valido"), 0) << t.text();
    t.send("5\r3\r10\r");
    ASSERT_TRUE(t.wait_for(key_prompt));
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.settle();
    t.send("9\r");
    // If any of the old line were still waiting in front of the 9, the menu would read something
    // else and the credits would not come in time.
    ASSERT_TRUE(t.wait_for(credits, 2s)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hubra, HubraRestOfLine,
                         ::testing::Values(RestCase{"letter", "4x"}, RestCase{"another_number", "4 5"},
                                           RestCase{"words", "4 abc def"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that leaves bold, a background colour, a hidden cursor, a
// scrolling region and the shell's screen spoils nothing of the menu's.
TEST(HubraScreen, TakingTheTerminalBackResetsWhatTheProgramLeft)
{
    Folder f("messy");
    // The doubled backslashes reach the shell as \033, which its printf turns into Escape. The
    // script ignores its arguments, so no real program runs. The word printed last lands on the
    // shell's screen, because the alternate one has already been left.
    f.script("interpreter", "printf '\\033[1;44m\\033[?25l\\033[5;10r\\033[?1049lsporco'\n");
    Terminal t(Options{.argv = {bin("hubra")}, .env = {{"COMSPEC", (f.path() / "interpreter").string()}}});
    to_the_menu(t);
    t.send("4\r");
    // The prompt alone would not do: the script leaves the alternate screen, and the menu has to
    // enter it again before drawing.
    ASSERT_TRUE(t.wait_until([&] { return t.alternate_screen() && t.find_row(menu_prompt) == 20; }))
        << t.text();
    t.settle();
    EXPECT_EQ(t.row(7), std::string(24, ' ') + "║   Menù principale funzioni   ║");
    EXPECT_EQ(t.fg(7, 30), blue);
    EXPECT_EQ(t.bg(7, 30), -1);
    // A blank corner is checked besides a cell with text, since clearing a screen while a
    // background colour is still set can fill the empty cells with it.
    EXPECT_EQ(t.bg(1, 1), -1);
    EXPECT_TRUE(t.cursor_visible());
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits));
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(t.cursor_visible()) << "the shell gets its cursor back";
}

// Asked to end while a program runs, the menu ends the program first, then
// gives the terminal back once; nothing it started is left running. hubra
// runs under a shell, as from a terminal, so that its end hangs nothing up.
struct EndCase {
    const char* name;
    int sig;
    bool forking_interpreter;  // the interpreter runs the program as a child of its own
};

class HubraEnd : public ::testing::TestWithParam<EndCase> {};

// Signals hubra while sibra waits for input, then uses the outer shell as witness: it prints FINE
// once hubra is gone, stays as leader of the session, and finally reads from the terminal.
TEST_P(HubraEnd, WhileAProgramRunsEndsItToo)
{
    const EndCase& c = GetParam();
    Folder f("end");
    // The interpreter is called with -c and a command line, so $2 is that command line. The echo
    // after it keeps the script's shell alive as parent instead of letting it be replaced by the
    // program.
    f.script("interpreter", "/bin/sh -c \"$2\"\necho after\n");
    // The commands after "$0" also keep this shell from turning into hubra, so t.pid() stays the
    // shell's and hubra is its child.
    Options o{.argv = {"/bin/sh", "-c", "\"$0\"; echo FINE; read x", bin("hubra")}, .unset = {"COMSPEC"}};
    if (c.forking_interpreter) {
        o.env = {{"COMSPEC", (f.path() / "interpreter").string()}};
    }
    Terminal t(o);
    to_the_menu(t);
    t.send("4\r");
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.settle();
    const std::vector<pid_t> hubra = children_of(t.pid());
    // Guards the index below, and makes sure that the signal goes to hubra and not to some other
    // child.
    ASSERT_EQ(hubra.size(), 1u);
    // A positive pid reaches that one process, not its group, so sibra gets nothing from this call
    // directly.
    ASSERT_EQ(::kill(hubra[0], c.sig), 0);
    ASSERT_TRUE(t.wait_for("FINE", 4s)) << t.text();
    // The one process left is the shell itself. Polling allows for processes that need a moment to
    // disappear after hubra has ended.
    EXPECT_TRUE(t.wait_until([&] { return processes_in_session(t.pid()) == 1; }, 3s))
        << processes_in_session(t.pid()) - 1 << " still running beside the shell";
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
    EXPECT_EQ(count(t.output(), "\x1b[?1049l"), 1) << "the shell's screen comes back once";
    // Enter completes the shell's read. A shell left in the background would be stopped on reading
    // the terminal and would never exit.
    t.send("\r");
    EXPECT_TRUE(t.wait_exit()) << "the shell has the terminal's foreground again and reads";
}

INSTANTIATE_TEST_SUITE_P(Hubra, HubraEnd,
                         ::testing::Values(EndCase{"term", SIGTERM, false}, EndCase{"hang_up", SIGHUP, false},
                                           EndCase{"term_through_a_forking_interpreter", SIGTERM, true},
                                           EndCase{"hang_up_through_a_forking_interpreter", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The programs started are the ones beside hubra, whatever its folder is
// called: a ':' splits no search path into a relative piece that would
// find the impostors in the current folder.
class HubraFolder : public ::testing::TestWithParam<const char*> {};

// Copies hubra and sibra into an oddly named folder and runs hubra from another one full of
// impostors. Reaching sibra's prompt shows that the right program was found, and the output must
// hold no trace of the others.
TEST_P(HubraFolder, StartsTheProgramBesideItself)
{
    Folder f(GetParam());
    for (const char* name : {"hubra", "sibra"}) {
        fs::copy_file(bin(name), f.path() / name);
    }
    // The link's target is relative, so it is resolved inside the link's own folder and points to
    // the copy there.
    fs::create_symlink("sibra", f.path() / "sibra.EXE");
    Folder here("here");
    // These are the places the pieces after a ':' would lead to: cutting "a:b" leaves the relative
    // entry "b", and cutting "trail:" leaves an empty one, the current folder itself.
    for (const char* sub : {"", "b", "lead", "colons"}) {
        fs::create_directories(here.path() / sub);
        // For the empty name the slash is left out, otherwise the path would begin at the root.
        here.script(std::string(sub) + (*sub ? "/" : "") + "sibra.EXE", "echo IMPOSTORE\n");
    }
    Terminal t(Options{.argv = {(f.path() / "hubra").string()},
                       .env = {{"PATH", "/usr/bin:/bin"}},
                       .unset = {"COMSPEC"},
                       .cwd = here.path().string()});
    to_the_menu(t);
    t.send("4\r");
    ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.send("5\r3\r10\r");
    ASSERT_TRUE(t.wait_for(key_prompt));
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits));
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    // Searches everything ever written, because a line cleared from the screen would escape a look
    // at the cells.
    EXPECT_EQ(t.output().find("IMPOSTORE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Hubra, HubraFolder, ::testing::Values("a:b", "trail:", ":lead", "two::colons", "plain"),
                         [](const auto& info) {
                             // Test names cannot hold a ':', so each one is spelled out: "a:b"
                             // becomes "a_colon_b" and "two::colons" becomes
                             // "two_colon__colon_colons".
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 name += *c == ':' ? std::string("_colon_") : std::string(1, *c);
                             }
                             return name;
                         });

// Empty and relative entries of the inherited search path would search the
// current folder: none reaches the started program.
TEST(HubraLaunch, NoEmptyOrRelativeEntryOnTheStartedProgramsPath)
{
    Folder f("rec");
    f.script("interpreter", "printf '%s\\n' \"$PATH\" >> \"$RECORD\"\n");
    // The input passes the title, picks option 8, ends with 9 and answers the credits. The PATH
    // given has an empty entry in the middle and one at the end, plus the relative "." and "bin".
    const auto run = run_piped({bin("hubra")}, "\n8\n9\n\n", 5s,
                               {{"COMSPEC", (f.path() / "interpreter").string()},
                                {"RECORD", (f.path() / "record").string()},
                                {"PATH", "/usr/bin::.:bin:/bin:"}});
    ASSERT_TRUE(run.finished);
    // hubra's own folder comes first, then the two absolute entries in their old order. A single
    // line also shows that the interpreter ran once.
    EXPECT_EQ(f.slurp("record"), std::string(ZEDUL_BIN_DIR) + ":/usr/bin:/bin\n");
}

// The command lines, as the interpreter named by COMSPEC receives them.
TEST(HubraLaunch, HandsEachOptionsCommandLineToComspec)
{
    Folder f("rec");
    const std::string record = (f.path() / "record").string();
    // printf repeats its format for each argument, giving "-c|sibra.EXE|" for option 4. In the
    // signal mask, signal n is bit n - 1, so SIGINT (2) and SIGQUIT (3) left ignored would show as
    // 0006.
    f.script("interpreter",
             "printf '%s|' \"$@\" >> \"$RECORD\"\n"
             // signals 1 to 16 (SIGINT and SIGQUIT among them) as the last hex digits
             "grep '^SigIgn' /proc/self/status | sed 's/.*\\(....\\)$/ignored:\\1/' >> \"$RECORD\"\n"
             "printf '%s\\n' \"$ZEDUL_SCREEN_HELD\" >> \"$RECORD\"\n");
    const auto run = run_piped({bin("hubra")}, "\n1\n2\n3\n4\n5\n6\n7\n8\n9\n\n", 5s,
                               {{"COMSPEC", (f.path() / "interpreter").string()}, {"RECORD", record}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    std::string expected;
    // In the order of options 1 to 8. As the record is compared as a whole, a swapped, missing or
    // doubled start fails too.
    for (const char* name : {"kelto", "varno", "drumo", "sibra", "pelum", "tasko", "wendo", "zolti"}) {
        // started with default signal handling: nothing ignored
        expected += std::string("-c|") + name + ".EXE|ignored:0000\n1\n";
    }
    EXPECT_EQ(f.slurp("record"), expected);
}

TEST(HubraLaunch, MissingInterpreterOrProgramBringsTheMenuBack)
{
    {
        const auto run = run_piped({bin("hubra")}, "\n4\n9\n\n", 5s, {{"COMSPEC", "/nonexistent/sh"}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0);
        // One menu before the failed start and one after it. The 9 typed next is read by the
        // second.
        EXPECT_EQ(count(run.output, menu_prompt), 2);
        EXPECT_EQ(count(run.output, credits), 1);
    }
    {
        // hubra alone in its folder: option 4 finds no sibra.
        Folder f("alone");
        fs::copy_file(bin("hubra"), f.path() / "hubra");
        // No sibra is there to take the 5, so the menu reads it as another selection, which fails
        // as well: menus before 4, after 4 and after 5 make three.
        const auto run = run_piped({(f.path() / "hubra").string()}, "\n4\n5\n9\n\n", 5s,
                                   {{"COMSPEC", ""}, {"PATH", "/usr/bin:/bin"}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(count(run.output, menu_prompt), 3) << run.output;
        EXPECT_EQ(count(run.output, spell_prompt), 0);
    }
}

TEST(HubraLaunch, RunsThePogramBesideItselfFromAnyFolderWhateverItsName)
{
    // Quotes, blanks and a command substitution: if the folder's path were pasted unquoted into a
    // shell command, the command would break or create the file pwned.
    Folder f("dir with 'quote\" and $(touch pwned) space");
    for (const char* name : {"hubra", "sibra"}) {
        fs::copy_file(bin(name), f.path() / name);
    }
    fs::create_symlink("sibra", f.path() / "sibra.EXE");
    const auto run = run_piped({(f.path() / "hubra").string()}, "\n4\n5\n3\n10\nf\n9\n\n", 5s,
                               {{"PATH", "/usr/bin:/bin"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.output, "Tiro resistenza"), 1) << run.output;
    EXPECT_EQ(count(run.output, credits), 1);
    // The file would appear in whichever folder the shell ran, so both the test's current folder
    // and the program's are checked.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(f.path() / "pwned"));
}

// Bad input at the menu, through pipes: every case ends by itself, quickly,
// through the credits.
struct PipedCase {
    const char* name;
    std::string input;
    // One for the first menu and one more for each line refused before the 9 or the end of the
    // input.
    int menus;  // menu passes shown
};

class HubraPiped : public ::testing::TestWithParam<PipedCase> {};

// The interpreter script writes to the record only if something is started, so an empty record
// proves that no input was taken for options 1 to 8.
TEST_P(HubraPiped, EndsByItselfThroughTheCredits)
{
    const PipedCase& c = GetParam();
    Folder f("rec");
    f.script("interpreter", "printf '%s\\n' \"$*\" >> \"$RECORD\"\n");
    const auto run = run_piped({bin("hubra")}, c.input, 5s,
                               {{"COMSPEC", (f.path() / "interpreter").string()},
                                {"RECORD", (f.path() / "record").string()}});
    ASSERT_TRUE(run.finished) << "still running";
    EXPECT_EQ(f.slurp("record"), "") << "no program is started";
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.took, 2s);
    EXPECT_EQ(count(run.output, menu_prompt), c.menus);
    EXPECT_EQ(count(run.output, credits), 1);
    // Into a pipe no escape sequence may be written, nor may one arriving in the input be passed
    // on.
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

// "numbers_outside" has four refused lines and then 9, so five menus; in "end_after_a_selection"
// the 12 is refused and the second menu meets the end of input, so two. "empty" ends already at
// the title and still shows one menu and the credits. "huge" does not fit in 64 bits. "nul_bytes"
// gives its length of 6, because a string built from the bare literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Hubra, HubraPiped,
    ::testing::Values(PipedCase{"empty", "", 1}, PipedCase{"end_after_title", "\n", 1},
                      PipedCase{"end_after_a_selection", "\n12\n", 2},
                      PipedCase{"numbers_outside", "\n0\n10\n-1\n99\n9\n\n", 5},
                      PipedCase{"letters", "\nabc\nx 1\n-x\n+\n9\n\n", 5},
                      PipedCase{"huge", "\n99999999999999999999\n9\n\n", 2},
                      PipedCase{"megabyte_line", "\n" + std::string(1 << 20, 'z') + "\n9\n\n", 2},
                      PipedCase{"nul_bytes", std::string("\n\0\n9\n\n", 6), 2},
                      PipedCase{"invalid_utf8_and_escapes", "\n\xff\xfe\n\x1b[A\n9\n\n", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole road of one resistance roll from the menu, through a pipe.
TEST(HubraPiped, AStartedProgramGetsWhatTheMenuDidNotRead)
{
    // Both programs read the same pipe, so neither may read ahead: hubra takes the line with 4 and
    // leaves "5", "3", "10" and "f" for sibra, which must in turn leave the 9 for the menu. Input
    // buffered beyond the current line would be lost to the other program.
    const auto run = run_piped({bin("hubra")}, "\n4\n5\n3\n10\nf\n9\n\n", 5s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.output, "Tiro resistenza"), 1);
    EXPECT_EQ(count(run.output, menu_prompt), 2);
    EXPECT_EQ(count(run.output, credits), 1);
}

}  // namespace
