#include "fight/journal/journal.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace zedul::fight {
namespace {

constexpr std::string_view heading_open = "=== n.";
constexpr std::string_view heading_close = " ===";
constexpr std::string_view separator = " · ";
constexpr std::string_view session_prefix = "partita-";
constexpr std::string_view session_suffix = ".txt";
constexpr std::string_view aside_prefix = "resti-";
// More lines than this in one entry are no entry: a heading that claims
// them is garbled.
constexpr int most_lines = 100000;

struct KindName {
    EntryKind kind;
    std::string_view word;
};

constexpr std::array<KindName, 7> kind_names = {{
    {EntryKind::start, "inizio"},
    {EntryKind::result, "risultato"},
    {EntryKind::effects, "effetti"},
    {EntryKind::round, "round"},
    {EntryKind::by_hand, "a mano"},
    {EntryKind::removal, "tolto"},
    {EntryKind::undo, "annulla"},
}};

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), eight
// bytes a step: table k gives the remainder of a byte followed by k zero
// bytes, so that a journal of megabytes opens in a few milliseconds.
constexpr std::array<std::array<std::uint32_t, 256>, 8> crc_tables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        t[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
        }
    }
    return t;
}();

class Crc {
public:
    void add(std::string_view bytes)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t n = bytes.size();
        std::uint32_t c = value_;
        for (; n >= 8; n -= 8, p += 8) {
            const std::uint32_t lo = c ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                          static_cast<std::uint32_t>(p[2]) << 16 |
                                          static_cast<std::uint32_t>(p[3]) << 24);
            c = crc_tables[7][lo & 0xFFu] ^ crc_tables[6][(lo >> 8) & 0xFFu] ^ crc_tables[5][(lo >> 16) & 0xFFu] ^
                crc_tables[4][lo >> 24] ^ crc_tables[3][p[4]] ^ crc_tables[2][p[5]] ^ crc_tables[1][p[6]] ^
                crc_tables[0][p[7]];
        }
        for (; n > 0; --n, ++p) {
            c = crc_tables[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
        }
        value_ = c;
    }

    std::uint32_t value() const { return value_ ^ 0xFFFFFFFFu; }

private:
    std::uint32_t value_ = 0xFFFFFFFFu;
};

// The checksum of an entry: its heading up to the count, and its lines,
// each ended by "\n" whatever the file's line ends.
std::uint32_t entry_crc(std::string_view heading_head, const std::vector<std::string_view>& lines,
                        std::size_t first = 0)
{
    Crc crc;
    crc.add(heading_head);
    crc.add("\n");
    for (std::size_t i = first; i < lines.size(); ++i) {
        crc.add(lines[i]);
        crc.add("\n");
    }
    return crc.value();
}

std::string count_words(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " riga" : " righe");
}

std::string hex8(std::uint32_t v)
{
    // By hand rather than by printf, which would weigh on the page.
    std::string text(8, '0');
    for (std::size_t i = 8; i-- > 0; v >>= 4) {
        text[i] = "0123456789abcdef"[v & 0xf];
    }
    return text;
}

bool program_name_ok(std::string_view p)
{
    if (p.empty() || p.size() > 32) {
        return false;
    }
    return std::all_of(p.begin(), p.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

bool to_int(std::string_view text, int& value)
{
    if (text.empty()) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The fields of a heading line, or false when the line is none.
struct Heading {
    int number = 0;
    std::string_view program, time, word;
    int count = 0;
    std::uint32_t crc = 0;
    std::string_view head;  // the part the checksum covers
};

bool parse_heading(std::string_view line, Heading& h)
{
    if (!line.starts_with(heading_open) || !line.ends_with(heading_close)) {
        return false;
    }
    std::string_view inner = line.substr(heading_open.size());
    inner.remove_suffix(heading_close.size());
    std::array<std::string_view, 6> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t at = inner.find(separator);
        if ((at == std::string_view::npos) != (i == parts.size() - 1)) {
            return false;
        }
        parts[i] = inner.substr(0, at);
        inner = at == std::string_view::npos ? std::string_view() : inner.substr(at + separator.size());
    }
    if (!to_int(parts[0], h.number) || h.number < 1 || !program_name_ok(parts[1]) || parts[2].empty() ||
        parts[3].empty()) {
        return false;
    }
    const std::size_t space = parts[4].find(' ');
    if (space == std::string_view::npos || !to_int(parts[4].substr(0, space), h.count) || h.count < 0 ||
        h.count > most_lines || parts[4] != count_words(static_cast<std::size_t>(h.count))) {
        return false;
    }
    if (parts[5].size() != 8) {
        return false;
    }
    const auto [end, ec] = std::from_chars(parts[5].data(), parts[5].data() + 8, h.crc, 16);
    if (ec != std::errc() || end != parts[5].data() + 8) {
        return false;
    }
    h.program = parts[1];
    h.time = parts[2];
    h.word = parts[3];
    h.head = line.substr(0, line.size() - heading_close.size() - separator.size() - 8);
    return true;
}

// One character of UTF-8 at the start of text: its code point and length,
// or length 0 when the bytes are no valid sequence.
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

Decoded decode(std::string_view text)
{
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) {
        return {b0, 1};
    }
    std::size_t n;
    char32_t code;
    char32_t least;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, code = b0 & 0x1F, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, code = b0 & 0x0F, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, code = b0 & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() < n) {
        return {};
    }
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (b & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, n};
}

