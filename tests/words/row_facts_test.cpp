// Every fact that a row's lines state in figures or in a state's word is in
// its effects line too, so that applying the row leaves none of it out: the
// hits, the hits per round, a penalty, the rounds of a stun, a chance, a
// fall, a state (out cold, coma, paralysed, death). The words are read from
// the rows as they are written; the few places where a word says something
// else (a weapon that falls, "cadi in coma") are named below.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tables/critical/lookup.hpp"
#include "tables/failure/lookup.hpp"
#include "tables/words/words.hpp"

namespace zedul {
namespace {

struct Fact {
    const char* name;
    std::regex said;          // in the row's lines
    std::string in_the_line;  // a pattern the effects line then matches; $1 is the said's first group
};

const std::vector<Fact>& facts()
{
    static const std::vector<Fact> all = {
        {"Pf per round", std::regex(R"((\d+) ?Pf per (?:Rd|round|\d+ Rd))"), "$1 Pf/Rd"},
        {"Pf", std::regex(R"((\d+) ?Pf(?! per (?:Rd|round|\d+ Rd)))"), "\\+$1 Pf"},
        {"penalità", std::regex(R"(-(\d+) ?(?:all|ad ogni|alle))"), "-$1 al"},
        {"stordimento", std::regex(R"(stordit[oa] per (\d+) Rd)"), "stordito $1 Rd"},
        {"probabilità", std::regex(R"((\d+)%)"), "$1%"},
        // Falling into a coma is no fall.
        {"a terra", std::regex(R"(\b(?:a terra|[Cc]adi|cade)\b(?! in coma))"), "a terra"},
        {"privo di sensi", std::regex(R"(sensi)"), "privo di sensi"},
        {"coma", std::regex(R"(\bcoma\b)"), "coma"},
        {"paralisi", std::regex(R"(paralizzat)"), "paralizzato"},
        {"morte", std::regex(R"(\b(?:muor\w*|morto|morte|muore)\b)"), "morto|muore tra"},
    };
    return all;
}

// Rows where a fact's word stands for something else, by table, band and fact.
struct Unlike {
    const char* table;
    int band;  // from 1
    const char* fact;
};

const std::vector<Unlike> unlike = {
    {"tml", 11, "a terra"},  // the shot falls short
};

bool is_unlike(const std::string& table, int band, const std::string& fact)
{
    for (const Unlike& u : unlike) {
        if (table == u.table && band == u.band && fact == u.fact) {
            return true;
        }
    }
    return false;
}

struct Named {
    std::string name;
    const tables::Table* rows;
};

std::vector<Named> every_table()
{
    std::vector<Named> all = {{"tmm", &tables::melee_failure.rows},
                              {"tml", &tables::missile_failure.rows},
                              {"tmo", &tables::manoeuvre_failure.rows},
                              {"tmi", &tables::spell_failure.rows}};
    for (const tables::CriticalTable* t : tables::critical_tables()) {
        all.push_back({std::string(t->entry), &t->rows});
    }
    return all;
}

TEST(RowFacts, EveryFactOfARowIsInItsEffectsLine)
{
    for (const Named& t : every_table()) {
        int band = 0;
        for (const tables::Row& row : *t.rows) {
            ++band;
            std::string text;
            for (std::size_t i = 0; i < row.count(); ++i) {
                text += (text.empty() ? "" : " ") + std::string(row.lines[i]);
            }
            const std::string line = words::effects_line(row.effects, row.follow);
            for (const Fact& f : facts()) {
                for (auto it = std::sregex_iterator(text.begin(), text.end(), f.said); it != std::sregex_iterator();
                     ++it) {
                    const std::string wanted = it->format(f.in_the_line);
                    if (!std::regex_search(line, std::regex(wanted)) && !is_unlike(t.name, band, f.name)) {
                        ADD_FAILURE() << t.name << " " << band << " (" << f.name << "): «" << wanted
                                      << "» not in «" << line << "»\n  " << text;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zedul
