// The screen model, the same on every platform: the text gathered until the
// program waits for the user, the screen kept since the last clear so that
// it can be drawn again (after a resize, a stop, a window too small), the
// programs' screen of 80 by 25 in the middle of a larger window, and the
// message of a window too small for it. It writes through the platform
// layer (core/terminal/screen_model.hpp) the escape sequences of
// core/terminal/screen_layout.hpp, and nothing else.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "core/terminal/screen_model.hpp"
#include "core/terminal/terminal.hpp"
#include "core/text/text.hpp"

namespace zedul::term {

namespace {

using namespace vt;

// Output gathered beyond this is written at once.
constexpr std::size_t flush_threshold = 1 << 16;
// What is kept of the current screen to redraw it.
constexpr std::size_t screen_memory_limit = 1 << 16;

struct Screen {
    std::string out;             // printed, not yet written
    bool clear_pending = false;  // and a clear before it
    int clear_colour = -1;       // the colour of the last clear
    std::string screen;          // written and echoed since the last clear, for a redraw
    bool at_line_start = false;  // the echo of Enter left the cursor in column 1
    Size size;                   // the window's, as last measured
    Size drawn;                  // the size the screen was drawn for
    bool region_set = false;     // scrolling is limited to the screen's rows
    bool message_shown = false;  // the window is too small and says so
    std::string last_line;       // without escapes: what was written since the last line end
    bool whole = false;          // the screen is the whole window, not 80 by 25 in its middle
    std::string enlarge = enlarge_words;  // under the message of a window too small
    std::function<void()> draw;  // prints the screen again for the window's size, if set
    std::size_t drawn_part = 0;  // how much of screen draw printed
};

Screen m;

void measure() { m.size = platform::size(); }

// What the last line written holds so far, kept without escapes, where no
// screen is kept: the question waiting, to show again after a stop.
constexpr std::size_t last_line_limit = 4096;

void note_plain(std::string_view written)
{
    const auto end = written.rfind('\n');
    if (end != std::string_view::npos) {
        m.last_line.clear();
        written.remove_prefix(end + 1);
    }
    m.last_line.append(written.substr(0, last_line_limit - std::min(last_line_limit, m.last_line.size())));
}

// Writes out, without escapes.
void write_plain(std::string_view bytes)
{
    note_plain(bytes);
    platform::write_bytes(bytes);
}

void remember(std::string_view text)
{
    const std::size_t room = screen_memory_limit - std::min(screen_memory_limit, m.screen.size());
    m.screen.append(text.substr(0, room));
}

// A cleared screen in the colour, the cursor at the corner of the programs'
// screen, scrolling kept within its rows.
std::string clear_sequence(int colour)
{
    std::string seq;
    if (platform::colours()) {
        seq += vt::colour(colour);
    }
    const int top = m.whole ? 0 : m.size.top();
    const int left = m.whole ? 0 : m.size.left();
    if (m.size.rows != screen_rows && !m.whole) {
        seq += scroll_rows(top + 1, top + screen_rows);
        m.region_set = true;
    } else if (m.region_set) {
        seq += every_row_scrolls;
        m.region_set = false;
    }
    seq += home_and_clear;
    if (top > 0 || left > 0) {
        seq += cursor_to(top + 1, left + 1);
    }
    m.drawn = m.size;
    m.message_shown = false;
    return seq;
}

// The programs' text placed on the screen: every line starts in the
// screen's left column.
std::string placed(std::string_view text)
{
    const int left = m.whole ? 0 : m.size.left();
    if (left == 0) {
        m.at_line_start = false;
        return std::string(text);
    }
    const std::string to_column = cursor_to_column(left + 1);
    std::string bytes;
    bytes.reserve(text.size() + 64);
    if (m.at_line_start && !text.empty()) {
        bytes += to_column;
        m.at_line_start = false;
    }
    for (char c : text) {
        bytes.push_back(c);
        if (c == '\n') {
            bytes += to_column;
        }
    }
    return bytes;
}

void show_too_small()
{
    std::string seq;
    if (m.region_set) {
        seq += every_row_scrolls;
        m.region_set = false;
    }
    seq += home_and_clear;
    seq += too_small_message(m.size, m.enlarge);
    platform::write_bytes(seq);
    m.message_shown = true;
    m.drawn = m.size;
}

}  // namespace

// ---- screen and output buffer (core/terminal/terminal.hpp) --------------------------------

void write(std::string_view text)
{
    open();
    m.out.append(text);
    if (platform::escapes()) {
        remember(text);
    }
    if (m.out.size() >= flush_threshold) {
        flush();
    }
}

void flush()
{
    platform::waiting(!m.out.empty());
    if (!platform::escapes()) {
        if (!m.out.empty()) {
            write_plain(m.out);
            m.out.clear();
        }
        return;
    }
    if (!platform::drawing()) {
        return;  // the terminal is another's for now: the redraw at its return shows it all
    }
    measure();
    if (m.size.too_small()) {
        m.out.clear();
        m.clear_pending = false;
        if (!m.message_shown || !(m.drawn == m.size)) {
            show_too_small();
        }
        return;
    }
    if (m.message_shown || !(m.drawn == m.size)) {
        if (m.clear_pending || m.message_shown || !m.screen.empty()) {
            model::redraw();
            return;
        }
        m.drawn = m.size;
    }
    if (m.out.empty() && !m.clear_pending) {
        return;
    }
    std::string bytes = m.clear_pending ? clear_sequence(m.clear_colour) : std::string();
    bytes += placed(m.out);
    m.out.clear();
    m.clear_pending = false;
    platform::write_bytes(bytes);
}

void clear(int colour, bool whole_window)
{
    open();
    m.draw = nullptr;
    if (!platform::escapes()) {
        return;
    }
    m.whole = whole_window;
    m.screen.clear();
    m.out.clear();
    m.clear_colour = colour;
    m.clear_pending = true;
    m.at_line_start = false;
}

void use_whole_window(bool whole_window)
{
    open();
    m.whole = whole_window;
}

void write_beside(const std::vector<std::string>& lines, int column)
{
    open();
    if (!platform::escapes() || lines.empty()) {
        return;
    }
    std::string bytes(save_cursor);
    for (std::size_t r = 0; r < lines.size(); ++r) {
        bytes += cursor_to(static_cast<int>(r) + 1, column + 1) + lines[r];
    }
    bytes += restore_cursor;
    write(bytes);
}

void set_enlarge_words(std::string_view words)
{
    open();
    m.enlarge = std::string(words);
}

void window_size(int& rows, int& columns)
{
    open();
    rows = screen_rows;
    columns = screen_columns;
    if (!platform::escapes()) {
        return;
    }
    measure();
    rows = std::max(rows, m.size.rows);
    columns = std::max(columns, m.size.columns);
}

void redraw_with(std::function<void()> draw)
{
    open();
    if (!platform::escapes()) {
        return;
    }
    m.draw = std::move(draw);
    m.drawn_part = m.screen.size();
}

// ---- for the platform layer ------------------------------------------------------

namespace model {

void redraw()
{
    if (!platform::escapes() || !platform::drawing()) {
        return;
    }
    echo(platform::typed_part());
    measure();
    m.out.clear();
    m.clear_pending = false;
    if (m.size.too_small()) {
        show_too_small();
        return;
    }
    m.at_line_start = false;
    if (m.draw) {
        // The screen laid out again for the new size, what followed it kept.
        const std::string after = m.screen.substr(std::min(m.drawn_part, m.screen.size()));
        m.screen.clear();
        m.draw();
        m.out.clear();
        m.drawn_part = m.screen.size();
        remember(after);
    }
    platform::write_bytes(clear_sequence(m.clear_colour) + placed(m.screen));
}

bool follow_size()
{
    if (!platform::escapes() || !platform::drawing()) {
        return false;
    }
    measure();
    if (m.size.too_small()) {
        if (!m.message_shown || !(m.drawn == m.size)) {
            show_too_small();
        }
        return true;
    }
    if (m.message_shown || !(m.drawn == m.size)) {
        if (m.clear_pending || m.message_shown || !m.screen.empty()) {
            redraw();
        } else {
            m.drawn = m.size;
        }
    }
    return false;
}

void echo(std::string_view typed)
{
    if (!platform::escapes() || typed.empty()) {
        return;
    }
    // Control characters leave nothing on the screen.
    for (char ch : typed) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 0x20 || c == '\n') && c != 0x7f) {
            remember(std::string_view(&ch, 1));
        }
    }
    m.at_line_start = typed.back() == '\n';
}

