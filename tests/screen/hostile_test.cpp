// The console under hostile use, each case as a user met it:
// job control from a shell, closed descriptors, typed-ahead lines,
// folders, terminals larger than the screen, modes left by a program,
// redraws while typing, long lines and sockets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

const std::string menu_title = std::string(24, ' ') + "║   Menù principale funzioni   ║";
const std::string& program_key = closing_prompt;

// A shell with job control running `script`, the program's path as $0.
Options job_shell(const std::string& script, const std::string& program)
{
    return Options{.argv = {"/bin/bash", "--norc", "-c", "set -m; " + script, bin(program)}, .unset = {"COMSPEC"}};
}

void to_the_menu(Terminal& t)
{
    ASSERT_TRUE(t.wait_for(title_prompt)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.settle();
}

// ---- 1: kill %1 after Ctrl-Z in a program started from the menu --------------

// The menu, continued in the background with a request to end, never hands
// the terminal to its program: the shell keeps the foreground and reads on.
TEST(Hostile1, KillAfterCtrlZInAStartedProgramLeavesTheShellTheTerminal)
{
    Terminal t(job_shell("\"$0\"; echo FERMO; kill %1; wait; echo VIVO; read x; echo \"LETTO $x\"", "hubra"));
    to_the_menu(t);
    t.send("4\r");
    ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.settle();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("VIVO")) << t.text();
    t.settle();
    t.send("ciao\r");
    EXPECT_TRUE(t.wait_for("LETTO ciao", 3s)) << "the shell reads the terminal again\n" << t.text();
    EXPECT_TRUE(line_mode_with_echo(t));
    EXPECT_FALSE(t.alternate_screen());
}

// bg after Ctrl-Z: the menu stops again in the background (it needs the
// terminal) and goes on, with its program, at fg.
TEST(Hostile1, BgAfterCtrlZInAStartedProgramWaitsForFg)
{
    Terminal t(job_shell("\"$0\"; echo FERMO; bg; sleep 0.5; echo SFONDO; read x; fg", "hubra"));
    to_the_menu(t);
    t.send("4\r");
    ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.send("5\r");
    ASSERT_TRUE(t.wait_for(victim_prompt)) << t.text();
    t.settle();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("SFONDO")) << t.text();
    t.settle();
    EXPECT_FALSE(t.alternate_screen()) << "nothing drawn while the shell has the terminal";
    EXPECT_TRUE(line_mode_with_echo(t));
    t.send("\r");
    ASSERT_TRUE(t.wait_until([&] { return t.alternate_screen() && t.find_row(victim_prompt) == 13; })) << t.text();
    t.send("3\r10\r");
    ASSERT_TRUE(t.wait_for(sibra_key)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// ---- 2: standard input closed -------------------------------------------------

class Hostile2 : public ::testing::TestWithParam<const char*> {};

TEST_P(Hostile2, ClosedInputIsTheEndOfInput)
{
    Terminal t(Options{.argv = {"/bin/sh", "-c", "\"$0\" <&-; echo \"FINE $?\"", bin(GetParam())}});
    EXPECT_TRUE(t.wait_for("FINE 0", 3s)) << t.text();
    EXPECT_TRUE(t.wait_exit());
    EXPECT_TRUE(line_mode_with_echo(t));
}

INSTANTIATE_TEST_SUITE_P(Hostile, Hostile2,
                         ::testing::Values("hubra", "sibra", "kelto", "varno", "drumo", "pelum", "tasko", "wendo",
                                           "zolti"));

// The same with the output or the errors closed: the program still runs.
TEST(Hostile2, ClosedOutputOrErrorsChangeNothingOfTheInput)
{
    zedul::testing::PipedRun run =
        zedul::testing::run_piped({"/bin/sh", "-c", "\"$0\" 2>&-", bin("sibra")}, "5\n3\n10\nf\n");
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Tiro resistenza"), std::string::npos) << run.output;
}

// ---- 3: lines typed ahead during a key prompt -----------------------------------

// A burst typed at the title: the menu takes its selection, kelto the rest;
// after "f" nothing held back starts kelto again.
TEST(Hostile3, LinesTypedAheadAtTheTitleGoToTheStartedProgram)
{
    Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}});
    ASSERT_TRUE(t.wait_for(title_prompt));
    t.settle();
    t.send("\r1\r1\r1\ra\r50\r");
    ASSERT_TRUE(t.wait_for(program_key)) << "kelto got every answer\n" << t.text();
    EXPECT_NE(t.find_row("Tiro 50"), 0) << t.text();
    t.settle();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.settle(300ms);
    EXPECT_EQ(t.row(7), menu_title) << "no selection held back starts kelto again\n" << t.text();
    EXPECT_EQ(t.find_row(what_prompt), 0) << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
}

