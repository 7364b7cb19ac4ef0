// The effects line of every row of every table, as the words library writes
// it, kept in tests/words/golden/effects_lines.txt: the critical strike
// tables, the failure tables, and what each row of the spell attack tables
// deals. Each line names its row (the table's entry point, the band's
// number and rolls) and then gives its words.
//
// A change to the words of a row shows here as the lines that changed.
// When the change is meant, write the file again from the code and look
// at its diff before committing it:
//   ZEDUL_GOLDEN_WRITE=tests/words/golden/effects_lines.txt
//     build/test/tests/words_tests --gtest_filter=EffectsGolden.*
// (the two on one command line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"
#include "tables/spell/lookup.hpp"
#include "tables/words/words.hpp"

#ifndef ZEDUL_EFFECTS_GOLDEN
#error "ZEDUL_EFFECTS_GOLDEN names the file of every row's effects line"
#endif

namespace zedul {
namespace {

std::string row_line(std::string_view entry, const tables::Band& band, const std::string& words)
{
    return std::string(entry) + " " + std::to_string(band.number) + " (" + words::band_text(band) + "): " + words;
}

std::vector<std::string> every_row()
{
    std::vector<std::string> out;
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        for (std::size_t i = 0; i < t->rows.size(); ++i) {
            const tables::Row& row = t->rows[i];
            out.push_back(row_line(t->entry, tables::open_band_of(tables::closed_bands[i].low),
                                   words::effects_line(row.effects, row.follow)));
        }
    }
    for (const tables::FailureTable* t : {&tables::melee_failure, &tables::missile_failure,
                                          &tables::manoeuvre_failure, &tables::spell_failure}) {
        for (std::size_t i = 0; i < t->rows.size(); ++i) {
            const tables::Row& row = t->rows[i];
            out.push_back(row_line(t->entry, tables::closed_bands[i],
                                   words::effects_line(row.effects, row.follow)));
        }
    }
    for (const tables::SpellFamily* family : {&tables::first_family, &tables::second_family}) {
        for (const tables::SpellTable& table : family->tables) {
            for (std::size_t i = 0; i < table.rows.size(); ++i) {
                const tables::Band band = tables::band_of_row(family->bands, table, i);
                const tables::SpellAttack attack{family, &table, 0, nullptr, 0, table.rows[i].hits,
                                                 table.rows[i].code, band};
                out.push_back(row_line(table.entry, band, words::spell_outcome(attack)));
            }
        }
    }
    return out;
}

std::vector<std::string> file_lines(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    return lines;
}

TEST(EffectsGolden, EveryRowSaysWhatTheFileKeeps)
{
    const std::vector<std::string> now = every_row();
    if (const char* out = std::getenv("ZEDUL_GOLDEN_WRITE")) {
        std::ofstream file(out, std::ios::binary);
        for (const std::string& l : now) {
            file << l << '\n';
        }
        ASSERT_TRUE(file.good()) << out;
        GTEST_SKIP() << "written to " << out;
    }
    const std::vector<std::string> kept = file_lines(ZEDUL_EFFECTS_GOLDEN);
    ASSERT_FALSE(kept.empty()) << "cannot read " << ZEDUL_EFFECTS_GOLDEN;
    std::ostringstream diff;
    for (std::size_t i = 0; i < std::max(kept.size(), now.size()); ++i) {
        const std::string was = i < kept.size() ? kept[i] : "(none)";
        const std::string is = i < now.size() ? now[i] : "(none)";
        if (was != is) {
            diff << "line " << i + 1 << "\n- " << was << "\n+ " << is << "\n";
        }
    }
    EXPECT_EQ(diff.str(), "") << "the effects lines differ from " << ZEDUL_EFFECTS_GOLDEN << ":\n" << diff.str();
}

}  // namespace
}  // namespace zedul
