/*
 * Checks at compile time that columns counts characters, not bytes.
 */
#include "core/text.hpp"

namespace zedul {
static_assert(columns("═") == 1 && columns("è") == 1 && columns("Pf") == 2);
}  // namespace zedul
