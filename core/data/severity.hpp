// The severities of a critical strike: the code that the tables pass
// around, the letter under which the game names it, and what it adds to
// the critical strike roll.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zedul::data {

struct Severity {
    std::int16_t code;
    char letter;          // as tcri gives it, lowercase
    std::int16_t modifier;
};

// By code. 0 is no critical at all; 6, the lightest, is lettered "t".
inline constexpr std::array<Severity, 7> severities = {{
    {0, '/', 0},
    {1, 'a', -20},
    {2, 'b', -10},
    {3, 'c', 0},
    {4, 'd', 10},
    {5, 'e', 20},
    {6, 't', -50},
}};

// The severities that a critical strike can have, lightest first, as the
// master is asked for them.
inline constexpr std::array<std::int16_t, 6> lettered_codes = {6, 1, 2, 3, 4, 5};

// What a letter stands for when no code names a severity.
inline constexpr char no_letter = '?';

// The severity of a code, nothing for a code that names none. (A copy,
// not a pointer into the table, so that the lookups below stay constant
// expressions under the sanitizers' instrumentation too.)
constexpr std::optional<Severity> severity_of(std::int16_t code)
{
    for (const Severity& s : severities) {
        if (s.code == code) {
            return s;
        }
    }
    return std::nullopt;
}

// The roll modifier of a code; a code that names no severity adds nothing.
constexpr int severity_modifier(std::int16_t code)
{
    const auto s = severity_of(code);
    return s ? s->modifier : 0;
}

constexpr char severity_letter(std::int16_t code)
{
    const auto s = severity_of(code);
    return s ? s->letter : no_letter;
}

// The letter as the tables' texts write it, a capital in quotes: "'B'".
inline std::string quoted_letter(std::int16_t code)
{
    char c = severity_letter(code);
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    return std::string("'") + c + "'";
}

// Code of a severity letter ("t", "a" to "e"), either case; -1 for any other.
constexpr int severity_code_of(char letter)
{
    if (letter >= 'A' && letter <= 'Z') {
        letter = static_cast<char>(letter - 'A' + 'a');
    }
    for (std::int16_t code : lettered_codes) {
        if (severity_letter(code) == letter) {
            return code;
        }
    }
    return -1;
}

static_assert(severity_modifier(6) == -50 && severity_modifier(5) == 20 && severity_modifier(7) == 0);
static_assert(severity_code_of('T') == 6 && severity_code_of('c') == 3 && severity_code_of('/') == -1);

}  // namespace zedul::data
