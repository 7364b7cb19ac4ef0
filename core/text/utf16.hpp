// UTF-8 to and from UTF-16, the text of the Windows functions (Windows only).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zedul {

// Measures first, then converts: the call without a buffer returns how many UTF-16 units are
// needed, and the second fills a string of that size. No terminator is counted, since the byte
// count is passed rather than -1.
inline std::wstring widen(std::string_view text)
{
    // The Windows call treats a length of 0 as an error.
    if (text.empty()) {
        return {};
    }
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    }
    return wide;
}

inline std::string narrow(std::wstring_view text)
{
    if (text.empty()) {
        return {};
    }
    // The last two arguments must stay null: with CP_UTF8 a default character is refused.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                              nullptr);
    }
    return bytes;
}

}  // namespace zedul
