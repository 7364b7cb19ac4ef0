// The journal of a game session over its file: the names of the game
// sessions' journals in a folder, reading the file a block at a time and
// following it as other programs add to it or an editor saves over it,
// setting aside a torn tail, appending an entry under the lock, and the
// notices and messages for the master. It calls the journal's format
// (format.cpp), the storage for the folder and its files, and the text
// library's whole-number parser.
#include "fight/journal/journal.hpp"

#include <algorithm>
#include <limits>

#include "core/text/text.hpp"
#include "fight/journal/format.hpp"

namespace zedul::fight {
namespace {

constexpr std::string_view session_prefix = "partita-";
constexpr std::string_view session_suffix = ".txt";
constexpr std::string_view aside_prefix = "resti-";

// "partita-2026-12-22.txt" is the day's first game session, number 1;
// "partita-2026-12-22-3.txt" its third. False for any other name.
bool session_order(std::string_view name, std::string& date, int& number)
{
    if (!name.starts_with(session_prefix) || !name.ends_with(session_suffix)) {
        return false;
    }
    std::string_view rest = name.substr(session_prefix.size());
    rest.remove_suffix(session_suffix.size());
    if (rest.size() < 10) {
        return false;
    }
    for (std::size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? rest[i] != '-' : (rest[i] < '0' || rest[i] > '9')) {
            return false;
        }
    }
    date = std::string(rest.substr(0, 10));
    number = 1;
    if (rest.size() == 10) {
        return true;
    }
    if (rest[10] != '-') {
        return false;
    }
    // The number as session_name writes it: no sign, no leading zero.
    const auto n = parse_whole(rest.substr(11), 2, std::numeric_limits<int>::max());
    if (!n || rest.substr(11) != std::to_string(*n)) {
        return false;
    }
    number = static_cast<int>(*n);
    return true;
}

std::string session_name(std::string_view date, int number)
{
    std::string name = std::string(session_prefix) + std::string(date);
    if (number > 1) {
        name += "-" + std::to_string(number);
    }
    return name + std::string(session_suffix);
}

}  // namespace

std::string new_session_name(Folder& folder, std::string_view today)
{
    std::vector<std::string> names;
    std::string date(today.substr(0, std::min<std::size_t>(today.size(), 10)));
    int number = 0;
    if (folder.list(names)) {
        for (const std::string& name : names) {
            std::string d;
            int n;
            if (session_order(name, d, n) && (d > date || (d == date && n > number))) {
                date = d;
                number = n;
            }
        }
    }
    if (number == std::numeric_limits<int>::max()) {
        return {};  // no number follows it
    }
    return session_name(date, number + 1);
}

std::string write_message(const Status& status)
{
    std::string why;
    switch (status.failure) {
    case Failure::none:
        return {};
    case Failure::read_only:
        why = "sola lettura";
        break;
    case Failure::full:
        why = "disco pieno";
        break;
    case Failure::too_large:
        why = "file troppo grande";
        break;
    case Failure::not_folder:
        why = "la cartella dei giornali non è una cartella";
        break;
    case Failure::missing:
        why = "cartella o file mancante";
        break;
    case Failure::link:
        why = "il giornale è un collegamento simbolico, che non viene seguito";
        break;
    default:
        // The program's own detail, or a failure of the system by its code.
        why = status.detail.starts_with("codice ") ? "errore del sistema, " + status.detail
              : status.detail.empty()              ? "errore del sistema"
                                                   : status.detail;
        break;
    }
    return "Giornale non scritto (" + why + "): i risultati restano in memoria.";
}

// ---------------------------------------------------------------------------
// The journal of a game session

namespace {

// What the journal reads at once.
constexpr std::size_t read_block = Scanner::block;

// What is said of a stretch of the journal that is no whole entry (a
// note of the master's, a piece an editor left).
std::string piece_notice(const std::string& name, std::uint64_t length)
{
    return "Nel giornale " + name + " c'è un pezzo di " + std::to_string(length) +
           " byte che non è una voce intera: resta dove sta e non viene letto.";
}

}  // namespace

Journal::Journal(Folder& folder, std::string program, Clock clock, Listener listener)
    : folder_(folder), program_(std::move(program)), clock_(std::move(clock)), listener_(std::move(listener))
{
    if (!program_name_ok(program_)) {
        program_ = "zedul";
    }
    if (Status s = folder_.make(); !s) {
        lose_disk(s);
        begin_session();
    } else if (!open_newest()) {
        begin_session();
    } else if (count_ == 0) {
        // A journal made by a program that wrote nothing in it yet.
        write_start();
    }
}

