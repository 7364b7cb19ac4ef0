// Small helpers on UTF-8 text as the screens use it and as the keyboard and
// the user's answers bring it: screen columns, repeated pieces, the decoding
// of one character or one key, and the reading of a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/keys.hpp"
#include "core/text/widths.hpp"

namespace zedul {

// A line as the programs print it: its own line break, then the text.
// (Written out rather than as "\n" + text, which GCC 12 at -O3 takes for
// an overlapping copy and warns about.)
inline std::string new_line(std::string_view text)
{
    std::string line;
    line.reserve(text.size() + 1);
    line += '\n';
    line += text;
    return line;
}

// A piece of text repeated: the rules and edges of the screens ("═" × 77).
inline std::string repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text.append(piece);
    }
    return text;
}

// What decoding one character or one key gives: its code, a byte that was
// read but belongs to what follows (-1 when there is none), and whether
// the bytes were no UTF-8 character, so that replacement_character in their
// place is told from the character itself.
struct Decoded {
    int code;
    int rest = -1;
    bool malformed = false;
};

// The character replacing a malformed UTF-8 sequence.
inline constexpr int replacement_character = 0xFFFD;

// One UTF-8 character from its first byte; next() gives each following
// byte, or -1 when none comes. A malformed or cut sequence is
// replacement_character; a byte that cannot continue it is its rest.
template <class Next>
constexpr Decoded decode_utf8(int first, Next&& next)
{
    if (first < 0x80) {
        return {first};
    }
    int extra = 0;
    int code = 0;
    int least = 0;  // the smallest code of that length: shorter forms are malformed
    if (first >= 0xC2 && first <= 0xDF) {
        extra = 1, code = first & 0x1F, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        extra = 2, code = first & 0x0F, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        extra = 3, code = first & 0x07, least = 0x10000;
    } else {
        return {replacement_character, -1, true};
    }
    for (int i = 0; i < extra; ++i) {
        const int c = next();
        if (c < 0) {
            return {replacement_character, -1, true};
        }
        if ((c & 0xC0) != 0x80) {
            return {replacement_character, c, true};
        }
        code = (code << 6) | (c & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {replacement_character, -1, true};
    }
    return {code};
}

// Screen columns of one character, as a terminal gives them: none for a
// combining mark or a zero-width character, two for an East Asian wide or
// fullwidth character or an emoji, one for any other (controls included:
// the programs lay out no text that holds one). Usable at compile time.
constexpr std::size_t character_columns(char32_t code)
{
    // Below the combining marks everything takes one column.
    if (code < width_ranges[0].first) {
        return 1;
    }
    std::size_t lo = 0;
    std::size_t hi = std::size(width_ranges);
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (static_cast<char32_t>(width_ranges[mid].last) < code) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < std::size(width_ranges) && width_ranges[lo].first <= code) {
        return width_ranges[lo].width;
    }
    return 1;
}

// Whether the table of widths is sorted, its ranges apart and each of
// none or two columns, as character_columns searches it.
constexpr bool width_ranges_sound()
{
    for (std::size_t i = 0; i < std::size(width_ranges); ++i) {
        const char32_t first = width_ranges[i].first;
        const char32_t last = width_ranges[i].last;
        const char32_t width = width_ranges[i].width;
        if (first > last || (width != 0 && width != 2) ||
            (i > 0 && static_cast<char32_t>(width_ranges[i - 1].last) >= first)) {
            return false;
        }
    }
    return true;
}
static_assert(width_ranges_sound());

// One character of a text, from the byte at: its code (the replacement
// character for a malformed sequence) and its bytes.
struct TextCharacter {
    char32_t code;
    std::size_t size;
};

constexpr TextCharacter character_at(std::string_view text, std::size_t at)
{
    std::size_t end = at + 1;
    const Decoded d = decode_utf8(static_cast<unsigned char>(text[at]), [&]() -> int {
        return end < text.size() ? static_cast<unsigned char>(text[end++]) : -1;
    });
    if (d.rest >= 0) {
        --end;  // that byte starts the next character
    }
    return {static_cast<char32_t>(d.code), end - at};
}

// Screen columns taken by a UTF-8 text, character by character as
// character_columns gives them ("è", "═" one each, "龍" two, a combining
// accent none). Usable at compile time.
constexpr std::size_t columns(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const TextCharacter c = character_at(text, at);
        n += character_columns(c.code);
        at += c.size;
    }
    return n;
}

// How many bytes of a text begin it within a number of screen columns:
// whole characters only, each with the zero-width marks that follow it,
// so that a cut there never splits a character or strips its accent.
constexpr std::size_t fitting(std::string_view text, std::size_t width)
{
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const TextCharacter c = character_at(text, at);
        const std::size_t w = character_columns(c.code);
        if (used + w > width) {
            break;
        }
        used += w;
        at += c.size;
    }
    return at;
}

// One key as a keyboard sends it, from its first byte; next() gives each
// following byte that arrives in the time a key's bytes take, -1 when none
// does. ESC alone is the Escape key. ESC "[" starts a control sequence
// (parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte
// 0x40-0x7E), ESC "O" a key of the keypad; any other byte after ESC makes
// an Alt combination. A sequence ends at the first byte that cannot belong
// to it, which is then its rest: a key typed after Alt-[ is never swallowed.
template <class Next>
constexpr Decoded decode_key(int first, Next&& next)
{
    constexpr int escape = 0x1b;
    if (first != escape) {
        return decode_utf8(first, next);
    }
    const int second = next();
    if (second < 0) {
        return {escape};
    }
    if (second == '[') {
        for (;;) {
            const int c = next();
            if (c < 0 || (c >= 0x40 && c <= 0x7E)) {
                return {key_special};
            }
            if (c < 0x20 || c > 0x3F) {
                return {key_special, c};
            }
        }
    }
    if (second == 'O') {
        const int c = next();
        if (c < 0 || (c >= 0x40 && c <= 0x7E)) {
            return {key_special};
        }
        return {key_special, c};
    }
    // Alt and a key: the key's own bytes belong to the combination.
    return {key_special, decode_utf8(second, next).rest};
}

// How a whole number may be written besides its digits, for parse_whole.
struct WholeForm {
    bool blanks = false;  // blanks before and after it: space, tab, CR, VT, FF
    bool plus = false;    // a '+' before the digits, as well as a '-'
};

// A whole number read from text, for every reader of numbers (the console,
// the journal, the page), each with the range it needs: an optional '-'
// (or '+', when form.plus) and one or more decimal digits, leading zeros
// allowed, and nothing else but, when form.blanks, blanks around it. A
// number outside least..most is none, however many digits it has.
std::optional<long long> parse_whole(std::string_view text, long long least, long long most,
                                     WholeForm form = {});

// A whole number as typed: an optional sign and decimal digits, with blanks
// (space, tab, carriage return, vertical tab, form feed) around them.
// Anything else, and a number outside -32768..32767, is no number.
std::optional<std::int16_t> parse_number(std::string_view text);

}  // namespace zedul
