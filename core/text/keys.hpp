// The codes of what a key read gives besides a character, for every layer:
// the terminal layer returns them, the console hands them on, the programs
// test them.
#pragma once

namespace zedul {

// The input has ended (Ctrl-D, an exhausted pipe, a hung-up terminal).
inline constexpr int key_end = -1;
// A key that sends an escape sequence or no character (arrows, function
// keys, Alt combinations): one past the last Unicode code point.
inline constexpr int key_special = 0x110000;
// No key came within the time a read waited for one.
inline constexpr int key_none = -2;
// The Escape key pressed alone, as a key read gives it (its character).
inline constexpr int key_escape = 0x1b;

}  // namespace zedul