Journal::~Journal() = default;

std::vector<std::string> Journal::take_notices()
{
    std::vector<std::string> out;
    out.swap(notices_);
    return out;
}

// The name of the newest game session's journal in the folder: the one
// whose name sorts last (by its date, then its number). Every journal that
// this suite makes takes a name after all those already in the folder, so
// the newest is the last one made, whatever the clocks of the machines that
// wrote the others said.
std::string Journal::newest_name(bool& found)
{
    std::string mark;
    if (!folder_.names_mark(mark)) {
        mark.clear();
    }
    return listed_newest(found, mark);
}

// The same, from a listing of the folder made after its names_mark gave
// mark: until the mark changes, no other journal can have come.
std::string Journal::listed_newest(bool& found, const std::string& mark)
{
    std::vector<std::string> names;
    found = false;
    std::string best, best_date;
    int best_number = 0;
    listed_mark_.clear();
    if (!folder_.list(names)) {
        return best;
    }
    listed_mark_ = mark;
    for (const std::string& name : names) {
        std::string date;
        int number;
        if (session_order(name, date, number) &&
            (!found || date > best_date || (date == best_date && number > best_number))) {
            found = true;
            best = name;
            best_date = date;
            best_number = number;
        }
    }
    return best;
}

// A journal file just opened becomes ours, with nothing of it read yet.
// Its numbers are its own: whether they are used up, reading it tells.
void Journal::take_file(std::unique_ptr<File> file, std::string name)
{
    if (used_up_) {
        used_up_ = false;
        status_ = {};
    }
    file_ = std::move(file);
    name_ = std::move(name);
    id_.clear();
    if (file_) {
        file_->identity(id_);
    }
    entries_.clear();
    results_.clear();
    count_ = 0;
    last_number_ = 0;
    results_made_ = 0;
    whole_end_ = 0;
    seen_end_ = UINT64_MAX;
    seal_.clear();
    reported_to_ = 0;
    torn_tail_ = false;
    ++generation_;
    if (listener_.restart) {
        listener_.restart();
    }
}

// An entry read or written: told, and kept among the latest entries and
// the latest results when asked.
void Journal::take_entry(Entry&& entry, bool latest, bool result)
{
    ++count_;
    last_number_ = entry.number;
    if (entry.kind != EntryKind::result && listener_.take) {
        listener_.take(entry);
    }
    if (entry.kind == EntryKind::result) {
        ++results_made_;
        if (result) {
            results_.push_back(latest ? entry : std::move(entry));
            if (results_.size() > kept_results) {
                results_.pop_front();
            }
        }
    }
    if (latest) {
        entries_.push_back(std::move(entry));
        if (entries_.size() >= 2 * recent) {
            entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(recent));
        }
    }
}

// The entries of a block just read. Only what is kept is made an entry:
// every change (the fight takes it), the latest entries and the latest
// results; an older result is only counted.
void Journal::take_block(const Scanner& scan)
{
    const std::vector<Scanner::View>& views = scan.views();
    const std::size_t n = views.size();
    const std::size_t recent_from = n > recent ? n - recent : 0;
    std::size_t results = 0;
    for (const Scanner::View& v : views) {
        results += v.kind == EntryKind::result ? 1 : 0;
    }
    if (recent_from > 0) {
        entries_.clear();  // all older than what this block keeps
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Scanner::View& v = views[i];
        const bool result = v.kind == EntryKind::result;
        const bool kept_result = result && results <= kept_results;
        results -= result ? 1 : 0;
        if (!result || kept_result || i >= recent_from) {
            take_entry(scan.entry(v), i >= recent_from, kept_result);
        } else {
            ++count_;
            ++results_made_;
            last_number_ = v.number;
        }
    }
}

// Opens the newest journal of the folder and reads it whole, setting aside
// a torn tail. False when there is none.
bool Journal::open_newest()
{
    bool found;
    std::string name = newest_name(found);
    if (!found) {
        return false;
    }
    std::unique_ptr<File> file;
    const Status s = folder_.open(name, Open::existing, file);
    if (!file) {
        lose_disk(s);
        return false;
    }
    take_file(std::move(file), name);
    if (const Status l = file_->lock(); !l) {
        lose_disk(l);
        return true;
    }
    read_new();
    if (torn_tail_) {
        set_aside_tail();
    }
    if (!s) {
        // Readable only: what is there is the game session, kept in memory.
        lose_disk(s);
    }
    file_->unlock();
    return true;
}

