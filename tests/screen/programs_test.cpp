// The seven function programs of the menu on a real terminal emulator and
// through pipes: each result is checked against the row the library gives
// for the roll the screen reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/armour.hpp"
#include "core/console.hpp"
#include "core/tiro.hpp"
#include "piped.hpp"
#include "support/screen.hpp"
#include "tables/critical/critical.hpp"
#include "tables/failure/failure.hpp"
#include "tables/spell/spell.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;
using zedul::tables::Critical;

const std::string pad(21, ' ');
const std::string key_prompt = "-■[ Premere un tasto per continuare, 'f' per terminare. ]■-";
const std::string roll_prompt = "Tiro (Invio: tira il programma):";
const std::string what_prompt = "Che cosa consultare:";
const std::string kind_prompt = "Tipo di colpo critico:";
const std::string severity_prompt = "Gravità del critico (t, a-e):";
const std::string selector_prompt = "Modifica del tiro:";
const std::string armour_prompt = "Inserire il numero della selezione:";
const std::string by_master = "Tiro del Master: ";
const std::string by_program = "Tiro del programma: ";

// One question of a dialog and the answer typed to it.
struct Step {
    std::string prompt;
    std::string answer;
};

// Answers each question once it shows.
::testing::AssertionResult answer(Terminal& t, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        if (!t.wait_for(s.prompt)) {
            return ::testing::AssertionFailure() << "no \"" << s.prompt << "\" on\n" << t.text();
        }
        t.send(s.answer + "\r");
    }
    return ::testing::AssertionSuccess();
}

bool line_mode_with_echo(const Terminal& t)
{
    const termios m = t.modes();
    return (m.c_lflag & ICANON) && (m.c_lflag & ECHO) && (m.c_lflag & ISIG);
}

// The lines of a text, as a screen or a pipe shows them.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The lines the library prints, as the result box shows them.
std::vector<std::string> printed_lines(const std::function<void()>& print)
{
    zedul::con::Capture capture;
    print();
    std::vector<std::string> lines = lines_of(capture.text());
    std::erase(lines, std::string());
    return lines;
}

// The first row where the lines stand one under the other, 0 if none.
int find_lines(const Terminal& t, const std::vector<std::string>& lines)
{
    for (int r = 1; r + static_cast<int>(lines.size()) - 1 <= t.rows(); ++r) {
        bool all = true;
        for (std::size_t i = 0; i < lines.size() && all; ++i) {
            all = t.row(r + static_cast<int>(i)) == lines[i];
        }
        if (all) {
            return r;
        }
    }
    return 0;
}

// What follows a label on its row ("Tiro del programma: " -> "96 + 30 = 126").
std::string after(const Terminal& t, const std::string& label)
{
    const int r = t.find_row(label);
    if (r == 0) {
        return "";
    }
    const std::string row = t.row(r);
    return row.substr(row.find(label) + label.size());
}

std::optional<int> whole_number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Dice as the screen shows them: "57", "96 + 30 = 126", "-(3 + 50) = -53".
struct Shown {
    std::vector<int> dice;
    bool low = false;
    int total = 0;
};

std::optional<Shown> parse_dice(std::string_view text)
{
    Shown s;
    std::string_view sum = text;
    if (const auto eq = text.find(" = "); eq != std::string_view::npos) {
        const auto total = whole_number(text.substr(eq + 3));
        if (!total) {
            return std::nullopt;
        }
        s.total = *total;
        sum = text.substr(0, eq);
        if (sum.starts_with("-(") && sum.ends_with(")")) {
            s.low = true;
            sum = sum.substr(2, sum.size() - 3);
        }
    }
    for (;;) {
        const auto plus = sum.find(" + ");
        const auto die = whole_number(sum.substr(0, plus));
        if (!die) {
            return std::nullopt;
        }
        s.dice.push_back(*die);
        if (plus == std::string_view::npos) {
            break;
        }
        sum = sum.substr(plus + 3);
    }
    if (s.dice.size() == 1) {
        if (text.find(" = ") != std::string_view::npos) {
            return std::nullopt;
        }
        s.total = s.dice.front();
    }
    return s;
}

// A plain roll: one die of 1 to 100.
::testing::AssertionResult plain_roll(std::string_view text)
{
    const auto s = parse_dice(text);
    if (!s || s->dice.size() != 1 || s->total < 1 || s->total > 100) {
        return ::testing::AssertionFailure() << "not a plain roll: \"" << text << "\"";
    }
    return ::testing::AssertionSuccess();
}

