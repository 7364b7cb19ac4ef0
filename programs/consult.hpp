// Consultations that several function programs offer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "programs/dialog.hpp"

namespace zedul::ui {

// A critical strike of the master's choice: kind, severity letter, roll;
// then its box. Returns false when the input has ended.
bool critical_strike(std::string_view program);

// The box of a critical strike of a given kind and severity code, for a
// roll that the master types or lets the program make.
bool critical_box(tables::Critical table, std::int16_t c);

// One selector of a failure table, as the list offers it.
struct Selector {
    std::int16_t code;
    std::string_view label;
};

// A failure table consulted with one of its selectors and a roll.
using FailureTable = void (*)(std::int16_t t, std::int16_t a);
bool failure(std::string_view program, std::string_view question, FailureTable table,
             std::initializer_list<Selector> selectors);

}  // namespace zedul::ui