// How many of the last bytes read are kept, to tell a journal rewritten in
// its place (by an editor that saves so) from one only added to.
constexpr std::size_t seal_length = 48;

// Keeps the last bytes of what was read, up to the end of the last entry.
void Journal::seal()
{
    const std::uint64_t from = whole_end_ > seal_length ? whole_end_ - seal_length : 0;
    if (!file_ || !file_->read_from(from, seal_, static_cast<std::size_t>(whole_end_ - from))) {
        seal_.clear();
    }
}

// Whether the file still holds what was read of it: only what follows may
// have changed.
bool Journal::sealed()
{
    const std::uint64_t from = whole_end_ > seal_length ? whole_end_ - seal_length : 0;
    std::string now;
    return file_->read_from(from, now, static_cast<std::size_t>(whole_end_ - from)) && now == seal_;
}

// Takes in the whole entries written after the last one read, a block at
// a time, and tells of any piece between them that is no entry.
void Journal::read_new()
{
    std::uint64_t tail_from = 0;
    std::uint64_t tail_length = 0;
    bool tail = false;
    Scanner scan(
        whole_end_, last_number_, [&](const Scanner& s) { take_block(s); },
        [&](std::uint64_t offset, std::uint64_t length, bool is_tail) {
            if (is_tail) {
                tail = true;
                tail_from = offset;
                tail_length = length;
                return;
            }
            if (offset >= reported_to_) {
                notices_.push_back(piece_notice(name_, length));
                reported_to_ = offset + length;
            }
        });
    std::uint64_t at = whole_end_;
    std::string bytes;
    seen_end_ = UINT64_MAX;
    for (;;) {
        if (const Status s = file_->read_from(at, bytes, read_block); !s) {
            break;
        }
        const bool at_end = bytes.size() < read_block;
        const std::uint64_t end = at + bytes.size();
        at += scan.feed(bytes, at_end);
        if (at_end) {
            seen_end_ = end;
            break;
        }
    }
    if (scan.whole_end() != whole_end_ || seal_.empty()) {
        whole_end_ = scan.whole_end();
        seal();
    }
    torn_tail_ = false;
    if (tail && tail_from >= whole_end_) {
        // A write that was cut begins as an entry does; anything else at
        // the end (a note the master wrote there) stays where it is.
        std::string head;
        file_->read_from(tail_from, head, 64);
        std::string_view h = head;
        while (!h.empty() && (h.front() == '\n' || h.front() == '\r')) {
            h.remove_prefix(1);
        }
        h = h.substr(0, std::min(h.size(), heading_open.size()));
        if (heading_open.starts_with(h)) {
            torn_tail_ = true;
        } else if (tail_from >= reported_to_) {
            notices_.push_back(piece_notice(name_, tail_length));
            reported_to_ = tail_from + tail_length;
        }
    }
}

// Moves the bytes after the last whole entry (a write that was cut) into
// the side file, then cuts the journal back. Called under the lock. When
// the side file cannot take them, they stay where they are, and the next
// entry starts on a line of its own after them.
void Journal::set_aside_tail()
{
    std::string tail;
    if (!file_->read_from(whole_end_, tail) || tail.empty()) {
        return;
    }
    const std::string aside = std::string(aside_prefix) + name_;
    const std::string_view eol = folder_.line_end();
    std::unique_ptr<File> side;
    Status s = folder_.open(aside, Open::create, side);
    if (s) {
        std::string block = "--- " + clean_line(clock_()) + ": " + std::to_string(tail.size()) + " byte dal byte " +
                            std::to_string(whole_end_) + " di " + name_ + " ---" + std::string(eol) + tail;
        if (!tail.ends_with('\n')) {
            block += eol;
        }
        s = side->lock();
        if (s) {
            s = side->append(block);
            side->unlock();
        }
    }
    if (s && (s = file_->truncate(whole_end_))) {
        notices_.push_back("Il giornale finiva con una scrittura interrotta: " + std::to_string(tail.size()) +
                           " byte messi da parte in " + aside + ".");
        torn_tail_ = false;
        reported_to_ = whole_end_;
        return;
    }
    if (reported_to_ <= whole_end_) {
        notices_.push_back("Il giornale finisce con una scrittura interrotta (" + std::to_string(tail.size()) +
                           " byte): restano in fondo al file, non letti.");
        reported_to_ = whole_end_ + tail.size();
    }
}

