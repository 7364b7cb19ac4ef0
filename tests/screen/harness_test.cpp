// The screen harness itself, driven by /bin/sh scripts: what the screen
// tests of the programs rely on.
#include "support/screen.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using zedul::screen::Options;
using zedul::screen::Terminal;

Options sh(const std::string& script)
{
    // The returned options can still be changed before the start, as the environment test does
    // with `env`, `unset` and `cwd`.
    return Options{.argv = {"/bin/sh", "-c", script}};
}

/* While alive, this process ignores SIGINT and blocks SIGTERM, so that a
   child that inherited either would not die of it. */
class NoisyParent {
public:
    // An ignored signal and a blocked one both survive fork and exec, while a handler would be
    // reset by exec; hence SIG_IGN here.
    NoisyParent()
    {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ign, &old_int_);
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigprocmask(SIG_BLOCK, &term, &old_mask_);
    }
    ~NoisyParent()
    {
        sigaction(SIGINT, &old_int_, nullptr);
        // Puts the whole saved mask back instead of unblocking SIGTERM, so a mask that already
        // blocked it stays as it was.
        sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    }

private:
    struct sigaction old_int_ {};
    sigset_t old_mask_{};
};

/* Sets a variable of this process for the test's duration. */
class ParentVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; a string literal
    // does.
    ParentVariable(const char* name, const char* value) : name_(name)
    {
        // Copied before setenv, which may invalidate what getenv returned. No value means the
        // variable was unset, and the destructor then removes it instead of leaving it empty.
        if (const char* v = getenv(name)) old_ = v;
        setenv(name, value, 1);
    }
    ~ParentVariable()
    {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

/* Whether the process has ended (gone, or a zombie nobody reaps). */
bool gone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The command name stands in parentheses and may itself hold ')' or blanks, so the state is
    // looked for after the last one: in "123 (sleep) Z 1" that is at 10, and the three characters
    // from there are ") Z".
    auto close = line.rfind(')');
    return close != std::string::npos && line.compare(close, 3, ") Z") == 0;
}

TEST(Harness, CellsColoursCursorAndTypedLine)
{
    Terminal t(sh(R"(printf '\033[34m\033[H\033[2Jciao è ═ 漢!'; read x; printf '\033[31m<%s>' "$x")"));
    ASSERT_TRUE(t.wait_for("ciao è ═ 漢!")) << t.text();
    EXPECT_EQ(t.row(1), "ciao è ═ 漢!");
    // 漢 takes two columns, so the text fills 12 and the cursor waits in column 13.
    EXPECT_EQ(t.row_cells(1), "ciao è ═ 漢!" + std::string(80 - 12, ' '));
    EXPECT_EQ(t.cursor(), std::make_pair(1, 13));
    // Blue on the text and on every blank cell of the cleared screen.
    for (auto [r, c] : {std::pair{1, 1}, {1, 6}, {1, 10}, {1, 40}, {12, 1}, {25, 80}}) {
        EXPECT_EQ(t.fg(r, c), 4) << r << "," << c;
        EXPECT_EQ(t.bg(r, c), -1) << r << "," << c;
    }

    ASSERT_TRUE(t.send("abc\r"));
    ASSERT_TRUE(t.wait_for("<abc>")) << t.text();
    EXPECT_EQ(t.row(1), "ciao è ═ 漢!abc");
    EXPECT_EQ(t.find_row("<abc>"), 2);
    EXPECT_EQ(t.fg(2, 1), 1);
    // "<abc>" covers columns 1 to 5 only; column 10 keeps the blue of the clearing.
    EXPECT_EQ(t.fg(2, 10), 4);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.exit_signal(), -1);
    EXPECT_NE(t.output().find("\033[2J"), std::string::npos);
    EXPECT_EQ(t.text().substr(0, t.text().find("\n\n")), "ciao è ═ 漢!abc\n<abc>");
}

TEST(Harness, LineModesAndSignalsReachTheChild)
{
    // Must come before the terminals, whose children inherit the signal state at their start.
    NoisyParent noise;

    Terminal t(sh("echo uno; read x; stty -icanon -echo; echo due; read y"));
    ASSERT_TRUE(t.wait_for("uno")) << t.text();
    termios m = t.modes();
    EXPECT_TRUE(m.c_lflag & ICANON);
    EXPECT_TRUE(m.c_lflag & ECHO);
    EXPECT_TRUE(m.c_lflag & ISIG);
    ASSERT_TRUE(t.send("\r"));
    // "due" is printed after stty has run, so once it shows the new modes are in force.
    ASSERT_TRUE(t.wait_for("due")) << t.text();
    m = t.modes();
    EXPECT_FALSE(m.c_lflag & ICANON);
    EXPECT_FALSE(m.c_lflag & ECHO);
    EXPECT_TRUE(m.c_lflag & ISIG);
    // ISIG is still on, so the terminal turns this byte into SIGINT even without line mode.
    ASSERT_TRUE(t.send("\x03"));
    ASSERT_TRUE(t.wait_exit()) << t.text();
    EXPECT_EQ(t.exit_signal(), SIGINT);
    EXPECT_EQ(t.exit_status(), -1);

    Terminal k(sh("echo pronto; read x"));
    ASSERT_TRUE(k.wait_for("pronto"));
    k.kill(SIGTERM);
    ASSERT_TRUE(k.wait_exit());
    EXPECT_EQ(k.exit_signal(), SIGTERM);
}

