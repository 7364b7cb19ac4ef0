// Running a program of the suite on Windows: the command line goes to the
// interpreter that COMSPEC names (cmd.exe), as "INTERPRETER /c LINE".
//
// The programs are found beside the menu, whatever its folder is called:
// the interpreter starts in the menu's folder, where cmd.exe looks first,
// and that folder also comes first on the started program's PATH. The folder
// never appears on the command line, so no character of its name is ever
// taken for cmd.exe syntax.
#include <windows.h>

#include <string>
#include <vector>

#include "core/console/console.hpp"
#include "core/text/utf16.hpp"
#include "launcher/launcher.hpp"

namespace zedul {

namespace {

std::wstring variable(const wchar_t* name)
{
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD n = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            return {};
        }
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);
    }
}

// The folder this program was started from, without a trailing backslash
// (but for a drive's root, "C:\", which without it would name the drive's
// current folder).
std::wstring own_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return {};
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return {};
    }
    const bool drive_root = slash == 2 && path[1] == L':';
    return path.substr(0, drive_root ? slash + 1 : slash);
}

// The interpreter: COMSPEC when set and not empty, else the system's cmd.exe.
std::wstring interpreter()
{
    std::wstring comspec = variable(L"COMSPEC");
    if (!comspec.empty()) {
        return comspec;
    }
    std::wstring system(MAX_PATH, L'\0');
    const UINT n = ::GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
    system.resize(n > 0 && n < system.size() ? n : 0);
    return system.empty() ? L"cmd.exe" : system + L"\\cmd.exe";
}

// The environment of the started program, as a block of "NAME=value\0"
// entries: the menu's folder first on PATH (in quotes when its name holds
// the separator ';'), and word that the screen is the menu's.
std::vector<wchar_t> child_environment(const std::wstring& folder)
{
    const std::wstring held = widen(con::screen_held_variable);
    std::vector<std::wstring> entries;
    std::wstring path;
    wchar_t* block = ::GetEnvironmentStringsW();
    for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1) {
        const std::wstring entry = e;
        const auto equals = entry.find(L'=', 1);  // "=C:=C:\..." entries start with '='
        const std::wstring name = entry.substr(0, equals);
        if (_wcsicmp(name.c_str(), L"PATH") == 0) {
            path = equals == std::wstring::npos ? std::wstring{} : entry.substr(equals + 1);
        } else if (_wcsicmp(name.c_str(), held.c_str()) != 0) {
            entries.push_back(entry);
        }
    }
    if (block) {
        ::FreeEnvironmentStringsW(block);
    }
    if (!folder.empty()) {
        const std::wstring first = folder.find(L';') == std::wstring::npos ? folder : L"\"" + folder + L"\"";
        path = path.empty() ? first : first + L";" + path;
    }
    entries.push_back(L"PATH=" + path);
    entries.push_back(held + L"=1");
    std::vector<wchar_t> env;
    for (const auto& entry : entries) {
        env.insert(env.end(), entry.begin(), entry.end());
        env.push_back(L'\0');
    }
    env.push_back(L'\0');
    return env;
}

// While a program runs, Ctrl-C and Ctrl-Break are the program's alone; the
// menu stays. (A handler, not SetConsoleCtrlHandler(nullptr, TRUE): that
// would be inherited, and the program could not be interrupted either.)
BOOL WINAPI ignore_interrupts(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

void run_command(const std::string& line)
{
    const std::wstring folder = own_folder();
    const std::wstring program = interpreter();
    std::wstring command = L"\"" + program + L"\" /c " + widen(line);
    std::vector<wchar_t> env = child_environment(folder);

    // The started program and its interpreter end with the menu, however
    // the menu ends.
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ::SetConsoleCtrlHandler(ignore_interrupts, TRUE);
    con::hand_over();
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, env.data(),
                         folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        if (job) {
            ::AssignProcessToJobObject(job, process.hProcess);
        }
        ::ResumeThread(process.hThread);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    con::reclaim();
    ::SetConsoleCtrlHandler(ignore_interrupts, FALSE);
    if (job) {
        ::CloseHandle(job);
    }
}

}  // namespace zedul