// A character that would break a line or hide in it: C0 and C1 controls,
// DEL, the Unicode line and paragraph separators, and the bidirectional
// embeddings, overrides and isolates, which would turn the text after
// them around on a screen that honours them.
bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::string_view without_cr(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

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
    return rest[10] == '-' && to_int(rest.substr(11), number) && number >= 2 &&
           rest.substr(11) == std::to_string(number);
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
    return session_name(date, number + 1);
}

EntryKind kind_of(std::string_view word)
{
    for (const KindName& k : kind_names) {
        if (k.word == word) {
            return k.kind;
        }
    }
    return EntryKind::unknown;
}

std::string_view kind_word(EntryKind kind)
{
    for (const KindName& k : kind_names) {
        if (k.kind == kind) {
            return k.word;
        }
    }
    return "?";
}

std::string clean_line(std::string_view line)
{
    std::string out;
    // Runs of characters that stay as they are are copied whole.
    std::size_t run = 0;
    std::size_t i = 0;
    auto replace = [&](std::size_t length, std::string_view with) {
        if (out.empty()) {
            out.reserve(line.size() + 2);
        }
        out.append(line.substr(run, i - run));
        out.append(with);
        i += length;
        run = i;
    };
    while (i < line.size()) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b >= 0x20 && b < 0x7F) {
            ++i;
            continue;
        }
        if (b < 0x80) {
            replace(1, " ");
            continue;
        }
        const Decoded d = decode(line.substr(i));
        if (d.length == 0) {
            replace(1, "\xEF\xBF\xBD");
        } else if (is_control(d.code)) {
            replace(d.length, " ");
        } else {
            i += d.length;
        }
    }
    if (run == 0) {
        return std::string(line);
    }
    out.append(line.substr(run));
    return out;
}

std::string clean_name(std::string_view typed)
{
    while (!typed.empty() && typed.front() == ' ') {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && typed.back() == ' ') {
        typed.remove_suffix(1);
    }
    std::size_t characters = 0;
    for (std::string_view rest = typed; !rest.empty(); ++characters) {
        const Decoded d = decode(rest);
        if (d.length == 0 || is_control(d.code)) {
            return {};
        }
        rest.remove_prefix(d.length);
    }
    if (characters == 0 || characters > name_length) {
        return {};
    }
    return std::string(typed);
}

std::string quote_name(std::string_view name)
{
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

bool unquote_name(std::string_view quoted, std::string& name)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return false;
    }
    quoted = quoted.substr(1, quoted.size() - 2);
    name.clear();
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '"') {
            return false;
        }
        if (c == '\\') {
            if (++i == quoted.size() || (quoted[i] != '"' && quoted[i] != '\\')) {
                return false;
            }
            c = quoted[i];
        }
        name += c;
    }
    return !clean_name(name).empty() && clean_name(name) == name;
}

std::string format_entry(const Entry& entry, std::string_view line_end)
{
    std::string head = std::string(heading_open) + std::to_string(entry.number);
    for (const std::string_view field : {std::string_view(entry.program), std::string_view(entry.time),
                                         kind_word(entry.kind) == "?" ? std::string_view(entry.word)
                                                                      : kind_word(entry.kind)}) {
        head += separator;
        head += field;
    }
    head += separator;
    head += count_words(entry.lines.size());
    const std::vector<std::string_view> views(entry.lines.begin(), entry.lines.end());
    std::string out = head;
    out += separator;
    out += hex8(entry_crc(head, views));
    out += heading_close;
    out += line_end;
    for (const std::string& line : entry.lines) {
        out += line;
        out += line_end;
    }
    out += line_end;
    return out;
}

// ---------------------------------------------------------------------------
// Reading

Entry Scanner::entry(const View& v) const
{
    Entry e;
    e.number = v.number;
    e.program = std::string(v.program);
    e.time = clean_line(v.time);
    e.word = clean_line(v.word);
    e.kind = v.kind;
    e.lines.reserve(v.count);
    for (std::size_t i = v.first; i < v.first + v.count; ++i) {
        e.lines.push_back(clean_line(lines_[i]));
    }
    return e;
}