TEST(Harness, AlternateScreenOnAndOff)
{
    Terminal t(sh(R"(printf principale; read x; printf '\033[?1049h\033[Haltro'; read y; printf '\033[?1049l'; read z)"));
    ASSERT_TRUE(t.wait_for("principale"));
    EXPECT_FALSE(t.alternate_screen());
    ASSERT_TRUE(t.send("\r"));
    ASSERT_TRUE(t.wait_for("altro")) << t.text();
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_EQ(t.find_row("principale"), 0);
    ASSERT_TRUE(t.send("\r"));
    // Leaving the alternate screen prints no new text to wait for, so the state itself is polled.
    ASSERT_TRUE(t.wait_until([&] { return !t.alternate_screen(); }));
    EXPECT_EQ(t.find_row("principale"), 1);
    EXPECT_EQ(t.find_row("altro"), 0);
    ASSERT_TRUE(t.send("\r"));
    EXPECT_TRUE(t.wait_exit());
}

TEST(Harness, TerminalAnswersTheProgramsQueries)
{
    // A cursor position report, read back raw and shown with ESC as "E".
    Terminal t(sh(R"(stty -icanon -echo; printf '\033[3;4H\033[6n'; r=$(dd bs=1 count=6 2>/dev/null | tr '\033' E); printf '\033[H[%s]' "$r")"));
    // The cursor is at row 3, column 4, so the reply is ESC[3;4R: six bytes, just what dd reads.
    ASSERT_TRUE(t.wait_for("[E[3;4R]")) << t.text();
    EXPECT_EQ(t.row(1), "[E[3;4R]");
    EXPECT_TRUE(t.wait_exit());
}

TEST(Harness, EnvironmentDirectoryAndFailedStart)
{
    // Set in the parent, yet the child must print "senza" for it: the harness does not pass it on.
    ParentVariable no_color("NO_COLOR", "1");
    Options o = sh(R"(printf '%s|%s|%s|%s|' "$TERM" "${ZEDUL_PROVA-}" "${HOME-senza}" "${NO_COLOR-senza}"; pwd)");
    o.env = {{"ZEDUL_PROVA", "sì"}};
    o.unset = {"HOME"};
    o.cwd = "/tmp";
    Terminal t(o);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.row(1), "xterm-256color|sì|senza|senza|/tmp");
    EXPECT_EQ(t.exit_status(), 0);

    Terminal missing(Options{.argv = {"/nonexistent/programma"}});
    ASSERT_TRUE(missing.wait_exit());
    EXPECT_EQ(missing.exit_status(), 127);
    EXPECT_NE(missing.find_row("/nonexistent/programma"), 0) << missing.text();
}

TEST(Harness, LongInputWithEchoDoesNotBlock)
{
    // A megabyte typed while the program echoes it: the harness must keep
    // reading while it types, or the terminal drops the echo that does not
    // fit and the screen comes out incomplete.
    Terminal t(sh("stty -icanon; echo pronto; head -c 1000000 | wc -c"));
    ASSERT_TRUE(t.wait_for("pronto"));
    ASSERT_TRUE(t.send(std::string(1'000'000, 'x'), 20s));
    ASSERT_TRUE(t.wait_for("1000000", 10s)) << t.text();
    // The echo fills exactly 12,500 rows of 80, so the count starts a row of its own; one lost
    // character would leave it starting in column 80.
    EXPECT_EQ(t.row(t.find_row("1000000")), "1000000");
    EXPECT_TRUE(t.wait_exit());
    EXPECT_GE(t.output().size(), 1'000'000u);
}

TEST(Harness, WaitsAreBoundedAndCleanupKillsTheGroup)
{
    pid_t sleeper = 0;
    auto start = std::chrono::steady_clock::now();
    {
        // The sleep inherits the ignored signals, so HUP, INT and TERM cannot end it.
        Terminal t(sh(R"(trap '' HUP INT TERM; sleep 60 & echo "figlio $!"; wait)"));
        ASSERT_TRUE(t.wait_for("figlio ")) << t.text();
        sleeper = std::stoi(t.row(t.find_row("figlio ")).substr(7));
        EXPECT_FALSE(t.wait_for("mai", 300ms));
        EXPECT_TRUE(t.settle(100ms));
        EXPECT_FALSE(t.wait_exit(200ms));
        EXPECT_FALSE(t.exited());
        EXPECT_EQ(t.exit_status(), -1);
        EXPECT_EQ(t.exit_signal(), -1);
    }
    // The waits inside take about 0.6 s, which leaves the destructor little more than 2 s: it
    // cannot wait out the 60 s sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    auto deadline = std::chrono::steady_clock::now() + 2s;
    // The sleep is the shell's child, not this process's, so waitpid cannot be used and its end is
    // polled for.
    while (!gone(sleeper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone(sleeper)) << "pid " << sleeper;
}

}  // namespace
