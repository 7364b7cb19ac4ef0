// run_piped on Windows: the program's standard input and output are
// anonymous pipes, as when a script pipes answers into it. The program and
// whatever it starts run in a job object, so that a program still running
// when the time is up ends with all of its children.
#include "screen/piped.hpp"

#include <windows.h>

#include <string>
#include <thread>

#include "core/utf16.hpp"

namespace zedul::testing {

namespace {

// One argument quoted so that the program's C runtime splits it back out
// unchanged.
void append_argument(std::wstring& line, const std::wstring& arg)
{
    if (!line.empty()) {
        line += L' ';
    }
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// The current environment with the given variables set (replacing any of
// the same name, which Windows compares without case).
std::vector<wchar_t> environment(const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::wstring> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1) {
        const std::wstring entry = e;
        const std::wstring name = entry.substr(0, entry.find(L'=', 1));
        bool replaced = false;
        for (const auto& [n, v] : env) {
            replaced = replaced || _wcsicmp(name.c_str(), widen(n).c_str()) == 0;
        }
        if (!replaced) {
            entries.push_back(entry);
        }
    }
    if (block) {
        ::FreeEnvironmentStringsW(block);
    }
    for (const auto& [n, v] : env) {
        entries.push_back(widen(n) + L"=" + widen(v));
    }
    std::vector<wchar_t> out;
    for (const auto& entry : entries) {
        out.insert(out.end(), entry.begin(), entry.end());
        out.push_back(L'\0');
    }
    out.push_back(L'\0');
    return out;
}

}  // namespace

PipedRun run_piped(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds limit,
                   const std::vector<std::pair<std::string, std::string>>& env)
{
    using clock = std::chrono::steady_clock;
    PipedRun run;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read = nullptr;
    HANDLE in_write = nullptr;
    HANDLE out_read = nullptr;
    HANDLE out_write = nullptr;
    if (!::CreatePipe(&in_read, &in_write, &inheritable, 0)) {
        return run;
    }
    if (!::CreatePipe(&out_read, &out_write, &inheritable, 0)) {
        ::CloseHandle(in_read);
        ::CloseHandle(in_write);
        return run;
    }
    ::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

    std::wstring command;
    for (const auto& arg : argv) {
        append_argument(command, widen(arg));
    }
    std::vector<wchar_t> block = environment(env);

    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = out_write;
    PROCESS_INFORMATION process{};
    const auto start = clock::now();
    // Wine, busy with many programs at once, now and then fails a start with
    // an internal error before the program runs at all: such a start is
    // tried again, a few times.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 0; attempt < 4 && !started; ++attempt) {
        if (attempt > 0) {
            ::Sleep(50);
        }
        started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | CREATE_NO_WINDOW, block.data(),
                                   nullptr, &startup, &process);
        start_error = started ? 0 : ::GetLastError();
        if (start_error != ERROR_INTERNAL_ERROR) {
            break;
        }
    }
    ::CloseHandle(in_read);
    ::CloseHandle(out_write);
    if (!started) {
        run.output = "CreateProcessW failed, error " + std::to_string(start_error);
        ::CloseHandle(in_write);
        ::CloseHandle(out_read);
        ::CloseHandle(job);
        return run;
    }
    ::AssignProcessToJobObject(job, process.hProcess);
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);

    // Input is written while output is read, so that neither pipe can fill
    // up and stall the program.
    std::thread writer([&] {
        std::size_t written = 0;
        while (written < input.size()) {
            DWORD n = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 16));
            if (!::WriteFile(in_write, input.data() + written, chunk, &n, nullptr)) {
                break;
            }
            written += n;
        }
        ::CloseHandle(in_write);
    });
    HANDLE output_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread reader([&] {
        char buf[65536];
        DWORD n = 0;
        while (::ReadFile(out_read, buf, sizeof buf, &n, nullptr) && n > 0) {
            run.output.append(buf, n);
        }
        ::SetEvent(output_done);
    });

    const auto left = [&] {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
        return static_cast<DWORD>(std::max<long long>(0, (limit - spent).count()));
    };
    HANDLE both[] = {process.hProcess, output_done};
    const DWORD waited = ::WaitForMultipleObjects(2, both, TRUE, left());
    run.finished = waited == WAIT_OBJECT_0;
    if (waited == WAIT_FAILED) {
        run.output += "WaitForMultipleObjects failed, error " + std::to_string(::GetLastError());
    }
    if (!run.finished) {
        ::TerminateJobObject(job, 1);
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
    DWORD status = 0;
    if (run.finished && ::GetExitCodeProcess(process.hProcess, &status)) {
        run.status = static_cast<int>(status);
    }
    // Every process that held the input's other end has ended by now, so a
    // writer still blocked on it has failed.
    writer.join();
    reader.join();
    ::CloseHandle(out_read);
    ::CloseHandle(output_done);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(job);
    return run;
}

}  // namespace zedul::testing
