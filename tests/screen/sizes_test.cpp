// The 80 by 25 screen of every program on terminals of other sizes: centred
// on a larger one, a message on a smaller one until it is enlarged, and
// redrawn whenever the terminal is resized.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/screen.hpp"
#include "screen/common.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

const std::string too_small = "Finestra troppo piccola";
const std::string menu_title = "║   Menù principale funzioni   ║";

// A screen of a program: what to type after it starts (each piece once the
// previous screen has settled) and a text that shows once it is drawn.
struct Screen {
    const char* name;
    const char* program;
    std::vector<std::string> typed;
    std::string ready;
};

struct Size {
    const char* name;
    int rows, cols;
};

// The code points of a row, one per cell.
std::u32string cells(const Terminal& t, int r)
{
    const std::string text = t.row_cells(r);
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

::testing::AssertionResult reach(Terminal& t, const Screen& s)
{
    for (const std::string& keys : s.typed) {
        t.settle();
        t.send(keys);
    }
    if (!t.wait_for(s.ready)) {
        return ::testing::AssertionFailure() << "no \"" << s.ready << "\" on\n" << t.text();
    }
    t.settle();
    return ::testing::AssertionSuccess();
}

// Every cell of the 80 by 25 screen stands at (top, left) from where it
// stands on an 80 by 25 terminal, in the same colour; every other cell is
// blank, but for those right of the screen when something stands beside it.
::testing::AssertionResult same_screen_at(const Terminal& small, const Terminal& big, int top, int left,
                                          bool beside = false)
{
    for (int r = 1; r <= big.rows(); ++r) {
        const std::u32string row = cells(big, r);
        for (int c = 1; c <= big.cols(); ++c) {
            const bool inside = r > top && r <= top + 25 && c > left && c <= left + 80;
            if (beside && c > left + 80) {
                continue;
            }
            const char32_t want = inside ? cells(small, r - top)[static_cast<std::size_t>(c - left - 1)] : U' ';
            if (row[static_cast<std::size_t>(c - 1)] != want) {
                return ::testing::AssertionFailure() << "row " << r << " column " << c << " differs:\n" << big.text();
            }
            if (inside && big.fg(r, c) != small.fg(r - top, c - left)) {
                return ::testing::AssertionFailure() << "colour of row " << r << " column " << c;
            }
        }
    }
    const auto [row, col] = small.cursor();
    if (big.cursor() != std::make_pair(row + top, col + left)) {
        return ::testing::AssertionFailure() << "cursor at " << big.cursor().first << "," << big.cursor().second;
    }
    return ::testing::AssertionSuccess();
}

const std::vector<Screen> screens = {
    {"hubra_title", "hubra", {}, "-■[ Premere un tasto per continuare. ]■-"},
    {"hubra_menu", "hubra", {"\r", "7"}, menu_title},
    {"sibra_answers", "sibra", {"5\r", "3\r"}, "Inserire il bonus della vittima:"},
    {"sibra_refusal", "sibra", {"16\r"}, "Livello non valido"},
    {"kelto", "kelto", {"2\r", "50\r"}, "f esci ]"},
    {"varno", "varno", {"1\r", "a\r", "50\r"}, "f esci ]"},
    {"drumo", "drumo", {"4\r"}, "Gravità del critico"},
    {"pelum", "pelum", {"3\r", "3\r", "50\r"}, "f esci ]"},
    {"tasko", "tasko", {"0\r"}, "Tiro (Invio: tira il programma):"},
    {"wendo", "wendo", {"5\r", "50\r"}, "f esci ]"},
    {"zolti", "zolti", {}, "Quale tiro:"},
};

const std::vector<Size> larger = {{"120x40", 40, 120}, {"81x26", 26, 81}, {"100x31", 31, 100}};

class Centred : public ::testing::TestWithParam<std::tuple<Screen, Size>> {};

TEST_P(Centred, SameScreenWithTheSpareColumnsAndRowsAroundIt)
{
    const auto& [screen, size] = GetParam();
    Terminal small(Options{.argv = {bin(screen.program)}, .unset = {"COMSPEC"}});
    ASSERT_TRUE(reach(small, screen));
    Terminal big(Options{.argv = {bin(screen.program)}, .unset = {"COMSPEC"}, .rows = size.rows, .cols = size.cols});
    ASSERT_TRUE(reach(big, screen));
    // With no fight yet nothing stands beside a result, even on a window
    // of 120 columns or more (the round test sees the fight beside them).
    EXPECT_TRUE(same_screen_at(small, big, (size.rows - 25) / 2, (size.cols - 80) / 2));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Centred, ::testing::Combine(::testing::ValuesIn(screens), ::testing::ValuesIn(larger)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(Sizes, MenuTitleOn120x40StandsOnRow14FromColumn45)
{
    Terminal t(Options{.argv = {bin("hubra")}, .rows = 40, .cols = 120});
    ASSERT_TRUE(t.wait_for("Premere un tasto"));
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_title));
    t.settle();
    EXPECT_EQ(t.row(14), std::string(44, ' ') + menu_title);
    EXPECT_EQ(t.cursor(), std::make_pair(20 + 7, 53 + 20));
}

// On a smaller terminal a message names both sizes; the program goes on
// once the terminal is large enough, with its screen as it would be.
class TooSmall : public ::testing::TestWithParam<Screen> {};

TEST_P(TooSmall, MessageUntilEnlargedThenTheScreen)
{
    const Screen& screen = GetParam();
    Terminal small(Options{.argv = {bin(screen.program)}, .unset = {"COMSPEC"}, .rows = 20, .cols = 60});
    ASSERT_TRUE(small.wait_for(too_small)) << small.text();
    small.settle();
    EXPECT_NE(small.find_row("60x20"), 0) << small.text();
    EXPECT_NE(small.find_row("80x25"), 0) << small.text();
    // The menu and sibra keep their words; the function programs speak to
    // the master.
    const bool theirs = std::string_view(screen.program) == "hubra" || std::string_view(screen.program) == "sibra";
    EXPECT_NE(small.find_row(theirs ? "Allargare la finestra per continuare." : "Allarga la finestra per continuare."), 0)
        << small.text();
    EXPECT_EQ(small.find_row(screen.ready), 0);
    small.resize(25, 79);
    ASSERT_TRUE(small.wait_for("79x25")) << small.text();
    small.resize(25, 80);
    ASSERT_TRUE(reach(small, screen));
    EXPECT_EQ(small.find_row(too_small), 0);

    Terminal normal(Options{.argv = {bin(screen.program)}, .unset = {"COMSPEC"}});
    ASSERT_TRUE(reach(normal, screen));
    EXPECT_TRUE(same_screen_at(normal, small, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmall, ::testing::ValuesIn(screens),
                         [](const auto& info) { return std::string(info.param.name); });

// Resizing in the middle of a dialog: the screen follows, typed answers
// included, and the dialog goes on.
TEST(Sizes, ResizeRedrawsAndTheDialogGoesOn)
{
    Terminal t(Options{.argv = {bin("sibra")}, .rows = 40, .cols = 120});
    ASSERT_TRUE(t.wait_for(spell_prompt));
    t.send("5\r");
    ASSERT_TRUE(t.wait_for(victim_prompt));
    t.settle();
    EXPECT_EQ(t.row(17), std::string(41, ' ') + spell_prompt + " 5");
    EXPECT_EQ(t.row(20), std::string(41, ' ') + victim_prompt);

    t.resize(30, 100);
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(victim_prompt) == 15; })) << t.text();
    t.settle();
    EXPECT_EQ(t.row(12), std::string(31, ' ') + spell_prompt + " 5");
    EXPECT_EQ(t.cursor(), std::make_pair(15, 70));

    t.resize(20, 70);
    ASSERT_TRUE(t.wait_for("70x20")) << t.text();
    t.resize(25, 80);
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(victim_prompt) == 13; })) << t.text();
    t.settle();
    EXPECT_EQ(t.row(10), std::string(21, ' ') + spell_prompt + " 5");
    t.send("3\r10\r");
    ASSERT_TRUE(t.wait_for("Premere un tasto")) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// A terminal that takes no escape sequences gets the same plain text, at
// any size.
TEST(Sizes, DumbTerminalUnchangedAtAnySize)
{
    for (auto [rows, cols] : {std::pair{40, 120}, std::pair{20, 60}}) {
        Terminal t(Options{.argv = {bin("sibra")}, .env = {{"TERM", "dumb"}}, .rows = rows, .cols = cols});
        ASSERT_TRUE(t.wait_for(spell_prompt)) << t.text();
        t.settle();
        EXPECT_EQ(t.output().find('\x1b'), std::string::npos);
        EXPECT_EQ(t.find_row(too_small), 0);
    }
}

}  // namespace
