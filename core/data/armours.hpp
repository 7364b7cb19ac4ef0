// The five armour types, numbered as the armour panel numbers them. The
// spell attack tables end their names in the armour's letter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zedul::data {

struct Armour {
    std::int16_t code;
    std::string_view name;
    char letter;
};

inline constexpr std::array<Armour, 5> armours = {{
    {1, "corazza a piastre", 'p'},
    {2, "corazza a maglie", 'm'},
    {3, "cuoio rinforzato", 'r'},
    {4, "cuoio grezzo", 'g'},
    {5, "nessuna armatura", 'n'},
}};

// The armour of a code, nullptr outside 1 to 5.
constexpr const Armour* armour_of(int code)
{
    for (const Armour& a : armours) {
        if (a.code == code) {
            return &a;
        }
    }
    return nullptr;
}

}  // namespace zedul::data
