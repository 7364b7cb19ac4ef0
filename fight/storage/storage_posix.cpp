// The journal's files on a POSIX system: open with O_APPEND, one write()
// per append followed by fsync(), flock() for the lock between processes,
// and the folder fsync'd when a file is made in it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fight/storage/storage.hpp"

namespace zedul::fight {
namespace {

// The kind of failure an errno stands for; the system's own words are
// English, so the detail is the code alone.
Status from_errno(int e)
{
    Failure f = Failure::other;
    switch (e) {
    case EACCES:
    case EPERM:
    case EROFS:
        f = Failure::read_only;
        break;
    case ENOSPC:
    case EDQUOT:
        f = Failure::full;
        break;
    case EFBIG:
        f = Failure::too_large;
        break;
    case ENOTDIR:
        f = Failure::not_folder;
        break;
    case ENOENT:
        f = Failure::missing;
        break;
    case EEXIST:
        f = Failure::exists;
        break;
    case ELOOP:
        f = Failure::link;
        break;
    default:
        break;
    }
    return Status::failed(f, "codice " + std::to_string(e));
}

// Flushes a folder's entries (a new file's name) to the disk.
Status sync_folder(const std::string& path)
{
    // fsync needs a descriptor, and a folder can only be opened for reading. O_DIRECTORY makes a
    // path that is no folder fail here with ENOTDIR.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return from_errno(errno);
    }
    Status s;
    // EINVAL means that this file system cannot sync such a descriptor; there is nothing more to
    // do, so it counts as done.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        s = from_errno(errno);
    }
    ::close(fd);
    return s;
}

// Reads of at most this many bytes ask for them without the file's size.
constexpr std::size_t few_bytes = 4096;

// The colon keeps the two numbers apart: device 1 with inode 23 and device 12 with inode 3 would
// otherwise both read "123".
std::string identity_of(const struct stat& st)
{
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

class PosixFile : public File {
public:
    PosixFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
    ~PosixFile() override { ::close(fd_); }

    Status lock() override
    {
        // flock belongs to the opening, not to the process, so two handles on one file exclude
        // each other even within a process. A signal can interrupt the wait, and then it starts
        // again.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                return from_errno(errno);
            }
        }
        return {};
    }

    void unlock() override { ::flock(fd_, LOCK_UN); }

    Status read_from(std::uint64_t offset, std::string& bytes, std::size_t most) override
    {
        bytes.clear();
        std::size_t want = most;
        if (most > few_bytes) {
            struct stat st {};
            if (::fstat(fd_, &st) != 0) {
                return from_errno(errno);
            }
            const auto size = static_cast<std::uint64_t>(st.st_size);
            if (offset >= size) {
                return {};
            }
            want = static_cast<std::size_t>(std::min<std::uint64_t>(size - offset, most));
        }
        // A few bytes are asked for alone: the read stops at the end.
        bytes.resize(want);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                bytes.clear();
                return from_errno(errno);
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return {};
    }

    Status identity(std::string& id) override
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            return from_errno(errno);
        }
        id = identity_of(st);
        return {};
    }

    Status append(std::string_view bytes) override
    {
        if (!writable_) {
            return Status::failed(Failure::read_only, "sola lettura");
        }
        ssize_t n;
        do {
            n = ::write(fd_, bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0 || static_cast<std::size_t>(n) != bytes.size()) {
            // A short write on a full disk reports no error: ENOSPC is the one.
            const int e = n < 0 ? errno : ENOSPC;
            cut_back(n < 0 ? 0 : static_cast<std::uint64_t>(n));
            return from_errno(e);
        }
        if (::fsync(fd_) != 0) {
            const int e = errno;
            cut_back(bytes.size());
            return from_errno(e);
        }
        return {};
    }

    Status truncate(std::uint64_t size) override
    {
        if (!writable_) {
            return Status::failed(Failure::read_only, "sola lettura");
        }
        // The flush runs only if the cut worked, so errno belongs to whichever of the two failed.
        // A size beyond the end would lengthen the file with zeros.
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::fsync(fd_) != 0) {
            return from_errno(errno);
        }
        return {};
    }

private:
    // Takes back the written bytes that a failed append left at the end.
    // Nobody else writes under the lock, so they are the file's last ones.
    void cut_back(std::uint64_t written)
    {
        struct stat st {};
        if (written == 0 || ::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < written) {
            return;
        }
        if (::ftruncate(fd_, static_cast<off_t>(static_cast<std::uint64_t>(st.st_size) - written)) == 0) {
            ::fsync(fd_);
        }
    }

    int fd_;
    bool writable_;
};

class PosixFolder : public Folder {
public:
    explicit PosixFolder(std::string path) : path_(std::move(path)) {}

    std::string where() const override { return path_; }
    std::string_view line_end() const override { return "\n"; }

