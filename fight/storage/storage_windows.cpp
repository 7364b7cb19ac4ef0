// The journal's files on Windows: CreateFileW with every sharing mode, the
// lock a LockFileEx range far beyond any data (so that readers are never
// held up by it), each append one WriteFile at the end followed by
// FlushFileBuffers.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/text/utf16.hpp"
#include "fight/storage/storage.hpp"

namespace zedul::fight {
namespace {

// The kind of failure a Windows error stands for, with the system's words.
Status from_error(DWORD e)
{
    Failure f = Failure::other;
    switch (e) {
    // A sharing violation, another program holding the file without sharing it, counts as
    // read-only too, so the master is told that writing is barred rather than given an unknown
    // kind.
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
        f = Failure::read_only;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        f = Failure::full;
        break;
    case ERROR_FILE_TOO_LARGE:
        f = Failure::too_large;
        break;
    case ERROR_DIRECTORY:
        f = Failure::not_folder;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        f = Failure::missing;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        f = Failure::exists;
        break;
    default:
        break;
    }
    // The system's own words come in the system's language: the code alone.
    return Status::failed(f, "codice " + std::to_string(e));
}

// A file's volume and index, which no other file on the machine shares.
Status identity_of(HANDLE h, std::string& id)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) {
        return from_error(::GetLastError());
    }
    // The index comes in two halves of 32 bits; the high one is widened before the shift, which a
    // 32-bit value could not take. High 1 and low 5 give 4294967301.
    id = std::to_string(info.dwVolumeSerialNumber) + ":" +
         std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    return {};
}

// A symbolic link or another reparse point: never opened as a journal.
Status link_failure()
{
    return Status::failed(Failure::link, "collegamento simbolico");
}

// What is said of a journal's name that gives a folder, as on POSIX.
constexpr std::string_view not_a_file = "non è un file";

// Where the lock's byte lies: far past any journal.
constexpr DWORD lock_high = 0x40000000;

// Owns its handle and closes it at the end. Reads and appends each state their offset in an
// OVERLAPPED, so the handle's own position, which set_end moves, has no bearing on them.
class WindowsFile : public File {
public:
    WindowsFile(HANDLE h, bool writable) : h_(h), writable_(writable) {}
    ~WindowsFile() override { ::CloseHandle(h_); }

    Status lock() override
    {
        OVERLAPPED at{};
        // The high half alone puts the byte at offset 2^62. Windows enforces a locked range
        // against other handles' reads and writes, so a lock over the data itself would hold them
        // up; a range past the end of the file is allowed.
        at.OffsetHigh = lock_high;
        // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the byte is free. The range is
        // one byte long, from the two length arguments 1 and 0.
        if (!::LockFileEx(h_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
            return from_error(::GetLastError());
        }
        return {};
    }

    void unlock() override
    {
        // Must name the same offset and length as lock did: a range is released only as it was
        // taken.
        OVERLAPPED at{};
        at.OffsetHigh = lock_high;
        ::UnlockFileEx(h_, 0, 1, 0, &at);
    }

    Status read_from(std::uint64_t offset, std::string& bytes, std::size_t most) override
    {
        bytes.clear();
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(h_, &size)) {
            return from_error(::GetLastError());
        }
        const auto total = static_cast<std::uint64_t>(size.QuadPart);
        if (offset >= total) {
            return {};
        }
        // Never more than the file holds past offset: with 100 bytes, offset 90 and most 4 give 4,
        // while most 50 gives 10.
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(total - offset, most)));
        std::size_t got = 0;
        while (got < bytes.size()) {
            OVERLAPPED at{};
            const std::uint64_t where = offset + got;
            // The offset is split into its two halves: 4294967301 becomes Offset 5 and OffsetHigh
            // 1.
            at.Offset = static_cast<DWORD>(where);
            at.OffsetHigh = static_cast<DWORD>(where >> 32);
            const std::size_t want = bytes.size() - got;
            // ReadFile counts in a DWORD, while a buffer may be larger on a 64-bit system; each
            // call asks for at most 0x10000000 bytes (256 MiB) and the loop fetches the rest.
            const DWORD ask = want > 0x10000000 ? 0x10000000 : static_cast<DWORD>(want);
            DWORD n = 0;
            if (!::ReadFile(h_, bytes.data() + got, ask, &n, &at)) {
                const DWORD e = ::GetLastError();
                // A read that states an offset at the end of the file fails with this error rather
                // than giving 0 bytes. It means the file was cut since its size was taken, so what
                // was read stands.
                if (e == ERROR_HANDLE_EOF) {
                    break;
                }
                return from_error(e);
            }
            if (n == 0) {
                break;
            }
            got += n;
        }
        bytes.resize(got);
        return {};
    }

    Status identity(std::string& id) override { return identity_of(h_, id); }

    // Writes at the length found at the start and goes back to it on failure, which is right only
    // while the caller holds the lock: otherwise two appends could take the same offset and one
    // overwrite the other.
    Status append(std::string_view bytes) override
    {
        if (!writable_) {
            return from_error(ERROR_ACCESS_DENIED);
        }
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(h_, &size)) {
            return from_error(::GetLastError());
        }
        // The end is where the lock holder writes; nobody else writes meanwhile.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(size.QuadPart);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(size.QuadPart) >> 32);
        DWORD n = 0;
        const BOOL wrote = ::WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, &at);
        if (!wrote || n != bytes.size()) {
            // A short write reports success and sets no error of its own, so a full disk is named.
            // The code is taken before cut_back, whose calls may change the last error.
            const DWORD e = wrote ? ERROR_DISK_FULL : ::GetLastError();
            cut_back(static_cast<std::uint64_t>(size.QuadPart));
            return from_error(e);
        }
        // Bytes that are written but could not be flushed are taken back too, so a failed append
        // leaves the file at its old length.
        if (!::FlushFileBuffers(h_)) {
            const DWORD e = ::GetLastError();
            cut_back(static_cast<std::uint64_t>(size.QuadPart));
            return from_error(e);
        }
        return {};
    }

    Status truncate(std::uint64_t size) override
    {
        if (!writable_) {
            return from_error(ERROR_ACCESS_DENIED);
        }
        // The flush is tried only once the end is set, so the last error is that of the step that
        // failed.
        if (!set_end(size) || !::FlushFileBuffers(h_)) {
            return from_error(::GetLastError());
        }
        return {};
    }

