// The journal of a game session: a UTF-8 text file that the master can open
// in any editor, one entry after another, each with a heading line that
// names it and carries what the program needs to read it back:
//
//   === n.12 · kelto · 2026-12-22 18:40:12 · risultato · 3 righe · 5c1e0a7f ===
//   Critico da taglio, gravità 'C'
//   Tiro 57, gravità 'C' +0 = 57: fascia 51-65
//   Colpo al fianco: +5 Pf, 2 Pf per Rd.
//   (an empty line)
//
// The heading gives the entry's number, the program that wrote it, the time,
// its kind, how many lines follow and a CRC-32 of the heading and those
// lines, so that an entry cut short or changed is told from a whole one.
// Lines end in "\n" or "\r\n", either is read.
//
// Each entry is written under the file's lock in one append, flushed to
// the disk before the call returns. Reading stops being fooled by a torn
// write: what is not a whole entry is set aside and said, never taken.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fight/storage/storage.hpp"

namespace zedul::fight {

// What an entry is, with the word its heading writes.
enum class EntryKind {
    start,     // "inizio": the first entry of a game session
    result,    // "risultato": a consultation's lines as the screen showed them
    effects,   // "effetti": effects applied to a combatant
    round,     // "round": the next round
    by_hand,   // "a mano": a combatant's figures set by hand
    removal,   // "tolto": a combatant taken out of the fight
    undo,      // "annulla": the last change taken back
    combatant, // "combattente": a combatant entered, its hit points or initiative set
    damage,    // "danno": the hits of an ordinary blow
    cleared,   // "cancella": a state or a reminder taken off a combatant
    turn,      // "turno": whose action it is
    unknown,   // a word this program does not know: kept, not acted on
};

std::string_view kind_word(EntryKind kind);
// The kind of a heading's word: unknown for a word this program does not know.
EntryKind kind_of(std::string_view word);

struct Entry {
    int number = 0;
    std::string program;  // lowercase letters, digits, '-' and '_'
    std::string time;     // "2026-12-22 18:40:12"
    EntryKind kind = EntryKind::unknown;
    std::string word;     // the heading's word for the kind
    std::vector<std::string> lines;

    bool operator==(const Entry&) const = default;
};

// An entry as the file holds it, with the given line end.
std::string format_entry(const Entry& entry, std::string_view line_end);

// A stretch of the file that is no whole entry: torn, changed, or out of
// order (an entry's number must be greater than the one before it).
struct Piece {
    std::uint64_t offset = 0;
    std::string bytes;
};

// What reading some bytes of a journal gave.
struct Reading {
    std::vector<Entry> entries;
    std::vector<Piece> pieces;      // set aside: torn or changed, in file order
    std::uint64_t whole_end = 0;    // just past the last whole entry (and its empty line)
    bool torn_tail = false;         // the last piece runs to the end of the bytes
};

// Reads the entries of bytes that start at offset base of the file. Every
// text of an entry is cleaned as clean_line cleans what is written.
Reading read_entries(std::string_view bytes, std::uint64_t base = 0);

// Reads a journal a block at a time, so that no more of it than a block
// is in memory at once. Each call of feed gives the whole entries it read
// as views into its bytes (on_entries), and each piece that is no entry by
// its offset and length (on_piece); entry() makes an entry of a view while
// on_entries runs. An entry longer than a block is no entry.
class Scanner {
public:
    static constexpr std::size_t block = 1 << 20;

    // An entry as the bytes hold it, its lines not yet copied or cleaned.
    struct View {
        int number = 0;
        EntryKind kind = EntryKind::unknown;
        std::string_view program, time, word;
        std::size_t first = 0, count = 0;  // its lines, in lines()
    };

    using OnEntries = std::function<void(const Scanner& scan)>;
    using OnPiece = std::function<void(std::uint64_t offset, std::uint64_t length, bool tail)>;

    // A scan of the bytes from offset base on, after an entry numbered last.
    Scanner(std::uint64_t base, int last, OnEntries on_entries, OnPiece on_piece);

    // Reads what it can of bytes, which start where the last call stopped;
    // gives how many it used (the rest is given again with what follows).
    // at_end says that nothing follows.
    std::size_t feed(std::string_view bytes, bool at_end);

    const std::vector<View>& views() const { return views_; }
    // The entry of a view, every text cleaned as clean_line cleans what is
    // written, so that nothing a file holds reaches a screen raw.
    Entry entry(const View& view) const;

    std::uint64_t whole_end() const { return whole_end_; }  // just past the last whole entry
    int last() const { return last_; }                      // the last entry's number

private:
    std::uint64_t at_;  // where the bytes of the next call begin
    int last_;
    std::uint64_t whole_end_;
    std::uint64_t garbage_ = UINT64_MAX;  // where the piece being gathered began
    bool mid_line_ = false;               // within a line longer than a block
    std::vector<View> views_;
    std::vector<std::string_view> lines_;
    OnEntries on_entries_;
    OnPiece on_piece_;
};

// A line as it can be written: valid UTF-8, with no control character
// (a tab, a line end or a bidirectional override becomes a space, a broken
// sequence U+FFFD).
std::string clean_line(std::string_view line);

// Longest name of a combatant, in characters.
inline constexpr std::size_t name_length = 40;

// A combatant's name as the master typed it, with outer spaces taken off;
// empty when it is no name (nothing, too long, a control character or a
// bidirectional override).
std::string clean_name(std::string_view typed);

// A name in double quotes, with '"' and '\' escaped by a '\'; and back.
std::string quote_name(std::string_view name);
bool unquote_name(std::string_view quoted, std::string& name);

// The message for the master when the journal could not be written.
std::string write_message(const Status& status);

// A consultation's result as its entry's lines keep it: its name, its
// working in short, each detail indented by two blanks, then the box as
// the screen showed it, from its top edge ("┌"). Every program writes
// and lists a result through these, whichever wrote it.
struct Result {
    std::string name;
    std::string working;
    std::vector<std::string> details;
    std::vector<std::string> box;  // none where the front end draws no box

