// What the screen shows of the answers typed, with the output on the
// terminal and with the output piped (`kelto | cat`, answers typed on the
// terminal, no escape sequence written): keys typed in one burst show the
// number used on its question's line, and a question waiting when Ctrl-Z
// stopped the program is shown again after `fg`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen.hpp"
#include "screen/common.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

// Where the program's output goes.
struct Output {
    const char* name;
    bool piped;
};

const Output outputs[] = {{"on_the_terminal", false}, {"piped", true}};

void PrintTo(const Output& o, std::ostream* os) { *os << o.name; }

// A shell with job control running the program ($0), its output through
// cat when piped; with stop, once the job stops it says so, reads a line
// and brings the job back.
Options shell(const Output& output, const std::string& program, bool stop = false)
{
    const std::string job = output.piped ? "\"$0\" | cat" : "\"$0\"";
    const std::string then = stop ? "; echo FERMO; read x; fg" : "";
    return Options{.argv = {"/bin/bash", "--norc", "-c", "set -m; " + job + then, bin(program)}, .unset = {"COMSPEC"}};
}

// The last row of the screen that holds text.
std::string last_row(const Terminal& t)
{
    for (int r = t.rows(); r >= 1; --r) {
        if (!t.row(r).empty()) {
            return t.row(r);
        }
    }
    return {};
}

class Echo : public ::testing::TestWithParam<Output> {};

// The severity and the roll typed in one burst: the severity takes its key,
// the roll question shows the whole number it goes on with, before Enter.
TEST_P(Echo, KeysTypedInOneBurstShowTheNumberUsed)
{
    Terminal t(shell(GetParam(), "kelto"));
    ASSERT_TRUE(t.wait_for(what_prompt)) << t.text();
    t.send("1");
    ASSERT_TRUE(t.wait_for(kind_prompt)) << t.text();
    t.send("1");
    ASSERT_TRUE(t.wait_for(severity_prompt)) << t.text();
    t.settle();
    t.send("e90");
    ASSERT_TRUE(t.wait_for(roll_prompt)) << t.text();
    t.settle();
    const int row = t.find_row(roll_prompt);
    EXPECT_EQ(t.row(row), std::string(21, ' ') + roll_prompt + std::string(6, ' ') + "90") << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_for("Tiro 90, gravità 'E' +20 = 110")) << t.text();
    ASSERT_TRUE(t.wait_for(closing_prompt)) << t.text();
    if (GetParam().piped) {
        EXPECT_EQ(count(t.output(), "90"), 2) << "the answer shown once, beside its question, and in the working\n"
                                              << t.output();
        // The Enter typed after the burst, the terminal echoes: the box
        // stands where it stands after an answer typed key by key.
        EXPECT_EQ(t.find_row("┌"), t.find_row(roll_prompt) + 4) << t.text();
    }
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// A question and the program that asks it: typed to reach it, the prompt
// that waits when Ctrl-Z comes, the answer after fg and what it shows.
struct Pending {
    const char* name;
    const char* program;
    std::vector<std::string> before;  // keys typed, each once the last has been taken
    std::string prompt;
    std::string answer;
    std::string shows;
    std::string end;
};

const Pending pendings[] = {
    {"kelto_key", "kelto", {"1", "1"}, severity_prompt, "e", roll_prompt, "f\r"},
    {"kelto_roll", "kelto", {"1", "1", "e"}, roll_prompt, "55\r", "Tiro 55, gravità 'E' +20 = 75", "f"},
    {"sibra_number", "sibra", {"5\r"}, victim_prompt, "3\r10\r", sibra_key, "f"},
};

void PrintTo(const Pending& p, std::ostream* os) { *os << p.name; }

using StopCase = std::tuple<Output, Pending>;

class StopAtAQuestion : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopAtAQuestion, TheQuestionIsShownAgainAfterFg)
{
    const auto& [output, pending] = GetParam();
    Terminal t(shell(output, pending.program, true));
    for (const std::string& keys : pending.before) {
        t.settle();
        t.send(keys);
    }
    ASSERT_TRUE(t.wait_until([&] { return last_row(t).find(pending.prompt) != std::string::npos; })) << t.text();
    t.settle();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("FERMO", 3s)) << "the shell's prompt comes back\n" << t.text();
    EXPECT_EQ(count(t.output(), pending.prompt), 1) << t.output();
    t.settle();
    t.send("\r");
    // fg names the job it brings back; the question comes under that line.
    ASSERT_TRUE(t.wait_until([&] { return last_row(t).find(pending.prompt) != std::string::npos; }))
        << "the question waiting is shown again\n"
        << t.text();
    if (output.piped) {
        EXPECT_EQ(count(t.output(), pending.prompt), 2) << t.output();
    } else {
        EXPECT_TRUE(t.alternate_screen());
    }
    t.settle();
    t.send(pending.answer);
    ASSERT_TRUE(t.wait_for(pending.shows)) << t.text();
    t.settle();
    t.send(pending.end);
    ASSERT_TRUE(t.wait_exit()) << t.text();
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Echo, Echo, ::testing::ValuesIn(outputs), [](const auto& info) {
    return std::string(info.param.name);
});

INSTANTIATE_TEST_SUITE_P(Echo, StopAtAQuestion, ::testing::Combine(::testing::ValuesIn(outputs), ::testing::ValuesIn(pendings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