// An open-ended roll: a first die of 6 to 95 stands alone; 96 or more adds
// the next die, 1 to 5 takes it away; each further die of 96 or more calls
// one more. The total is the signed sum of the dice.
::testing::AssertionResult open_roll(std::string_view text, int* total = nullptr)
{
    const auto s = parse_dice(text);
    if (!s) {
        return ::testing::AssertionFailure() << "unreadable dice: \"" << text << "\"";
    }
    int sum = 0;
    for (std::size_t i = 0; i < s->dice.size(); ++i) {
        const int d = s->dice[i];
        if (d < 1 || d > 100) {
            return ::testing::AssertionFailure() << "a die out of 1..100 in \"" << text << "\"";
        }
        const bool last = i + 1 == s->dice.size();
        const bool opens = i == 0 ? (d <= 5 || d >= 96) : d >= 96;
        if (opens == last) {
            return ::testing::AssertionFailure() << "die " << d << " breaks the chain in \"" << text << "\"";
        }
        sum += d;
    }
    if (s->low != (s->dice.front() <= 5) || s->total != (s->low ? -sum : sum)) {
        return ::testing::AssertionFailure() << "total or sign wrong in \"" << text << "\"";
    }
    if (total) {
        *total = s->total;
    }
    return ::testing::AssertionSuccess();
}

// ---- one consultation, with a typed roll and with Enter ---------------------

// The answers up to the roll, and the library's print of the result for a roll.
struct Consultation {
    const char* name;
    const char* program;
    std::vector<Step> steps;
    std::string header;  // the box's own header, when the library prints none
    std::function<void(std::int16_t)> library;
};

void PrintTo(const Consultation& c, std::ostream* os) { *os << c.name; }

const Consultation kelto_impact_c{"kelto_impact_c", "kelto",
                                  {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "c"}},
                                  "Colpo critico: impatto 'C'",
                                  [](std::int16_t r) { zedul::critico(Critical::impact, r, 3); }};
const Consultation kelto_melee{"kelto_melee", "kelto", {{what_prompt, "2"}}, "",
                               [](std::int16_t r) { zedul::tmm(r); }};
const Consultation kelto_missile_25{"kelto_missile_25", "kelto", {{what_prompt, "3"}, {selector_prompt, "2"}}, "",
                                    [](std::int16_t r) { zedul::tml(r, 25); }};
const Consultation kelto_puncture_a{"kelto_puncture_a", "kelto",
                                    {{what_prompt, "1"}, {kind_prompt, "3"}, {severity_prompt, "a"}},
                                    "Colpo critico: punta 'A'",
                                    [](std::int16_t r) { zedul::critico(Critical::puncture, r, 1); }};
const Consultation varno_slash_t{"varno_slash_T", "varno", {{kind_prompt, "2"}, {severity_prompt, " T "}},
                                 "Colpo critico: taglio 'T'",
                                 [](std::int16_t r) { zedul::critico(Critical::slash, r, 6); }};
const Consultation drumo_grapple_e{"drumo_grapple_e", "drumo", {{kind_prompt, "5"}, {severity_prompt, "E"}},
                                   "Colpo critico: presa 'E'",
                                   [](std::int16_t r) { zedul::critico(Critical::grapple, r, 5); }};
const Consultation drumo_heavy_b{"drumo_heavy_b", "drumo", {{kind_prompt, "4"}, {severity_prompt, "b"}},
                                 "Colpo critico: colpo pesante 'B'",
                                 [](std::int16_t r) { zedul::critico(Critical::heavy_blow, r, 2); }};
const Consultation pelum_failed_4{"pelum_failed_4", "pelum", {{what_prompt, "3"}, {selector_prompt, "4"}}, "",
                                  [](std::int16_t r) { zedul::tmi(r, 4); }};
const Consultation wendo_1{"wendo_1", "wendo", {{selector_prompt, "1"}}, "",
                           [](std::int16_t r) { zedul::tmo(r, 1); }};

