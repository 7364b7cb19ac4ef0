// The terminal given back exactly as it was found, from a terminal that is
// not in its default state (echo off, a raw mode, a hidden cursor, the
// alternate screen), on every way out: the end, "f", Ctrl-C, termination,
// hang-up, the end of input. A shell sets the state, notes `stty -g`, runs
// the program and says whether the modes came back the same; the cursor
// and the screen are read from the emulated terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/screen.hpp"
#include "screen/common.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

// One step of the way to a way out: wait for a text, then type or signal.
struct Step {
    std::string wait;
    std::string keys;  // typed once the text shows
    int sig = 0;       // or sent to the program
};

// A program and one way out of it.
struct Exit {
    const char* name;
    const char* program;
    std::vector<Step> steps;
};

const std::string& program_key = closing_prompt;

const std::vector<Step> sibra_to_key = {{spell_prompt, "5\r3\r10\r"}};
const std::vector<Step> kelto_to_key = {{what_prompt, "2\r"}, {roll_prompt, "50\r"}};

std::vector<Step> then(std::vector<Step> steps, Step last)
{
    steps.push_back(std::move(last));
    return steps;
}

const Exit exits[] = {
    {"hubra_end", "hubra", {{title_prompt, "\r"}, {menu_prompt, "9\r"}, {credits, "\r"}}},
    {"hubra_ctrl_c", "hubra", {{title_prompt, "\r"}, {menu_prompt, "\x03"}}},
    {"hubra_term_at_the_title", "hubra", {{title_prompt, "", SIGTERM}}},
    {"hubra_hang_up", "hubra", {{title_prompt, "\r"}, {menu_prompt, "", SIGHUP}}},
    {"hubra_end_of_input", "hubra", {{title_prompt, "\r"}, {menu_prompt, "\x04"}}},
    {"sibra_f", "sibra", then(sibra_to_key, {sibra_key, "f"})},
    {"sibra_ctrl_c_at_the_key", "sibra", then(sibra_to_key, {sibra_key, "\x03"})},
    {"sibra_ctrl_c", "sibra", {{spell_prompt, "\x03"}}},
    {"sibra_term_at_the_key", "sibra", then(sibra_to_key, {sibra_key, "", SIGTERM})},
    {"sibra_hang_up", "sibra", {{spell_prompt, "", SIGHUP}}},
    {"sibra_end_of_input", "sibra", {{spell_prompt, "\x04"}}},
    {"kelto_end", "kelto", then(kelto_to_key, {program_key, "f"})},
    {"kelto_f_at_a_question", "kelto", {{what_prompt, "f\r"}}},
    {"kelto_ctrl_c", "kelto", {{what_prompt, "\x03"}}},
    {"kelto_term_at_the_key", "kelto", then(kelto_to_key, {program_key, "", SIGTERM})},
    {"kelto_hang_up", "kelto", {{what_prompt, "", SIGHUP}}},
    {"kelto_end_of_input_at_the_key", "kelto", then(kelto_to_key, {program_key, "\x04"})},
    // Esc at a typed answer, which the line mode ends at once, then at a key.
    {"kelto_escape_then_f",
     "kelto",
     {{what_prompt, "2"}, {roll_prompt, "12\x1b"}, {what_prompt, "1"}, {kind_prompt, "\x1b"}, {what_prompt, "f"}}},
    {"kelto_end_of_input_at_a_line", "kelto", {{what_prompt, "2"}, {roll_prompt, "\x04"}}},
};

void PrintTo(const Exit& exit, std::ostream* os) { *os << exit.name; }

using RestoreCase = std::tuple<TerminalStart, Exit>;

