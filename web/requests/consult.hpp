// The consultations of the page, made by the same lookups, resolver and
// words as the console programs. A consultation is a line of words: its
// choices, then the master's answers so far, in order. It is made again
// from the start at every answer, so that the page keeps nothing but that
// line; the reply says what the consultation came to, and what it asks
// next (a roll, or the critical that follows a spell).
//
// The line, word by word (numbers the master typed come as "m" and the
// text, "m" alone for an empty field):
//   critico KIND CODE                   a table of critical_tables(), 1 first, and a severity code
//   maldestro TABLE SELECTOR            one of the four failure tables, 1 first
//   incantesimo FAMILY CAP ARMOUR mMOD  family 1 or 2, cap selector (0 none), armour 1 to 5
//   manovra mMOD                        a static manoeuvre
//   dadi 1|2                            a plain or an open-ended roll
//   resistenza SPELL VICTIM mBONUS      a resistance roll, levels 1 to 15
// then the answers:
//   mTEXT        a roll the master typed
//   t            a roll the program makes now: the reply gives it back as
//   pVALUE:D,D   the program's roll with its dice, kept as it came
//   cN           the Nth answer of a choice
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/words/resolve.hpp"

namespace zedul::web {

// A plain whole number, as the page's requests carry their numbers: an
// optional minus sign and digits, nothing around them.
std::optional<int> whole(std::string_view word);

// Every choice the page offers, as JSON: the critical kinds, the
// severities, the failure tables with their selectors, the spell families
// with their caps, the armours, the kinds of dice, the levels.
std::string menu();

// A consultation line and its answers, resolved; its reply as JSON.
std::string consult(std::string_view line);

// A consultation that came to its end, for the journal and the fight: the
// lines the journal keeps of it (as the console programs write them) and,
// for a table's consultation, its resolution.
struct Finished {
    bool done = false;  // false while it still asks, or when the line is bad
    std::vector<std::string> lines;
    std::optional<tables::Resolution> resolution;
};
Finished finished(std::string_view line);

}  // namespace zedul::web
