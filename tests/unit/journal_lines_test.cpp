// A result as the journal keeps it and as the list reads it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/ui/consult.hpp"

namespace {

using zedul::ui::Record;

struct LinesCase {
    const char* name;
    Record record;
    std::vector<std::string> lines;  // as the journal keeps them
    Record read;                     // as the list reads them back
};

std::vector<LinesCase> cases()
{
    const std::string top = "┌── Critico da impatto 'C' ──┐";
    const std::string row = "│ Colpo al fianco │";
    const std::string bottom = "└──┘";
    // "+12 Pf" bright, after "│" (three bytes) and a blank.
    const zedul::tables::BoxLine effects{"│ +12 Pf │", 4, 6};
    return {
        {"BoxWithABrightLine",
         {"Critico da impatto 'C'", "Tiro 70 +0 = 70 (fascia 66-79)", {"+12 Pf · stordito 2 Rd"},
          {{top}, {row}, effects, {bottom}, {""}, {"   Tiro del Master"}}},
         {"Critico da impatto 'C'", "Tiro 70 +0 = 70 (fascia 66-79)", "  +12 Pf · stordito 2 Rd", top, row,
          "│ +12 Pf │", bottom, "", "   Tiro del Master"},
         {"Critico da impatto 'C'", "Tiro 70 +0 = 70 (fascia 66-79)", {"+12 Pf · stordito 2 Rd"},
          {{top}, {row}, {"│ +12 Pf │"}, {bottom}, {""}, {"   Tiro del Master"}}}},
        {"SeveralDetails",
         {"Tiro aperto", "96 + 30 = 126", {"uno", "due"}, {{top}, {bottom}}},
         {"Tiro aperto", "96 + 30 = 126", "  uno", "  due", top, bottom},
         {"Tiro aperto", "96 + 30 = 126", {"uno", "due"}, {{top}, {bottom}}}},
        // An entry that a master wrote by hand: what stands under the name
        // is its working, then its details.
        {"WrittenByHand", {}, {"Nota del Master", "Thorg fugge", "  verso il ponte"},
         {"Nota del Master", "Thorg fugge", {"verso il ponte"}, {}}},
    };
}

class JournalLines : public testing::TestWithParam<LinesCase> {};

TEST_P(JournalLines, KeptPlainAndReadBack)
{
    const LinesCase& c = GetParam();
    if (!c.record.name.empty()) {
        EXPECT_EQ(zedul::ui::journal_lines(c.record), c.lines);
    }
    const Record r = zedul::ui::record_from(c.lines);
    EXPECT_EQ(r.name, c.read.name);
    EXPECT_EQ(r.working, c.read.working);
    EXPECT_EQ(r.details, c.read.details);
    EXPECT_EQ(r.box, c.read.box);
}

INSTANTIATE_TEST_SUITE_P(Results, JournalLines, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<LinesCase>& i) { return std::string(i.param.name); });

}  // namespace
