/*
 * Looks a roll up in one of two table families, prints the hits and hands the severity code back;
 * the caller has to run the critical itself. The entry points fix the family and the armour code.
 */
#include "tables/print/spell.hpp"

#include "core/console/console.hpp"

namespace zedul {

namespace {

// Prints " N Pf", continuing the caller's line, and returns the code.
std::int16_t print_hits(const tables::SpellAttack& attack)
{
    con::print(con::format(" %d Pf", attack.hits));
    return attack.code;
}

std::int16_t first(int armour, std::int16_t a, std::int16_t t)
{
    // With a = 120 and t = 1 on armour 1, the roll reads as 91: 9 hits and code 1, where an
    // uncapped 120 gives 12 and 3.
    return print_hits(tables::look_up_spell(tables::first_family, armour, a, t));
}

std::int16_t second(int armour, std::int16_t a)
{
    return print_hits(tables::look_up_spell(tables::second_family, armour, a));
}

}  // namespace

std::int16_t idp(std::int16_t a, std::int16_t t) { return first(1, a, t); }
std::int16_t idm(std::int16_t a, std::int16_t t) { return first(2, a, t); }
std::int16_t idr(std::int16_t a, std::int16_t t) { return first(3, a, t); }
std::int16_t idg(std::int16_t a, std::int16_t t) { return first(4, a, t); }
std::int16_t idn(std::int16_t a, std::int16_t t) { return first(5, a, t); }

std::int16_t irp(std::int16_t a) { return second(1, a); }
std::int16_t irm(std::int16_t a) { return second(2, a); }
std::int16_t irr(std::int16_t a) { return second(3, a); }
std::int16_t irg(std::int16_t a) { return second(4, a); }
std::int16_t irn(std::int16_t a) { return second(5, a); }

}  // namespace zedul