    bool operator==(const Result&) const = default;
};
std::vector<std::string> result_lines(const Result& result);
Result read_result(const std::vector<std::string>& lines);

// The name for a new game session's journal in a folder, which sorts after
// every journal there: today's date ("2026-12-22", or a later one that a
// journal there has), with the next number of that date. Empty when none
// can: the latest journal there has the highest number a name may carry.
std::string new_session_name(Folder& folder, std::string_view today);

// The journal of the game session going on in a folder, kept up with what
// other programs add to it. It is read a block at a time and keeps in
// memory only its latest entries and results: whoever needs all of them
// (the fight) takes them as they are read, through a Listener.
class Journal {
public:
    using Clock = std::function<std::string()>;

    // What is told of the entries as they are read or written, in order:
    // restart when the journal of another game session is taken (so that
    // what was built from the old one is dropped), take for each entry
    // but the results.
    struct Listener {
        std::function<void()> restart;
        std::function<void(const Entry&)> take;
    };

    // How many of the latest entries entries() keeps at least, and of the
    // latest results results().
    static constexpr std::size_t recent = 256;
    static constexpr std::size_t kept_results = 500;
    // The highest number an entry of the file may have: a heading with
    // more is no entry. Once the file's last entry has it, what follows is
    // kept in memory alone, numbered on up to most_number, and said.
    static constexpr int most_written = 999999999;
    static constexpr int most_number = 2147483647;
    // The most lines an entry may have, well above what any program writes
    // (a result's box, a combatant's whole figures by hand): a heading
    // that claims more is no entry, so that no entry read costs memory
    // out of proportion to its bytes.
    static constexpr int most_lines = 1000;

    // Opens the newest game session's journal in the folder, or starts the
    // first one. A torn tail left by a write that was cut is moved to a
    // side file (resti-NAME) and the journal cut back to its last whole
    // entry; notices() says so. When the folder cannot be written the
    // journal still opens, from memory: status() says why.
    Journal(Folder& folder, std::string program, Clock clock = local_time, Listener listener = {});
    ~Journal();

    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The latest entries of the game session, oldest first: at least the
    // last `recent` of them, all of them in a short session.
    const std::vector<Entry>& entries() const { return entries_; }
    // How many entries the game session has, and the last one's number.
    std::size_t count() const { return count_; }
    int last_number() const { return last_number_; }
    // The latest results, oldest first, and how many the session has made.
    const std::deque<Entry>& results() const { return results_; }
    std::size_t results_made() const { return results_made_; }

    // Counts the game sessions this journal has followed: it changes when a
    // new one starts (here or in another program).
    int generation() const { return generation_; }

    // The journal's file name in its folder, and the folder.
    const std::string& name() const { return name_; }
    std::string where() const { return folder_.where(); }
    // Its path, as the master would look for it.
    std::string path() const { return folder_.path_of(name_); }

    // Messages for the master about what was set aside, or about a journal
    // that was no longer where it was, oldest first; taking them empties
    // the list.
    std::vector<std::string> take_notices();

    // Why the journal lives in memory only, or none while it is written.
    const Status& status() const { return status_; }

    // Reads what others added since, and follows a new game session that
    // another program started.
    Status refresh();

    // Appends an entry of the given kind. build is called under the lock,
    // once every entry written so far has been read, to give the lines;
    // returning false writes nothing. The entry is taken (entries(), the
    // listener) afterwards whether or not the disk took it; the status
    // says which.
    using Build = std::function<bool(std::vector<std::string>& lines)>;
    Status append(EntryKind kind, const Build& build);
    Status append(EntryKind kind, std::vector<std::string> lines);

    // Starts a new game session: a new journal beside the old ones, which
    // keep their names, with a name that sorts after all of theirs. The
    // disk is tried again, whatever kept the journal in memory before; when
    // no journal can be made, the new session lives in memory and the
    // status says why.
    Status start_new();

private:
    bool open_newest();
    void take_file(std::unique_ptr<File> file, std::string name);
    void take_entry(Entry&& entry, bool latest, bool result);
    void take_block(const Scanner& scan);
    void read_new();
    void set_aside_tail();
    void seal();
    bool sealed();
    void lose_disk(const Status& why);
    std::string newest_name(bool& found);
    std::string listed_newest(bool& found, const std::string& mark);
    bool on_disk() const { return file_ && (status_ || used_up_); }
    bool follow();
    Status begin_session();
    Status write_start();

    Folder& folder_;
    std::string program_;
    Clock clock_;
    Listener listener_;
    std::unique_ptr<File> file_;
    std::string name_;
    std::string id_;                 // the identity of the file held
    std::vector<Entry> entries_;
    std::deque<Entry> results_;
    std::size_t count_ = 0;
    int last_number_ = 0;
    std::size_t results_made_ = 0;
    std::uint64_t whole_end_ = 0;    // just past the last whole entry
    std::uint64_t seen_end_ = UINT64_MAX;  // the file's end as last read under the lock; max: not known
    std::string seal_;               // the bytes just before it, as read
    bool torn_tail_ = false;
    std::uint64_t reported_to_ = 0;  // pieces before this are told already
    std::vector<std::string> notices_;
    Status status_;
    bool used_up_ = false;           // status_ says the file's numbers are used up; it is still read
    std::string listed_mark_;        // the folder's names_mark when last listed; empty: list again
    int generation_ = 0;
};

}  // namespace zedul::fight