private:
    // Windows cuts a file at the handle's position, so the position moves first. A size past the
    // end would lengthen the file instead.
    bool set_end(std::uint64_t size)
    {
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(size);
        return ::SetFilePointerEx(h_, to, nullptr, FILE_BEGIN) && ::SetEndOfFile(h_);
    }

    // Takes back what a failed append left.
    void cut_back(std::uint64_t size)
    {
        if (set_end(size)) {
            ::FlushFileBuffers(h_);
        }
    }

    HANDLE h_;
    bool writable_;
};

class WindowsFolder : public Folder {
public:
    // The path as Windows writes it, with backslashes alone, whatever a
    // variable or a caller gave: so it is shown, and so its files are named.
    explicit WindowsFolder(std::wstring path) : path_(std::move(path))
    {
        std::replace(path_.begin(), path_.end(), L'/', L'\\');
    }

    std::string where() const override { return narrow(path_); }
    std::string path_of(const std::string& name) const override { return narrow(path_ + L"\\" + widen(name)); }
    std::string_view line_end() const override { return "\r\n"; }

    Status make() override
    {
        for (std::size_t at = 1; at <= path_.size(); ++at) {
            if (at != path_.size() && path_[at] != L'\\' && path_[at] != L'/') {
                continue;
            }
            const std::wstring part = path_.substr(0, at);
            // "C:" and "\\server" are no folders to make.
            if (part.size() <= 2 || part.back() == L':') {
                continue;
            }
            if (!::CreateDirectoryW(part.c_str(), nullptr)) {
                const DWORD e = ::GetLastError();
                if (e != ERROR_ALREADY_EXISTS && e != ERROR_ACCESS_DENIED) {
                    return failure(e);
                }
                if (e == ERROR_ACCESS_DENIED && ::GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES) {
                    return failure(e);
                }
            }
        }
        return {};
    }

