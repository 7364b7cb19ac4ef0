// sibra on a real terminal emulator and through pipes.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "piped.hpp"
#include "support/screen.hpp"
#include "screen/common.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

const std::string pad(21, ' ');
const std::string& key_prompt = sibra_key;
constexpr int blue = 4;  // palette index of SGR 34
constexpr int red = 1;   // SGR 31

Options sibra() { return Options{.argv = {bin("sibra")}}; }

// Answers the three prompts, each once it shows.
void answer(Terminal& t, const std::string& la, const std::string& ld, const std::string& b)
{
    ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
    t.send(la + "\r");
    ASSERT_TRUE(t.wait_for(victim_prompt)) << t.text();
    t.send(ld + "\r");
    ASSERT_TRUE(t.wait_for(bonus_prompt)) << t.text();
    t.send(b + "\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
}

TEST(SibraScreen, PromptsStandOnTheirRowsAndAnswersInColumn60)
{
    Terminal t(sibra());
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.settle();
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_EQ(t.row(10), pad + spell_prompt);
    EXPECT_EQ(t.cursor(), std::make_pair(10, 60));
    EXPECT_EQ(t.fg(10, 22), blue);
    EXPECT_EQ(t.fg(1, 1), blue) << "the cleared screen is blue";
    EXPECT_EQ(t.bg(1, 1), -1) << "the background is never touched";
    t.send("5\r");
    ASSERT_TRUE(t.wait_for(victim_prompt));
    t.settle();
    // The echo of Enter ends the answer's line; the prompt's own two line breaks follow.
    EXPECT_EQ(t.row(13), pad + victim_prompt);
    EXPECT_EQ(t.cursor(), std::make_pair(13, 60));
    t.send("3\r");
    ASSERT_TRUE(t.wait_for(bonus_prompt));
    t.settle();
    EXPECT_EQ(t.row(16), pad + bonus_prompt);
    EXPECT_EQ(t.cursor(), std::make_pair(16, 60));
}

TEST(SibraScreen, FailureIsRedTheNextRollBlueAndOnlyLowercaseFEnds)
{
    Terminal t(sibra());
    // No roll reaches a target of 50 + 32768.
    answer(t, "5", "3", "-32768");
    EXPECT_EQ(t.row(12), pad + "╔═══════════════════════════════════╗");
    EXPECT_NE(t.row(13).find("Tiro resistenza fallito   ║"), std::string::npos) << t.row(13);
    EXPECT_EQ(t.row(14), pad + "╚═══════════════════════════════════╝");
    EXPECT_EQ(t.row(23), std::string(10, ' ') + key_prompt);
    EXPECT_EQ(t.fg(13, 22), red);
    EXPECT_EQ(t.fg(1, 1), red) << "the whole screen turns red";
    EXPECT_EQ(t.fg(23, 11), red) << "the prompt after a failure stays red";

    t.send("F");
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.settle();
    EXPECT_EQ(t.fg(10, 22), blue);
    EXPECT_EQ(t.fg(1, 1), blue);

    // No roll falls below a target of 50 - 32767.
    answer(t, "5", "3", "32767");
    EXPECT_EQ(t.find_row("Tiro resistenza riuscito"), 13);
    EXPECT_EQ(t.fg(13, 22), blue);
    EXPECT_EQ(t.fg(23, 11), blue);

    t.send("\x1b[A");  // an arrow key is one key, wholly consumed
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.settle();
    EXPECT_EQ(t.row(10), pad + spell_prompt) << "nothing of the arrow leaks into the prompt";
    t.send("\x04");  // end of input at the first prompt ends the program
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
}

TEST(SibraScreen, RefusalsShowTheirMessageAndTheSamePromptAgain)
{
    Terminal t(sibra());
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.send("16\r");
    ASSERT_TRUE(t.wait_for("Livello non valido"));
    t.settle();
    EXPECT_EQ(t.row(11), pad + "Livello non valido: inserire un numero da 1 a 15.");
    EXPECT_EQ(t.row(12), pad + spell_prompt);
    EXPECT_EQ(t.cursor(), std::make_pair(12, 60));
    t.send("abc\r");
    t.send("15\r");
    ASSERT_TRUE(t.wait_for(victim_prompt));
    t.send("1\r");
    ASSERT_TRUE(t.wait_for(bonus_prompt));
    t.send("zz\r");
    ASSERT_TRUE(t.wait_for("Bonus non valido"));
    t.send("0\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    EXPECT_NE(t.find_row("Tiro resistenza"), 0);
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

TEST(SibraScreen, CtrlCDuringTheKeyReadGivesTheTerminalBack)
{
    Terminal t(sibra());
    answer(t, "5", "3", "10");
    const termios during = t.modes();
    EXPECT_FALSE(during.c_lflag & ICANON) << "the key is read without line mode";
    EXPECT_FALSE(during.c_lflag & ECHO) << "and without echo";
    t.send("\x03");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_signal(), SIGINT) << "restores, then dies by the same signal";
    EXPECT_TRUE(line_mode_with_echo(t));
    EXPECT_FALSE(t.alternate_screen());
    const auto plain = t.output().rfind("\x1b[0m");
    ASSERT_NE(plain, std::string::npos);
    EXPECT_GT(plain, t.output().rfind("\x1b[34m")) << "every attribute given back after the last colour";
}

TEST(SibraScreen, TermAndHangUpGiveTheTerminalBackToo)
{
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        Terminal t(sibra());
        ASSERT_TRUE(t.wait_for(spell_prompt));
        t.settle();
        t.kill(sig);
        ASSERT_TRUE(t.wait_exit()) << sig;
        EXPECT_EQ(t.exit_signal(), sig);
        EXPECT_TRUE(line_mode_with_echo(t)) << sig;
        EXPECT_FALSE(t.alternate_screen()) << sig;
    }
}

TEST(SibraScreen, NoEscapesForADumbTerminalAndNoColourWithNoColor)
{
    Terminal dumb(Options{.argv = {bin("sibra")}, .env = {{"TERM", "dumb"}}});
    ASSERT_TRUE(dumb.wait_for(spell_prompt));
    dumb.settle();
    EXPECT_EQ(dumb.output().find('\x1b'), std::string::npos);
    Terminal plain(Options{.argv = {bin("sibra")}, .env = {{"NO_COLOR", "1"}}});
    ASSERT_TRUE(plain.wait_for(spell_prompt));
    plain.settle();
    EXPECT_EQ(plain.fg(10, 22), -1);
    EXPECT_TRUE(plain.alternate_screen());
}

// The harness starts the program as the leader of its own session, as
// "tmux new sibra" does: no shell could take it back after a stop.
TEST(SibraScreen, CtrlZWhereNoShellCanStopItChangesNothing)
{
    Terminal t(sibra());
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.send("5\r");
    ASSERT_TRUE(t.wait_for(victim_prompt));
    t.settle();
    const std::string before = t.text();
    t.send("\x1a");
    t.settle(300ms);
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
    EXPECT_EQ(t.text(), before);
    t.send("3\r10\r");
    ASSERT_TRUE(t.wait_for(key_prompt));
    t.settle();
    t.send("\x1a");
    t.settle(300ms);
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_FALSE(t.modes().c_lflag & ICANON) << "still reading one key";
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// Under a shell with job control, Ctrl-Z gives the shell its screen and
// line mode; fg brings the screen back as it was, typed answers included.
TEST(SibraScreen, CtrlZStopsUnderAShellAndFgRedraws)
{
    Terminal t(Options{.argv = {"/bin/sh", "-c", "set -m; \"$0\"; echo FERMO; read x; fg", bin("sibra")}});
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.send("5\r");
    ASSERT_TRUE(t.wait_for(victim_prompt));
    t.settle();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("FERMO")) << t.text();
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
    t.send("\r");
    ASSERT_TRUE(t.wait_for(victim_prompt)) << t.text();
    t.settle();
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_EQ(t.row(10), pad + spell_prompt + " 5");
    EXPECT_EQ(t.row(13), pad + victim_prompt);
    EXPECT_EQ(t.cursor(), std::make_pair(13, 60));
    t.send("3\r10\r");
    ASSERT_TRUE(t.wait_for(key_prompt));
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

// Every key but "f" starts another roll at once, whatever its bytes; a
// sequence cut short (Alt-[, Alt-O) swallows nothing typed after it.
struct KeyCase {
    const char* name;
    std::string bytes;
};

class SibraKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SibraKey, StartsAnotherRollAndFThenEnds)
{
    Terminal t(sibra());
    answer(t, "5", "3", "10");
    t.send(GetParam().bytes);
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(key_prompt) == 0 && t.find_row(spell_prompt) == 10; }, 1s))
        << t.text();
    answer(t, "5", "3", "10");
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sibra, SibraKey,
    ::testing::Values(KeyCase{"uppercase_F", "F"}, KeyCase{"enter", "\r"}, KeyCase{"accented", "è"},
                      KeyCase{"escape", "\x1b"}, KeyCase{"arrow", "\x1b[A"}, KeyCase{"function_key", "\x1b[15~"},
                      KeyCase{"alt_bracket", "\x1b["}, KeyCase{"alt_o", "\x1bO"},
                      KeyCase{"alt_bracket_and_a_parameter", "\x1b[1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Alt-[ then Enter and "f", typed one after the other: Alt-[ is a key,
// Enter is no answer to the level, "f" is refused; nothing is swallowed.
TEST(SibraScreen, AltBracketSwallowsNoFollowingKeys)
{
    Terminal t(sibra());
    answer(t, "5", "3", "10");
    t.send("\x1b[");
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(key_prompt) == 0; }, 1s)) << t.text();
    t.send("\r");
    t.send("f\r");
    ASSERT_TRUE(t.wait_for("Livello non valido", 1s)) << t.text();
}

