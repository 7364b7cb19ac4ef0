/*
 * Reads whole numbers from text and checks the column widths at compile time. parse_number hands
 * its range and form to parse_whole, which strips, converts and range-checks. Bad input gives an
 * empty optional, never a clamped value.
 */
#include "core/text/text.hpp"

#include <limits>

namespace zedul {

static_assert(columns("═") == 1 && columns("è") == 1 && columns("Pf") == 2 && columns("龍") == 2 && columns("e\u0301") == 1);

std::optional<long long> parse_whole(std::string_view text, long long least, long long most, WholeForm form)
{
    if (form.blanks) {
        constexpr std::string_view blanks = " \t\r\v\f";
        const auto first = text.find_first_not_of(blanks);
        if (first == std::string_view::npos) {
            return std::nullopt;
        }
        // A non-blank exists here, so the last one is found too: " 42 " gives first 1, last 2,
        // length 2.
        text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    }
    const bool negative = text.starts_with('-');
    // One sign at most goes; in "--5" the second fails as a digit.
    if (negative || (form.plus && text.starts_with('+'))) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // The digits' value, up to 2^63 (that of the least long long, its sign
    // aside): a greater one is none before it can overflow.
    constexpr unsigned long long top = 1ULL << 63;
    unsigned long long magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<unsigned long long>(c - '0');
        // magnitude * 10 + digit > top, rearranged so as not to overflow: after 922337203685477580
        // an 8 passes, a 9 doesn't.
        if (magnitude > (top - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    // Without its minus, 2^63 would convert to a negative number.
    if (!negative && magnitude == top) {
        return std::nullopt;
    }
    // Modulo 2^64, as C++20 converts: 2^63 negated is the least long long.
    const auto value = static_cast<long long>(negative ? 0 - magnitude : magnitude);
    if (value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int16_t> parse_number(std::string_view text)
{
    const auto value = parse_whole(text, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max(), {.blanks = true, .plus = true});
    if (!value) {
        return std::nullopt;
    }
    // Lossless: parse_whole has already kept the value within 16 bits.
    return static_cast<std::int16_t>(*value);
}

}  // namespace zedul
