// The folder in memory: a file is a string that the folder's name for it
// and its open handles share, so that a file put in its place (replace) or
// taken out of the folder (remove) lives on for those that hold it, as on a
// disk. The lock is a mutex of the file, which stands for the file lock
// between threads of one process.
#include <map>
#include <mutex>

#include "fight/storage/storage.hpp"

namespace zedul::fight {
namespace {

// Every piece of state sits in one Store, which the folder and each MemoryFile hold by shared
// pointer, so an open handle still works after the folder object is gone. Opening a name finds or
// makes its Content and wraps it in a handle. Reads, appends and cuts take the store's guard for
// their own duration, while lock() takes the Content's own mutex, which none of them checks: a
// caller that reads and then appends must hold it across both. No method takes that mutex while it
// holds the guard.
struct Content {
    std::string bytes;
    std::mutex lock;
    std::uint64_t id = 0;
};

}  // namespace

struct MemoryFolder::Store {
    std::map<std::string, std::shared_ptr<Content>> files;
    std::uint64_t capacity = UINT64_MAX;
    bool read_only = false;
    std::string line_end = "\n";
    std::uint64_t next_id = 1;
    std::uint64_t names_changed = 0;  // counts the names made, removed or replaced
    std::recursive_mutex guard;  // the state of the map and the limits

    // Counts only files that still have a name: one removed or replaced no longer weighs, even
    // while a handle holds it. Takes no lock itself, so the caller holds the guard.
    std::uint64_t used() const
    {
        std::uint64_t n = 0;
        for (const auto& [name, file] : files) {
            n += file->bytes.size();
        }
        return n;
    }

    // Gives the content a fresh id but no name: the caller puts it in the map and raises
    // names_changed, under the guard.
    std::shared_ptr<Content> make(std::string bytes)
    {
        auto c = std::make_shared<Content>();
        c->bytes = std::move(bytes);
        c->id = next_id++;
        return c;
    }
};

namespace {

class MemoryFile : public File {
public:
    MemoryFile(std::shared_ptr<MemoryFolder::Store> store, std::shared_ptr<Content> content, bool writable)
        : store_(std::move(store)), content_(std::move(content)), writable_(writable)
    {
    }

    Status lock() override
    {
        content_->lock.lock();
        return {};
    }

    void unlock() override { content_->lock.unlock(); }

    Status read_from(std::uint64_t offset, std::string& bytes, std::size_t most) override
    {
        std::lock_guard g(store_->guard);
        const std::string& all = content_->bytes;
        // The test comes first because substr throws when offset is past the end. Of 10 bytes,
        // offset 4 with most 3 gives bytes 4 to 6, and offset 10 gives none.
        bytes = offset < all.size() ? all.substr(offset, most) : std::string();
        return {};
    }

    Status identity(std::string& id) override
    {
        id = std::to_string(content_->id);
        return {};
    }

    Status append(std::string_view bytes) override
    {
        std::lock_guard g(store_->guard);
        // writable_ is fixed at opening, read_only is looked up now: a handle opened while the
        // folder was read-only stays so after the limit is lifted.
        if (!writable_ || store_->read_only) {
            return Status::failed(Failure::read_only, "sola lettura");
        }
        // The capacity can be set below what is already held; with 100 against 120 the bare
        // subtraction would wrap to a huge room instead of 0.
        const std::uint64_t room = store_->capacity > store_->used() ? store_->capacity - store_->used() : 0;
        if (bytes.size() > room) {
            return Status::failed(Failure::full, "spazio esaurito");
        }
        content_->bytes.append(bytes);
        return {};
    }

    Status truncate(std::uint64_t size) override
    {
        std::lock_guard g(store_->guard);
        if (!writable_ || store_->read_only) {
            return Status::failed(Failure::read_only, "sola lettura");
        }
        // resize would also lengthen the file with zero bytes, so a size at or past the end
        // changes nothing and still succeeds.
        if (size < content_->bytes.size()) {
            content_->bytes.resize(size);
        }
        return {};
    }

private:
    std::shared_ptr<MemoryFolder::Store> store_;
    std::shared_ptr<Content> content_;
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
    // The view points into the store's own string, so it must not be kept across a set_line_end.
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
    for (const auto& [name, file] : store_->files) {
        names.push_back(name);
    }
    return {};
}

Status MemoryFolder::names_mark(std::string& mark)
{
    std::lock_guard g(store_->guard);
    mark = std::to_string(store_->names_changed);
    return {};
}

Status MemoryFolder::identity(const std::string& name, std::string& id)
{
    std::lock_guard g(store_->guard);
    const auto at = store_->files.find(name);
    if (at == store_->files.end()) {
        return Status::failed(Failure::missing, "file mancante");
    }
    id = std::to_string(at->second->id);
    return {};
}

Status MemoryFolder::open(const std::string& name, Open how, std::unique_ptr<File>& file)
{
    std::lock_guard g(store_->guard);
    const auto at = store_->files.find(name);
    const bool there = at != store_->files.end();
    if (how == Open::existing && !there) {
        return Status::failed(Failure::missing, "file mancante");
    }
    if (how == Open::exclusive && there) {
        return Status::failed(Failure::exists, "file esistente");
    }
    std::shared_ptr<Content> content;
    if (there) {
        content = at->second;
    } else {
        // Tested before the map is touched, so a refusal leaves neither an empty file nor a new
        // mark.
        if (store_->read_only) {
            return Status::failed(Failure::read_only, "sola lettura");
        }
        content = store_->files[name] = store_->make({});
        ++store_->names_changed;
    }
    file = std::make_unique<MemoryFile>(store_, std::move(content), !store_->read_only);
    // In a read-only folder a file that exists comes back both with a handle and with a failure,
    // so the status alone does not tell whether file was set.
    return store_->read_only ? Status::failed(Failure::read_only, "sola lettura") : Status{};
}

std::string& MemoryFolder::bytes(const std::string& name)
{
    std::lock_guard g(store_->guard);
    // A new name starts here as a null pointer and must be filled before the guard goes, since
    // used() and identity() follow the pointer unchecked.
    std::shared_ptr<Content>& c = store_->files[name];
    if (!c) {
        c = store_->make({});
        ++store_->names_changed;
    }
    return c->bytes;
}

void MemoryFolder::replace(const std::string& name, std::string bytes)
{
    std::lock_guard g(store_->guard);
    store_->files[name] = store_->make(std::move(bytes));
    ++store_->names_changed;
}

void MemoryFolder::remove(const std::string& name)
{
    std::lock_guard g(store_->guard);
    if (store_->files.erase(name) != 0) {
        ++store_->names_changed;
    }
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
