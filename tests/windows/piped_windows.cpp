// run_piped on Windows: the program's standard input and output are
// anonymous pipes, as when a script pipes answers into it. The program and
// whatever it starts run in a job object, so that a program still running
// when the time is up ends with all of its children.
#include "screen/piped.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/text/utf16.hpp"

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

// What a start failure may cost: the first attempt and two more.
constexpr int start_attempts = 3;

// Says that a start failed before its program ran, on the test's output and
// in the file that ZEDUL_START_NOTES names (tools/test prints it).
void note_start_failure(const std::string& program, int attempt)
{
    const std::string name = program.substr(program.find_last_of("\\/") + 1);
    const std::string note = name + ": start failure (CreateProcessW, ERROR_INTERNAL_ERROR); " +
                             (attempt < start_attempts ? "tried again (attempt " + std::to_string(attempt + 1) +
                                                             " of " + std::to_string(start_attempts) + ")"
                                                       : std::to_string(start_attempts) + " attempts, no more");
    std::fprintf(stderr, "%s\n", note.c_str());
    if (const char* notes = std::getenv("ZEDUL_START_NOTES"); notes && *notes) {
        if (std::FILE* f = std::fopen(notes, "a")) {
            std::fprintf(f, "%s\n", note.c_str());
            std::fclose(f);
        }
    }
}

// The programs of the job still running, by name, for the message of a run
// that did not end in time.
std::string still_running(HANDLE job)
{
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids{};
    ids.list.NumberOfAssignedProcesses = 64;
    if (!::QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) {
        return "(unknown: error " + std::to_string(::GetLastError()) + ")";
    }
    std::string names;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
        const auto pid = static_cast<DWORD>(ids.list.ProcessIdList[i]);
        std::wstring image(MAX_PATH, L'\0');
        DWORD size = static_cast<DWORD>(image.size());
        HANDLE p = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (p && ::QueryFullProcessImageNameW(p, 0, image.data(), &size)) {
            image.resize(size);
        } else {
            image = L"?";
        }
        if (p) {
            ::CloseHandle(p);
        }
        names += (names.empty() ? "" : ", ") + narrow(image) + " (" + std::to_string(pid) + ")";
    }
    return names.empty() ? "none" : names;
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
    // A start failure: the new process ended before its program ran, which
    // CreateProcessW reports as ERROR_INTERNAL_ERROR (under Wine, a loader
    // whose heap lay where Windows' addresses must go: see tools/wine-env).
    // As for the test programs themselves (tests/batch/run_batch), only
    // such a start is tried again, at most twice, and said.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 1; attempt <= start_attempts && !started; ++attempt) {
        started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | CREATE_NO_WINDOW, block.data(),
                                   nullptr, &startup, &process);
        start_error = started ? 0 : ::GetLastError();
        if (start_error != ERROR_INTERNAL_ERROR) {
            break;
        }
        note_start_failure(argv.empty() ? std::string() : argv[0], attempt);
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
        // What was still going on, before it ends: the program itself, or
        // the output held open by something it started.
        const bool ended = ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
        const bool output_open = ::WaitForSingleObject(output_done, 0) != WAIT_OBJECT_0;
        std::fprintf(stderr, "run_piped: not ended within %lld ms: the program %s, its output %s; running in its job: %s\n",
                     static_cast<long long>(limit.count()), ended ? "ended" : "still running",
                     output_open ? "still open" : "closed", still_running(job).c_str());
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
