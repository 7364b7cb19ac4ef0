// The journal's format: the kinds of entry and their words, the heading
// of an entry with its count and checksum, the writing of an entry and the
// scanning of bytes for whole entries, and the cleaning of every text that
// is read or written (lines, names, quoted names). It calls the text
// library (its UTF-8 decoder and its whole-number parser) and nothing that
// touches a file: the journal's file (journal.cpp) is built over it.
#include "fight/journal/journal.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "core/text/text.hpp"
#include "fight/journal/format.hpp"

namespace zedul::fight {
namespace {

constexpr std::string_view heading_close = " ===";
constexpr std::string_view separator = " · ";
// More lines than this in one entry are no entry: a heading that claims
// them is garbled or crafted.
constexpr int most_lines = Journal::most_lines;

struct KindName {
    EntryKind kind;
    std::string_view word;
};

constexpr std::array<KindName, 11> kind_names = {{
    {EntryKind::start, "inizio"},
    {EntryKind::result, "risultato"},
    {EntryKind::effects, "effetti"},
    {EntryKind::round, "round"},
    {EntryKind::by_hand, "a mano"},
    {EntryKind::removal, "tolto"},
    {EntryKind::undo, "annulla"},
    {EntryKind::combatant, "combattente"},
    {EntryKind::damage, "danno"},
    {EntryKind::cleared, "cancella"},
    {EntryKind::turn, "turno"},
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

}  // namespace

bool program_name_ok(std::string_view p)
{
    if (p.empty() || p.size() > 32) {
        return false;
    }
    return std::all_of(p.begin(), p.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

namespace {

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
    // The entry's number in digits alone, leading zeros taken; the count
    // of lines as count_words writes it.
    const auto number = parse_whole(parts[0], 1, std::numeric_limits<int>::max());
    if (!number || !program_name_ok(parts[1]) || parts[2].empty() || parts[3].empty()) {
        return false;
    }
    h.number = static_cast<int>(*number);
    const std::size_t space = parts[4].find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    const auto count = parse_whole(parts[4].substr(0, space), 0, most_lines);
    if (!count || parts[4] != count_words(static_cast<std::size_t>(*count))) {
        return false;
    }
    h.count = static_cast<int>(*count);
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
// or length 0 when the bytes are no valid sequence. Each byte of a broken
// sequence is a character of its own, replaced or refused alone.
struct Character {
    char32_t code = 0;
    std::size_t length = 0;
};

Character decode(std::string_view text)
{
    std::size_t length = 1;
    const Decoded d = decode_utf8(static_cast<unsigned char>(text[0]), [&]() -> int {
        return length < text.size() ? static_cast<unsigned char>(text[length++]) : -1;
    });
    if (d.malformed) {
        return {};
    }
    return {static_cast<char32_t>(d.code), length};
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

}  // namespace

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
        const Character d = decode(line.substr(i));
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
    // Characters as the master sees them: an accent typed apart (e and
    // U+0301) or a zero-width mark is no character of its own; but no
    // more marks in all than a few to a character.
    std::size_t characters = 0;
    std::size_t codes = 0;
    for (std::string_view rest = typed; !rest.empty(); ++codes) {
        const Character d = decode(rest);
        if (d.length == 0 || is_control(d.code)) {
            return {};
        }
        characters += character_columns(d.code) > 0 ? 1 : 0;
        rest.remove_prefix(d.length);
    }
    if (characters == 0 || characters > name_length || codes > 4 * name_length) {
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
            if (whole && h.number > last_ && h.number <= Journal::most_written &&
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

}  // namespace zedul::fight