// A script from a pipe or a file, with the output on a terminal: the
// result is drawn on the normal screen and stays there.
struct ScriptedCase {
    const char* name;
    std::string command;
    std::string result;  // a text of the last screen
};

class OnATerminal : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(OnATerminal, ScriptedRunLeavesItsResultOnTheScreen)
{
    const ScriptedCase& c = GetParam();
    Terminal t(Options{.argv = {"/bin/sh", "-c", c.command}, .env = {{"BIN", ZEDUL_BIN_DIR}}});
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_EQ(t.output().find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(t.find_row(c.result), 0) << t.text();
    EXPECT_TRUE(line_mode_with_echo(t));
}

INSTANTIATE_TEST_SUITE_P(
    Readme, OnATerminal,
    ::testing::Values(ScriptedCase{"sibra_one_roll", "printf '5\\n3\\n10\\nf\\n' | \"$BIN/sibra\"", "Tiro resistenza"},
                      ScriptedCase{"hubra_option_4", "printf '\\n4\\n5\\n3\\n10\\nf\\n9\\n\\n' | \"$BIN/hubra\"",
                                   "Grazie per aver giocato"},
                      ScriptedCase{"sibra_from_a_file",
                                   "f=$(mktemp) && printf '5\\n3\\n10\\nf\\n' > \"$f\" && \"$BIN/sibra\" < \"$f\"; "
                                   "s=$?; rm -f \"$f\"; exit $s",
                                   "Tiro resistenza"}),
    [](const auto& info) { return std::string(info.param.name); });

// Bad input, typed on the terminal: each case ends by itself or still
// gives a valid roll after its refusals.
struct TypedCase {
    const char* name;
    std::string typed;    // at the first prompt
    std::string refusal;  // what it draws
    std::string then;     // the answers that complete a valid roll
};

class SibraTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(SibraTyped, RefusedThenAValidRollStillWorks)
{
    Terminal t(sibra());
    ASSERT_TRUE(t.wait_for(spell_prompt));
    const TypedCase& c = GetParam();
    t.send(c.typed);
    ASSERT_TRUE(t.wait_for(c.refusal, 2s)) << t.text();
    t.send(c.then);
    ASSERT_TRUE(t.wait_for(key_prompt, 3s)) << t.text();
    EXPECT_NE(t.find_row("Tiro resistenza"), 0);
    t.send("f");
    ASSERT_TRUE(t.wait_exit(2s));
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sibra, SibraTyped,
    ::testing::Values(TypedCase{"levels", "0\r16\r-1\r99\r", "Livello non valido", "5\r3\r10\r"},
                      TypedCase{"letters", "abc\r", "Livello non valido", "5\r3\r10\r"},
                      // 7 is the spell level; the "x" is refused at the next prompt
                      TypedCase{"trailing_letters", "7x\r", "Livello non valido", "3\r10\r"},
                      TypedCase{"two_numbers", "1 0\r", "Livello non valido", "3\r10\r"},
                      TypedCase{"huge", "99999999999999999999\r", "Livello non valido", "5\r3\r10\r"},
                      TypedCase{"long_line", std::string(3000, '9') + "\r", "Livello non valido", "5\r3\r10\r"},
                      TypedCase{"nul_bytes", std::string("\0\0\r", 3), "Livello non valido", "5\r3\r10\r"},
                      TypedCase{"invalid_utf8", "\xff\xfe\r", "Livello non valido", "5\r3\r10\r"},
                      TypedCase{"escape_sequences", "\x1b[A\x1b[15~\r", "Livello non valido", "5\r3\r10\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SibraTyped, EndOfInputAfterEachAnswerEndsTheProgram)
{
    for (const char* answers : {"", "5\r", "5\r3\r", "5\r3\r10\r"}) {
        Terminal t(sibra());
        ASSERT_TRUE(t.wait_for(spell_prompt));
        t.send(answers);
        t.settle();
        t.send("\x04");
        ASSERT_TRUE(t.wait_exit(2s)) << answers;
        EXPECT_EQ(t.exit_status(), 0) << answers;
        EXPECT_TRUE(line_mode_with_echo(t));
    }
}

// The same through pipes, as a script: every case ends by itself, quickly.
struct PipedCase {
    const char* name;
    std::string input;
    int results;  // result boxes shown
};

class SibraPiped : public ::testing::TestWithParam<PipedCase> {};

TEST_P(SibraPiped, EndsByItselfAndNeverCrashes)
{
    const PipedCase& c = GetParam();
    const auto run = zedul::testing::run_piped({bin("sibra")}, c.input, 5s);
    ASSERT_TRUE(run.finished) << "still running";
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 2000);
    EXPECT_LT(run.took, 2s);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no escape sequence into a pipe";
    int boxes = 0;
    for (auto at = run.output.find("Tiro resistenza"); at != std::string::npos;
         at = run.output.find("Tiro resistenza", at + 1)) {
        ++boxes;
    }
    EXPECT_EQ(boxes, c.results);
}

INSTANTIATE_TEST_SUITE_P(
    Sibra, SibraPiped,
    ::testing::Values(PipedCase{"one_roll", "5\n3\n10\nf\n", 1}, PipedCase{"empty", "", 0},
                      PipedCase{"end_after_one", "5\n", 0}, PipedCase{"end_after_two", "5\n3\n", 0},
                      PipedCase{"end_after_three", "5\n3\n10\n", 1},
                      PipedCase{"two_rolls_uppercase_F_goes_on", "5\n3\n10\nF\n1\n1\n0\nf\n", 2},
                      PipedCase{"levels", "0\n16\n-1\n99\n5\n3\n10\nf\n", 1},
                      PipedCase{"letters", "abc\n7x\n1 0\n5\n3\n10\nf\n", 1},
                      PipedCase{"huge", "99999999999999999999\n5\n3\n10\nf\n", 1},
                      PipedCase{"megabyte_line", std::string(1 << 20, 'x') + "\n5\n3\n10\nf\n", 1},
                      PipedCase{"nul_bytes", std::string("\0\n5\n3\n\0\0\n10\nf\n", 14), 1},
                      PipedCase{"invalid_utf8_and_escapes", "\xff\n\x1b[A\n5\n3\n10\nf\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// From a pipe or a file, sibra takes its answers and not one byte more: what
// follows is left for whoever reads next. A very long line passes quickly.
struct RestCase {
    const char* name;
    std::string command;  // $0 is sibra; the script comes on the standard input
};

class SibraLeavesTheRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(SibraLeavesTheRest, ForWhoeverReadsNext)
{
    const std::string long_line(32 << 20, 'x');
    const auto run = zedul::testing::run_piped({"/bin/sh", "-c", GetParam().command, bin("sibra")},
                                               long_line + "\n5\n3\n10\nf\nRESTO\n", 20s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.took, 5s) << "the long line is read in blocks";
    ASSERT_GE(run.output.size(), 6u);
    EXPECT_EQ(run.output.substr(run.output.size() - 6), "RESTO\n");
    EXPECT_NE(run.output.find("Tiro resistenza"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Sibra, SibraLeavesTheRest,
    ::testing::Values(RestCase{"pipe", "\"$0\"; cat"},
                      RestCase{"file", "f=$(mktemp) && cat > \"$f\" && { \"$0\"; cat; } < \"$f\"; s=$?; rm -f \"$f\"; exit $s"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