void show_echo(std::string_view typed)
{
    if (!platform::drawing() || typed.empty()) {
        return;
    }
    std::string shown;
    for (char ch : typed) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 0x20 || c == '\n') && c != 0x7f) {
            shown.push_back(ch);
        }
    }
    if (!platform::escapes()) {
        write_plain(shown);  // beside the answer's prompt, in the output as it goes
        return;
    }
    remember(shown);
    platform::write_bytes(placed(shown));
}

void erase_echo(std::string_view typed)
{
    if (!platform::drawing() || typed.empty()) {
        return;
    }
    std::string& kept = platform::escapes() ? m.screen : m.last_line;
    if (kept.size() >= typed.size() && kept.compare(kept.size() - typed.size(), typed.size(), typed) == 0) {
        kept.resize(kept.size() - typed.size());
    }
    std::string bytes;
    for (std::size_t n = columns(typed); n > 0; --n) {
        bytes += "\b \b";
    }
    platform::write_bytes(bytes);
}

void resume()
{
    if (platform::escapes()) {
        redraw();
    } else if (platform::drawing() && !m.last_line.empty()) {
        // The question waiting, on a line of its own under what the shell wrote.
        platform::write_bytes("\n" + m.last_line);
    }
}

void forget()
{
    m.screen.clear();
    m.drawn = {};
    m.message_shown = false;
    m.at_line_start = false;
    m.region_set = false;
}

bool rows_limited() { return m.region_set; }

std::string release_rows()
{
    if (!m.region_set) {
        return {};
    }
    m.region_set = false;
    std::string seq(save_cursor);
    seq += every_row_scrolls;
    seq += restore_cursor;
    return seq;
}

}  // namespace model

}  // namespace zedul::term