// At zolti's closing prompt "f", then the menu's selection and sibra's
// first answer: sibra asks its second question, and nothing else starts.
TEST(Hostile3, LinesTypedAheadAtAClosingPromptGoToTheNextProgram)
{
    Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}});
    to_the_menu(t);
    t.send("8\r");
    ASSERT_TRUE(t.wait_for("Quale tiro:")) << t.text();
    t.send("1\r");
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.settle();
    t.send("f4\r5\r");
    ASSERT_TRUE(t.wait_for(victim_prompt)) << "sibra took the 5\n" << t.text();
    t.settle(300ms);
    EXPECT_EQ(t.find_row(spell_prompt), 10) << t.text();
    t.send("3\r10\r");
    ASSERT_TRUE(t.wait_for(sibra_key)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.settle(300ms);
    EXPECT_EQ(t.row(7), menu_title) << "pelum is not started unasked\n" << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
}

// ---- 4: a ':' folder that can be entered but not read --------------------------

// Root reads every folder: as root the menu runs as an unprivileged user
// on a folder of mode 711; otherwise as ourselves, on one of mode 311
// (its owner may enter it and not read it).
TEST(Hostile4, FolderOfMode711WithAColonStartsTheProgramBesideTheMenu)
{
    const bool root = ::geteuid() == 0;
    Folder f("a:b");
    for (const char* name : {"hubra", "sibra"}) {
        fs::copy_file(bin(name), f.path() / name);
        fs::permissions(f.path() / name, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                             fs::perms::group_read | fs::perms::others_read);
    }
    fs::create_symlink("sibra", f.path() / "sibra.EXE");
    const auto enter_only = root ? fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec
                                 : fs::perms::owner_write | fs::perms::owner_exec;
    fs::permissions(f.base(), enter_only);
    fs::permissions(f.path(), enter_only);
    std::vector<std::string> argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    if (!root) {
        argv.clear();
    }
    argv.push_back((f.path() / "hubra").string());
    Terminal t(Options{.argv = argv, .unset = {"COMSPEC"}});
    to_the_menu(t);
    t.send("4\r");
    EXPECT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.send("\x03");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
}

// ---- 5: started in the background -------------------------------------------------

struct BackgroundCase {
    const char* program;
    std::string first;  // on the first screen
};

class Hostile5 : public ::testing::TestWithParam<BackgroundCase> {};

// Nothing is written, no mode changed, while the shell has the terminal;
// at fg the program draws and runs.
TEST_P(Hostile5, StartedInTheBackgroundTouchesNothingUntilFg)
{
    Terminal t(job_shell("\"$0\" & sleep 0.5; echo SFONDO; read x; fg", GetParam().program));
    ASSERT_TRUE(t.wait_for("SFONDO")) << t.text();
    t.settle(300ms);
    EXPECT_FALSE(t.alternate_screen()) << t.text();
    EXPECT_EQ(count(t.output(), "\x1b["), 0) << "no escape sequence before fg";
    EXPECT_TRUE(line_mode_with_echo(t));
    t.send("\r");
    ASSERT_TRUE(t.wait_until([&] { return t.alternate_screen() && t.find_row(GetParam().first) != 0; }))
        << t.text();
    t.send("\x03");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
}