    Status list(std::vector<std::string>& names) override
    {
        names.clear();
        WIN32_FIND_DATAW found{};
        const HANDLE h = ::FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            return e == ERROR_FILE_NOT_FOUND ? Status{} : failure(e);
        }
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") {
                names.push_back(narrow(name));
            }
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
        return {};
    }

    // The folder's times: making, removing or renaming a name in it sets
    // its last write time to the clock's present. As on POSIX, a mark is
    // given only once the clock has moved on past the times' step, with
    // room to spare: 50 ms where the times have a fraction of a second
    // (NTFS keeps 100 ns, the system's clock moves by ticks of 16 ms), 3 s
    // where they have none (two-second steps on FAT).
    Status names_mark(std::string& mark) override
    {
        mark.clear();
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) {
            return failure(::GetLastError());
        }
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return Status::failed(Failure::not_folder, "codice " + std::to_string(ERROR_DIRECTORY));
        }
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        const auto ticks = [](const FILETIME& t) {
            const unsigned long long high = t.dwHighDateTime;
            return static_cast<long long>((high << 32) | t.dwLowDateTime);
        };
        const long long last = ticks(data.ftLastWriteTime);
        const long long step = last % 10000000LL != 0 ? 500000LL : 30000000LL;
        if (ticks(now) - last < step) {
            return {};
        }
        mark = std::to_string(ticks(data.ftCreationTime)) + ":" + std::to_string(last);
        return {};
    }

    Status identity(const std::string& name, std::string& id) override
    {
        const std::wstring path = path_ + L"\\" + widen(name);
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        const HANDLE h = ::CreateFileW(path.c_str(), 0, share, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return failure(::GetLastError());
        }
        BY_HANDLE_FILE_INFORMATION info{};
        Status s = identity_of(h, id);
        if (s && ::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            s = link_failure();
        }
        ::CloseHandle(h);
        return s;
    }

    Status open(const std::string& name, Open how, std::unique_ptr<File>& file) override
    {
        const std::wstring path = path_ + L"\\" + widen(name);
        // A symbolic link is never followed: it could name any file.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return link_failure();
        }
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        const DWORD disposition = how == Open::existing ? OPEN_EXISTING
                                  : how == Open::create ? OPEN_ALWAYS
                                                        : CREATE_NEW;
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const Status why = failure(::GetLastError(), path);
            if (how == Open::exclusive || why.failure == Failure::missing || why.failure == Failure::not_folder ||
                why.detail == not_a_file) {
                return why;
            }
            h = ::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                return why;
            }
            file = std::make_unique<WindowsFile>(h, false);
            return why;
        }
        // A file just made is flushed at once. Windows offers a program no
        // flush of a folder; NTFS keeps the new name in its own log.
        if (how != Open::existing && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            ::FlushFileBuffers(h);
        }
        file = std::make_unique<WindowsFile>(h, true);
        return {};
    }

private:
    // A failure as POSIX names its cause. Where Windows says that a path
    // is not found, POSIX says ENOTDIR when a file stands where the folder
    // or one above it should be; and Windows denies access to a folder
    // opened as a file, which POSIX opens and finds to be no file. So the
    // path itself is looked at whenever the code alone leaves the cause
    // open.
    Status failure(DWORD e, const std::wstring& path = {}) const
    {
        if ((e == ERROR_PATH_NOT_FOUND || e == ERROR_FILE_NOT_FOUND || e == ERROR_DIRECTORY ||
             e == ERROR_INVALID_NAME || e == ERROR_ACCESS_DENIED) &&
            file_in_the_way()) {
            return Status::failed(Failure::not_folder, "codice " + std::to_string(e));
        }
        if (e == ERROR_ACCESS_DENIED && !path.empty()) {
            const DWORD a = ::GetFileAttributesW(path.c_str());
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return Status::failed(Failure::other, std::string(not_a_file));
            }
        }
        return from_error(e);
    }

    // Whether the folder, or one on the way to it, is a file.
    bool file_in_the_way() const
    {
        for (std::size_t at = 1; at <= path_.size(); ++at) {
            if (at != path_.size() && path_[at] != L'\\') {
                continue;
            }
            const std::wstring part = path_.substr(0, at);
            if (part.size() <= 2 || part.back() == L':') {
                continue;
            }
            const DWORD a = ::GetFileAttributesW(part.c_str());
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                return true;
            }
        }
        return false;
    }

    std::wstring path_;
};

}  // namespace

std::unique_ptr<Folder> disk_folder(std::string path)
{
    std::wstring wide = widen(path);
    // Three characters are kept so that "C:\" stays the root of the drive: "C:" alone would mean
    // the current folder on it. Both slashes are tested because the folder's constructor converts
    // them only later.
    while (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/')) {
        wide.pop_back();
    }
    return std::make_unique<WindowsFolder>(std::move(wide));
}

std::string local_time()
{
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    char text[32];
    // The zero-padded fields have fixed widths, so March gives "03" and such texts sort in order
    // of time. With a four-digit year it takes 19 characters and the end mark.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return text;
}

std::unique_ptr<Folder> state_folder()
{
    // The wide form keeps characters in a user's folder name that the system's code page may lack.
    // Unset or empty, it gives way to the current folder.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    std::wstring base = local != nullptr && local[0] != L'\0' ? std::wstring(local) : std::wstring(L".");
    return std::make_unique<WindowsFolder>(base + L"\\zedul");
}

}  // namespace zedul::fight
