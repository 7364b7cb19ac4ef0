// Small helpers on UTF-8 text as the screens use it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zedul {

// Screen columns taken by a UTF-8 text: one per character, whatever its
// byte length ("è", "ù" and "═" are one column each). Usable at compile time.
constexpr std::size_t columns(std::string_view text)
{
    std::size_t n = 0;
    for (char ch : text) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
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

}  // namespace zedul
