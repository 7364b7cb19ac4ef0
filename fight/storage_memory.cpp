// The folder in memory: files are strings in a map that the folder and its
// open files share, so a file outlives neither. The lock is a mutex, which
// stands for the file lock between threads of one process.
#include <map>
#include <mutex>

#include "fight/storage.hpp"

namespace zedul::fight {

struct MemoryFolder::Store {
    std::map<std::string, std::string> files;
    std::uint64_t capacity = UINT64_MAX;
    bool read_only = false;
    std::string line_end = "\n";
    std::recursive_mutex guard;  // the state of the map and the limits
    // One mutex per file name, made the first time that name is locked. std::map leaves its nodes
    // in place when others are inserted, so a pointer to one of these mutexes stays good after
    // guard is released; lock() depends on that.
    std::map<std::string, std::mutex> locks;

    // Counted afresh from the map on each call, so changes made through bytes() are included
    // without a running total. It takes no lock itself: the caller holds guard.
    std::uint64_t used() const
    {
        std::uint64_t n = 0;
        for (const auto& [name, bytes] : files) {
            n += bytes.size();
        }
        return n;
    }
};

namespace {

class MemoryFile : public File {
public:
    MemoryFile(std::shared_ptr<MemoryFolder::Store> store, std::string name, bool writable)
        : store_(std::move(store)), name_(std::move(name)), writable_(writable)
    {
    }

    Status lock() override
    {
        std::mutex* m;
        {
            std::lock_guard g(store_->guard);
            m = &store_->locks[name_];
        }
        // The wait happens after guard is released. With guard held, the owner could not get into
        // unlock(), and both threads would hang. The mutex is not recursive, so a thread must not
        // lock the same name twice, even through two open files.
        m->lock();
        return {};
    }

    void unlock() override
    {
        std::lock_guard g(store_->guard);
        store_->locks[name_].unlock();
    }

    Status read_from(std::uint64_t offset, std::string& bytes) override
    {
        std::lock_guard g(store_->guard);
        const std::string& all = store_->files[name_];
        // substr throws when the offset lies past the end, so that case gives an empty string
        // instead. With "abcdef", offset 4 gives "ef" and offset 6 or 9 gives nothing.
        bytes = offset < all.size() ? all.substr(offset) : std::string();
        return {};
    }

    Status append(std::string_view bytes) override
    {
        std::lock_guard g(store_->guard);
        if (!writable_ || store_->read_only) {
            return Status::failed(Failure::read_only, "sola lettura");
        }
        // The capacity can be set below what is already stored, and the unsigned difference would
        // then wrap to a huge number: capacity 10 with 12 bytes used must give 0. An append is all
        // or nothing: with 7 of 10 used, 3 bytes fit and 4 leave the file untouched.
        const std::uint64_t room = store_->capacity > store_->used() ? store_->capacity - store_->used() : 0;
        if (bytes.size() > room) {
            return Status::failed(Failure::full, "spazio esaurito");
        }
        store_->files[name_].append(bytes);
        return {};
    }

    Status truncate(std::uint64_t size) override
    {
        std::lock_guard g(store_->guard);
        if (!writable_ || store_->read_only) {
            return Status::failed(Failure::read_only, "sola lettura");
        }
        std::string& all = store_->files[name_];
        // Only ever shortens: resize to a larger size would pad the file with zero bytes.
        if (size < all.size()) {
            all.resize(size);
        }
        return {};
    }

private:
    std::shared_ptr<MemoryFolder::Store> store_;
    std::string name_;
    bool writable_;
};

}  // namespace

MemoryFolder::MemoryFolder() : store_(std::make_shared<Store>()) {}
MemoryFolder::~MemoryFolder() = default;

std::string MemoryFolder::where() const
{
    return "(memoria)";
}

std::string_view MemoryFolder::line_end() const
{
    return store_->line_end;
}

void MemoryFolder::set_line_end(std::string_view end)
{
    store_->line_end = end;
}

Status MemoryFolder::make()
{
    return {};
}

Status MemoryFolder::list(std::vector<std::string>& names)
{
    std::lock_guard g(store_->guard);
    names.clear();
    for (const auto& [name, bytes] : store_->files) {
        names.push_back(name);
    }
    return {};
}

Status MemoryFolder::open(const std::string& name, Open how, std::unique_ptr<File>& file)
{
    std::lock_guard g(store_->guard);
    const bool there = store_->files.count(name) != 0;
    if (how == Open::existing && !there) {
        return Status::failed(Failure::missing, "file mancante");
    }
    if (how == Open::exclusive && there) {
        return Status::failed(Failure::exists, "file esistente");
    }
    if (!there) {
        if (store_->read_only) {
            return Status::failed(Failure::read_only, "sola lettura");
        }
        store_->files[name];
    }
    file = std::make_unique<MemoryFile>(store_, name, !store_->read_only);
    // In a read-only folder an existing file is still handed out, together with the failure
    // status, so the caller can read it. Its writable flag is fixed here: lifting read_only later
    // does not make this handle writable.
    return store_->read_only ? Status::failed(Failure::read_only, "sola lettura") : Status{};
}

std::string& MemoryFolder::bytes(const std::string& name)
{
    std::lock_guard g(store_->guard);
    return store_->files[name];
}

void MemoryFolder::set_capacity(std::uint64_t bytes)
{
    std::lock_guard g(store_->guard);
    store_->capacity = bytes;
}

void MemoryFolder::set_read_only(bool on)
{
    std::lock_guard g(store_->guard);
    store_->read_only = on;
}

}  // namespace zedul::fight
