// What every entry point of the rules library prints and returns, captured
// once and kept in tests/unit/golden/entry_points.txt: every band of every
// table, every severity code and one outside 0 to 6, every selector that a
// shift list names and some that none names, every cap, every follow-on
// critical with fixed dice. The entry points must keep these bytes whatever
// is rebuilt beneath them.
//
// ZEDUL_GOLDEN_WRITE=PATH writes the transcript to PATH instead of
// comparing; the file is made from the code as it was before the effects
// and the resolver came in, and is not to be made again after.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/armour/armour.hpp"
#include "core/console/console.hpp"
#include "core/roll/tiro.hpp"
#include "tables/print/critical.hpp"
#include "tables/print/failure.hpp"
#include "tables/print/spell.hpp"

#ifndef ZEDUL_GOLDEN_FILE
#error "ZEDUL_GOLDEN_FILE names the golden transcript"
#endif

namespace zedul {
namespace {

// The edges of the 19 bands, written out here rather than read from the
// tables' own list: -49..5, 6..20, ..., 120, with a step outside each end.
const std::vector<int> band_edges = {-50, -49, 5,   6,   20,  21,  35,  36,  50,  51,  65,  66,
                                     79,  80,  81,  86,  87,  89,  90,  91,  96,  97,  99,  100,
                                     101, 106, 107, 109, 110, 111, 116, 117, 119, 120, 121};

// Every severity code, and codes that name none.
const std::vector<std::int16_t> severity_codes = {0, 1, 2, 3, 4, 5, 6, 7, -1};

// Follow-on dice: each end and the middle of a plain roll.
const std::vector<int> follow_dice = {1, 26, 55, 70, 100};

struct Transcript {
    std::string text;