Scanner::Scanner(std::uint64_t base, int last, OnEntries on_entries, OnPiece on_piece)
    : at_(base), last_(last), whole_end_(base), on_entries_(std::move(on_entries)), on_piece_(std::move(on_piece))
{
}

std::size_t Scanner::feed(std::string_view bytes, bool at_end)
{
    const std::uint64_t base = at_;
    std::size_t pos = 0;
    // A stretch that is no entry starts at p, unless one is being gathered.
    auto gather = [&](std::size_t p) {
        if (garbage_ == UINT64_MAX) {
            garbage_ = base + p;
        }
    };
    views_.clear();
    lines_.clear();
    auto done = [&](std::size_t used) {
        at_ = base + used;
        if (!views_.empty()) {
            on_entries_(*this);
        }
        if (at_end && garbage_ != UINT64_MAX) {
            on_piece_(garbage_, base + bytes.size() - garbage_, true);
            garbage_ = UINT64_MAX;
        }
        return used;
    };
    if (mid_line_) {
        const std::size_t nl = bytes.find('\n');
        if (nl == std::string_view::npos) {
            if (at_end) {
                mid_line_ = false;
            }
            return done(bytes.size());
        }
        mid_line_ = false;
        pos = nl + 1;
    }
    // The line at p: its text without the line end, where the next begins,
    // and whether it had its "\n".
    auto line_at = [&](std::size_t p, std::string_view& text, std::size_t& next) {
        const std::size_t nl = bytes.find('\n', p);
        if (nl == std::string_view::npos) {
            text = without_cr(bytes.substr(p));
            next = bytes.size();
            return false;
        }
        text = without_cr(bytes.substr(p, nl - p));
        next = nl + 1;
        return true;
    };
    while (pos < bytes.size()) {
        std::string_view text;
        std::size_t next;
        const bool ended = line_at(pos, text, next);
        if (!ended && !at_end) {
            if (pos > 0) {
                return done(pos);  // read again with what follows
            }
            // A line longer than a block is no heading and no entry's line.
            gather(pos);
            mid_line_ = true;
            return done(bytes.size());
        }
        if (garbage_ == UINT64_MAX && text.empty() && ended) {
            if (whole_end_ == base + pos) {
                whole_end_ = base + next;
            }
            pos = next;
            continue;
        }
        Heading h;
        if (ended && parse_heading(text, h)) {
            const std::size_t first = lines_.size();
            std::size_t at = next;
            bool whole = true;  // every line is in bytes
            for (int i = 0; i < h.count && whole; ++i) {
                std::string_view l;
                std::size_t after;
                // Only the file's very last line may lack its line end.
                whole = at < bytes.size() && (line_at(at, l, after) || (i + 1 == h.count && at_end));
                if (whole) {
                    lines_.push_back(l);
                    at = after;
                }
            }
            if (!whole && !at_end && pos > 0) {
                lines_.resize(first);
                return done(pos);  // the entry goes on in what follows
            }
            if (whole && h.number > last_ && h.number <= Journal::most_number &&
                entry_crc(h.head, lines_, first) == h.crc) {
                if (garbage_ != UINT64_MAX) {
                    on_piece_(garbage_, base + pos - garbage_, false);
                    garbage_ = UINT64_MAX;
                }
                last_ = h.number;
                views_.push_back({h.number, kind_of(h.word), h.program, h.time, h.word, first, lines_.size() - first});
                pos = at;
                whole_end_ = base + pos;
                continue;
            }
            lines_.resize(first);
        }
        gather(pos);
        pos = next;
    }
    return done(pos);
}

Reading read_entries(std::string_view bytes, std::uint64_t base)
{
    Reading r;
    Scanner scan(
        base, 0,
        [&](const Scanner& s) {
            for (const Scanner::View& v : s.views()) {
                r.entries.push_back(s.entry(v));
            }
        },
        [&](std::uint64_t offset, std::uint64_t length, bool tail) {
            r.pieces.push_back({offset, std::string(bytes.substr(offset - base, length))});
            r.torn_tail = tail;
        });
    scan.feed(bytes, true);
    r.whole_end = scan.whole_end();
    return r;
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
    case Failure::link:
        why = "il giornale è un collegamento simbolico, che non viene seguito";
        break;
    default:
        why = status.detail.empty() ? "errore" : status.detail;
        break;
    }
    return "Giornale non scritto (" + why + "): i risultati restano in memoria.";
}

// ---------------------------------------------------------------------------
// A result's lines

namespace {

constexpr std::string_view detail_indent = "  ";

bool box_starts(std::string_view line) { return line.starts_with("┌"); }

}  // namespace