// From now on the journal lives in memory only.
void Journal::lose_disk(const Status& why)
{
    if (status_ || used_up_) {
        used_up_ = false;
        status_ = why;
        if (status_.failure == Failure::none) {
            status_.failure = Failure::other;
        }
    }
}

// Makes the journal of a new game session and writes its first entry. The
// first session of a folder takes the day's name, shared by programs that
// start it at once; a new one asked for takes a name after every journal
// of the folder (the next number of the latest date, today's or a later
// one that another machine's clock gave).
Status Journal::begin_session()
{
    if (used_up_) {
        // A new file has numbers of its own.
        used_up_ = false;
        status_ = {};
    }
    if (status_) {
        bool found;
        const std::string newest = newest_name(found);
        const std::string next = new_session_name(folder_, clean_line(clock_()));
        const Status no_name =
            Status::failed(Failure::other, "nessun nome di giornale nuovo viene dopo " + clean_line(newest));
        std::string date;
        int number = 1;
        if (!session_order(next, date, number)) {
            date = clean_line(clock_()).substr(0, 10);
        }
        std::unique_ptr<File> file;
        std::string name;
        Status s = next.empty() ? no_name : Status{};
        for (int tries = 0; s && tries < 10000; ++tries, ++number) {
            name = session_name(date, number);
            s = folder_.open(name, found ? Open::exclusive : Open::create, file);
            if (s.failure != Failure::exists) {
                break;
            }
            if (number == std::numeric_limits<int>::max()) {
                s = no_name;  // another program took the last name meanwhile
            }
        }
        if (!s) {
            lose_disk(s);
        } else {
            take_file(std::move(file), name);
        }
    }
    if (!status_) {
        // In memory: the session starts again there.
        std::unique_ptr<File> none;
        take_file(std::move(none), name_);
    }
    return write_start();
}

// The first entry of a game session, unless another program wrote it a
// moment before.
Status Journal::write_start()
{
    const std::string now = clean_line(clock_());
    return append(EntryKind::start, [&](std::vector<std::string>& lines) {
        if (count_ != 0) {
            return false;
        }
        lines.push_back(now.size() >= 16 ? "Partita iniziata il " + now.substr(8, 2) + "/" + now.substr(5, 2) +
                                               "/" + now.substr(0, 4) + " alle " + now.substr(11, 5) + "."
                                         : "Partita iniziata: " + now + ".");
        return true;
    });
}

Status Journal::start_new()
{
    // What kept the journal in memory (a folder that could not be written,
    // the numbers used up) may be over: the new journal is tried for.
    status_ = {};
    used_up_ = false;
    if (const Status s = folder_.make(); !s) {
        lose_disk(s);
    }
    return begin_session();
}

// Before the journal is read or written: when another game session has
// begun since, or the journal's name no longer gives the file held (saved
// over by an editor, removed, replaced), the file that the name gives now
// is taken (or, when there is none, a new one made) and read from its
// start, and the master is told. False when the disk is lost meanwhile.
// While the folder's mark stays as it was when it was last listed, no name
// in it has changed since: the name still gives the file held, and no
// other session began; only the file's own bytes may have been rewritten.
bool Journal::follow()
{
    std::string mark;
    if (folder_.names_mark(mark) && !mark.empty() && mark == listed_mark_) {
        if (!sealed()) {
            notices_.push_back("Giornale " + name_ + " riscritto altrove: riletto da capo.");
            open_newest();
        }
        return on_disk();
    }
    std::string now;
    const Status there = folder_.identity(name_, now);
    if (there) {
        bool found;
        const std::string newest = listed_newest(found, mark);
        if (found && newest != name_) {
            open_newest();
        } else if (now != id_) {
            notices_.push_back("Giornale " + name_ + " sostituito: si continua nel file nuovo.");
            if (!open_newest()) {
                begin_session();
            }
        } else if (!sealed()) {
            notices_.push_back("Giornale " + name_ + " riscritto altrove: riletto da capo.");
            open_newest();
        }
    } else if (there.failure == Failure::link) {
        notices_.push_back("Giornale " + name_ + " diventato un collegamento: non viene seguito.");
        lose_disk(there);
    } else {
        notices_.push_back("Giornale " + name_ + " cancellato: ricominciato con lo stesso nome.");
        const std::string name = name_;
        std::unique_ptr<File> file;
        if (const Status s = folder_.open(name, Open::create, file); !s || !file) {
            lose_disk(s);
        } else {
            take_file(std::move(file), name);
            write_start();
        }
    }
    return on_disk();
}

