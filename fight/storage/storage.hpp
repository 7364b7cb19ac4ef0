// The few file operations that the journal needs, behind an interface of
// its own: a folder of journals and the files in it. One implementation per
// platform (POSIX, Windows) and one in memory, for the tests and for a page
// that keeps its journal in the browser's storage. Nothing above this header
// knows which one it runs on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zedul::fight {

// Why a file operation failed, in the few kinds the master is told apart.
enum class Failure { none, read_only, full, too_large, not_folder, missing, exists, link, other };

// The outcome of an operation: none when it worked; otherwise the kind and
// a detail in the program's own words (for a failure the system gives in
// no other kind, its code), for a message.
struct Status {
    Failure failure = Failure::none;
    std::string detail;

    explicit operator bool() const { return failure == Failure::none; }
    static Status failed(Failure f, std::string detail) { return {f, std::move(detail)}; }
};

// One journal file, open for reading and appending. Every call that writes
// returns only once the bytes are on the disk, or says why not.
class File {
public:
    virtual ~File() = default;

    // Takes the file's lock, shared by every process and every handle, and
    // waits for it; the journal holds it around each read-then-append.
    virtual Status lock() = 0;
    virtual void unlock() = 0;

    // The bytes from offset to the end of the file as they are now, at
    // most most of them. A read of a few bytes asks the system for them
    // alone, not for the file's size first.
    virtual Status read_from(std::uint64_t offset, std::string& bytes, std::size_t most = SIZE_MAX) = 0;

    // What tells this file from any other on the machine (its device and
    // inode, its volume and index), whatever name it has now.
    virtual Status identity(std::string& id) = 0;

    // Appends bytes in one write at the end and flushes them to the disk.
    // When the write fails or comes up short, the file is cut back to the
    // length it had, so that no piece of it stays.
    virtual Status append(std::string_view bytes) = 0;

    // Cuts the file to size bytes and flushes it.
    virtual Status truncate(std::uint64_t size) = 0;
};

// How a file is opened.
enum class Open {
    existing,   // only if it is there
    create,     // made if missing
    exclusive,  // made new; Failure::exists when it is there already
};

// The folder that holds the journals.
class Folder {
public:
    virtual ~Folder() = default;

    // Where it is, as the master would look for it.
    virtual std::string where() const = 0;

    // The path of a file in it, as the master would look for it: on
    // Windows with the backslash alone.
    virtual std::string path_of(const std::string& name) const { return where() + "/" + name; }

    // The line end its text files are written with: "\r\n" on Windows.
    virtual std::string_view line_end() const = 0;

    // Makes the folder (and those above it) if missing.
    virtual Status make() = 0;

    // The names of the files in it.
    virtual Status list(std::vector<std::string>& names) = 0;

    // A mark of the names the folder holds, far cheaper than their list:
    // a name made, removed or renamed in it gives another mark. Empty when
    // the folder cannot tell yet (its last change is so recent that one
    // more would leave its times as they are), so that the caller lists it.
    virtual Status names_mark(std::string& mark) = 0;

    // The identity of the file that the name gives now (see File::identity);
    // Failure::missing when there is none, Failure::link when the name is
    // a symbolic link.
    virtual Status identity(const std::string& name, std::string& id) = 0;

    // Opens a file by its name in the folder, never through a symbolic
    // link (Failure::link), so that nothing outside the folder is written.
    // A file that is made here is flushed into the folder (the folder's own
    // entry too) before this returns. When it cannot be opened for
    // writing, a file that is there is opened for reading alone: appends
    // then fail with the status given.
    virtual Status open(const std::string& name, Open how, std::unique_ptr<File>& file) = 0;
};

// The folder of this system's journals on this machine: $XDG_STATE_HOME/zedul
// (by default ~/.local/state/zedul) on Linux, %LOCALAPPDATA%\zedul on
// Windows. Made when first written to.
std::unique_ptr<Folder> state_folder();

// A folder on the disk, by its path (UTF-8).
std::unique_ptr<Folder> disk_folder(std::string path);

// This machine's clock, in local time: "2026-12-22 18:40:12".
std::string local_time();

// A folder held in memory, whose files live as long as it does. Its limits
// stand for a full disk or a read-only folder.
class MemoryFolder : public Folder {
public:
    MemoryFolder();
    ~MemoryFolder() override;

    std::string where() const override;
    std::string_view line_end() const override;
    Status make() override;
    Status list(std::vector<std::string>& names) override;
    Status names_mark(std::string& mark) override;
    Status identity(const std::string& name, std::string& id) override;
    Status open(const std::string& name, Open how, std::unique_ptr<File>& file) override;

    // The bytes of a file, to look at or to change behind the journal's back.
    std::string& bytes(const std::string& name);
    // Puts another file under the name, as an editor that saves a copy and
    // renames it over the old one does: what holds the old one keeps it.
    void replace(const std::string& name, std::string bytes);
    // Takes the name out of the folder; what holds the file keeps it.
    void remove(const std::string& name);

    // Every write beyond this many bytes in all fails as on a full disk.
    void set_capacity(std::uint64_t bytes);
    // Every write fails as in a read-only folder.
    void set_read_only(bool on);
    // The line end of the files written from now on.
    void set_line_end(std::string_view end);

    struct Store;  // the files, shared with those open

private:
    std::shared_ptr<Store> store_;
};

}  // namespace zedul::fight