// The library's lines stand in the box, under its header, one per row.
void expect_rows(const Terminal& t, const Consultation& c, std::int16_t roll)
{
    std::vector<std::string> lines;
    {
        // A follow-on critical would roll dice of its own, unlike the screen's.
        zedul::ForcedDice none({});
        lines = printed_lines([&] { c.library(roll); });
        ASSERT_FALSE(none.overrun()) << "roll " << roll << " calls a follow-on: pick another";
    }
    ASSERT_FALSE(lines.empty());
    const int r = find_lines(t, lines);
    ASSERT_NE(r, 0) << "roll " << roll << ", expected\n" << lines.front() << "\non\n" << t.text();
    if (!c.header.empty()) {
        ASSERT_GE(r, 3);
        EXPECT_NE(t.row(r - 2).find(" " + c.header + " "), std::string::npos) << t.row(r - 2);
        EXPECT_TRUE(t.row(r - 2).starts_with("┌─"));
        EXPECT_EQ(t.row(r - 1), "│" + std::string(77, ' ') + "│");
    }
    EXPECT_TRUE(t.row(r + static_cast<int>(lines.size())).starts_with("└─"))
        << "the bottom edge closes the box";
}

struct TypedCase {
    Consultation consult;
    std::int16_t roll;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.consult.name << " " << c.roll; }

class ProgramTypedRoll : public ::testing::TestWithParam<TypedCase> {};

