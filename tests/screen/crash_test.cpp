// A fatal error gives the terminal back as it was found, screen included,
// then ends the program as the error would have: a fault, an abort, an
// exception that nobody caught (tests/crash/crash.cpp falls so once it has
// taken the terminal), and the suite's programs killed by such a signal at
// a question. A shell sets the terminal's state, notes `stty -g`, runs the
// program, and says whether the modes came back the same and the status it
// ended with; the cursor and the screen are read from the emulated terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/screen.hpp"
#include "screen/common.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

// The states the program is started from: those of every way out, a
// plain one, and a terminal larger than the screen, whose rows the
// program limits to its own.
std::vector<TerminalStart> starts()
{
    std::vector<TerminalStart> all = {{"plain", "true", false, false}};
    all.insert(all.end(), terminal_starts.begin(), terminal_starts.end());
    all.push_back({"larger_terminal", "true", false, false, 31, 100});
    return all;
}

// A program and how it falls: by itself once it has a number, or by a
// signal sent once its question shows.
struct Fall {
    const char* name;
    std::vector<std::string> argv;  // the program and its arguments
    std::string wait;               // the question
    std::string keys;               // typed at it
    int sig;                        // or sent to it
    int status;                     // what the shell sees: 128 + the signal
    std::string says = {};          // and on its screen, after
};

#ifdef ZEDUL_CRASH_PROGRAM
const std::string crash = ZEDUL_CRASH_PROGRAM;
#endif

const std::string number = "Un numero:";
const std::string uncaught = "terminate called after throwing an instance of ";

std::vector<Fall> falls()
{
    std::vector<Fall> all = {
        {"segv", {crash, "segv"}, number, "1\r", 0, 128 + SIGSEGV},
        {"stack_overflow", {crash, "stack_overflow"}, number, "1\r", 0, 128 + SIGSEGV},
        {"fpe", {crash, "fpe"}, number, "1\r", 0, 128 + SIGFPE},
        {"ill", {crash, "ill"}, number, "1\r", 0, 128 + SIGILL},
        {"bus", {crash, "bus"}, number, "1\r", 0, 128 + SIGBUS},
        {"abort", {crash, "abort"}, number, "1\r", 0, 128 + SIGABRT},
        {"bad_alloc", {crash, "bad_alloc"}, number, "1\r", 0, 128 + SIGABRT, uncaught + "'std::bad_alloc'"},
        {"exception", {crash, "exception"}, number, "1\r", 0, 128 + SIGABRT, "what():"},
        {"sibra_segv_at_the_key", {bin("sibra")}, sibra_key, "", SIGSEGV, 128 + SIGSEGV},
        {"sibra_abort_at_a_number", {bin("sibra")}, spell_prompt, "", SIGABRT, 128 + SIGABRT},
        {"kelto_bus_at_a_key", {bin("kelto")}, what_prompt, "", SIGBUS, 128 + SIGBUS},
        {"kelto_segv_at_the_roll", {bin("kelto")}, roll_prompt, "", SIGSEGV, 128 + SIGSEGV},
        {"hubra_abort_at_the_menu", {bin("hubra")}, menu_prompt, "", SIGABRT, 128 + SIGABRT},
    };
    return all;
}

// The keys that bring a program to its question.
std::vector<std::pair<std::string, std::string>> way_to(const Fall& fall)
{
    if (fall.wait == sibra_key) {
        return {{spell_prompt, "5\r"}, {victim_prompt, "3\r"}, {bonus_prompt, "10\r"}};
    }
    if (fall.wait == roll_prompt) {
        return {{what_prompt, "2"}};
    }
    if (fall.wait == menu_prompt) {
        return {{title_prompt, "\r"}};
    }
    return {};
}

void PrintTo(const Fall& fall, std::ostream* os) { *os << fall.name; }

using CrashCase = std::tuple<TerminalStart, Fall>;

class Crash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(Crash, TheTerminalIsGivenBackAndTheStatusIsTheSignals)
{
    const auto& [start, fall] = GetParam();
    // The verdict starts at the line's first column: what the shell says of
    // a program ended by a signal is written while the modes may be raw.
    const std::string script = "printf 'SCHERMO DELLA SHELL\\r\\n'; " + start.setup +
                               "; prima=$(stty -g); \"$@\"; stato=$?; dopo=$(stty -g); stty sane; "
                               "printf '\\rSTATO %s\\n' \"$stato\"; "
                               "if [ \"$prima\" = \"$dopo\" ]; then printf 'MODI UGUALI\\n'; "
                               "else echo \"MODI DIVERSI $prima $dopo\"; fi; read x; "
                               "for i in $(seq 1 40); do echo riga $i; done; read y";
    std::vector<std::string> argv = {"/bin/bash", "--norc", "-c", script, "shell"};
    argv.insert(argv.end(), fall.argv.begin(), fall.argv.end());
    Terminal t(Options{.argv = argv, .unset = {"COMSPEC"}, .rows = start.rows, .cols = start.cols});
    for (const auto& [prompt, keys] : way_to(fall)) {
        ASSERT_TRUE(t.wait_for(prompt)) << prompt << "\n" << t.text();
        t.settle();
        t.send(keys);
    }
    ASSERT_TRUE(t.wait_for(fall.wait)) << fall.wait << "\n" << t.text();
    t.settle();
    if (fall.sig != 0) {
        const std::vector<pid_t> program = children_of(t.pid());
        ASSERT_EQ(program.size(), 1u);
        ASSERT_EQ(::kill(program[0], fall.sig), 0);
    } else {
        t.send(fall.keys);
    }
    ASSERT_TRUE(t.wait_until([&] { return t.find_row("UGUALI") != 0 || t.find_row("DIVERSI") != 0; })) << t.text();
    t.settle();
    EXPECT_NE(t.find_row("STATO " + std::to_string(fall.status)), 0) << "the shell sees the signal\n" << t.text();
    expect_given_back(t, start);
    if (!start.alternate_screen) {
        EXPECT_EQ(t.find_row(fall.wait), 0) << "nothing of the program's screen\n" << t.text();
    }
    if (!fall.says.empty()) {
        EXPECT_NE(t.find_row(fall.says), 0) << "what was thrown, on the screen given back\n" << t.text();
    }
    // The attributes plain again: what the shell writes has the default colour.
    const int verdict = t.find_row("STATO");
    ASSERT_NE(verdict, 0);
    EXPECT_EQ(t.fg(verdict, 1), -1) << t.text();
    // The rows the program limited scroll again: the shell's lines that
    // follow scroll the whole window, its first line too.
    t.send("\r");
    ASSERT_TRUE(t.wait_for("riga 40")) << t.text();
    t.settle();
    EXPECT_EQ(t.find_row("SCHERMO DELLA SHELL"), 0) << "scrolled off the whole window\n" << t.text();
    EXPECT_EQ(t.find_row("riga 40"), t.rows() - 1) << t.text();
    t.send("\r");
    EXPECT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Crash, Crash, ::testing::Combine(::testing::ValuesIn(starts()), ::testing::ValuesIn(falls())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