    Status make() override
    {
        // Each missing folder on the way, from the top down.
        for (std::size_t at = 1; at <= path_.size(); ++at) {
            // Stops at each slash after the first character and at the end: "/home/x/zedul" gives
            // "/home", "/home/x" and the whole. Starting at 1 keeps the root from becoming an
            // empty path.
            if (at != path_.size() && path_[at] != '/') {
                continue;
            }
            const std::string part = path_.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return from_errno(errno);
            }
        }
        return {};
    }

    Status list(std::vector<std::string>& names) override
    {
        names.clear();
        DIR* d = ::opendir(path_.c_str());
        if (d == nullptr) {
            return from_errno(errno);
        }
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(d);
        return {};
    }

    // The folder's own device, inode and times: making, removing or
    // renaming a name in it sets its modification time (and its change
    // time) to the clock's present. A second change within the times' step
    // would leave them as they were, so a mark is given only once the
    // clock has moved on past that step, with room to spare: times with a
    // fraction of a second come from a clock of 10 ms steps at most (ext4,
    // tmpfs, btrfs: the kernel's tick; exFAT: 10 ms), so 50 ms; times of
    // whole seconds may be of two (FAT), so 3 s.
    Status names_mark(std::string& mark) override
    {
        mark.clear();
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0) {
            return from_errno(errno);
        }
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto ns = [](const timespec& t) {
            return static_cast<long long>(t.tv_sec) * 1000000000LL + static_cast<long long>(t.tv_nsec);
        };
        const long long last = std::max(ns(st.st_mtim), ns(st.st_ctim));
        const bool fine = st.st_mtim.tv_nsec != 0 || st.st_ctim.tv_nsec != 0;
        const long long step = fine ? 50000000LL : 3000000000LL;
        if (ns(now) - last < step) {
            return {};
        }
        mark = identity_of(st) + ":" + std::to_string(ns(st.st_mtim)) + ":" + std::to_string(ns(st.st_ctim));
        return {};
    }

    Status identity(const std::string& name, std::string& id) override
    {
        struct stat st {};
        // lstat looks at the name itself, where stat would follow a link and give its target's
        // identity. ELOOP then maps to the same Failure::link that O_NOFOLLOW leads to in open.
        if (::lstat((path_ + "/" + name).c_str(), &st) != 0) {
            return from_errno(errno);
        }
        if (S_ISLNK(st.st_mode)) {
            return from_errno(ELOOP);
        }
        id = identity_of(st);
        return {};
    }

    // Ends in one of three ways: a writable file and success, a file for reading along with the
    // reason why it cannot be written, or a failure that leaves the caller's pointer as it was.
    Status open(const std::string& name, Open how, std::unique_ptr<File>& file) override
    {
        const std::string path = path_ + "/" + name;
        // A symbolic link is never followed: it could name any file.
        int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
        if (how == Open::create) {
            flags |= O_CREAT;
        } else if (how == Open::exclusive) {
            flags |= O_CREAT | O_EXCL;
        }
        struct stat before {};
        // Asked before opening, since a successful open with O_CREAT does not tell whether it made
        // the file; both the fallback to reading and the flush of a new name depend on it.
        const bool was_there = ::lstat(path.c_str(), &before) == 0;
        int fd = ::open(path.c_str(), flags, 0600);
        if (fd < 0) {
            const Status why = from_errno(errno);
            if (!was_there || how == Open::exclusive) {
                return why;
            }
            if (why.failure == Failure::link) {
                return why;
            }
            // O_NONBLOCK matters if the name is a pipe, whose opening for reading would wait for a
            // writer; the check below then turns it away, as it does a folder.
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0) {
                return from_errno(errno);
            }
            if (struct stat st {}; ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
                ::close(fd);
                return Status::failed(Failure::other, "non è un file");
            }
            file = std::make_unique<PosixFile>(fd, false);
            return why;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Status::failed(Failure::other, "non è un file");
        }
        // The content is flushed first, then the folder that names it: without the second, a crash
        // could lose the new name though the file's own data had reached the disk.
        if (!was_there) {
            Status s;
            if (::fsync(fd) != 0) {
                s = from_errno(errno);
            }
            if (s) {
                s = sync_folder(path_);
            }
            if (!s) {
                ::close(fd);
                return s;
            }
        }
        file = std::make_unique<PosixFile>(fd, true);
        return {};
    }

private:
    std::string path_;
};

}  // namespace

std::unique_ptr<Folder> disk_folder(std::string path)
{
    // "/a/b//" becomes "/a/b", so that joining a name adds a single slash; a lone "/" is kept, as
    // it would otherwise become an empty path.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return std::make_unique<PosixFolder>(std::move(path));
}

std::string local_time()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

std::unique_ptr<Folder> state_folder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // The variable counts only with an absolute path, as the XDG rules say.
    if (state != nullptr && state[0] == '/') {
        return disk_folder(std::string(state) + "/zedul");
    }
    // An unset or empty HOME falls back to the current folder, "./.local/state/zedul". Only the
    // path is put together here; make creates the folders.
    const char* home = std::getenv("HOME");
    return disk_folder(std::string(home != nullptr && home[0] != '\0' ? home : ".") + "/.local/state/zedul");
}

}  // namespace zedul::fight