TEST_P(ProgramTypedRoll, PrintsTheLibrarysRowForTheRoll)
{
    const TypedCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.consult.program)}});
    ASSERT_TRUE(answer(t, c.consult.steps));
    ASSERT_TRUE(answer(t, {{roll_prompt, std::to_string(c.roll)}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    expect_rows(t, c.consult, c.roll);
    EXPECT_EQ(t.row(t.find_row(by_master)), pad + by_master + std::to_string(c.roll)) << t.text();
    EXPECT_EQ(t.find_row(by_program), 0);
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramTypedRoll,
                         // Each roll, after its shift, stands at an edge of its band (80 is a band of its own).
                         ::testing::Values(TypedCase{kelto_impact_c, 80}, TypedCase{kelto_melee, 50},
                                           TypedCase{kelto_missile_25, 40}, TypedCase{varno_slash_t, 100},
                                           TypedCase{drumo_grapple_e, 30}, TypedCase{pelum_failed_4, -4},
                                           TypedCase{wendo_1, 86}),
                         [](const auto& info) { return std::string(info.param.consult.name); });

class ProgramRolled : public ::testing::TestWithParam<Consultation> {};

// Enter lets the program roll; what it shows is the row of the roll it reports.
TEST_P(ProgramRolled, PrintsTheRowOfTheReportedRoll)
{
    const Consultation& c = GetParam();
    Terminal t(Options{.argv = {bin(c.program)}});
    ASSERT_TRUE(answer(t, c.steps));
    ASSERT_TRUE(answer(t, {{roll_prompt, ""}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    const std::string shown = after(t, by_program);
    ASSERT_TRUE(plain_roll(shown)) << t.text();
    EXPECT_EQ(t.find_row(by_master), 0);
    expect_rows(t, c, static_cast<std::int16_t>(*whole_number(shown)));
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// Only tables that call no follow-on critical, whose dice the screen does not show.
INSTANTIATE_TEST_SUITE_P(Program, ProgramRolled,
                         ::testing::Values(kelto_puncture_a, varno_slash_t, drumo_heavy_b, pelum_failed_4, wendo_1),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- pelum's spell attack ---------------------------------------------------

// The line of the hits and the critical's letter, from the library's table.
std::string hits_line(const std::function<std::int16_t()>& table, std::int16_t* code)
{
    std::string hits;
    {
        zedul::con::Capture capture;
        *code = table();
        hits = capture.text();
    }
    if (*code == 0) {
        return "Danni:" + hits + ", nessun critico.";
    }
    const char letter = static_cast<char>(std::toupper(zedul::tcri(*code)));
    return "Danni:" + hits + ", critico di gravità '" + std::string(1, letter) + "'.";
}

TEST(ProgramPelum, SpellAttackWithCapThenItsCriticalAtOnce)
{
    Terminal t(Options{.argv = {bin("pelum")}});
    // ID tables, "Oltre 110 vale 109" (selector 2), corazza a piastre, roll 150.
    ASSERT_TRUE(answer(t, {{what_prompt, "1"}, {"Limite al tiro:", "3"}, {armour_prompt, "1"}, {roll_prompt, "150"}}));
    ASSERT_TRUE(t.wait_for("Risolvere subito il critico?")) << t.text();
    t.settle();
    std::int16_t code = 0;
    const std::string hits = hits_line([] { return zedul::idp(150, 2); }, &code);
    ASSERT_NE(code, 0) << "the case needs a roll that gives a critical";
    std::int16_t uncapped = 0;
    ASSERT_NE(hits_line([] { return zedul::idp(150, 0); }, &uncapped), hits) << "the case needs a cap that matters";
    const int r = t.find_row("Danni:");
    ASSERT_NE(r, 0) << t.text();
    EXPECT_NE(t.row(r).find("│"), std::string::npos);
    EXPECT_NE(t.row(r).find(" " + hits + " "), std::string::npos) << t.row(r) << "\n" << hits;
    EXPECT_NE(t.row(r - 2).find(" Attacco magico contro corazza a piastre "), std::string::npos) << t.row(r - 2);
    EXPECT_EQ(after(t, by_master), "150");

    // Resolved at once on the slash table with its severity.
    ASSERT_TRUE(answer(t, {{"Risolvere subito il critico?", "2"}, {roll_prompt, "60"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    const char letter = static_cast<char>(std::toupper(zedul::tcri(code)));
    const Consultation slash{"", "pelum", {}, std::string("Colpo critico: taglio '") + letter + "'",
                             [code](std::int16_t roll) { zedul::critico(Critical::slash, roll, code); }};
    expect_rows(t, slash, 60);
    EXPECT_EQ(after(t, by_master), "60");
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

TEST(ProgramPelum, RolledSpellAttackShowsItsDiceAndTheirRow)
{
    Terminal t(Options{.argv = {bin("pelum")}});
    // IR tables, nessuna armatura, the program's open-ended roll.
    ASSERT_TRUE(answer(t, {{what_prompt, "2"}, {armour_prompt, "5"}, {roll_prompt, ""}}));
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(key_prompt) || t.find_row("Risolvere subito"); })) << t.text();
    t.settle();
    int total = 0;
    ASSERT_TRUE(open_roll(after(t, by_program), &total)) << t.text();
    std::int16_t code = 0;
    const std::string hits = hits_line([total] { return zedul::irn(static_cast<std::int16_t>(total)); }, &code);
    EXPECT_NE(t.row(t.find_row("Danni:")).find(" " + hits + " "), std::string::npos) << t.text() << "\n" << hits;
    EXPECT_EQ(t.find_row("Risolvere subito il critico?") != 0, code != 0) << t.text();
    if (code != 0) {
        ASSERT_TRUE(answer(t, {{"Risolvere subito il critico?", "6"}}));
        ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    }
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// ---- tasko and zolti: dice that add up ------------------------------------

// The value after a label inside the box ("│   Totale: 40   │" -> "40").
std::string boxed(const Terminal& t, const std::string& label)
{
    std::string value = after(t, label);
    value = value.substr(0, value.find("  "));
    while (!value.empty() && value.back() == ' ') {
        value.pop_back();
    }
    return value;
}

TEST(ProgramTasko, TypedAndRolledDiceModifierAndTotalAgree)
{
    Terminal t(Options{.argv = {bin("tasko")}});
    ASSERT_TRUE(answer(t, {{"Modificatore della manovra:", "+5"}, {roll_prompt, "42"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    EXPECT_NE(t.find_row(" Manovra statica "), 0);
    EXPECT_EQ(boxed(t, by_master), "42");
    EXPECT_EQ(boxed(t, "Modificatore: "), "+5");
    EXPECT_EQ(boxed(t, "Totale: "), "47");
    t.send("x");

    ASSERT_TRUE(answer(t, {{"Modificatore della manovra:", "-15"}, {roll_prompt, ""}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    int total = 0;
    ASSERT_TRUE(open_roll(boxed(t, "Dadi: "), &total)) << t.text();
    EXPECT_EQ(boxed(t, "Modificatore: "), "-15");
    EXPECT_EQ(boxed(t, "Totale: "), std::to_string(total - 15));
    EXPECT_EQ(t.find_row(by_master), 0);
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// The text of a box line, without its edges and blanks.
std::string inside(const std::string& row)
{
    const std::string edge = "│";
    if (!row.starts_with(edge) || !row.ends_with(edge)) {
        return "";
    }
    std::string text = row.substr(edge.size(), row.size() - 2 * edge.size());
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(ProgramZolti, PlainAndOpenEndedRollsOnTheScreen)
{
    Terminal t(Options{.argv = {bin("zolti")}});
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "2"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    const int open = t.find_row("─ Tiro aperto ─");
    ASSERT_NE(open, 0) << t.text();
    EXPECT_TRUE(open_roll(inside(t.row(open + 2)))) << t.text();
    t.send("x");
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "1"}}));
    ASSERT_TRUE(t.wait_for("─ Tiro semplice ─")) << t.text();
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    const int plain = t.find_row("─ Tiro semplice ─");
    EXPECT_TRUE(plain_roll(inside(t.row(plain + 2)))) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// ---- refusals --------------------------------------------------------------

// A bad answer shows its message under it and the same question again, whose
// good answer still leads to a result.
struct RefusalCase {
    const char* name;
    const char* program;
    std::vector<Step> before;  // answers up to the question
    std::string question;
    std::string bad;
    std::string message;
    std::string good;  // then the rest of the consultation, typed ahead
    int indent = 21;
    int column = 60;  // where answers start
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ProgramRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ProgramRefusal, MessageThenTheSameQuestionThenAGoodAnswerWorks)
{
    const RefusalCase& c = GetParam();
    const std::string indent(static_cast<std::size_t>(c.indent), ' ');
    Terminal t(Options{.argv = {bin(c.program)}});
    ASSERT_TRUE(answer(t, c.before));
    ASSERT_TRUE(answer(t, {{c.question, c.bad}}));
    ASSERT_TRUE(t.wait_for(c.message)) << t.text();
    t.settle();
    const int r = t.find_row(c.message);
    EXPECT_EQ(t.row(r), indent + c.message) << "the message fits its row\n" << t.text();
    EXPECT_TRUE(t.row(r - 1).starts_with(indent + c.question)) << t.row(r - 1);
    EXPECT_TRUE(t.row(r - 1).ends_with(" " + c.bad)) << t.row(r - 1);
    EXPECT_EQ(t.row(r + 1), indent + c.question);
    EXPECT_EQ(t.cursor(), std::make_pair(r + 1, c.column));
    t.send(c.good);
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    EXPECT_EQ(t.find_row(c.message), 0) << "the result comes on a cleared screen";
    EXPECT_NE(t.find_row("└─"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

const std::string bad_selection = "Selezione non valida: inserire un numero da 1 a ";
const std::string bad_letter = "Lettera non valida: inserire t, a, b, c, d o e.";
const std::string bad_critical_roll = "Tiro non valido: da 1 a 100, o Invio per tirare.";
const std::string bad_roll = "Tiro non valido: da -32768 a 32767, o Invio per tirare.";

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramRefusal,
    ::testing::Values(
        RefusalCase{"kelto_choice_out_of_range", "kelto", {}, what_prompt, "4", bad_selection + "3.", "2\r50\r"},
        RefusalCase{"kelto_choice_not_a_number", "kelto", {}, what_prompt, "abc", bad_selection + "3.", "2\r50\r"},
        RefusalCase{"kelto_missile_selector", "kelto", {{what_prompt, "3"}}, selector_prompt, "0",
                    bad_selection + "4.", "4\r50\r"},
        RefusalCase{"varno_no_severity", "varno", {{kind_prompt, "1"}}, severity_prompt, "f", bad_letter, "a\r\r"},
        RefusalCase{"drumo_two_letters", "drumo", {{kind_prompt, "2"}}, severity_prompt, "ab", bad_letter,
                    "t\r50\r"},
        RefusalCase{"drumo_roll_0", "drumo", {{kind_prompt, "1"}, {severity_prompt, "c"}}, roll_prompt, "0",
                    bad_critical_roll, "100\r"},
        RefusalCase{"varno_roll_101", "varno", {{kind_prompt, "3"}, {severity_prompt, "d"}}, roll_prompt, "101",
                    bad_critical_roll, "\r"},
        RefusalCase{"kelto_roll_not_a_number", "kelto", {{what_prompt, "2"}}, roll_prompt, "12x", bad_roll,
                    "12\r"},
        RefusalCase{"pelum_armour", "pelum", {{what_prompt, "2"}}, armour_prompt, "6", bad_selection + "5.",
                    "3\r50\r", 19, 56},
        RefusalCase{"pelum_roll_too_big", "pelum", {{what_prompt, "3"}, {selector_prompt, "3"}}, roll_prompt,
                    "40000", bad_roll, "-40\r"},
        RefusalCase{"tasko_modifier", "tasko", {}, "Modificatore della manovra:", "dieci",
                    "Valore non valido: inserire un numero da -32768 a 32767.", "10\r\r"},
        RefusalCase{"wendo_selector", "wendo", {}, selector_prompt, "10", bad_selection + "9.", "9\r50\r"},
        RefusalCase{"zolti_choice", "zolti", {}, "Quale tiro:", "3", bad_selection + "2.", "2\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- started from the menu ------------------------------------------------

// One consultation of each program from hubra's menu, then "f": the menu
// comes back on a cleared screen.
struct MenuCase {
    const char* program;
    int option;
    std::string title;
    std::vector<Step> consultation;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.program; }

class ProgramFromMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ProgramFromMenu, OneConsultationThenFBringsTheMenuBack)
{
    const MenuCase& c = GetParam();
    const std::string menu_prompt = "Immetti la selezione:";
    const std::string menu_title = std::string(24, ' ') + "║   Menù principale funzioni   ║";
    Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}});
    ASSERT_TRUE(t.wait_for("-■[ Premere un tasto per continuare. ]■-"));
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.send(std::to_string(c.option) + "\r");
    const std::string title = "║   " + c.title + "   ║";
    ASSERT_TRUE(t.wait_for(title)) << t.text();
    EXPECT_EQ(t.find_row(menu_prompt), 0) << "the program starts on a cleared screen";
    ASSERT_TRUE(answer(t, c.consultation));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    EXPECT_NE(t.find_row("└─"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.settle();
    EXPECT_EQ(t.row(7), menu_title);
    EXPECT_EQ(t.find_row(key_prompt), 0) << t.text();
    EXPECT_EQ(t.find_row("└─"), 0) << t.text();
    EXPECT_EQ(t.find_row(title), 0) << t.text();
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
    t.send("9\r");
    ASSERT_TRUE(t.wait_for("Grazie per aver giocato con Ze.D.U.L.!"));
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramFromMenu,
    ::testing::Values(
        MenuCase{"kelto", 1, "Attacco con armi", {{what_prompt, "2"}, {roll_prompt, "50"}}},
        MenuCase{"varno", 2, "Attacco animali", {{kind_prompt, "1"}, {severity_prompt, "a"}, {roll_prompt, "50"}}},
        MenuCase{"drumo", 3, "Attacco mostri", {{kind_prompt, "4"}, {severity_prompt, "e"}, {roll_prompt, ""}}},
        MenuCase{"pelum", 5, "Incantesimo / T.r.", {{what_prompt, "3"}, {selector_prompt, "3"}, {roll_prompt, "50"}}},
        MenuCase{"tasko", 6, "Manovre statiche", {{"Modificatore della manovra:", "0"}, {roll_prompt, "50"}}},
        MenuCase{"wendo", 7, "Manovre movimento", {{selector_prompt, "5"}, {roll_prompt, "50"}}},
        MenuCase{"zolti", 8, "Tira dadi", {{"Quale tiro:", "1"}}}),
    [](const auto& info) { return std::string(info.param.program); });

// ---- end of input -----------------------------------------------------------

// Ctrl-D at a question ends the program and gives the terminal back.
struct EndCase {
    const char* name;
    const char* program;
    std::vector<Step> before;
    std::string question;  // where Ctrl-D is typed
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ProgramEndOfInput : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEndOfInput, EndsWithStatus0AndLineModeBack)
{
    const EndCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.program)}});
    ASSERT_TRUE(answer(t, c.before));
    ASSERT_TRUE(t.wait_for(c.question)) << t.text();
    t.settle();
    t.send("\x04");
    ASSERT_TRUE(t.wait_exit(2s)) << t.text();
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_TRUE(line_mode_with_echo(t));
    EXPECT_FALSE(t.alternate_screen());
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramEndOfInput,
    ::testing::Values(EndCase{"kelto_at_a_choice", "kelto", {}, what_prompt},
                      EndCase{"varno_at_the_severity", "varno", {{kind_prompt, "1"}}, severity_prompt},
                      EndCase{"drumo_at_the_roll", "drumo", {{kind_prompt, "2"}, {severity_prompt, "b"}}, roll_prompt},
                      EndCase{"pelum_at_the_armour", "pelum", {{what_prompt, "1"}, {"Limite al tiro:", "1"}},
                              armour_prompt},
                      EndCase{"tasko_at_the_modifier", "tasko", {}, "Modificatore della manovra:"},
                      EndCase{"wendo_at_the_key", "wendo", {{selector_prompt, "5"}, {roll_prompt, "50"}}, key_prompt},
                      EndCase{"zolti_after_a_refusal", "zolti", {{"Quale tiro:", "0"}}, "Selezione non valida"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- through pipes ------------------------------------------------------------

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A script's answers for one consultation, then the end of input.
struct PipedCase {
    const char* program;
    std::string input;
    std::string result;  // shown once
};

void PrintTo(const PipedCase& c, std::ostream* os) { *os << c.program; }

class ProgramPiped : public ::testing::TestWithParam<PipedCase> {};

TEST_P(ProgramPiped, OneConsultationThenEndsByItself)
{
    const PipedCase& c = GetParam();
    const auto run = zedul::testing::run_piped({bin(c.program)}, c.input, 5s);
    ASSERT_TRUE(run.finished) << "still running";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_LT(run.took, 2s);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no escape sequence into a pipe";
    EXPECT_EQ(count(run.output, c.result), 1) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramPiped,
    ::testing::Values(PipedCase{"kelto", "1\n1\nc\n73\n", "Colpo critico: impatto 'C'"},
                      PipedCase{"varno", "2\nt\n\n", "Colpo critico: taglio 'T'"},
                      PipedCase{"drumo", "9\n4\nz\nb\n0\n50\n", "Colpo critico: colpo pesante 'B'"},
                      // a critical follows: the end of input comes at its question
                      PipedCase{"pelum", "2\n5\n150\n", "Attacco magico contro nessuna armatura"},
                      PipedCase{"tasko", "-15\n\n", "Manovra statica"},
                      PipedCase{"wendo", "5\n50\n", "Tiro del Master: 50"},
                      PipedCase{"zolti", "2\n", "─ Tiro aperto ─"}),
    [](const auto& info) { return std::string(info.param.program); });

// Many rolls in one run: every chain of dice shown keeps the rule and adds up.
TEST(ProgramPiped, EveryOpenEndedChainAddsUp)
{
    constexpr int rolls = 60;
    std::string zolti_input;
    std::string tasko_input;
    for (int i = 0; i < rolls; ++i) {
        zolti_input += i % 2 ? "1\n\n" : "2\n\n";
        tasko_input += "7\n\n\n";
    }
    const auto zolti = zedul::testing::run_piped({bin("zolti")}, zolti_input, 5s);
    ASSERT_TRUE(zolti.finished);
    EXPECT_EQ(zolti.status, 0);
    const auto z = lines_of(zolti.output);
    int open = 0;
    int plain = 0;
    for (std::size_t i = 0; i + 2 < z.size(); ++i) {
        if (z[i].find("─ Tiro aperto ─") != std::string::npos) {
            ++open;
            EXPECT_TRUE(open_roll(inside(z[i + 2])));
        } else if (z[i].find("─ Tiro semplice ─") != std::string::npos) {
            ++plain;
            EXPECT_TRUE(plain_roll(inside(z[i + 2])));
        }
    }
    EXPECT_EQ(open, rolls / 2);
    EXPECT_EQ(plain, rolls / 2);

    const auto tasko = zedul::testing::run_piped({bin("tasko")}, tasko_input, 5s);
    ASSERT_TRUE(tasko.finished);
    EXPECT_EQ(tasko.status, 0);
    const auto m = lines_of(tasko.output);
    int boxes = 0;
    for (std::size_t i = 0; i + 2 < m.size(); ++i) {
        const std::string dice = inside(m[i]);
        if (!dice.starts_with("Dadi: ")) {
            continue;
        }
        ++boxes;
        int total = 0;
        EXPECT_TRUE(open_roll(dice.substr(6), &total));
        EXPECT_EQ(inside(m[i + 1]), "Modificatore: +7");
        EXPECT_EQ(inside(m[i + 2]), "Totale: " + std::to_string(total + 7)) << dice;
    }
    EXPECT_EQ(boxes, rolls);
}

}  // namespace
