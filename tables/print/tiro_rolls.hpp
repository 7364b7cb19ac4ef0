// The source of rolls that the rules library's entry points hand in: every
// roll made with tiro, a plain roll of 1 to 100 or an open-ended one.
#pragma once

#include "tables/words/resolve.hpp"

namespace zedul::tables {

// A roll made with tiro for the dice asked, with the dice it took.
Roll roll_with_tiro(Dice dice);

// Every request answered with tiro.
RollSource tiro_rolls();

}  // namespace zedul::tables