INSTANTIATE_TEST_SUITE_P(Hostile, Hostile5,
                         ::testing::Values(BackgroundCase{"hubra", title_prompt}, BackgroundCase{"sibra", spell_prompt},
                                           BackgroundCase{"kelto", what_prompt}),
                         [](const auto& info) { return std::string(info.param.program); });

// ---- 6: Ctrl-Z, then bg or kill %1 ------------------------------------------------

struct StopCase {
    const char* name;
    std::string after_stop;  // what the shell does once the program has stopped
};

class Hostile6 : public ::testing::TestWithParam<StopCase> {};

// The program, stopped at a key prompt, continued in the background: it
// neither takes its modes back nor draws while the shell has the terminal.
TEST_P(Hostile6, ContinuedInTheBackgroundTouchesNothing)
{
    Terminal t(job_shell("\"$0\"; echo FERMO; " + GetParam().after_stop + "; sleep 0.5; echo DOPO; read x",
                         "sibra"));
    ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.send("5\r3\r10\r");
    ASSERT_TRUE(t.wait_for(sibra_key)) << t.text();
    t.settle();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("FERMO")) << t.text();
    const std::size_t stopped_at = t.output().size();
    ASSERT_TRUE(t.wait_for("DOPO")) << t.text();
    t.settle(300ms);
    EXPECT_TRUE(line_mode_with_echo(t)) << "the shell's modes stand";
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_EQ(count(t.output().substr(stopped_at), "\x1b["), 0) << "nothing drawn after the stop";
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Hostile, Hostile6,
                         ::testing::Values(StopCase{"kill", "kill %1; wait"}, StopCase{"bg", "bg"},
                                           StopCase{"continue", "kill -CONT %1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 7: hubra | cat, Ctrl-Z in the started program --------------------------------

TEST(Hostile7, CtrlZInAProgramStartedFromAPipedMenuStopsTheWholeJob)
{
    Terminal t(job_shell("\"$0\" | cat; echo FERMO; read x; fg", "hubra"));
    ASSERT_TRUE(t.wait_for(title_prompt)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.send("4\r");
    ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.settle();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("FERMO", 3s)) << "the shell's prompt comes back\n" << t.text();
    t.send("\r");
    // fg names the job it brings back.
    ASSERT_TRUE(t.wait_until([&] { return count(t.output(), "\"$0\" | cat") >= 2; })) << t.text();
    t.settle();
    t.send("5\r");
    ASSERT_TRUE(t.wait_until([&] { return count(t.output(), victim_prompt) == 1; })) << t.text();
    t.send("3\r");
    ASSERT_TRUE(t.wait_until([&] { return count(t.output(), bonus_prompt) == 1; })) << t.text();
    t.send("10\r");
    ASSERT_TRUE(t.wait_for(sibra_key)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_until([&] { return count(t.output(), menu_prompt) >= 2; })) << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// ---- 8: piped input, a terminal larger than the screen --------------------------

struct SizeCase {
    const char* name;
    int rows, cols;
};

class Hostile8 : public ::testing::TestWithParam<SizeCase> {};

// The result stays where it was drawn; the shell writes below it, from
// the first column.
TEST_P(Hostile8, TheShellWritesBelowTheResultInColumn1)
{
    const SizeCase& c = GetParam();
    Terminal t(Options{.argv = {"/bin/sh", "-c", "printf '5\\n3\\n10\\nf\\n' | \"$0\"; echo DOPO", bin("sibra")},
                       .rows = c.rows,
                       .cols = c.cols});
    ASSERT_TRUE(t.wait_exit()) << t.text();
    const int result = t.find_row("Tiro resistenza");
    const int prompt = t.find_row(sibra_key);
    const int after = t.find_row("DOPO");
    ASSERT_NE(result, 0) << t.text();
    ASSERT_NE(prompt, 0) << t.text();
    EXPECT_GT(after, prompt) << t.text();
    EXPECT_EQ(t.row(after), "DOPO") << t.text();
}

INSTANTIATE_TEST_SUITE_P(Hostile, Hostile8,
                         ::testing::Values(SizeCase{"wider", 25, 100}, SizeCase{"taller", 40, 80},
                                           SizeCase{"larger", 40, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 9: modes a started program leaves --------------------------------------------

// The line-drawing set, insert, origin mode, no autowrap, mouse tracking,
// application cursor keys and keypad: the menu is drawn as ever, and the
// terminal is told every mode's default.
TEST(Hostile9, TakingTheTerminalBackResetsTheModesAProgramLeft)
{
    Folder f("modes");
    f.script("interpreter",
             "printf '\\033(0\\033)0\\016\\033[4h\\033[5;20r\\033[?6h\\033[?7l\\033[?1000h\\033[?1002h"
             "\\033[?1006h\\033[?1h\\033=\\033[?2004hFATTO'\n");
    Terminal t(Options{.argv = {bin("hubra")}, .env = {{"COMSPEC", (f.path() / "interpreter").string()}}});
    to_the_menu(t);
    t.send("4\r");
    ASSERT_TRUE(t.wait_until([&] { return t.output().find("FATTO") != std::string::npos; })) << t.text();
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(menu_prompt) == 20; })) << t.text();
    t.settle();
    EXPECT_EQ(t.row(7), menu_title) << t.text();
    EXPECT_EQ(t.row(10), std::string(25, ' ') + ">  1: Attacco con armi       <") << t.text();
    EXPECT_EQ(t.row(20), std::string(30, ' ') + menu_prompt) << t.text();
    const std::string after = t.output().substr(t.output().find("FATTO"));
    for (const char* reset : {"\x1b(B", "\x1b)B", "\x0f", "\x1b[4l", "\x1b[?6l", "\x1b[?7h", "\x1b[?1000l",
                              "\x1b[?1002l", "\x1b[?1006l", "\x1b[?1l", "\x1b>", "\x1b[?2004l"}) {
        std::string shown;
        for (char ch : std::string(reset)) {
            shown += ch == '\x1b' ? std::string("ESC") : std::string(1, ch);
        }
        EXPECT_NE(after.find(reset), std::string::npos) << shown;
    }
    t.send("9\r");
    ASSERT_TRUE(t.wait_for(credits)) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
}

// ---- 10: a redraw while an answer is being typed ---------------------------------

struct TypingCase {
    const char* name;
    std::string before;  // typed before the resize, without Enter
    std::string after;   // typed after it, Enter included
    std::string shown;   // the answer on the prompt's line
    std::string next;    // what shows on the line under the prompt
};

class Hostile10 : public ::testing::TestWithParam<TypingCase> {};

// The part typed before the resize shows again after the prompt and is
// read once; a refusal goes on the line under the answer.
TEST_P(Hostile10, ARedrawShowsTheTextBeingTyped)
{
    const TypingCase& c = GetParam();
    Terminal t(Options{.argv = {bin("sibra")}});
    ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.settle();
    t.send(c.before);
    ASSERT_TRUE(t.wait_until([&] { return t.row(10) == std::string(21, ' ') + spell_prompt + " " + c.before; }));
    t.resize(30, 100);
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(spell_prompt) == 12; })) << t.text();
    t.settle();
    EXPECT_EQ(t.row(12), std::string(31, ' ') + spell_prompt + " " + c.before) << t.text();
    EXPECT_EQ(t.cursor(), std::make_pair(12, 70 + static_cast<int>(c.before.size())));
    t.send(c.after);
    ASSERT_TRUE(t.wait_until([&] { return t.row(13).find(c.next) != std::string::npos; })) << t.text();
    t.settle();
    EXPECT_EQ(t.row(12), std::string(31, ' ') + spell_prompt + " " + c.shown) << t.text();
    t.send("\x03");
    ASSERT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, Hostile10,
    ::testing::Values(TypingCase{"accepted", "1", "2\r", "12", ""},
                      TypingCase{"refused", "ab", "c\r", "abc", "Livello non valido"},
                      TypingCase{"too_large", "1", "6\r", "16", "Livello non valido"}),
    [](const auto& info) { return std::string(info.param.name); });