Status Journal::refresh()
{
    if (!on_disk()) {
        return status_;
    }
    if (!follow()) {
        return status_;
    }
    if (const Status l = file_->lock(); !l) {
        return l;
    }
    read_new();
    // Under the lock no write is under way: a tail is a write that was cut.
    if (torn_tail_) {
        set_aside_tail();
    }
    file_->unlock();
    return status_;
}

Status Journal::append(EntryKind kind, std::vector<std::string> lines)
{
    return append(kind, [&](std::vector<std::string>& out) {
        out = std::move(lines);
        return true;
    });
}

Status Journal::append(EntryKind kind, const Build& build)
{
    bool locked = false;
    if (on_disk() && follow()) {
        if (const Status l = file_->lock(); !l) {
            lose_disk(l);
        } else {
            locked = true;
            read_new();
            if (torn_tail_) {
                set_aside_tail();
            }
        }
    }
    std::vector<std::string> lines;
    if (last_number_ == most_number || !build(lines)) {
        if (locked) {
            file_->unlock();
        }
        if (last_number_ == most_number) {
            return Status::failed(Failure::other, "voci finite anche in memoria: comincia una nuova partita");
        }
        return status_;
    }
    if (last_number_ >= most_written) {
        // The file can number no more entries: they live in memory, and
        // the file is still read, so that a new session is followed.
        if (locked) {
            file_->unlock();
            locked = false;
        }
        if (status_) {
            status_ = Status::failed(Failure::other, "numeri delle voci esauriti: comincia una nuova partita");
            used_up_ = true;
        }
    }
    Entry e;
    e.number = last_number_ + 1;
    e.program = program_;
    e.time = clean_line(clock_());
    e.kind = kind;
    e.word = std::string(kind_word(kind));
    e.lines.reserve(lines.size());
    for (const std::string& l : lines) {
        e.lines.push_back(clean_line(l));
    }
    if (locked) {
        const std::string_view eol = folder_.line_end();
        std::string text = format_entry(e, eol);
        // After a tail that could not be set aside, or a last entry that
        // lacks its line end, the entry starts on a fresh line. What ends
        // the file is known when the reading under this lock found its end
        // where the last entry ends.
        const std::uint64_t from = whole_end_ > 0 ? whole_end_ - 1 : 0;
        const bool known = seen_end_ == whole_end_ &&
                           seal_.size() == std::min<std::uint64_t>(whole_end_, seal_length);
        std::string rest;
        if (known) {
            rest = whole_end_ > 0 ? seal_.substr(seal_.size() - 1) : std::string();
        } else if (!file_->read_from(from, rest)) {
            rest.clear();
        }
        if (!rest.empty() && rest.back() != '\n') {
            text.insert(0, rest.back() == '\r' ? std::string_view("\n") : eol);
        }
        if (text.size() >= read_block) {
            // No reader would take it back: it stays in memory alone.
            file_->unlock();
            take_entry(std::move(e), true, true);
            return Status::failed(Failure::other, "voce troppo lunga");
        }
        if (const Status s = file_->append(text); !s) {
            lose_disk(s);
        } else {
            const std::uint64_t end = from + rest.size() + text.size();
            if (known) {
                // The last bytes before the new end, from what was written.
                if (text.size() >= seal_length) {
                    seal_.assign(text, text.size() - seal_length, seal_length);
                } else {
                    const std::string last = seal_ + (whole_end_ > 0 ? rest.substr(1) : rest) + text;
                    const auto keep = static_cast<std::size_t>(std::min<std::uint64_t>(end, seal_length));
                    seal_ = last.substr(last.size() - keep);
                }
                whole_end_ = end;
                seen_end_ = end;
            } else {
                whole_end_ = end;
                seal();
            }
            reported_to_ = std::max(reported_to_, whole_end_);
            torn_tail_ = false;
        }
        file_->unlock();
    }
    take_entry(std::move(e), true, true);
    return status_;
}

}  // namespace zedul::fight
