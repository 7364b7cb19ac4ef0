// The seven function programs of the menu on a real terminal emulator and
// through pipes: each result is checked against the row that the tables'
// lookup finds for the roll the screen reports, and its working as shown.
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

#include "core/data/severity.hpp"
#include "core/text/text.hpp"
#include "piped.hpp"
#include "support/screen.hpp"
#include "screen/common.hpp"
#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"
#include "tables/print/print.hpp"
#include "tables/spell/lookup.hpp"
#include "tables/words/words.hpp"

namespace {

using namespace std::chrono_literals;
using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;
using zedul::tables::Critical;
namespace tables = zedul::tables;

// Twenty-one blanks, the indent of the lines that tell whose roll was used. The tests compare the
// whole screen row with this indent plus the text, so a line that moves sideways or gains extra
// words fails as surely as a missing one.
const std::string pad(21, ' ');
const std::string& key_prompt = closing_prompt;
// The closing prompt of a program: without "a applica" where its results
// have nothing to apply.
const std::string& closing_of(std::string_view program)
{
    // The refusal and menu tests cover several programs with one body and wait for whatever this
    // returns. A program whose closing prompt lacks the apply key has to be named here, or those
    // tests wait for a prompt that never comes and fail there.
    return program == "zolti" || program == "tasko" ? closing_prompt_no_apply : closing_prompt;
}
// Shared by three consultations: kelto after choice 3, pelum after choice 3 and wendo as its first
// question. The text must match the screen to the letter, since the tests find their place by
// searching the rows for it.
const std::string selector_prompt = "Quale modifica al tiro:";
const std::string armour_prompt = "Inserire il numero della selezione:";
// Under the box, whose roll each was: the master's alone, the program's
// with its dice.

// The lines of a text, as a screen or a pipe shows them.
std::vector<std::string> lines_of(const std::string& text)
{
    // Splits at line feeds and keeps empty lines, so that an index into the result can step from a
    // box's edge down to its dice. The condition includes at == size: "a\n" gives "a" and "", and
    // an empty text gives one empty line.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        // find returns npos on a last line with no line feed, and min turns that into the end of
        // the text. For "a\nb" the second round starts at 2, ends at 3, and leaves at = 4, beyond
        // the size of 3, which ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// A row's lines as the result box shows them.
std::vector<std::string> box_lines(const tables::Row& row)
{
    // outcome_line gives the full screen row with edges and centring, so the result can be
    // compared directly with rows read from the terminal, with no trimming on either side.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < row.count(); ++i) {
        lines.push_back(tables::outcome_line(row.lines[i]));
    }
    return lines;
}

// A row's lines and its effects line under them, as the result box shows
// them (the words of the effects are tested with their library).
std::vector<std::string> row_and_effects(const tables::Row& row)
{
    // The number of lines returned depends on how the effects wrap at the width of the box.
    // Callers therefore use the size of this vector to work out where the divider or the bottom
    // edge must stand, instead of counting on a fixed height.
    std::vector<std::string> lines = box_lines(row);
    for (const std::string& l :
         zedul::words::effects_lines(row.effects, tables::box_text_width, row.follow)) {
        lines.push_back(tables::outcome_line(l));
    }
    return lines;
}

// The first row where the lines stand one under the other, 0 if none.
int find_lines(const Terminal& t, const std::vector<std::string>& lines)
{
    // Screen rows count from 1, which leaves 0 free to mean not found. The bound keeps the whole
    // group on the screen: with 25 rows and 3 lines the last start tried is row 23. An empty group
    // matches at row 1 at once, so a caller must make sure it has lines to look for.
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
    // The text runs to the end of the row, so a label inside a box brings the closing blanks and
    // the edge along; boxed() trims those. A label that is not on the screen gives an empty
    // string, which the dice checks then refuse.
    const int r = t.find_row(label);
    if (r == 0) {
        return "";
    }
    const std::string row = t.row(r);
    return row.substr(row.find(label) + label.size());
}

// Strict reading of a number shown on the screen: a minus sign is accepted, but a plus sign,
// blanks or trailing characters are not. "-53" gives -53 and "12x" gives nothing.
std::optional<int> whole_number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end pointer has to be
    // compared too; otherwise "12x" would pass as 12. A number too big for int comes back as an
    // error and is refused in the same way.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Dice as the screen shows them: "57", "96 + 30 = 126", "-(3 + 50) = -53".
struct Shown {
    // In the order they were rolled, and never empty in a result of parse_dice, which adds a die
    // before it can leave its loop; open_roll relies on that when it takes the first one.
    std::vector<int> dice;
    // Set by the form "-(...)", that is by what the screen claims. open_roll compares it with the
    // first die to see whether the claim is right.
    bool low = false;
    // The total as printed after " = ", or the die itself when it stands alone. It is not added up
    // here, so that open_roll can compare it with its own sum.
    int total = 0;
};

// Reads the notation and leaves the rules of rolling to plain_roll and open_roll. For "-(3 + 50) =
// -53" the total is -53, the part before it loses its "-(" and ")", and "3 + 50" is split into the
// dice 3 and 50. Text that does not fit the notation gives nothing.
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
        // The bracketed form is looked for only when a total follows; without one, "-(3" fails
        // later as a number. The length loses 3 for the two characters in front and the one
        // behind: "-(3 + 50)" has 9 characters, and the 6 from position 2 are "3 + 50".
        if (sum.starts_with("-(") && sum.ends_with(")")) {
            s.low = true;
            sum = sum.substr(2, sum.size() - 3);
        }
    }
    // On the last die plus is npos, and substr(0, npos) takes all that is left. A trailing " + "
    // leaves an empty remainder, which whole_number refuses, so an unfinished sum such as "96 + "
    // is not read as a single 96.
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
    // A lone die must stand without a sum: "57" is accepted with 57 as its total, while "57 = 57"
    // is refused as a form the programs should not print. The search goes over the whole text
    // because sum has already lost the part after the equals sign.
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
    // The number of dice is checked as well as the total, so an open-ended "96 + 2 = 98" does not
    // pass as plain although its total lies within 1 to 100. The result carries the text itself,
    // which a bare bool could not show on failure.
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
    // Checks the chain die by die, then the printed sign and total. In "96 + 30 = 126" the 96
    // calls for another die, the 30 ends the chain, and the sum is 126. In "-(3 + 50) = -53" the 3
    // opens downwards and the sum of 53 is negated.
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
        // Low dice open only in first place. After a 3, a second die of 2 ends the chain, giving
        // "-(3 + 2) = -5", while a second die of 97 calls for a third.
        const bool opens = i == 0 ? (d <= 5 || d >= 96) : d >= 96;
        // A die must call for another exactly when it is not the last. Equal flags mean one of two
        // breaks: the chain stops although its last die opens, as in a lone "3", or it goes on
        // after a die that does not, as in "50 + 20 = 70".
        if (opens == last) {
            return ::testing::AssertionFailure() << "die " << d << " breaks the chain in \"" << text << "\"";
        }
        sum += d;
    }
    // The sign is tested against the first die and the total against the sum worked out above, so
    // a wrong minus and wrong arithmetic are both caught.
    if (s->low != (s->dice.front() <= 5) || s->total != (s->low ? -sum : sum)) {
        return ::testing::AssertionFailure() << "total or sign wrong in \"" << text << "\"";
    }
    // Written only when the whole chain holds. A caller whose check fails keeps the value it
    // started with, so it must assert the result before it relies on the total.
    if (total) {
        *total = s->total;
    }
    return ::testing::AssertionSuccess();
}

// The text of a box line, without its edges and blanks.
std::string inside(const std::string& row)
{
    // The edge takes three bytes in UTF-8, which is why the trimming goes by edge.size() and not
    // by one character. A row without both edges gives an empty string, so callers can run this
    // over a whole screen or output and let other lines drop out.
    const std::string edge = "│";
    if (!row.starts_with(edge) || !row.ends_with(edge)) {
        return "";
    }
    std::string text = row.substr(edge.size(), row.size() - 2 * edge.size());
    // On a blank box line nothing but blanks is left: find_first_not_of returns npos and the whole
    // text is erased. The next erase then starts at npos + 1, which wraps to 0 and leaves the
    // empty string as it is.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// ---- one consultation, with a typed roll and with Enter ---------------------

// The answers up to the roll, the box's header, and the row that the
// tables' lookup finds for a roll.
struct Consultation {
    const char* name;
    const char* program;
    // Pairs of the prompt to wait for and the text to type, in the order in which the program
    // asks. The roll is not among them, so the same consultation can serve a typed roll, an Enter
    // and a repeat.
    std::vector<Step> steps;
    std::string header;  // the whole top edge, or a name in it
    // Takes the roll as typed, before its modifier, because the lookup behind it adds that itself:
    // for wendo_1 a roll of 86 finds the row of 36. A null pointer means that the modified roll
    // lies outside the table.
    std::function<const tables::Row*(std::int16_t)> row;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the same namespace as
// the type. It puts a readable name in the listings and failure messages, where the raw bytes of
// the object would otherwise appear. The other PrintTo functions below serve their case types
// alike.
void PrintTo(const Consultation& c, std::ostream* os) { *os << c.name; }

// The severity appears twice, as the letter typed in the steps and as the code for the lookup, and
// the two must agree: a to e are 1 to 5 and t is 6. The lambda keeps copies of kind and code
// because it runs long after this function has returned.
Consultation critical(const char* name, const char* program, std::vector<Step> steps, Critical kind,
                      std::int16_t code, std::string header)
{
    return {name, program, std::move(steps), std::move(header),
            [kind, code](std::int16_t r) { return tables::look_up_critical(kind, r, code).row; }};
}

// The header is copied, but the table itself is captured by reference and read at each lookup, so
// it has to outlive the consultation. The tables handed in are named objects of the tables
// namespace; a temporary one here would leave the lambda with nothing valid to read.
Consultation failure(const char* name, const char* program, std::vector<Step> steps,
                     const tables::FailureTable& table, std::int16_t selector)
{
    return {name, program, std::move(steps), std::string(table.header),
            [&table, selector](std::int16_t r) { return tables::look_up_failure(table, r, selector).row; }};
}

// Three answers lead to the roll: the critical among kelto's choices, the kind and the severity.
// The letter c goes with code 3 and the 'C' of the header, so a change to one of these needs the
// other two.
const Consultation kelto_impact_c = critical("kelto_impact_c", "kelto",
                                             {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "c"}},
                                             Critical::impact, 3, "Critico da impatto 'C'");
const Consultation kelto_impact_e = critical("kelto_impact_e", "kelto",
                                             {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "e"}},
                                             Critical::impact, 5, "Critico da impatto 'E'");