    // One call: its name, its dice, what it printed and what it returned;
    // the dice must all be taken, and no more.
    void call(const std::string& name, const std::vector<int>& dice, const std::function<std::string()>& run)
    {
        con::Capture capture;
        std::string returned;
        bool all_taken = false;
        bool overrun = false;
        {
            ForcedDice forced(dice);
            returned = run();
            all_taken = forced.remaining() == 0;
            overrun = forced.overrun();
        }
        std::string d;
        for (int die : dice) {
            d += " " + std::to_string(die);
        }
        text += "== " + name + " dice[" + d + " ]" + (all_taken ? "" : " LEFT") + (overrun ? " OVERRUN" : "") +
                "\n" + capture.text() + "\n-> " + returned + "\n";
    }
};

// Dice of 1 to 100 whose roll, plus the shift, falls on a band edge; with 1
// and 100 themselves.
std::vector<int> dice_to_edges(int shift)
{
    std::vector<int> dice;
    for (int die = 1; die <= 100; ++die) {
        bool edge = die == 1 || die == 100;
        for (int e : band_edges) {
            edge = edge || die + shift == e;
        }
        if (edge) {
            dice.push_back(die);
        }
    }
    return dice;
}

int modifier_of(std::int16_t code)
{
    switch (code) {
    case 1: return -20;
    case 2: return -10;
    case 4: return 10;
    case 5: return 20;
    case 6: return -50;
    default: return 0;
    }
}

void criticals(Transcript& t)
{
    struct Entry {
        const char* name;
        void (*entry)(std::int16_t);
    };
    const Entry entries[] = {{"cim", cim}, {"cta", cta}, {"cpu", cpu}, {"cpe", cpe}, {"cpr", cpr}};
    for (const Entry& e : entries) {
        for (std::int16_t code : severity_codes) {
            for (int die : dice_to_edges(modifier_of(code))) {
                const std::string name = std::string(e.name) + "(" + std::to_string(code) + ")";
                const int modified = die + modifier_of(code);
                if (std::string(e.name) == "cpr" && modified >= 111 && modified <= 116) {
                    // band 17 calls cim(4): its own die, to every band it reaches
                    for (int next : dice_to_edges(10)) {
                        t.call(name, {die, next}, [&] { e.entry(code); return std::string("void"); });
                    }
                    continue;
                }
                t.call(name, {die}, [&] { e.entry(code); return std::string("void"); });
            }
        }
    }
}

void failures(Transcript& t)
{
    struct Entry {
        const char* name;
        void (*entry)(std::int16_t, std::int16_t);
        std::vector<std::pair<std::int16_t, int>> shifts;  // as the tables list them
        std::vector<std::int16_t> unnamed;                 // codes that no list names
    };
    const Entry entries[] = {
        {"tmm", [](std::int16_t r, std::int16_t) { tmm(r); }, {}, {0}},
        {"tml", tml, {{24, 20}, {25, 10}, {26, -10}, {27, -20}}, {0, 23, 28, -1}},
        {"tmo",
         tmo,
         {{1, -50}, {2, -35}, {3, -20}, {4, -10}, {5, 0}, {6, 5}, {7, 10}, {8, 15}, {9, 20}},
         {0, 10, -1}},
        {"tmi", tmi, {{1, -20}, {2, -10}, {3, 0}, {4, 10}, {5, 20}}, {0, 6, 9, -1}},
    };
    // The rows that call a critical, shifted roll to what they call.
    struct Follow {
        const char* table;
        int shifted;
    };
    const Follow follows[] = {{"tmm", 80}, {"tmm", 90}, {"tmm", 91}, {"tmm", 96}, {"tmm", 110}, {"tmm", 120},
                              {"tml", 110}};
    for (const Entry& e : entries) {
        std::vector<std::pair<std::int16_t, int>> selectors = e.shifts;
        for (std::int16_t u : e.unnamed) {
            selectors.emplace_back(u, 0);
        }
        for (const auto& [selector, shift] : selectors) {
            std::vector<int> rolls = {-32768, 32767};
            for (int edge : band_edges) {
                rolls.push_back(edge - shift);
            }
            for (int roll : rolls) {
                const std::string name = std::string(e.name) + "(" + std::to_string(roll) + ", " +
                                         std::to_string(selector) + ")";
                bool calls = false;
                for (const Follow& f : follows) {
                    calls = calls || (std::string(f.table) == e.name && f.shifted == roll + shift);
                }
                const auto run = [&] {
                    e.entry(static_cast<std::int16_t>(roll), selector);
                    return std::string("void");
                };
                if (!calls) {
                    t.call(name, {}, run);
                    continue;
                }
                for (int next : follow_dice) {
                    t.call(name, {next}, run);
                }
            }
        }
    }
    // Each follow-on critical, to every band it reaches.
    const std::pair<int, int> whole[] = {{80, -10}, {90, -10}, {91, -10}, {110, 0}, {120, 10}};
    for (const auto& [roll, shift] : whole) {
        for (int next : dice_to_edges(shift)) {
            t.call("tmm(" + std::to_string(roll) + ")", {next}, [&] {
                tmm(static_cast<std::int16_t>(roll));
                return std::string("void");
            });
        }
    }
    for (int next : dice_to_edges(-20)) {
        t.call("tml(110, 0)", {next}, [&] {
            tml(110, 0);
            return std::string("void");
        });
    }
}

void spells(Transcript& t)
{
    struct First {
        const char* name;
        std::int16_t (*entry)(std::int16_t, std::int16_t);
    };
    struct Second {
        const char* name;
        std::int16_t (*entry)(std::int16_t);
    };
    const First first[] = {{"idp", idp}, {"idm", idm}, {"idr", idr}, {"idg", idg}, {"idn", idn}};
    const Second second[] = {{"irp", irp}, {"irm", irm}, {"irr", irr}, {"irg", irg}, {"irn", irn}};
    std::vector<int> rolls = {-32768, -1, 0, 32767, 500};
    for (int r = 1; r <= 160; ++r) {
        rolls.push_back(r);
    }
    for (const First& f : first) {
        for (std::int16_t cap : {0, 1, 2, 3, 4, -1}) {
            for (int roll : rolls) {
                t.call(std::string(f.name) + "(" + std::to_string(roll) + ", " + std::to_string(cap) + ")", {},
                       [&] { return std::to_string(f.entry(static_cast<std::int16_t>(roll), cap)); });
            }
        }
    }
    for (const Second& s : second) {
        for (int roll : rolls) {
            t.call(std::string(s.name) + "(" + std::to_string(roll) + ")", {},
                   [&] { return std::to_string(s.entry(static_cast<std::int16_t>(roll))); });
        }
    }
}

void core(Transcript& t)
{
    t.call("tcor()", {}, [] {
        tcor();
        return std::string("void");
    });
    for (int code : {-32768, -1, 0, 1, 2, 3, 4, 5, 6, 7, 32767}) {
        t.call("tcri(" + std::to_string(code) + ")", {},
               [&] { return std::to_string(tcri(static_cast<std::int16_t>(code))); });
    }
    const std::vector<std::vector<int>> dice = {{42}, {1, 1}, {100, 1}, {6}, {5, 50}, {96, 30}, {98, 4},
                                                {99, 97, 12}, {2, 98, 40}, {5, 100, 96, 3}};
    for (const auto& d : dice) {
        t.call("tiro(6, 96)", d, [] { return std::to_string(tiro(6, 96)); });
        t.call("tiro(0, 101)", {d.front()}, [] { return std::to_string(tiro(0, 101)); });
    }
}

std::string transcript()
{
    Transcript t;
    core(t);
    criticals(t);
    failures(t);
    spells(t);
    return t.text;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Under Wine a path of the build machine is found on drive Z:.
        in.open("Z:" + path, std::ios::binary);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first case where two transcripts part.
std::string first_difference(const std::string& want, const std::string& got)
{
    std::size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at]) {
        ++at;
    }
    const std::size_t start = want.rfind("\n== ", at);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return "expected:\n" + want.substr(from, at - from + 400) + "\n\ngot:\n" + got.substr(from, at - from + 400);
}

TEST(EntryPointsGolden, PrintAndReturnTheSameBytes)
{
    const std::string got = transcript();
    if (const char* out = std::getenv("ZEDUL_GOLDEN_WRITE")) {
        std::ofstream(out, std::ios::binary) << got;
        GTEST_SKIP() << "written to " << out;
    }
    const std::string want = file_text(ZEDUL_GOLDEN_FILE);
    ASSERT_FALSE(want.empty()) << "no golden transcript at " << ZEDUL_GOLDEN_FILE;
    EXPECT_EQ(got.size(), want.size());
    ASSERT_TRUE(got == want) << first_difference(want, got);
    EXPECT_EQ(got.find("LEFT"), std::string::npos) << "a call took fewer dice than given";
    EXPECT_EQ(got.find("OVERRUN"), std::string::npos) << "a call took more dice than given";
}

}  // namespace
}  // namespace zedul
