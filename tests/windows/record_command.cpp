// Stands in for cmd.exe (as COMSPEC) or for one of the suite's programs in
// the Windows tests: appends one line to the file that RECORD names,
//   command line | current folder | first entry of PATH | ZEDUL_SCREEN_HELD
// and ends at once, reading nothing.
#include <windows.h>

#include <string>

#include "core/text/utf16.hpp"

namespace {

using zedul::narrow;

std::wstring variable(const wchar_t* name)
{
    std::wstring value(32768, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(n < value.size() ? n : 0);
    return value;
}

std::wstring current_folder()
{
    std::wstring folder(32768, L'\0');
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(n < folder.size() ? n : 0);
    return folder;
}

// The first entry of a PATH, without the quotes that may surround it.
std::wstring first_entry(const std::wstring& path)
{
    if (!path.empty() && path[0] == L'"') {
        return path.substr(1, path.find(L'"', 1) - 1);
    }
    return path.substr(0, path.find(L';'));
}

}  // namespace

int main()
{
    const std::wstring record = variable(L"RECORD");
    if (record.empty()) {
        return 2;
    }
    const std::string line = narrow(::GetCommandLineW()) + "|" + narrow(current_folder()) + "|" +
                             narrow(first_entry(variable(L"PATH"))) + "|" + narrow(variable(L"ZEDUL_SCREEN_HELD")) +
                             "\n";
    HANDLE file = ::CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 2;
    }
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
    return 0;
}