const Consultation kelto_puncture_a = critical("kelto_puncture_a", "kelto",
                                               {{what_prompt, "1"}, {kind_prompt, "3"}, {severity_prompt, "a"}},
                                               Critical::puncture, 1, "Critico da punta 'A'");
// The letter is typed as a capital with a blank on either side, while the next case types a plain
// t. Both expect code 6 and a header with 'T', so the two together hold the program to accepting
// either spelling.
const Consultation varno_slash_t = critical("varno_slash_T", "varno", {{kind_prompt, "2"}, {severity_prompt, " T "}},
                                            Critical::slash, 6, "Critico da taglio 'T'");
const Consultation varno_impact_t = critical("varno_impact_t", "varno", {{kind_prompt, "1"}, {severity_prompt, "t"}},
                                             Critical::impact, 6, "Critico da impatto 'T'");
const Consultation drumo_grapple_e = critical("drumo_grapple_e", "drumo", {{kind_prompt, "5"}, {severity_prompt, "E"}},
                                              Critical::grapple, 5, "Critico da presa 'E'");
const Consultation drumo_heavy_b = critical("drumo_heavy_b", "drumo", {{kind_prompt, "4"}, {severity_prompt, "b"}},
                                            Critical::heavy_blow, 2, "Critico da colpo pesante 'B'");
const Consultation drumo_heavy_e = critical("drumo_heavy_e", "drumo", {{kind_prompt, "4"}, {severity_prompt, "e"}},
                                            Critical::heavy_blow, 5, "Critico da colpo pesante 'E'");
const Consultation kelto_melee = failure("kelto_melee", "kelto", {{what_prompt, "2"}}, tables::melee_failure, 0);
// The number typed is the position in the menu, not the selector of the table: answer 2 stands for
// selector 25, and answer 1, further down, for 24. In the pelum and wendo cases the two numbers
// are the same.
const Consultation kelto_missile_25 = failure("kelto_missile_25", "kelto", {{what_prompt, "3"}, {selector_prompt, "2"}},
                                              tables::missile_failure, 25);
const Consultation pelum_failed_4 = failure("pelum_failed_4", "pelum", {{what_prompt, "3"}, {selector_prompt, "4"}},
                                            tables::spell_failure, 4);
const Consultation wendo_1 = failure("wendo_1", "wendo", {{selector_prompt, "1"}}, tables::manoeuvre_failure, 1);
const Consultation wendo_5 = failure("wendo_5", "wendo", {{selector_prompt, "5"}}, tables::manoeuvre_failure, 5);

// The result box: its top edge, a blank line, the working, the row, the
// bottom edge right after. Returns the row of the working, 0 if missing.
int expect_box(const Terminal& t, const Consultation& c, std::int16_t roll, const std::string& working)
{
    // The working is the fixed point from which the rest is measured: the top edge two rows above,
    // a blank row between them, the table's row from the next one down. The checks are EXPECT and
    // not ASSERT because a fatal assertion can only be used in a function that returns void.
    const int w = t.find_row(working);
    EXPECT_NE(w, 0) << "no \"" << working << "\" on\n" << t.text();
    // Without the working the rows around it mean nothing, so the function stops after one clear
    // failure that prints the screen, instead of adding a string of misleading ones.
    if (w == 0) {
        return 0;
    }
    // find_row has only shown that the text occurs somewhere in the row. Comparing the full row
    // also proves the centring, and that nothing follows the expected text within the box.
    EXPECT_EQ(t.row(w), tables::outcome_line(working)) << "the working is centred in the box";
    EXPECT_EQ(t.row(w - 1), tables::outcome_line(""));
    const std::string top = t.row(w - 2);
    // A failure table may supply its whole top edge, which is then compared exactly. For a
    // critical only its name is known, so it is sought between two blanks, and the corner of the
    // box is checked apart.
    if (c.header.starts_with("┌")) {
        EXPECT_EQ(top, c.header);
    } else {
        EXPECT_TRUE(top.starts_with("┌─")) << top;
        EXPECT_NE(top.find(" " + c.header + " "), std::string::npos) << top;
    }
    // A roll outside the table has no row, and the list of lines stays empty. The bottom edge is
    // then expected directly under the working, which is how the same function serves the outside
    // cases.
    const tables::Row* row = c.row(roll);
    const std::vector<std::string> lines = row ? row_and_effects(*row) : std::vector<std::string>{};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(t.row(w + 1 + static_cast<int>(i)), lines[i]) << "roll " << roll << "\n" << t.text();
    }
    // This is the check that nothing more is in the box. An extra line, or effects wrapped onto
    // one line too many, would push the edge down and fail here even when the expected lines are
    // all in place.
    EXPECT_TRUE(t.row(w + 1 + static_cast<int>(lines.size())).starts_with("└─")) << "the bottom edge closes the box\n"
                                                                                 << t.text();
    return w;
}

struct TypedCase {
    Consultation consult;
    // As it is typed. The modifier shows only in the working: for varno_impact_t the roll 1
    // becomes 1 - 50 = -49.
    std::int16_t roll;
    std::string working;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.consult.name << " " << c.roll; }

class ProgramTypedRoll : public ::testing::TestWithParam<TypedCase> {};

// The working names the roll, every modifier with its amount, the modified
// roll and its band; the row below it is the lookup's.
TEST_P(ProgramTypedRoll, ShowsTheWorkingAndTheRowOfTheRoll)
{
    const TypedCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.consult.program)}});
    ASSERT_TRUE(answer(t, c.consult.steps));
    ASSERT_TRUE(answer(t, {{roll_prompt, std::to_string(c.roll)}}));
    // The rows are read only once the closing prompt has come. Looking sooner could catch the
    // screen while the box is still being drawn and fail by chance.
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    expect_box(t, c.consult, c.roll, c.working);
    // The whole row is compared, so the line for a typed roll must end after naming the master,
    // with no number behind it. The line for a program's roll does carry its dice.
    EXPECT_EQ(t.row(t.find_row(by_master)), pad + by_master) << t.text();
    EXPECT_EQ(t.find_row(by_program), 0);
    // At the closing prompt a single key is enough, so no Enter follows the f. At a question the
    // same letter is an answer and needs "\r", as the quit cases show.
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// The names of the tests come from the consultations, and GoogleTest refuses two equal names in
// one suite. A second roll for a consultation already listed therefore needs a name of its own, as
// OutsideCase has. The rolls reach both ends of the range: 1 - 50 = -49 and 100 + 20 = 120.
INSTANTIATE_TEST_SUITE_P(
    Program, ProgramTypedRoll,
    // Each roll, after its modifier, stands at an edge of its band (80 is a band of its own).
    ::testing::Values(TypedCase{kelto_impact_c, 80, "Tiro 80, gravità 'C' +0 = 80: fascia 80"},
                      TypedCase{kelto_impact_e, 95, "Tiro 95, gravità 'E' +20 = 115: fascia 111-116"},
                      TypedCase{kelto_melee, 50, "Tiro 50: fascia 36-50"},
                      TypedCase{kelto_missile_25, 40, "Tiro 40 +10 = 50: fascia 36-50"},
                      TypedCase{varno_slash_t, 100, "Tiro 100, gravità 'T' -50 = 50: fascia 36-50"},
                      TypedCase{varno_impact_t, 1, "Tiro 1, gravità 'T' -50 = -49: fascia fino a 5"},
                      TypedCase{drumo_grapple_e, 30, "Tiro 30, gravità 'E' +20 = 50: fascia 36-50"},
                      TypedCase{drumo_heavy_e, 100, "Tiro 100, gravità 'E' +20 = 120: fascia da 120 in su"},
                      TypedCase{pelum_failed_4, -4, "Tiro -4 +10 = 6: fascia 6-20"},
                      TypedCase{wendo_1, 86, "Tiro 86 -50 = 36: fascia 36-50"},
                      TypedCase{wendo_5, 66, "Tiro 66 +0 = 66: fascia 66-79"}),
    [](const auto& info) { return std::string(info.param.consult.name); });

struct OutsideCase {
    // Needed because kelto_melee is used twice, at 121 and at -50, and the name of the
    // consultation would give two tests the same name.
    const char* name;
    Consultation consult;
    std::int16_t roll;
    std::string working;
};

void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }

class ProgramOutside : public ::testing::TestWithParam<OutsideCase> {};