// A user who, after the redraw, types what the screen does not show of
// the answer 12 gives 12, not a doubled 112.
TEST(Hostile10, AnAnswerFinishedAfterARedrawIsReadOnce)
{
    Terminal t(Options{.argv = {bin("sibra")}});
    ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.settle();
    t.send("1");
    t.settle();
    t.resize(30, 100);
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(spell_prompt) == 12; })) << t.text();
    t.settle();
    const std::string shown = t.row(12).substr(std::min(t.row(12).size(), 31 + spell_prompt.size() + 1));
    ASSERT_TRUE(std::string("12").starts_with(shown)) << t.text();
    t.send(std::string("12").substr(shown.size()) + "\r");
    ASSERT_TRUE(t.wait_for(victim_prompt)) << t.text();
    t.settle();
    EXPECT_EQ(t.find_row(victim_prompt), 15) << t.text();
    EXPECT_EQ(t.find_row("non valido"), 0) << t.text();
    t.send("12\r0\r");
    ASSERT_TRUE(t.wait_for(sibra_key)) << t.text();
    EXPECT_NE(t.find_row("Tiro resistenza"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

// ---- 11: long lines, and input from a socket ---------------------------------------

// sibra's and the menu's numbers skip blanks and line ends, as ever, so
// 1,100 blanks then 5 are 5; kelto refuses a line over 1024 bytes.
TEST(Hostile11, SibraSkipsBlanksPastAnyLineLengthKeltoRefusesALongLine)
{
    const std::string blanks(1100, ' ');
    auto sibra = zedul::testing::run_piped({bin("sibra")}, blanks + "5\n3\n" + blanks + "\n\n10\nf\n");
    EXPECT_TRUE(sibra.finished);
    EXPECT_EQ(count(sibra.output, "Tiro resistenza"), 1) << sibra.output;
    EXPECT_EQ(count(sibra.output, spell_prompt), 1) << "no answer refused\n" << sibra.output;
    EXPECT_EQ(count(sibra.output, "non valido"), 0) << sibra.output;
    auto kelto = zedul::testing::run_piped({bin("kelto")}, "2\n" + blanks + "50\n50\nf\n");
    EXPECT_TRUE(kelto.finished);
    EXPECT_EQ(count(kelto.output, roll_prompt), 2) << "the long line is refused, the roll asked again\n"
                                                    << kelto.output;
}

// What a program runs on when its input is a socket.
struct SocketRun {
    bool finished = false;
    int status = -1;
    std::chrono::milliseconds took{};
    std::string rest;  // what is left on the socket for the next reader
};

SocketRun run_on_socket(const std::string& program, const std::string& input, std::chrono::milliseconds limit)
{
    using clock = std::chrono::steady_clock;
    SocketRun run;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        return run;
    }
    const auto start = clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(sv[1], 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::thread writer([&] {
        std::size_t at = 0;
        while (at < input.size()) {
            const ssize_t n = ::write(sv[0], input.data() + at, input.size() - at);
            if (n <= 0) {
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        ::shutdown(sv[0], SHUT_WR);
    });
    int status = 0;
    while (clock::now() - start < limit) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.finished = true;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
    if (!run.finished) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    writer.join();
    char buffer[4096];
    for (ssize_t n; (n = ::recv(sv[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
        run.rest.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(sv[0]);
    ::close(sv[1]);
    return run;
}

// Read in blocks, not a byte at a time; only what is consumed is taken.
TEST(Hostile11, ASocketIsLookedIntoInBlocksAndKeepsTheRest)
{
    // Megabytes of blank lines before the answers: a byte at a time took
    // more than a second for each.
    const std::string input = std::string(8 << 20, '\n') + "5\n3\n10\nf\nresto\n";
    const SocketRun run = run_on_socket(bin("sibra"), input, 20s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.took, 4s);
    EXPECT_EQ(run.rest, "resto\n") << "what sibra did not consume stays for the next reader";
}

}  // namespace