class Restore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(Restore, TheTerminalIsGivenBackAsItWasFound)
{
    const auto& [start, exit] = GetParam();
    // Ctrl-C reaches the shell too: a trap (not ignored, which the
    // program would inherit) keeps it going. The verdict starts at the
    // line's first column: what the shell says of a program ended by a
    // signal is written while the modes may be raw, and leaves the cursor
    // where that line's length (the program's path) puts it.
    const std::string script = "trap true INT; printf 'SCHERMO DELLA SHELL\\r\\n'; " + start.setup +
                               "; prima=$(stty -g); \"$0\"; dopo=$(stty -g); stty sane; "
                               "if [ \"$prima\" = \"$dopo\" ]; then printf '\\rMODI UGUALI\\n'; "
                               "else printf '\\r'; echo \"MODI DIVERSI $prima $dopo\"; fi; read x";
    Terminal t(Options{.argv = {"/bin/bash", "--norc", "-c", script, bin(exit.program)}, .unset = {"COMSPEC"}});
    for (const Step& step : exit.steps) {
        ASSERT_TRUE(t.wait_for(step.wait)) << step.wait << "\n" << t.text();
        t.settle();
        if (step.sig != 0) {
            const std::vector<pid_t> program = children_of(t.pid());
            ASSERT_EQ(program.size(), 1u);
            ASSERT_EQ(::kill(program[0], step.sig), 0);
        } else {
            t.send(step.keys);
        }
    }
    ASSERT_TRUE(t.wait_until([&] { return t.find_row("UGUALI") != 0 || t.find_row("DIVERSI") != 0; })) << t.text();
    t.settle();
    expect_given_back(t, start);
    if (!start.alternate_screen) {
        EXPECT_LE(t.find_row("UGUALI"), 4) << "the shell writes under its own lines\n" << t.text();
    }
    t.send("\r");
    EXPECT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Restore, Restore, ::testing::Combine(::testing::ValuesIn(terminal_starts), ::testing::ValuesIn(exits)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Every signal that ends a program by default and that it can catch, sent
// from outside while kelto waits at a question: the terminal is given back
// first, and the program ends by that very signal, so that the shell sees
// it (its status is 128 and the signal's number).
struct Ending {
    const char* name;
    int sig;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending endings[] = {
    {"usr1", SIGUSR1},     {"usr2", SIGUSR2},     {"alarm", SIGALRM},          {"virtual_alarm", SIGVTALRM},
    {"profile", SIGPROF},  {"trap", SIGTRAP},     {"stack_fault", SIGSTKFLT},  {"power", SIGPWR},
    {"poll", SIGPOLL},     {"quit", SIGQUIT},     {"real_time_first", SIGRTMIN}, {"real_time_last", SIGRTMAX},
};

using EndingCase = std::tuple<TerminalStart, Ending>;

class EndingSignal : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingSignal, GivesTheTerminalBackThenEndsByIt)
{
    const auto& [start, ending] = GetParam();
    const std::string script = "printf 'SCHERMO DELLA SHELL\\r\\n'; " + start.setup +
                               "; prima=$(stty -g); \"$0\"; stato=$?; dopo=$(stty -g); stty sane; "
                               "if [ \"$prima\" = \"$dopo\" ]; then printf '\\rMODI UGUALI '; "
                               "else printf '\\r'; echo \"MODI DIVERSI $prima $dopo\"; fi; echo \"STATO $stato\"; read x";
    Terminal t(Options{.argv = {"/bin/dash", "-c", script, bin("kelto")}, .unset = {"COMSPEC"}});
    ASSERT_TRUE(t.wait_for(what_prompt)) << t.text();
    t.settle();
    const std::vector<pid_t> program = children_of(t.pid());
    ASSERT_EQ(program.size(), 1u);
    ASSERT_EQ(::kill(program[0], ending.sig), 0);
    ASSERT_TRUE(t.wait_for("STATO")) << t.text();
    t.settle();
    expect_given_back(t, start);
    EXPECT_NE(t.find_row("STATO " + std::to_string(128 + ending.sig)), 0) << t.text();
    t.send("\r");
    EXPECT_TRUE(t.wait_exit());
}

INSTANTIATE_TEST_SUITE_P(Restore, EndingSignal,
                         ::testing::Combine(::testing::Values(terminal_starts[0], terminal_starts[3]),
                                            ::testing::ValuesIn(endings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