// A failure roll that its shift puts outside -49..120 says so, naming the
// range, where the row would stand.
TEST_P(ProgramOutside, SaysTheRollLiesOutsideTheTable)
{
    const OutsideCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.consult.program)}});
    ASSERT_TRUE(answer(t, c.consult.steps));
    ASSERT_TRUE(answer(t, {{roll_prompt, std::to_string(c.roll)}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    // Makes sure that the case is what it claims to be before the box is judged. If the lookup did
    // find a row, expect_box would demand that row, and the failure would point at the program
    // instead of at the case.
    ASSERT_EQ(c.consult.row(c.roll), nullptr);
    expect_box(t, c.consult, c.roll, c.working);
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

const Consultation kelto_missile_24 = failure("kelto_missile_24", "kelto", {{what_prompt, "3"}, {selector_prompt, "1"}},
                                              tables::missile_failure, 24);

// The rolls lie one step beyond the range on either side: 121 and -50 with no shift, then 101 + 20
// = 121 and 0 - 50 = -50, where a roll that is itself within the range is carried out by its
// modifier.
INSTANTIATE_TEST_SUITE_P(
    Program, ProgramOutside,
    ::testing::Values(
        OutsideCase{"kelto_melee_121", kelto_melee, 121, "Tiro 121: fuori dalla tabella, che va da -49 a 120."},
        OutsideCase{"kelto_melee_minus50", kelto_melee, -50, "Tiro -50: fuori dalla tabella, che va da -49 a 120."},
        OutsideCase{"kelto_missile_24_at_101", kelto_missile_24, 101,
                    "Tiro 101 +20 = 121: fuori dalla tabella, che va da -49 a 120."},
        OutsideCase{"wendo_1_at_0", wendo_1, 0, "Tiro 0 -50 = -50: fuori dalla tabella, che va da -49 a 120."}),
    [](const auto& info) { return std::string(info.param.name); });

class ProgramRolled : public ::testing::TestWithParam<Consultation> {};

// Enter lets the program roll; what it shows is the working and the row
// of the roll it reports.
TEST_P(ProgramRolled, ShowsTheRowOfTheReportedRoll)
{
    const Consultation& c = GetParam();
    Terminal t(Options{.argv = {bin(c.program)}});
    ASSERT_TRUE(answer(t, c.steps));
    ASSERT_TRUE(answer(t, {{roll_prompt, ""}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    // The roll cannot be known beforehand, so it is taken from the line under the box. The
    // plain_roll check right after it guarantees one number from 1 to 100, which is why
    // whole_number can then be dereferenced and the value fits the narrower type.
    const std::string shown = after(t, by_program);
    ASSERT_TRUE(plain_roll(shown)) << t.text();
    EXPECT_EQ(t.find_row(by_master), 0);
    const auto roll = static_cast<std::int16_t>(*whole_number(shown));
    int working = 0;
    // Looks for the working by its start, including the character after the roll. That may be a
    // colon with no modifier, a comma before a severity, or a blank before a shift. Without it, a
    // roll of 8 would also match "Tiro 80".
    for (int r = 1; r <= t.rows() && working == 0; ++r) {
        if (inside(t.row(r)).starts_with("Tiro " + shown + ":") || inside(t.row(r)).starts_with("Tiro " + shown + ",") ||
            inside(t.row(r)).starts_with("Tiro " + shown + " ")) {
            working = r;
        }
    }
    ASSERT_NE(working, 0) << t.text();
    // The working goes back in as it was found, so its modifiers are not judged here; the typed
    // cases do that. What this proves is that the header, the row and the effects belong to the
    // roll the program reported.
    expect_box(t, c, roll, inside(t.row(working)));
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// Only tables whose rolled row calls no follow-on critical.
INSTANTIATE_TEST_SUITE_P(Program, ProgramRolled,
                         ::testing::Values(kelto_puncture_a, varno_slash_t, drumo_heavy_b, pelum_failed_4, wendo_1),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- follow-on criticals: their own roll, asked under the row ---------------

struct FollowCase {
    const char* name;
    Consultation consult;
    // The roll for the first table, chosen so that its row calls a critical. With another roll the
    // question would not appear and the wait for it would fail.
    std::int16_t roll;
    std::string working;
    // Serves as the name in the divider and as the start of the line that says whose roll it was.
    // The question is built from it as well, so its first letter must be the "C" that is swapped
    // for a small one there.
    std::string follow_label;      // "Critico da taglio 'B'"
    std::string follow_answer;     // typed, or "" for the program's roll
    Critical follow_kind;
    // Must match the letter in the label, with a to e as 1 to 5. The row expected in the second
    // part is looked up with this code, while the label only checks what is written.
    std::int16_t follow_code;
    std::string follow_working;    // for a typed follow-on roll
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class ProgramFollowOn : public ::testing::TestWithParam<FollowCase> {};

// The row that announces a follow-on critical stays on the screen while its
// roll is asked; then the box shows both parts, each with its working, and
// the rolls used stand under it.
TEST_P(ProgramFollowOn, AsksItsRollUnderTheRowThenShowsBothParts)
{
    const FollowCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.consult.program)}});
    ASSERT_TRUE(answer(t, c.consult.steps));
    ASSERT_TRUE(answer(t, {{roll_prompt, std::to_string(c.roll)}}));
    // Dropping the first character of the label and putting "Tiro del c" in front turns "Critico
    // da taglio 'B'" into "Tiro del critico da taglio 'B'", the wording of the question.
    std::string question = "Tiro del c" + c.follow_label.substr(1) + " (Invio: tira il programma):";
    ASSERT_TRUE(t.wait_for(question)) << t.text();
    t.settle();
    // While the question is open, the box is already closed after its first part, so the ordinary
    // check applies. The row it returns is kept, because the divider is worked out from it after
    // the screen has been drawn again.
    const int first = expect_box(t, c.consult, c.roll, c.working);
    EXPECT_GT(t.find_row(question), first);
    EXPECT_EQ(t.find_row(key_prompt), 0);
    // The cursor on the row of the question shows that the program is waiting for the answer
    // there, and that the text has not wrapped onto another row.
    EXPECT_EQ(t.cursor().first, t.find_row(question));

    // For a case with an empty answer this sends Enter alone, which leaves the roll to the
    // program.
    t.send(c.follow_answer + "\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    EXPECT_EQ(t.find_row(question), 0) << "the screen is drawn again\n" << t.text();
    const tables::Row* row = c.consult.row(c.roll);
    // The divider takes the place of the former bottom edge: after the working come the lines of
    // the row and of its effects. The row number comes from the screen before the answer, so this
    // also demands that the first part stays where it was.
    const int divider = first + 1 + static_cast<int>(row_and_effects(*row).size());
    EXPECT_TRUE(t.row(divider).starts_with("├─")) << t.text();
    EXPECT_NE(t.row(divider).find(" " + c.follow_label + " "), std::string::npos) << t.row(divider);

    std::string follow_roll;
    const std::string by = c.follow_label + ": tiro del ";
    // The program's roll is printed after its label and has to be read back from there. A typed
    // roll is already known, so its line is compared whole and its working can be checked to the
    // last character.
    if (c.follow_answer.empty()) {
        follow_roll = after(t, by + "programma: ");
        ASSERT_TRUE(plain_roll(follow_roll)) << t.text();
    } else {
        follow_roll = c.follow_answer;
        EXPECT_EQ(t.row(t.find_row(by + "Master")), pad + by + "Master") << t.text();
        EXPECT_EQ(inside(t.row(divider + 1)), c.follow_working);
    }
    // Holds for both kinds of roll. For the program's own it is the only check on the second
    // working, since no full text can be given ahead; the comma after the number keeps 8 from
    // matching 80.
    EXPECT_TRUE(inside(t.row(divider + 1)).starts_with("Tiro " + follow_roll + ", ")) << t.row(divider + 1);
    const auto strike = tables::look_up_critical(c.follow_kind, static_cast<std::int16_t>(*whole_number(follow_roll)),
                                                 c.follow_code);
    // The critical's row, then its own effects line under it.
    const std::vector<std::string> lines = row_and_effects(*strike.row);
    // The second part has no blank line between its edge and its working, unlike the top of the
    // box: the divider is followed at once by the working, and the row begins on the line after
    // that.
    const int at = divider + 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(t.row(at + static_cast<int>(i)), lines[i]) << t.text();
    }
    EXPECT_TRUE(t.row(at + static_cast<int>(lines.size())).starts_with("└─")) << t.text();
    EXPECT_EQ(t.row(t.find_row(by_master)), pad + by_master);
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// The name of a case gives the modified roll, not always the typed one: kelto_missile_110 types
// 100, which with +10 gives 110. Its critical is typed as 100 too, and 100 - 20 = 80 lands on the
// band that holds 80 alone. The rolled case leaves its answer and its second working empty.
INSTANTIATE_TEST_SUITE_P(
    Program, ProgramFollowOn,
    ::testing::Values(
        FollowCase{"kelto_melee_90_slash_b_typed", kelto_melee, 90, "Tiro 90: fascia 90", "Critico da taglio 'B'",
                   "85", Critical::slash, 2, "Tiro 85, gravità 'B' -10 = 75: fascia 66-79"},
        FollowCase{"kelto_melee_120_impact_d_rolled", kelto_melee, 120, "Tiro 120: fascia 120",
                   "Critico da impatto 'D'", "", Critical::impact, 4, ""},
        FollowCase{"kelto_missile_110_puncture_a_typed", kelto_missile_25, 100, "Tiro 100 +10 = 110: fascia 110",
                   "Critico da punta 'A'", "100", Critical::puncture, 1,
                   "Tiro 100, gravità 'A' -20 = 80: fascia 80"},
        FollowCase{"drumo_grapple_115_impact_d_typed", drumo_grapple_e, 95,
                   "Tiro 95, gravità 'E' +20 = 115: fascia 111-116", "Critico da impatto 'D'", "70",
                   Critical::impact, 4, "Tiro 70, gravità 'D' +10 = 80: fascia 80"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pelum's spell attack ---------------------------------------------------

const std::string modifier_prompt = "Modificatore dell'attacco (Invio: 0):";
// Asked only after an attack that gives a critical. The tests answer 1 for impact, 2 for slash and
// 5 for grapple, while 6 leaves the critical unresolved and goes straight to the closing prompt.
const std::string resolve_prompt = "Risolvi subito il critico?";

// The spell attack's box: family and armour in the header, the working,
// the hits and the letter from the tables' lookup.
void expect_spell(const Terminal& t, const std::string& header, const std::string& working,
                  const tables::SpellAttack& attack)
{
    // ASSERT can be used here because the function returns void, but it only leaves this function:
    // the calling test goes on after a failure. The working again serves as the fixed point, with
    // the header two rows above and the hits one below.
    const int w = t.find_row(working);
    ASSERT_NE(w, 0) << working << "\n" << t.text();
    EXPECT_EQ(t.row(w), tables::outcome_line(working));
    EXPECT_NE(t.row(w - 2).find(" " + header + " "), std::string::npos) << t.row(w - 2);
    // The line is rebuilt from the lookup, with code 0 meaning no critical. An attack with 34 hits
    // and code 5 reads "Danni: 34 Pf, critico di gravità 'E'."
    std::string hits = "Danni: " + std::to_string(attack.hits) + " Pf, ";
    if (attack.code == 0) {
        hits += "nessun critico.";
    } else {
        hits += "critico di gravità " + zedul::data::quoted_letter(attack.code) + ".";
    }
    EXPECT_EQ(t.row(w + 1), tables::outcome_line(hits));
}

TEST(ProgramPelum, SpellAttackWithCapAndModifierThenItsCriticalUnderIt)
{
    Terminal t(Options{.argv = {bin("pelum")}});
    // ID tables, "Oltre 110 vale 109" (selector 2), corazza a piastre, +20, roll 130.
    ASSERT_TRUE(answer(t, {{what_prompt, "1"},
                           {"Limite al tiro:", "3"},
                           {armour_prompt, "1"},
                           {modifier_prompt, "20"},
                           {roll_prompt, "130"}}));
    ASSERT_TRUE(t.wait_for(resolve_prompt)) << t.text();
    t.settle();
    // The spell lookup takes the roll with its modifier already added, 130 + 20 = 150, unlike the
    // critical lookup, which takes the bare roll. The limit is counted from 0: answer 3 is passed
    // on as 2, and in the repeat test further down answer 2 as 1.
    const auto attack = tables::look_up_spell(tables::first_family, 1, 150, 2);
    // These two checks guard the case itself. If the tables changed so that the limit did not
    // apply or no critical came, the test should say that directly, and not fail later on a prompt
    // that does not appear.
    ASSERT_NE(attack.cap, nullptr) << "the case needs a cap that matters";
    ASSERT_NE(attack.code, 0) << "the case needs a roll that gives a critical";
    const std::string header = "Attacco magico, tabelle ID, armatura: corazza a piastre";
    const std::string working = "Tiro 130, modificatore +20 = 150: oltre 110 vale 109, fascia 106-110";
    expect_spell(t, header, working, attack);
    EXPECT_EQ(t.row(t.find_row(by_master)), pad + by_master);

    // Resolved at once on the slash table with its severity, under the spell's lines.
    ASSERT_TRUE(answer(t, {{resolve_prompt, "2"}}));
    // The severity is taken from the lookup and not written out, so the label, the question and
    // the row of the critical follow the tables together.
    const std::string label = "Critico da taglio " + zedul::data::quoted_letter(attack.code);
    ASSERT_TRUE(answer(t, {{"Tiro del critico da taglio " + zedul::data::quoted_letter(attack.code), "60"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    // Checked a second time because the screen has been drawn again for the critical; the lines of
    // the attack must still be there, unchanged, above the divider.
    expect_spell(t, header, working, attack);
    const int divider = t.find_row(" " + label + " ");
    ASSERT_NE(divider, 0) << t.text();
    // The attack takes two lines, the working and the hits, so the divider must be the second row
    // below the working.
    EXPECT_EQ(divider, t.find_row(working) + 2);
    EXPECT_TRUE(t.row(divider).starts_with("├─"));
    const auto strike = tables::look_up_critical(Critical::slash, 60, attack.code);
    // to_string writes the minus of a negative modifier but no plus, so the plus is added by hand,
    // for zero too, which gives "+0". The modified roll and the band come from the same lookup as
    // the row checked below it.
    EXPECT_EQ(inside(t.row(divider + 1)), "Tiro 60, gravità " + zedul::data::quoted_letter(attack.code) + " " +
                                              (strike.modifier >= 0 ? "+" : "") + std::to_string(strike.modifier) +
                                              " = " + std::to_string(strike.modified) + ": fascia " +
                                              std::to_string(strike.band.low) + "-" + std::to_string(strike.band.high));
    const auto lines = row_and_effects(*strike.row);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(t.row(divider + 2 + static_cast<int>(i)), lines[i]);
    }
    EXPECT_EQ(t.row(t.find_row(by_master)), pad + by_master);
    EXPECT_EQ(t.row(t.find_row(label + ": tiro del Master")), pad + label + ": tiro del Master");
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// The longest boxes of all: a spell attack, its grapple critical in band
// 17, and the impact critical that follows, in band 7 (80) or in band 8
// (81-86, whose effects take two lines); each row with its effects, and
// all of it on the 25 rows, the closing prompt included.
class ProgramLongestBox : public ::testing::TestWithParam<int> {};

TEST_P(ProgramLongestBox, SpellGrappleAndItsFollowOnFitTheScreen)
{
    // With severity D adding 10, a die of 70 gives 80 and a die of 75 gives 85, one for each of
    // the two bands named above.
    const int impact_die = GetParam();
    Terminal t(Options{.argv = {bin("pelum")}});
    // The answers form one chain: 60 + 50 = 110 gives a critical of severity E, 95 on the grapple
    // table becomes 115, and its row calls an impact critical of severity D. If the tables no
    // longer led this way, the wait for one of the questions would fail.
    ASSERT_TRUE(answer(t, {{what_prompt, "2"}, {armour_prompt, "5"}, {modifier_prompt, "50"}, {roll_prompt, "60"},
                           {resolve_prompt, "5"}, {"Tiro del critico da presa 'E'", "95"},
                           {"Tiro del critico da impatto 'D'", std::to_string(impact_die)}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    expect_spell(t, "Attacco magico, tabelle IR, armatura: nessuna",
                 "Tiro 60, modificatore +50 = 110: fascia da 101 in su",
                 tables::look_up_spell(tables::second_family, 5, 110));
    EXPECT_NE(t.find_row("Tiro 95, gravità 'E' +20 = 115: fascia 111-116"), 0) << t.text();
    const auto impact = tables::look_up_critical(Critical::impact, static_cast<std::int16_t>(impact_die), 4);
    EXPECT_NE(t.find_row(zedul::words::critical_working(impact)), 0) << t.text();
    // The rows of a table count from 0, so band 17 is rows[16]. The lines are looked for anywhere
    // on the screen, since their exact place depends on how many lines the parts above them take.
    EXPECT_NE(find_lines(t, row_and_effects(tables::grapple_table.rows[16])), 0) << t.text();
    EXPECT_NE(find_lines(t, row_and_effects(*impact.row)), 0) << t.text();
    EXPECT_NE(t.find_row(pad + "Critico da presa 'E': tiro del Master"), 0) << t.text();
    EXPECT_NE(t.find_row(pad + "Critico da impatto 'D': tiro del Master"), 0) << t.text();
    // Together with the check on the closing prompt, this fixes both ends of the screen: the box
    // begins on row 4 and the prompt stands on row 25. One line more would scroll the top away.
    EXPECT_TRUE(t.row(4).starts_with("┌─")) << "the top of the box has not scrolled away\n" << t.text();
    EXPECT_EQ(t.find_row(key_prompt), 25) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pelum, ProgramLongestBox, ::testing::Values(70, 75),
                         [](const auto& info) { return "impact_die_" + std::to_string(info.param); });

TEST(ProgramPelum, RolledSpellAttackShowsItsDiceAndTheirRow)
{
    Terminal t(Options{.argv = {bin("pelum")}});
    // IR tables, nessuna armatura, Enter for no modifier, the program's open-ended roll.
    ASSERT_TRUE(answer(t, {{what_prompt, "2"}, {armour_prompt, "5"}, {modifier_prompt, ""}, {roll_prompt, ""}}));
    // A rolled attack may or may not give a critical, so the program stops at one of two prompts.
    // Waiting for only one of them would make the test fail by luck of the dice.
    ASSERT_TRUE(t.wait_until([&] { return t.find_row(key_prompt) || t.find_row(resolve_prompt); })) << t.text();
    t.settle();
    int total = 0;
    // The line under the box shows the full chain, such as "96 + 30 = 126", while the working
    // below uses its total alone. A low first die makes the total negative, and the lookup must be
    // given that value as it is.
    ASSERT_TRUE(open_roll(after(t, by_program), &total)) << t.text();
    const auto attack = tables::look_up_spell(tables::second_family, 5, static_cast<std::int16_t>(total));
    // band_text writes the band because its form varies: two ends, a single number, or an open end
    // as in "fino a 5". The roll decides which one comes.
    expect_spell(t, "Attacco magico, tabelle IR, armatura: nessuna",
                 "Tiro " + std::to_string(total) + ", modificatore +0 = " + std::to_string(total) + ": fascia " +
                     zedul::words::band_text(attack.band),
                 attack);
    // The question must appear exactly when the lookup gives a critical, so this fails both when
    // it is missing and when it is asked for nothing.
    EXPECT_EQ(t.find_row(resolve_prompt) != 0, attack.code != 0) << t.text();
    if (attack.code != 0) {
        ASSERT_TRUE(answer(t, {{resolve_prompt, "6"}}));
        ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    }
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// ---- "f" alone at any question ends the program -----------------------------

struct QuitCase {
    const char* name;
    const char* program;
    // Answers that bring the program to the question under test. A roll among them must lead on to
    // a further question, as 90 does for kelto and 150 for pelum.
    std::vector<Step> before;
    std::string question;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class ProgramQuit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(ProgramQuit, FAloneEndsTheProgramAtOnce)
{
    const QuitCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.program)}});
    ASSERT_TRUE(answer(t, c.before));
    ASSERT_TRUE(t.wait_for(c.question)) << t.text();
    t.settle();
    // Notes whether a box is already on the screen, which is so for the questions about a
    // follow-on critical and about resolving one. The value is a row number, used below only as
    // zero or not zero.
    const int boxes = t.find_row("└─");
    t.send("f\r");
    // Two seconds is meant as at once: the letter must end the program itself, without a further
    // question or key.
    ASSERT_TRUE(t.wait_exit(2s)) << t.text();
    EXPECT_EQ(t.exit_status(), 0);
    // The terminal must be handed back as it was, reading by lines with echo, and off the
    // alternate screen. A program that left it otherwise would spoil the shell it was started
    // from.
    EXPECT_TRUE(line_mode_with_echo(t));
    EXPECT_FALSE(t.alternate_screen());
    // Looks at all that was ever written, since leaving the alternate screen may hide a box. When
    // none stood before the f, none may have been written at all; when one did, it is naturally in
    // the output, and the two sides agree again.
    EXPECT_EQ(boxes == 0, t.output().find("└─") == std::string::npos) << "no result is shown after \"f\"";
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramQuit,
    ::testing::Values(
        QuitCase{"kelto_what", "kelto", {}, what_prompt},
        QuitCase{"kelto_kind", "kelto", {{what_prompt, "1"}}, kind_prompt},
        QuitCase{"kelto_severity", "kelto", {{what_prompt, "1"}, {kind_prompt, "2"}}, severity_prompt},
        QuitCase{"kelto_roll", "kelto", {{what_prompt, "2"}}, roll_prompt},
        QuitCase{"kelto_selector", "kelto", {{what_prompt, "3"}}, selector_prompt},
        QuitCase{"kelto_follow_on_roll", "kelto", {{what_prompt, "2"}, {roll_prompt, "90"}},
                 "Tiro del critico da taglio 'B' (Invio: tira il programma):"},
        QuitCase{"varno_roll", "varno", {{kind_prompt, "1"}, {severity_prompt, "a"}}, roll_prompt},
        QuitCase{"drumo_kind", "drumo", {}, kind_prompt},
        QuitCase{"pelum_cap", "pelum", {{what_prompt, "1"}}, "Limite al tiro:"},
        QuitCase{"pelum_armour", "pelum", {{what_prompt, "2"}}, armour_prompt},
        QuitCase{"pelum_modifier", "pelum", {{what_prompt, "2"}, {armour_prompt, "3"}}, modifier_prompt},
        QuitCase{"pelum_resolve", "pelum",
                 {{what_prompt, "2"}, {armour_prompt, "5"}, {modifier_prompt, "0"}, {roll_prompt, "150"}}, resolve_prompt},
        QuitCase{"pelum_critical_roll", "pelum",
                 {{what_prompt, "2"}, {armour_prompt, "5"}, {modifier_prompt, "0"}, {roll_prompt, "150"},
                  {resolve_prompt, "1"}},
                 "Tiro del critico da impatto 'E' (Invio: tira il programma):"},
        QuitCase{"tasko_modifier", "tasko", {}, "Modificatore della manovra (Invio: 0):"},
        QuitCase{"tasko_roll", "tasko", {{"Modificatore della manovra (Invio: 0):", "5"}}, roll_prompt},
        QuitCase{"wendo_selector", "wendo", {}, selector_prompt},
        QuitCase{"zolti_choice", "zolti", {}, "Quale tiro:"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- tasko and zolti: dice that add up ------------------------------------

// The value after a label inside the box ("│   Totale: 40   │" -> "40").
std::string boxed(const Terminal& t, const std::string& label)
{
    // after() returns the value with the blanks and the edge behind it. Cutting at the first
    // double blank leaves dice such as "96 + 30 = 126" whole, because their parts are set apart by
    // single blanks, and a last single blank is then removed.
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
    // The modifier is typed with its plus sign, which the program must accept. The box shows it
    // with the sign as well, and the total is 42 + 5 = 47.
    ASSERT_TRUE(answer(t, {{"Modificatore della manovra (Invio: 0):", "+5"}, {roll_prompt, "42"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.settle();
    EXPECT_NE(t.find_row(" Manovra statica "), 0);
    EXPECT_EQ(boxed(t, "Tiro: "), "42");
    EXPECT_EQ(t.row(t.find_row(by_master)), pad + by_master) << "whose roll, under the box";
    EXPECT_EQ(boxed(t, "Modificatore: "), "+5");
    EXPECT_EQ(boxed(t, "Totale: "), "47");
    // Another key than those named in the prompt starts a new consultation in the same run. The
    // second round therefore also shows that nothing is left over from the first, such as the line
    // naming the master.
    t.send("x");

    ASSERT_TRUE(answer(t, {{"Modificatore della manovra (Invio: 0):", "-15"}, {roll_prompt, ""}}));
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.settle();
    int total = 0;
    ASSERT_TRUE(open_roll(boxed(t, "Tiro: "), &total)) << t.text();
    // The dice appear twice, in the box and under it. They are compared as text, so both places
    // must show the same chain and not just the same total.
    EXPECT_EQ(after(t, by_program), boxed(t, "Tiro: ")) << "the same dice under the box";
    EXPECT_EQ(boxed(t, "Modificatore: "), "-15");
    EXPECT_EQ(boxed(t, "Totale: "), std::to_string(total - 15));
    EXPECT_EQ(t.find_row(by_master), 0);
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

TEST(ProgramZolti, PlainAndOpenEndedRollsOnTheScreen)
{
    Terminal t(Options{.argv = {bin("zolti")}});
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "2"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.settle();
    // The title is in the top edge, then comes a blank line, and the dice stand two rows below the
    // title. The same distance is used for the plain roll and in the piped tests.
    const int open = t.find_row("─ Tiro aperto ─");
    ASSERT_NE(open, 0) << t.text();
    EXPECT_TRUE(open_roll(inside(t.row(open + 2)))) << t.text();
    t.send("x");
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "1"}}));
    // Waits for the new title before the closing prompt, because the prompt of the first roll may
    // still be on the screen and would satisfy that wait too early.
    ASSERT_TRUE(t.wait_for("─ Tiro semplice ─")) << t.text();
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.settle();
    const int plain = t.find_row("─ Tiro semplice ─");
    EXPECT_TRUE(plain_roll(inside(t.row(plain + 2)))) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// ---- "r" repeats, "s" lists the results --------------------------------------

const std::string last_page = "-■[ Premi v per vedere un risultato, f per uscire, altro per tornare. ]■-";
// Differs from the last page only in its final words, going on instead of going back. The tests
// use that difference to tell whether the program knows that more pages follow.
const std::string next_page = "-■[ Premi v per vedere un risultato, f per uscire, altro per proseguire. ]■-";

TEST(ProgramClosingPrompt, OneLineWithinTheScreen)
{
    Terminal t(Options{.argv = {bin("zolti")}});
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "1"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.settle();
    const int r = t.find_row(closing_prompt_no_apply);
    // Counts screen columns and not bytes, since the prompt contains characters that take several
    // bytes each. The cursor on the same row then shows that the prompt did not wrap.
    EXPECT_LE(zedul::columns(t.row(r)), 80u);
    EXPECT_EQ(t.cursor().first, r);
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

struct RepeatCase {
    const char* name;
    Consultation consult;
    // Both rolls must land on rows that call no follow-on critical, because the test waits for the
    // closing prompt right after each of them.
    std::int16_t first;
    std::int16_t again;
    std::string working;  // of the repeated roll
    std::string name_shown;
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class ProgramRepeat : public ::testing::TestWithParam<RepeatCase> {};

// "r" asks for the roll alone, names what it repeats, and works with every
// choice of the consultation before.
TEST_P(ProgramRepeat, AsksOnlyTheRollWithTheSameChoices)
{
    const RepeatCase& c = GetParam();
    Terminal t(Options{.argv = {bin(c.consult.program)}});
    ASSERT_TRUE(answer(t, c.consult.steps));
    ASSERT_TRUE(answer(t, {{roll_prompt, std::to_string(c.first)}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("r");
    // The prompt for the roll is awaited first, since the old closing prompt stays up until the
    // screen changes. Reading at once could find the heading missing or the old box still there.
    ASSERT_TRUE(t.wait_for(roll_prompt)) << t.text();
    t.settle();
    EXPECT_EQ(t.row(t.find_row("Di nuovo: ")), std::string(10, ' ') + "Di nuovo: " + c.name_shown) << t.text();
    // The choices must be kept, not asked again and answered from memory: none of their prompts
    // may be on the screen while the roll is asked.
    for (const Step& s : c.consult.steps) {
        EXPECT_EQ(t.find_row(s.prompt), 0) << "\"" << s.prompt << "\" asked again\n" << t.text();
    }
    EXPECT_EQ(t.cursor().first, t.find_row(roll_prompt));
    t.send(std::to_string(c.again) + "\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    // The consultation's own lookup is used with the second roll, so the right row appears only if
    // the kind, the severity or the shift carried over unchanged.
    expect_box(t, c.consult, c.again, c.working);
    EXPECT_EQ(t.row(t.find_row(by_master)), pad + by_master);
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramRepeat,
    ::testing::Values(RepeatCase{"kelto_impact_c", kelto_impact_c, 57, 80, "Tiro 80, gravità 'C' +0 = 80: fascia 80",
                                 "Critico da impatto 'C'"},
                      RepeatCase{"kelto_missile_25", kelto_missile_25, 40, 41, "Tiro 41 +10 = 51: fascia 51-65",
                                 "Colpo maldestro con armi da tiro, +10 al tiro"},
                      RepeatCase{"varno_slash_t", varno_slash_t, 100, 55, "Tiro 55, gravità 'T' -50 = 5: fascia fino a 5",
                                 "Critico da taglio 'T'"},
                      RepeatCase{"wendo_1", wendo_1, 86, 87, "Tiro 87 -50 = 37: fascia 36-50",
                                 "Manovra in movimento fallita, -50 al tiro"},
                      RepeatCase{"pelum_failed_4", pelum_failed_4, -4, 110, "Tiro 110 +10 = 120: fascia 120",
                                 "Incantesimo fallito, +10 al tiro"}),
    [](const auto& info) { return std::string(info.param.name); });

// A repeated consultation asks a follow-on critical's roll as the first did.
TEST(ProgramRepeat, FollowOnAskedAsUsual)
{
    // The rolls 91 and 96 lie in the same band, 91-96, so both call an impact critical of severity
    // B. The second critical is worked from its own roll: 60 - 10 = 50, in band 36-50.
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(answer(t, {{what_prompt, "2"}, {roll_prompt, "91"}, {"Tiro del critico da impatto 'B'", "50"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("r");
    ASSERT_TRUE(answer(t, {{roll_prompt, "96"}, {"Tiro del critico da impatto 'B'", "60"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    EXPECT_NE(t.find_row("Tiro 96: fascia 91-96"), 0) << t.text();
    EXPECT_NE(t.find_row("Tiro 60, gravità 'B' -10 = 50: fascia 36-50"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

// A repeated spell attack keeps the family, the cap, the armour and the modifier.
TEST(ProgramRepeat, SpellAttackKeepsEveryChoice)
{
    Terminal t(Options{.argv = {bin("pelum")}});
    // The first roll gives 40 - 5 = 35, which must bring no critical, since the closing prompt is
    // awaited right after it. The limit does not matter for it either; the second roll is the one
    // that brings the limit into play.
    ASSERT_TRUE(answer(t, {{what_prompt, "1"}, {"Limite al tiro:", "2"}, {armour_prompt, "2"}, {modifier_prompt, "-5"},
                           {roll_prompt, "40"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("r");
    ASSERT_TRUE(t.wait_for(roll_prompt)) << t.text();
    t.settle();
    EXPECT_EQ(t.row(t.find_row("Di nuovo: ")),
              std::string(10, ' ') + "Di nuovo: Attacco magico, tabelle ID, armatura: corazza a maglie");
    // Twenty blanks set the second line under the name on the first: ten of indent and ten for "Di
    // nuovo: ".
    EXPECT_EQ(t.row(t.find_row("Di nuovo: ") + 1), std::string(20, ' ') + "Modificatore -5; oltre 90 vale 91");
    ASSERT_TRUE(answer(t, {{roll_prompt, "120"}, {resolve_prompt, "6"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    // 120 - 5 = 115 passes the limit of 90 and counts as 91. A modifier, a limit or an armour lost
    // on the way would change the working, the header or the hits.
    expect_spell(t, "Attacco magico, tabelle ID, armatura: corazza a maglie",
                 "Tiro 120, modificatore -5 = 115: oltre 90 vale 91, fascia 91-95",
                 tables::look_up_spell(tables::first_family, 2, 115, 1));
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    // Steps on by one character after each match, so the whole output is counted, including boxes
    // that a later drawing has replaced on the screen.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The list rows of a result: its number, name and working, then its
// effects (or what it dealt).
std::pair<std::string, std::string> list_rows(int number, const std::string& name, const std::string& working,
                                              const std::string& outcome)
{
    // The number and its ". " are set to the right in six columns: 1 becomes "   1. " and 25
    // becomes "  25. ". The outcome is indented by the same six, so it begins under the name.
    // Numbers up to four digits fit; a longer one would make the count of blanks wrap round.
    std::string n = std::to_string(number) + ". ";
    n.insert(0, 6 - n.size(), ' ');
    return {n + name + "  " + working, std::string(6, ' ') + outcome};
}

TEST(ProgramResults, NewestFirstThenAKeyBringsTheClosingPromptBack)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(answer(t, kelto_impact_c.steps));
    ASSERT_TRUE(answer(t, {{roll_prompt, "57"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("r");
    ASSERT_TRUE(answer(t, {{roll_prompt, "80"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("s");
    ASSERT_TRUE(t.wait_for(last_page)) << t.text();
    t.settle();
    EXPECT_NE(t.find_row("Risultati, dal più recente"), 0) << t.text();
    // The page count is shown only when the list needs more than one page; the long list below
    // does expect it.
    EXPECT_EQ(t.find_row("pagina"), 0) << "one page, no page numbers";
    // The list uses effects_line, which gives the effects as one text, where the box uses the
    // wrapped form. The row for 80 is the seventh of the table, so its index is 6. The severity is
    // left out of the working because the name already carries it.
    const auto second = list_rows(2, "Critico da impatto 'C'", "Tiro 80 +0 = 80 (fascia 80)",
                                  zedul::words::effects_line(tables::impact_table.rows[6].effects));
    // The effects of 57 (band 5) take two rows of the list, broken at a
    // parting: none of them is cut.
    const auto first = list_rows(1, "Critico da impatto 'C'", "Tiro 57 +0 = 57 (fascia 51-65)",
                                 "con lo scudo: scudo in pezzi ·");
    const int r = t.find_row(second.first);
    ASSERT_NE(r, 0) << t.text();
    // Five rows in sequence: two for the newer result, three for the older one, whose effects
    // break after the dot. Comparing neighbouring rows proves the order and that no blank line
    // comes between the results.
    EXPECT_EQ(t.row(r + 1), second.second);
    EXPECT_EQ(t.row(r + 2), first.first);
    EXPECT_EQ(t.row(r + 3), first.second);
    EXPECT_EQ(t.row(r + 4), std::string(6, ' ') + "senza scudo: spalla rotta, braccio inservibile");
    EXPECT_EQ(t.find_row(key_prompt), 0);

    // Leaving the list brings back the box of the latest result, complete, and not merely its
    // prompt, so that r and s can be used from there again.
    t.send("x");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    EXPECT_EQ(t.find_row("Risultati"), 0) << t.text();
    expect_box(t, kelto_impact_c, 80, "Tiro 80, gravità 'C' +0 = 80: fascia 80");
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// 25 rolls: a roll takes one row of the list, so the list takes two
// pages, twenty and five, newest first, each result as its box showed it;
// after the last page, the closing prompt.
TEST(ProgramResults, ALongListGoesOnOverFurtherPages)
{
    Terminal t(Options{.argv = {bin("zolti")}});
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "2"}}));
    // Result number n is at index n - 1 here, whereas the list counts down from 25. The dice are
    // noted as the boxes showed them, because they cannot be known beforehand.
    std::vector<std::string> shown;  // oldest first
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
        t.settle(std::chrono::milliseconds(30));
        const int box = t.find_row("─ Tiro aperto ─");
        ASSERT_NE(box, 0) << t.text();
        shown.push_back(inside(t.row(box + 2)));
        // The first answer and 24 repeats make 25 rolls; after the last one, s opens the list.
        t.send(i + 1 < 25 ? "r" : "s");
        // The old closing prompt is still on the screen when r is sent, so the wait at the head of
        // the loop could pass on the box before. Counting titles in the output settles it: after
        // the first r there must be two.
        if (i + 1 < 25) {
            // The next box comes whole: wait until it has been drawn.
            ASSERT_TRUE(t.wait_until([&] { return occurrences(t.output(), "─ Tiro aperto ─") > i + 1; })) << t.text();
        }
    }
    const int pages = 2;
    int number = 25;
    for (int page = 1; page <= pages; ++page) {
        ASSERT_TRUE(t.wait_for(page < pages ? next_page : last_page)) << t.text();
        // The prompt alone does not say which page is shown, so the number in the heading is
        // awaited as well before the rows are read.
        ASSERT_TRUE(t.wait_for("(pagina " + std::to_string(page) + " di 2)")) << t.text();
        t.settle();
        const int first = t.find_row(list_rows(number, "Tiro aperto", shown[static_cast<std::size_t>(number - 1)], "").first);
        ASSERT_NE(first, 0) << "result " << number << " = " << shown[static_cast<std::size_t>(number - 1)] << "\n"
                            << t.text();
        const int on_page = page < pages ? 20 : 5;
        // number is carried across the pages and goes down with each row: 25 to 6 on the first
        // page, 5 to 1 on the second. It must be 0 at the end, which proves that no result was
        // left out or listed twice.
        for (int k = 0; k < on_page; ++k, --number) {
            EXPECT_EQ(t.row(first + k),
                      list_rows(number, "Tiro aperto", shown[static_cast<std::size_t>(number - 1)], "").first);
        }
        EXPECT_LE(first + on_page, t.find_row(page < pages ? next_page : last_page));
        // The prompt stays on the last row even on the second page, where five results leave most
        // of the screen empty.
        EXPECT_EQ(t.find_row(page < pages ? next_page : last_page), 25) << t.text();
        // A blank is simply another key: on the first page it goes on, on the last it leads back
        // to the closing prompt.
        t.send(" ");
    }
    EXPECT_EQ(number, 0);
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// A melee fumble at 90 calls a slash critical: the list shows the fumble's
// working and effects, then the critical's name, working and effects,
// every row under the number and name.
TEST(ProgramResults, EveryStepWithItsEffects)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(answer(t, {{what_prompt, "2"}, {roll_prompt, "90"}, {"Tiro del critico da taglio 'B'", "85"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("s");
    ASSERT_TRUE(t.wait_for(last_page)) << t.text();
    t.settle();
    const int r = t.find_row("   1. Colpo maldestro con armi da mischia  Tiro 90 (fascia 90)");
    ASSERT_NE(r, 0) << t.text();
    const std::string under(6, ' ');
    // The critical belongs to the fumble, so its two rows come under the same number instead of
    // getting one of their own. The first is indented like the effects and gives its roll as 85 -
    // 10 = 75.
    EXPECT_EQ(t.row(r + 1), under + "arma spezzata · critico da taglio 'B'");
    EXPECT_EQ(t.row(r + 2), under + "Critico da taglio 'B': tiro 85 -10 = 75 (fascia 66-79)");
    EXPECT_EQ(t.row(r + 3), under + "+6 Pf · 1 Pf/Rd · -10 all'attività · stordito 2 Rd");
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// "v" at a page asks for a result's number and shows its box whole, as it
// was shown; a key brings the same page back.
TEST(ProgramResults, VShowsOneResultWhole)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(answer(t, {{what_prompt, "2"}, {roll_prompt, "90"}, {"Tiro del critico da taglio 'B'", "85"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.settle();
    std::vector<std::string> box;
    // Copies the box from its top edge to the first bottom edge below. With no box on the screen r
    // starts at 0, the loop does not run, and the size check after it fails.
    for (int r = t.find_row("┌─"); r != 0 && r <= t.rows(); ++r) {
        box.push_back(t.row(r));
        if (t.row(r).starts_with("└─")) {
            break;
        }
    }
    // Also protects the comparison further down: find_lines reports a match for an empty list, so
    // an empty copy would make the test pass without comparing anything.
    ASSERT_GT(box.size(), 8u) << t.text();
    t.send("x");
    // A second, different result makes number 1 the older of the two. Showing the latest box
    // whatever number was asked would therefore not pass.
    ASSERT_TRUE(answer(t, {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "c"}, {roll_prompt, "30"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("s");
    ASSERT_TRUE(t.wait_for(last_page)) << t.text();
    t.send("v");
    // With two results, 3 is the first number that is too high. After the message the same
    // question stands open, so the next line sends only the good number and Enter.
    ASSERT_TRUE(answer(t, {{"Numero del risultato:", "3"}})) << t.text();
    ASSERT_TRUE(t.wait_for("Numero non valido: da 1 a 2.")) << t.text();
    t.send("1\r");
    const std::string back = "-■[ Premi un tasto per tornare all'elenco, f per uscire. ]■-";
    ASSERT_TRUE(t.wait_for(back)) << t.text();
    t.settle();
    // The box is compared line by line but may stand on another row than before, since the screen
    // that shows a single result need not have the same lines above it.
    EXPECT_NE(find_lines(t, box), 0) << t.text();
    EXPECT_EQ(t.find_row("Risultati"), 0);
    t.send(" ");
    ASSERT_TRUE(t.wait_for(last_page)) << t.text();
    t.settle();
    EXPECT_NE(t.find_row("   2. Critico da impatto 'C'  Tiro 30 +0 = 30 (fascia 21-35)"), 0) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// The effects line stands out in bright blue where colours are shown; with
// NO_COLOR it is the plain text, and TERM=dumb writes no escape at all.
TEST(ProgramEffects, BrightWithColoursPlainWithout)
{
    const std::vector<Step> steps = {{what_prompt, "1"}, {kind_prompt, "1"}, {severity_prompt, "c"}, {roll_prompt, "70"}};
    const std::string effects = tables::outcome_line("+12 Pf · -40 all'attività · stordito 2 Rd");
    Terminal coloured(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(answer(coloured, steps));
    ASSERT_TRUE(coloured.wait_for(key_prompt)) << coloured.text();
    coloured.settle();
    const int r = coloured.find_row(effects);
    ASSERT_NE(r, 0) << coloured.text();
    // "│", the blanks that centre it, then its first character.
    const int text_column = 1 + static_cast<int>(zedul::columns(effects) - zedul::columns(inside(effects))) / 2;
    // Bright blue is expected at the first character of the effects, ordinary blue on the row
    // above and on the edge of the same row. The three together show that the brightness covers
    // the text and does not spill onto the frame.
    EXPECT_EQ(coloured.fg(r, text_column), 12) << "bright blue";
    EXPECT_EQ(coloured.fg(r - 1, 3), 4) << "the row in the screen's blue";
    EXPECT_EQ(coloured.fg(r, 1), 4) << "the box's edge stays blue";

    Terminal plain(Options{.argv = {bin("kelto")}, .env = {{"NO_COLOR", "1"}}});
    ASSERT_TRUE(answer(plain, steps));
    ASSERT_TRUE(plain.wait_for(key_prompt)) << plain.text();
    plain.settle();
    // Found by the same text as in the coloured run, so leaving out the colour must not change a
    // character or the centring; only the colour read at that spot differs.
    const int p = plain.find_row(effects);
    ASSERT_NE(p, 0) << plain.text();
    EXPECT_EQ(plain.fg(p, text_column), -1);

    Terminal dumb(Options{.argv = {bin("kelto")}, .env = {{"TERM", "dumb"}}});
    ASSERT_TRUE(answer(dumb, steps));
    ASSERT_TRUE(dumb.wait_for(key_prompt)) << dumb.text();
    dumb.settle();
    // Checks what the program wrote and not the screen, because an escape sequence leaves no trace
    // in the rows. Not one escape byte may occur from start to end.
    EXPECT_NE(dumb.output().find(effects), std::string::npos) << dumb.text();
    EXPECT_EQ(dumb.output().find('\x1b'), std::string::npos);
}

// "f" at a page of the list ends the program, as at every prompt.
TEST(ProgramResults, FAtThePageEndsTheProgram)
{
    Terminal t(Options{.argv = {bin("zolti")}});
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "1"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.send("s");
    ASSERT_TRUE(t.wait_for(last_page)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit()) << t.text();
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_TRUE(line_mode_with_echo(t));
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
    // Sent in one go without waiting for the prompts in between, so it must hold an answer for
    // each remaining question: "3\r\r50\r" is the armour, Enter for a modifier of 0, and the roll.
    // The result must lead to the closing prompt without a further question.
    std::string good;  // then the rest of the consultation, typed ahead
    int indent = 21;
    // Short questions have their answer at column 60. A longer one pushes it on: the 38 characters
    // of tasko's question after 21 blanks end at column 59, a blank follows, and the answer starts
    // at 61.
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
    // The message is the middle of three rows: above it the question with the bad answer still
    // readable, below it the same question again. Comparing the last of these whole shows that it
    // is still empty.
    const int r = t.find_row(c.message);
    EXPECT_EQ(t.row(r), indent + c.message) << "the message fits its row\n" << t.text();
    EXPECT_TRUE(t.row(r - 1).starts_with(indent + c.question)) << t.row(r - 1);
    EXPECT_TRUE(t.row(r - 1).ends_with(" " + c.bad)) << t.row(r - 1);
    EXPECT_EQ(t.row(r + 1), indent + c.question);
    // Row and column are both checked: the new answer must begin under the place where the bad one
    // stood.
    EXPECT_EQ(t.cursor(), std::make_pair(r + 1, c.column));
    t.send(c.good);
    ASSERT_TRUE(t.wait_for(closing_of(c.program))) << t.text();
    t.settle();
    // The refusal must not stay above the result, so the box has to come on a fresh screen.
    EXPECT_EQ(t.find_row(c.message), 0) << "the result comes on a cleared screen";
    EXPECT_NE(t.find_row("└─"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// Ends before the highest number, which each case adds with a full stop, such as "3." for kelto's
// first question. The question about the armour has its own wording and is written out in its
// case.
const std::string bad_selection = "Selezione non valida: premi un numero da 1 a ";
const std::string bad_letter = "Lettera non valida: premi t, a, b, c, d o e.";
// For the dice of a critical, which run from 1 to 100, both as the main roll and as a follow-on.
// The rolls on the failure tables may go beyond that, so they have the two messages below.
const std::string bad_critical_roll = "Tiro non valido: da 1 a 100, o Invio per tirare.";
// The widest limits are named only for a number beyond them.
const std::string bad_roll = "Tiro non valido: da -32768 a 32767, o Invio per tirare.";
const std::string no_roll = "Tiro non valido: un numero intero, o Invio per tirare.";

// The bad answers stand next to the limits: 0 and one more than the last choice, 0 and 101 for a
// critical's roll, g just past the letters. 40000 is a number beyond the limits and gets them
// named, while "12x" is no number and gets the other message.
INSTANTIATE_TEST_SUITE_P(
    Program, ProgramRefusal,
    ::testing::Values(
        RefusalCase{"kelto_choice_out_of_range", "kelto", {}, what_prompt, "4", bad_selection + "3.", "2\r50\r"},
        RefusalCase{"kelto_choice_not_a_number", "kelto", {}, what_prompt, "x", bad_selection + "3.", "2\r50\r"},
        RefusalCase{"kelto_missile_selector", "kelto", {{what_prompt, "3"}}, selector_prompt, "0",
                    bad_selection + "4.", "4\r50\r"},
        RefusalCase{"varno_no_severity", "varno", {{kind_prompt, "1"}}, severity_prompt, "x", bad_letter, "a\r\r"},
        RefusalCase{"drumo_letter_past_e", "drumo", {{kind_prompt, "2"}}, severity_prompt, "g", bad_letter,
                    "t\r50\r"},
        RefusalCase{"drumo_roll_0", "drumo", {{kind_prompt, "1"}, {severity_prompt, "c"}}, roll_prompt, "0",
                    bad_critical_roll, "100\r"},
        RefusalCase{"varno_roll_101", "varno", {{kind_prompt, "3"}, {severity_prompt, "d"}}, roll_prompt, "101",
                    bad_critical_roll, "\r"},
        RefusalCase{"kelto_roll_not_a_number", "kelto", {{what_prompt, "2"}}, roll_prompt, "12x", no_roll,
                    "12\r"},
        RefusalCase{"pelum_armour", "pelum", {{what_prompt, "2"}}, armour_prompt, "6", "Selezione non valida: scrivi un numero da 1 a 5.",
                    "3\r\r50\r", 19, 56},
        RefusalCase{"pelum_roll_too_big", "pelum", {{what_prompt, "3"}, {selector_prompt, "3"}}, roll_prompt,
                    "40000", bad_roll, "-40\r"},
        RefusalCase{"tasko_modifier", "tasko", {}, "Modificatore della manovra (Invio: 0):", "dieci",
                    "Modificatore non valido: un numero intero, o Invio per 0.", "10\r\r", 21, 61},
        RefusalCase{"wendo_selector", "wendo", {}, selector_prompt, "0", bad_selection + "9.", "9\r50\r"},
        RefusalCase{"zolti_choice", "zolti", {}, "Quale tiro:", "3", bad_selection + "2.", "2\r"},
        RefusalCase{"pelum_modifier", "pelum", {{what_prompt, "2"}, {armour_prompt, "1"}}, "Modificatore dell'attacco (Invio: 0):",
                    "+", "Modificatore non valido: un numero intero, o Invio per 0.", "-5\r20\r"},
        RefusalCase{"kelto_follow_on_roll", "kelto", {{what_prompt, "2"}, {roll_prompt, "90"}},
                    "Tiro del critico da taglio 'B' (Invio: tira il programma):", "0", bad_critical_roll, "85\r", 14, 74}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- started from the menu ------------------------------------------------

// One consultation of each program from hubra's menu, then "f": the menu
// comes back on a cleared screen.
struct MenuCase {
    const char* program;
    int option;
    // Without the frame, which the test adds. It tells which program has started, so a menu entry
    // that leads to the wrong one fails before a question is answered.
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
    // Neither the menu before the program nor, further down, the program after the menu's return
    // may leave anything behind on the screen.
    EXPECT_EQ(t.find_row(menu_prompt), 0) << "the program starts on a cleared screen";
    ASSERT_TRUE(answer(t, c.consultation));
    ASSERT_TRUE(t.wait_for(closing_of(c.program))) << t.text();
    EXPECT_NE(t.find_row("└─"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.settle();
    // The menu must come back in its usual place and not merely somewhere below the old text,
    // hence the fixed row.
    EXPECT_EQ(t.row(7), menu_title);
    EXPECT_EQ(t.find_row(closing_of(c.program)), 0) << t.text();
    EXPECT_EQ(t.find_row("└─"), 0) << t.text();
    EXPECT_EQ(t.find_row(title), 0) << t.text();
    // The opposite of what is expected when a program runs alone: hubra is still running and keeps
    // the alternate screen, so the program must not have left it in ending. The line mode must be
    // back, because the menu reads a whole line next.
    EXPECT_TRUE(t.alternate_screen());
    EXPECT_TRUE(line_mode_with_echo(t));
    // Ends hubra itself, so that its exit status can be checked too; a program that had upset its
    // parent would show here.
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
        MenuCase{"tasko", 6, "Manovre statiche", {{"Modificatore della manovra (Invio: 0):", "0"}, {roll_prompt, "50"}}},
        MenuCase{"wendo", 7, "Manovre movimento", {{selector_prompt, "5"}, {roll_prompt, "50"}}},
        MenuCase{"zolti", 8, "Tira dadi", {{"Quale tiro:", "1"}}}),
    [](const auto& info) { return std::string(info.param.program); });

// ---- end of input -----------------------------------------------------------

// Ctrl-D at a question ends the program and gives the terminal back.
struct EndCase {
    const char* name;
    const char* program;
    std::vector<Step> before;
    // May be the beginning of a refusal as well as a question: zolti_after_a_refusal waits for the
    // message, so the end of input then comes at the repeated question.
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
    // A terminal that reads by lines turns this byte into the end of input when nothing has been
    // typed before it. One case sends it at the closing prompt, where a single key is awaited, and
    // the ending must be the same there.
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
                      EndCase{"tasko_at_the_modifier", "tasko", {}, "Modificatore della manovra (Invio: 0):"},
                      EndCase{"wendo_at_the_key", "wendo", {{selector_prompt, "5"}, {roll_prompt, "50"}}, key_prompt},
                      EndCase{"zolti_after_a_refusal", "zolti", {{"Quale tiro:", "0"}}, "Selezione non valida"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- through pipes ------------------------------------------------------------

// A script's answers for one consultation, then the end of input.
struct PipedCase {
    const char* program;
    // Has no f at its end, so the program must stop by itself when the pipe runs dry. In drumo's
    // script the 9, the z and the 0 are refused, and the 4, the b and the 50 are the real answers.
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
    // Stricter than the five seconds allowed to the run. A program that got to the end but had
    // waited on something along the way fails here.
    EXPECT_LT(run.took, 2s);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no escape sequence into a pipe";
    // Exactly once: a result drawn twice, or repeated when the input ends, would double it in the
    // output of a script.
    EXPECT_EQ(count(run.output, c.result), 1) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramPiped,
    ::testing::Values(PipedCase{"kelto", "1\n1\nc\n73\n", "Critico da impatto 'C'"},
                      PipedCase{"varno", "2\nt\n\n", "Critico da taglio 'T'"},
                      PipedCase{"drumo", "9\n4\nz\nb\n0\n50\n", "Critico da colpo pesante 'B'"},
                      // a critical follows: the end of input comes at its question
                      PipedCase{"pelum", "2\n5\n\n150\n", "Attacco magico, tabelle IR, armatura: nessuna"},
                      PipedCase{"tasko", "-15\n\n", "Manovra statica"},
                      PipedCase{"wendo", "5\n50\n", "Tiro 50 +0 = 50: fascia 36-50"},
                      PipedCase{"zolti", "2\n", "─ Tiro aperto ─"}),
    [](const auto& info) { return std::string(info.param.program); });

// The scripts a master would type, each with what it must show and what it must not.
struct ExampleCase {
    const char* name;
    const char* program;
    std::string input;
    // Looked for anywhere in the output and in no order. A text that starts and ends with a line
    // feed, like the one naming the master, therefore also demands that nothing else stands on its
    // line.
    std::vector<std::string> shows;
    // Mostly the corners of a result box, for scripts that stop before there is a result. The
    // framed title uses double lines and does not contain them.
    std::vector<std::string> never;
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class ProgramScript : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ProgramScript, ShowsTheWorkingAndEndsWithStatus0)
{
    const ExampleCase& c = GetParam();
    const auto run = zedul::testing::run_piped({bin(c.program)}, c.input, 5s);
    ASSERT_TRUE(run.finished) << "still running";
    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& s : c.shows) {
        EXPECT_NE(run.output.find(s), std::string::npos) << "no \"" << s << "\" in\n" << run.output;
    }
    for (const std::string& s : c.never) {
        EXPECT_EQ(run.output.find(s), std::string::npos) << "\"" << s << "\" in\n" << run.output;
    }
}

// The first line of the row for 75, which is what 85 becomes after the -10 of severity B. Bands
// count from 0 here, so rows[5] is the sixth band, 66-79.
const std::string slash_75 = tables::outcome_line(tables::slash_table.rows[5].lines[0]);

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramScript,
    ::testing::Values(
        ExampleCase{"kelto_impact_e_95", "kelto", "1\n1\ne\n95\nf\n",
                    {"Tiro 95, gravità 'E' +20 = 115: fascia 111-116", "\n" + pad + by_master + "\n",
                     tables::outcome_line(tables::impact_table.rows[16].lines[0]),
                     tables::outcome_line("stordito 5 Rd · braccio armato inservibile")},
                    {}},
        ExampleCase{"kelto_melee_90_then_85", "kelto", "2\n90\n85\nf\n",
                    {"Tiro 90: fascia 90", "Tiro del critico da taglio 'B' (Invio: tira il programma):",
                     "Tiro 85, gravità 'B' -10 = 75: fascia 66-79", slash_75,
                     "Critico da taglio 'B': tiro del Master",
                     tables::outcome_line("+6 Pf · 1 Pf/Rd · -10 all'attività · stordito 2 Rd"),
                     tables::outcome_line("arma spezzata · critico da taglio 'B'")},
                    {}},
        ExampleCase{"kelto_melee_121", "kelto", "2\n121\nf\n",
                    {"Tiro 121: fuori dalla tabella, che va da -49 a 120."}, {}},
        ExampleCase{"kelto_f_at_the_kind", "kelto", "1\nf\n", {"Tipo di colpo critico:"}, {"└", "┌─"}},
        ExampleCase{"pelum_ir_none_50_60", "pelum", "2\n5\n50\n60\n6\nf\n",
                    {"Attacco magico, tabelle IR, armatura: nessuna", "Tiro 60, modificatore +50 = 110",
                     "Danni: 34 Pf, critico di gravità 'E'."},
                    {"Tiro del colpo critico"}},
        ExampleCase{"tasko_enter_is_0", "tasko", "\n50\nf\n", {"Modificatore: +0", "Totale: 50"}, {"non valido"}},
        ExampleCase{"pelum_enter_is_0", "pelum", "3\n3\n\n", {"Conseguenze fallimento Incantesimo"}, {}},
        ExampleCase{"wendo_f_at_the_roll", "wendo", "5\nf\n", {selector_prompt}, {"└"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The example of the list of results through a pipe: the row of 57, then
// the row of 80 without the kind or the severity asked again, then the
// list with 80 above 57.
TEST(ProgramResultsPiped, RepeatThenListNewestFirst)
{
    // Through a pipe each key is a line of its own. After the kind, the severity and the 57 come r
    // and 80, then s for the list, an empty line to leave it, and f to end.
    const auto run = zedul::testing::run_piped({bin("kelto")}, "1\n1\nc\n57\nr\n80\ns\n\nf\n", 5s);
    ASSERT_TRUE(run.finished) << "still running";
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    // The prompt must occur once although two rolls were made. This is how the output of a pipe,
    // where nothing is erased, shows that the repeat did not ask again.
    EXPECT_EQ(count(out, kind_prompt), 1) << out;
    EXPECT_EQ(count(out, severity_prompt), 1) << out;
    const auto row57 = out.find(tables::outcome_line(tables::impact_table.rows[4].lines[0]));
    const auto row80 = out.find(tables::outcome_line(tables::impact_table.rows[6].lines[0]));
    const auto list = out.find("Risultati, dal più recente");
    const auto item80 = out.find("   2. Critico da impatto 'C'  Tiro 80 +0 = 80 (fascia 80)");
    const auto item57 = out.find("   1. Critico da impatto 'C'  Tiro 57 +0 = 57 (fascia 51-65)");
    // These have to come before the comparisons of order. A text that is missing gives npos, the
    // greatest value there is, and would pass as the right side of a less-than.
    ASSERT_NE(row57, std::string::npos) << out;
    ASSERT_NE(row80, std::string::npos) << out;
    ASSERT_NE(list, std::string::npos) << out;
    ASSERT_NE(item80, std::string::npos) << out;
    ASSERT_NE(item57, std::string::npos) << out;
    EXPECT_LT(row57, row80);
    EXPECT_LT(row80, list);
    EXPECT_LT(list, item80);
    EXPECT_LT(item80, item57);
}

// A name too long to share its line with the working (a spell attack and
// its armour) leaves the working whole, at the head of the second line.
TEST(ProgramResultsPiped, LongNameKeepsTheWorkingWhole)
{
    // The answers are family, limit, armour, modifier and roll; 6 leaves the critical open, s
    // lists, the empty line goes back and f ends. The roll gives 90 + 20 = 110, which the limit of
    // 90 turns into 91.
    const auto run = zedul::testing::run_piped({bin("pelum")}, "1\n2\n1\n20\n90\n6\ns\n\nf\n", 5s);
    ASSERT_TRUE(run.finished) << "still running";
    EXPECT_EQ(run.status, 0) << run.output;
    const auto lines = lines_of(run.output);
    const auto item = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("   1. Attacco magico, tabelle ID, armatura: corazza a piastre", 0) == 0;
    });
    // The three lines are used as neighbours, so each step forward is checked against the end
    // before it is read. The order matters: going past the end iterator is not allowed.
    ASSERT_NE(item, lines.end()) << run.output;
    ASSERT_NE(item + 1, lines.end());
    ASSERT_NE(item + 2, lines.end());
    EXPECT_EQ(item[1], "      Tiro 90 +20 = 110, oltre 90 vale 91 (fascia 91-95)");
    EXPECT_EQ(item[2], "      Danni: 9 Pf, critico di gravità 'A'.");
}

// More than 200 results are kept: the list of 230 rolls holds them all,
// numbered from the newest down to the first, each as its box showed it.
TEST(ProgramResultsPiped, KeepsEveryOneOfAtLeast200)
{
    constexpr int rolls = 230;
    std::string input = "1\n";
    // Starts at 1 because the first roll comes from the choice itself; 229 repeats bring the
    // number to 230.
    for (int i = 1; i < rolls; ++i) {
        input += "r\n";
    }
    input += "s\n";
    // One empty line for each page of twenty, rounded up: (230 + 19) / 20 = 12. One too few and
    // the f would end the program from the list; the last of them leads back to the closing
    // prompt.
    for (int page = 0; page < (rolls + 19) / 20; ++page) {
        input += "\n";
    }
    input += "f\n";
    const auto run = zedul::testing::run_piped({bin("zolti")}, input, 10s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    const auto lines = lines_of(run.output);
    std::vector<std::string> boxes;
    std::vector<std::string> listed;
    // The boxes up to the list; after it, the last one is shown again.
    for (std::size_t i = 0; i + 2 < lines.size() && lines[i].find("Risultati") == std::string::npos; ++i) {
        if (lines[i].find("─ Tiro semplice ─") != std::string::npos) {
            boxes.push_back(inside(lines[i + 2]));
        }
    }
    for (const std::string& line : lines) {
        // The full stop before the name and the two blanks after it occur in a row of the list,
        // not in the title of a box, so the two collections do not mix.
        if (line.find(". Tiro semplice  ") != std::string::npos) {
            listed.push_back(line);
        }
    }
    // Both sizes are settled first, since the loop below indexes the two vectors up to 230 without
    // further checks.
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(rolls));
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(rolls));
    for (int k = 0; k < rolls; ++k) {
        // The list runs from the newest and the boxes from the oldest: for k = 0 the number is 230
        // and its box is at index 229.
        const int number = rolls - k;
        EXPECT_EQ(listed[static_cast<std::size_t>(k)],
                  list_rows(number, "Tiro semplice", boxes[static_cast<std::size_t>(number - 1)], "").first);
    }
}

// Many rolls in one run: every chain of dice shown keeps the rule and adds up.
TEST(ProgramPiped, EveryOpenEndedChainAddsUp)
{
    constexpr int rolls = 60;
    std::string zolti_input;
    std::string tasko_input;
    for (int i = 0; i < rolls; ++i) {
        // Odd rounds ask for a plain roll and even ones for an open one, thirty of each. The empty
        // line after the choice answers the closing prompt and starts the next round.
        zolti_input += i % 2 ? "1\n\n" : "2\n\n";
        // Three lines a round: the modifier 7, Enter for the program's roll, and Enter at the
        // closing prompt. No f follows the last round, so the end of input has to finish the run.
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
    // Without these counts the loop would also pass on an output with no boxes in it, having
    // checked nothing.
    EXPECT_EQ(open, rolls / 2);
    EXPECT_EQ(plain, rolls / 2);

    const auto tasko = zedul::testing::run_piped({bin("tasko")}, tasko_input, 5s);
    ASSERT_TRUE(tasko.finished);
    EXPECT_EQ(tasko.status, 0);
    const auto m = lines_of(tasko.output);
    int boxes = 0;
    for (std::size_t i = 0; i + 2 < m.size(); ++i) {
        // Going through inside() drops the line under the box, which also speaks of a roll but has
        // no edges. What is left is the line of the dice, with the modifier and the total on the
        // next two.
        const std::string dice = inside(m[i]);
        if (!dice.starts_with("Tiro: ")) {
            continue;
        }
        ++boxes;
        int total = 0;
        // The six characters cut off are "Tiro: ". From "96 + 30 = 126" comes a total of 126, and
        // two lines further down the box must then say "Totale: 133".
        EXPECT_TRUE(open_roll(dice.substr(6), &total));
        EXPECT_EQ(inside(m[i + 1]), "Modificatore: +7");
        EXPECT_EQ(inside(m[i + 2]), "Totale: " + std::to_string(total + 7)) << dice;
    }
    EXPECT_EQ(boxes, rolls);
}

}  // namespace
