// The page's binding compiled for this machine: a consultation line and
// the master's answers in, the reply's JSON out, with no browser and no
// console. Each case names words that the reply must hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/requests/consult.hpp"

namespace zedul {
namespace {

// One request line and the fragments its reply must hold. In the line, the first word picks the
// consultation and bare numbers are its choices; then come answers marked by their first letter: m
// for a typed number, c for a choice from a list, p for a roll the program made earlier, t to have
// it roll now.
struct LineCase {
    // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* name;
    const char* line;
    // Each fragment is searched for by itself: their order here does not matter, and whatever else
    // the reply holds goes unchecked. A fragment that spans several JSON members does fix their
    // order and spacing.
    std::vector<std::string> holds;
};

class ConsultLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsultLine, RepliesWithItsWords)
{
    const LineCase& c = GetParam();
    const std::string reply = web::consult(c.line);
    // EXPECT rather than ASSERT, so one run reports every missing fragment along with the reply.
    for (const std::string& words : c.holds) {
        EXPECT_NE(reply.find(words), std::string::npos) << words << "\n in " << reply;
    }
}

// A refused answer is left out of "answers" while those before it stay: with m95 c9 the reply
// keeps m95 alone and asks the choice again. A bad selector or modifier ends with "ask" null
// instead. Worked numbers: the resistance case takes 55 from the table less the bonus 5, so 50 is
// needed and 49 fails by 1; the spell's 95 + 10 = 105 passes its cap of 90 and counts as 91. In
// p126:96,30 the result stands before the colon and its dice after it; without the dice the roll
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Web, ConsultLine,
    ::testing::Values(
        LineCase{"critical", "critico 1 5 m95",
                 {R"("working":"Tiro 95, gravità 'E' +20 = 115: fascia 111-116")", R"("answers":["m95"])",
                  R"("under":["Tiro del Master"])", R"("ask":null)"}},
        LineCase{"critical_asks_the_one_it_calls", "critico 5 5 m95",
                 {R"("label":"Tiro del critico da impatto 'D'","lo":1,"hi":100,"typed":true)"}},
        LineCase{"critical_with_the_one_it_calls", "critico 5 5 m95 m40",
                 {R"("title":"Critico da impatto 'D'")", R"("Critico da impatto 'D': tiro del Master")",
                  R"("ask":null)"}},
        LineCase{"roll_out_of_range", "critico 1 5 m101",
                 {R"("error":"Tiro non valido: da 1 a 100.")", R"("parts":[])", R"("answers":[])", R"("label":"Tiro")"}},
        // An answer the consultation does not ask for is dropped.
        LineCase{"answers_beyond_the_last_question", "critico 1 5 m95 m50", {R"("answers":["m95"])", R"("ask":null)"}},
        LineCase{"no_severity", "critico 1 0 m95", {R"("error":"Scelta non valida.")", R"("ask":null)"}},
        LineCase{"selector_not_in_the_list", "maldestro 2 23 m95", {R"("error":"Scelta non valida.")"}},
        LineCase{"failure_header_and_its_critical", "maldestro 1 0 m93 m50",
                 {R"("title":"Colpo maldestro con armi da mischia:","header":true)",
                  R"("effects":["critico da impatto 'B': un compagno vicino"])", R"("title":"Critico da impatto 'B'")"}},
        LineCase{"failure_outside_the_table", "maldestro 4 4 m130",
                 {R"("working":"Tiro 130 +10 = 140: fuori dalla tabella, che va da -49 a 120.","lines":[])"}},
        LineCase{"spell_asks_for_its_critical", "incantesimo 1 1 3 m10 m95",
                 {R"("roll":false,"label":"Risolvi subito il critico?","items":["Sì, critico da impatto")",
                  R"("Sì, critico da presa","No"])"}},
        LineCase{"spell_then_slash", "incantesimo 1 1 3 m10 m95 c2",
                 {R"("working":"Tiro 95, modificatore +10 = 105: oltre 90 vale 91, fascia 91-95")",
                  R"("label":"Tiro del critico da taglio 'B'")"}},
        LineCase{"spell_without_critical", "incantesimo 1 1 3 m10 m95 c6", {R"("answers":["m95","c6"])", R"("ask":null)"}},
        LineCase{"spell_bad_choice", "incantesimo 1 1 3 m10 m95 c9",
                 {R"("error":"Scelta non valida.")", R"("answers":["m95"])", R"("roll":false)"}},
        LineCase{"cap_of_a_family_without_caps", "incantesimo 2 1 3 m10 m95", {R"("error":"Scelta non valida.")"}},
        LineCase{"bad_modifier", "incantesimo 1 0 3 m1x m95",
                 {R"("error":"Modificatore non valido: un numero intero, o vuoto per 0.")", R"("ask":null)"}},
        LineCase{"modifier_beyond_the_limits", "manovra m40000 m77",
                 {R"("error":"Modificatore non valido: da -32768 a 32767, o vuoto per 0.")"}},
        LineCase{"roll_no_number_then_beyond", "manovra m0 m7x",
                 {R"("error":"Tiro non valido: un numero intero.")", R"("label":"Tiro")"}},
        LineCase{"roll_beyond_the_limits", "manovra m0 m-40000", {R"("error":"Tiro non valido: da -32768 a 32767.")"}},
        LineCase{"empty_modifier_is_nought", "incantesimo 2 0 5 m m50",
                 {R"("working":"Tiro 50, modificatore +0 = 50: fascia 49-52")"}},
        LineCase{"static_manoeuvre", "manovra m-5 m77",
                 {R"("working":"Tiro: 77","lines":["Modificatore: -5","Totale: 72")"}},
        LineCase{"dice_are_the_programs", "dadi 1 m50",
                 {R"("error":"Questo tiro lo fa il programma: tocca il pulsante.")", R"("typed":false)"}},
        LineCase{"dice_chain", "dadi 2 p126:96,30",
                 {R"("working":"96 + 30 = 126")", R"("owner":"Tiro del programma: 96 + 30 = 126")"}},
        LineCase{"kept_roll_without_dice", "dadi 2 p126:", {R"("answers":[])", R"("error":"Questo tiro)"}},
        LineCase{"resistance", "resistenza 3 2 m5 m49",
                 {R"("working":"Incantesimo di livello 3, vittima di livello 2: tabella 55, bonus +5, soglia 50")",
                  R"("lines":["Tiro 49 contro 50: tiro resistenza fallito di 1."])"}},
        LineCase{"resistance_level_out_of_range", "resistenza 16 2 m5 m49", {R"("error":"Scelta non valida.")"}},
        LineCase{"resistance_bonus_no_number", "resistenza 3 2 mx m49",
                 {R"("error":"Bonus non valido: un numero intero, o vuoto per 0.")"}},
        LineCase{"unknown", "sconosciuto 1 2", {R"("error":"Consultazione sconosciuta.")"}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The words between the brackets of "answers":[...] in a reply.
std::string answers_of(const std::string& reply)
{
    // The opening bracket is part of the key, so the text returned starts at the first answer,
    // quotes included: "m95","c6" for two answers, nothing for an empty list.
    const std::string key = R"("answers":[)";
    // The reply must hold the key, because the position is used without a check for npos.
    const auto start = reply.find(key) + key.size();
    // Stops at the first closing bracket, which suits answers that hold none themselves.
    return reply.substr(start, reply.find(']', start) - start);
}

// The parts of a reply, from "parts" to "answers".
std::string parts_of(const std::string& reply)
{
    // Relies on "parts" coming before "answers" in the reply. The answers and what follows them
    // stay out of the comparison.
    const auto start = reply.find(R"("parts":)");
    return reply.substr(start, reply.find(R"("answers":)") - start);
}

// A roll the program made comes back as an answer that gives the same
// result when the page sends it again, dice and all.
TEST(Web, ProgramRollIsKeptAndGivesTheSameResultAgain)
{
    // Each of these lines lacks only its roll, so the t added below is taken as the answer to it.
    // The roll differs from run to run; the test compares two replies and needs no fixed result.
    for (const std::string choices : {"critico 2 3", "manovra m5", "dadi 2", "resistenza 4 4 m0", "maldestro 3 5"}) {
        const std::string first = web::consult(choices + " t");
        std::string answer = answers_of(first);
        // The shortest answer that can pass is a quote, the p, one more character and a quote.
        // Stopping here keeps the cuts below within the string.
        ASSERT_GE(answer.size(), 4u) << first;
        ASSERT_EQ(answer.substr(0, 2), "\"p") << first;
        // Takes off the surrounding quotes, leaving for example p126:96,30, the form in which a
        // request line carries it. This supposes a single answer in the list.
        answer = answer.substr(1, answer.size() - 2);
        // Nothing is rolled anew here: the parts can match only if the answer carries all that the
        // first reply showed, the separate dice of an open-ended roll among them.
        const std::string again = web::consult(choices + " " + answer);
        EXPECT_EQ(parts_of(again), parts_of(first)) << choices;
        EXPECT_NE(first.find("Tiro del programma"), std::string::npos) << first;
    }
}

// A finished consultation as the page's journal keeps it: the lines the
// programs keep of the same result, but for the box; nothing while it
// still asks.
struct KeptCase {
    const char* name;
    const char* line;
    // An empty list stands for a consultation that still has a question open.
    std::vector<std::string> lines;
};

class KeptLines : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptLines, AsTheProgramsKeepThem)
{
    const web::Finished done = web::finished(GetParam().line);
    // The flag and the lines must agree: done exactly when lines are expected.
    EXPECT_EQ(done.done, !GetParam().lines.empty());
    EXPECT_EQ(done.lines, GetParam().lines);
}

// The first and last cases differ only by m40. Without it the critical that was called still waits
// for its roll, and nothing is kept; with it both results are kept together, the second indented
// under the first: 40 + 10 = 50, the top of the band 36-50. A result outside its table counts as
// finished too, and its lines give the table's limits.
INSTANTIATE_TEST_SUITE_P(
    Web, KeptLines,
    ::testing::Values(
        KeptCase{"critical_and_the_one_it_calls", "critico 5 5 m95 m40",
                 {"Critico da presa 'E'", "Tiro 95 +20 = 115 (fascia 111-116)",
                  "  stordito 2 Rd · a terra · arma spezzata · torace scoperto: critico seguente",
                  "  Critico da impatto 'D': tiro 40 +10 = 50 (fascia 36-50)", "  +5 Pf · stordito 1 Rd"}},
        KeptCase{"failure_outside_the_table", "maldestro 4 4 m130",
                 {"Incantesimo fallito, +10 al tiro", "Tiro 130 +10 = 140: fuori dalla tabella",
                  "  Nessuna riga: la tabella va da -49 a 120."}},
        KeptCase{"static_manoeuvre", "manovra m-5 m77",
                 {"Manovra statica, modificatore -5", "Tiro 77 -5 = 72", "  Totale: 72", "  Tiro del Master"}},
        KeptCase{"dice", "dadi 2 p126:96,30", {"Tiro aperto", "96 + 30 = 126"}},
        KeptCase{"still_asking", "critico 5 5 m95", {}}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// The menu offers what the programs offer, named as they name it, under
// the keys that the page reads.
TEST(Web, MenuNamesTheChoicesAsTheProgramsDo)
{
    const std::string menu = web::menu();
    // The codes are what a request line carries, and they need not follow the order of the list:
    // 'T' comes first with code 6, while 'A' has 1. The levels end at 15, which is why level 16 is
    // refused above. Two fragments use the delimiter x because they contain a closing bracket
    // followed by a quote, which would end a plain raw string early.
    for (const char* words : {R"("criticals":["Impatto","Taglio","Punta","Colpo pesante","Presa"])",
                              R"("severities":[{"code":6,"letter":"'T'"},{"code":1,"letter":"'A'"})", R"({"code":25,"label":"+10 al tiro"})",
                              R"x("name":"Attacco magico, tabelle ID (con limite)")x", R"({"code":0,"label":"Nessun limite"})",
                              R"("armours":["corazza a piastre")", R"x("dice":["Tiro semplice (da 1 a 100)","Tiro aperto"])x",
                              R"("levels":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15])"}) {
        EXPECT_NE(menu.find(words), std::string::npos) << words;
    }
}

}  // namespace
}  // namespace zedul