std::vector<std::string> result_lines(const Result& result)
{
    std::vector<std::string> lines{result.name, result.working};
    for (const std::string& d : result.details) {
        lines.push_back(std::string(detail_indent) + d);
    }
    lines.insert(lines.end(), result.box.begin(), result.box.end());
    return lines;
}

// Read as it was written, and as leniently as an entry edited by hand
// allows: a line that is not indented before the box is a detail all
// the same, and what comes from the box's top edge on is the box.
Result read_result(const std::vector<std::string>& lines)
{
    Result r;
    std::size_t i = 0;
    if (i < lines.size() && !box_starts(lines[i])) {
        r.name = lines[i++];
    }
    if (i < lines.size() && !box_starts(lines[i]) && !lines[i].starts_with(detail_indent)) {
        r.working = lines[i++];
    }
    for (; i < lines.size() && !box_starts(lines[i]); ++i) {
        const std::string& l = lines[i];
        r.details.push_back(l.starts_with(detail_indent) ? l.substr(detail_indent.size()) : l);
    }
    r.box.assign(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
    return r;
}

// ---------------------------------------------------------------------------
// The journal of a game session

namespace {

// What the journal reads at once.
constexpr std::size_t read_block = Scanner::block;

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
    std::vector<std::string> names;
    found = false;
    std::string best, best_date;
    int best_number = 0;
    if (!folder_.list(names)) {
        return best;
    }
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
void Journal::take_file(std::unique_ptr<File> file, std::string name)
{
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
                notices_.push_back("Nel giornale " + name_ + " " + std::to_string(length) + " byte dal byte " +
                                   std::to_string(offset) +
                                   " non sono una voce intera: restano dove sono, non letti.");
                reported_to_ = offset + length;
            }
        });
    std::uint64_t at = whole_end_;
    std::string bytes;
    for (;;) {
        if (const Status s = file_->read_from(at, bytes, read_block); !s) {
            break;
        }
        const bool at_end = bytes.size() < read_block;
        at += scan.feed(bytes, at_end);
        if (at_end) {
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
            notices_.push_back("Nel giornale " + name_ + " " + std::to_string(tail_length) + " byte dal byte " +
                               std::to_string(tail_from) +
                               " non sono una voce intera: restano dove sono, non letti.");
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
    if (status_) {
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
    if (status_) {
        bool found;
        newest_name(found);
        std::string date;
        int number = 1;
        if (!session_order(new_session_name(folder_, clean_line(clock_())), date, number)) {
            date = clean_line(clock_()).substr(0, 10);
        }
        std::unique_ptr<File> file;
        std::string name;
        Status s;
        for (int tries = 0; tries < 10000; ++tries, ++number) {
            name = session_name(date, number);
            s = folder_.open(name, found ? Open::exclusive : Open::create, file);
            if (s.failure != Failure::exists) {
                break;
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
    return begin_session();
}

// Before the journal is read or written: when another game session has
// begun since, or the journal's name no longer gives the file held (saved
// over by an editor, removed, replaced), the file that the name gives now
// is taken (or, when there is none, a new one made) and read from its
// start, and the master is told. False when the disk is lost meanwhile.
bool Journal::follow()
{
    std::string now;
    const Status there = folder_.identity(name_, now);
    if (there) {
        bool found;
        const std::string newest = newest_name(found);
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
    return status_ && file_;
}

Status Journal::refresh()
{
    if (!status_ || !file_) {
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
    return {};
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
    if (status_ && file_ && follow()) {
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
    if (last_number_ >= most_number || !build(lines)) {
        if (locked) {
            file_->unlock();
        }
        if (last_number_ >= most_number) {
            return Status::failed(Failure::full, "il giornale ha raggiunto il numero massimo di voci");
        }
        return status_;
    }
    Entry e;
    e.number = last_number_ + 1;
    e.program = program_;
    e.time = clean_line(clock_());
    e.kind = kind;
    e.word = std::string(kind_word(kind));
    for (const std::string& l : lines) {
        e.lines.push_back(clean_line(l));
    }
    if (locked) {
        const std::string_view eol = folder_.line_end();
        std::string text = format_entry(e, eol);
        // After a tail that could not be set aside, or a last entry that
        // lacks its line end, the entry starts on a fresh line.
        const std::uint64_t from = whole_end_ > 0 ? whole_end_ - 1 : 0;
        std::string rest;
        if (!file_->read_from(from, rest)) {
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
            whole_end_ = from + rest.size() + text.size();
            reported_to_ = std::max(reported_to_, whole_end_);
            seal();
            torn_tail_ = false;
        }
        file_->unlock();
    }
    take_entry(std::move(e), true, true);
    return status_;
}

}  // namespace zedul::fight
