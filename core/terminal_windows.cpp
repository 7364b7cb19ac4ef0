// The terminal layer on the Windows console (Windows Terminal or the classic
// console window), or on plain pipes and files.
//
// Screen: text goes out as UTF-16 through WriteConsoleW, so box characters
// and accents are right whatever the console's code page; the code pages are
// set to UTF-8 all the same, for whatever else writes bytes to the console
// while we run. Clearing and colours use the console's virtual-terminal
// processing, with the same sequences as on a POSIX terminal:
//   ESC [ ? 1049 h / l   alternate screen on / off (the shell's screen is kept)
//   ESC [ 3x m, ESC [ 9x m, ESC [ 39 m   foreground colour, bright, default
//   ESC [ H ESC [ 2 J    cursor home, clear the screen
//   ESC [ 0 m, ESC [ ? 25 h   every attribute plain, cursor shown
// A console without it (before Windows 10) is cleared and coloured through
// the console functions instead, on its one screen.
//
// The programs draw an 80 by 25 screen. In a larger window it stands in the
// middle (the columns and rows left over split evenly, the odd one after
// it); in a smaller one a message asks for a larger window, and the program
// goes on once it is. A window resized at a key prompt, or before a read,
// is redrawn from the text written since the last clear; a line being typed
// is left as it is until Enter.
//
// Keyboard: numbers are read in the console's line mode, with its echo and
// editing; keys are read as key events, so that arrows and function keys are
// never taken for a letter. Ctrl-Z then Enter at a line, or Ctrl-Z at a key,
// ends the input; so does Ctrl-D, as on Linux. Ctrl-C, Ctrl-Break and closing
// the window give the console back as it was found (modes, code pages,
// colour) before the program ends.
//
// Pipes and files: raw bytes, a line ending "\r\n" taken as "\n". Nothing is
// taken from a pipe or a file past the end of the line being read, so a
// program started from the menu finds every line that the menu did not read.

#include "core/terminal.hpp"

#include <windows.h>

#include <io.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/screen_layout.hpp"
#include "core/utf16.hpp"

namespace zedul::term {

namespace {

using vt::alt_screen_off;
using vt::alt_screen_on;
using vt::cursor_shown;
using vt::home_and_clear;
using vt::plain_attributes;

// What is kept of the current screen to redraw it.
constexpr std::size_t screen_memory_limit = 1 << 16;
// How often a window too small is measured again, in milliseconds.
constexpr DWORD too_small_poll_ms = 100;

// Ctrl-Z, the end of input on the Windows console; Ctrl-D, as on Linux.
constexpr int end_of_file_key = 0x1a;
constexpr int end_of_transmission_key = 0x04;
// Output gathered beyond this is written at once.
constexpr std::size_t flush_threshold = 1 << 16;
// The most taken from a pipe or a file at once.
constexpr DWORD chunk = 1 << 16;

bool ends_input(int unit) { return unit == end_of_file_key || unit == end_of_transmission_key; }

enum class Source { console, pipe, file, other };

struct State {
    bool started = false;
    bool script = false;        // input given by the test seam, never a keyboard
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    Source source = Source::other;
    bool console_out = false;   // stdout is a console screen
    bool vt = false;            // and takes escape sequences
    bool styled = false;        // clearing and colours are drawn
    bool colours = false;       // and colours are wanted
    bool held = false;          // the screen belongs to the menu that started us
    bool alternate = false;     // we switched to a screen of our own
    // The console as found.
    bool saved_in_valid = false;
    bool saved_out_valid = false;
    DWORD saved_in_mode = 0;
    DWORD saved_out_mode = 0;
    UINT saved_in_cp = 0;
    UINT saved_out_cp = 0;
    WORD saved_attributes = 0;
    DWORD line_mode = 0;        // line input with echo, for numbers
    DWORD key_mode = 0;         // key events without echo
    std::string gathered;       // printed, not yet written
    std::string screen;         // written since the last clear, for a redraw
    int clear_colour = -1;      // the colour of the last clear
    bool at_line_start = false; // the echo of Enter left the cursor in column 1
    Size size;                  // the window's, as last measured
    Size drawn;                 // the size the screen was drawn for
    bool message_shown = false; // the window is too small and says so
    std::string in_buffer;      // read from the source, not yet consumed
    std::size_t in_at = 0;
    int pending = -1;           // a byte given back
    bool ended = false;
};

State s;

// Set once the console has been given back, by close() or by the control
// handler, whichever comes first.
volatile LONG restored = 0;

void write_console(const wchar_t* text, std::size_t size)
{
    while (size > 0) {
        const DWORD part = static_cast<DWORD>(size < 8192 ? size : 8192);
        DWORD written = 0;
        if (!::WriteConsoleW(s.out, text, part, &written, nullptr) || written == 0) {
            return;
        }
        text += written;
        size -= written;
    }
}

// A sequence or a text of the shared layout (ASCII, or UTF-8 for the message).
void write_console(std::string_view text)
{
    const std::wstring wide = widen(text);
    write_console(wide.data(), wide.size());
}

void write_bytes(const char* data, std::size_t size)
{
    while (size > 0) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(size < chunk ? size : chunk);
        if (!::WriteFile(s.out, data, part, &written, nullptr) || written == 0) {
            return;
        }
        data += written;
        size -= written;
    }
}

// How many bytes at the end of the text begin a UTF-8 sequence that the
// text does not finish; they wait for the next write.
std::size_t unfinished_tail(const std::string& text)
{
    const std::size_t n = text.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(text[n - back]);
        if ((c & 0xC0) == 0x80) {
            continue;  // a continuation byte: look further back
        }
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The foreground part of a console attribute for a PC palette colour: the
// palette and the console's attribute bits agree (1 blue, 4 red, 8 bright).
WORD foreground(int colour, WORD attributes)
{
    const WORD fg = colour >= 0 && colour < 16 ? static_cast<WORD>(colour) : (s.saved_attributes & 0x0F);
    return static_cast<WORD>((attributes & ~0x0F) | fg);
}

// Our modes, code pages and screen, on a console that has them.
void apply_modes(DWORD input_mode)
{
    if (s.saved_in_valid) {
        ::SetConsoleMode(s.in, input_mode);
        ::SetConsoleCP(CP_UTF8);
    }
    if (s.saved_out_valid) {
        ::SetConsoleOutputCP(CP_UTF8);
        if (s.vt) {
            ::SetConsoleMode(s.out, s.saved_out_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        }
    }
}

// Gives the console back: modes, code pages and colour as found, the
// shell's screen. Runs on the main thread at exit, or on the thread that
// Windows starts for a control event, so it touches nothing that the main
// thread may be changing.
void restore_console()
{
    if (::InterlockedExchange(&restored, 1) != 0) {
        return;
    }
    if (s.styled && s.vt) {
        write_console(plain_attributes);
        write_console(cursor_shown);
        if (s.alternate) {
            write_console(alt_screen_off);
        }
    }
    if (s.saved_out_valid) {
        ::SetConsoleTextAttribute(s.out, s.saved_attributes);
        ::SetConsoleMode(s.out, s.saved_out_mode);
        ::SetConsoleOutputCP(s.saved_out_cp);
    }
    if (s.saved_in_valid) {
        ::SetConsoleMode(s.in, s.saved_in_mode);
        ::SetConsoleCP(s.saved_in_cp);
    }
}

// Ctrl-C, Ctrl-Break, closing the window, logging off, shutting down: the
// console back as found, then Windows' own handling ends the program.
BOOL WINAPI on_control(DWORD)
{
    restore_console();
    return FALSE;
}

void at_exit() { close(); }

Source source_of(HANDLE h)
{
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) {
        return Source::console;
    }
    switch (::GetFileType(h)) {
    case FILE_TYPE_PIPE:
        return Source::pipe;
    case FILE_TYPE_DISK:
        return Source::file;
    default:
        return Source::other;
    }
}

bool variable_set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// ---- the screen in the window ---------------------------------------------------

void measure()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (s.console_out && ::GetConsoleScreenBufferInfo(s.out, &info)) {
        s.size = {info.srWindow.Bottom - info.srWindow.Top + 1, info.srWindow.Right - info.srWindow.Left + 1};
    } else {
        s.size = {};
    }
}

// Moves the cursor within the window (0-based), through the console's
// own function, which every console follows.
void cursor_to(int row, int column)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(s.out, &info)) {
        ::SetConsoleCursorPosition(
            s.out, COORD{static_cast<SHORT>(info.srWindow.Left + column), static_cast<SHORT>(info.srWindow.Top + row)});
    }
}

// Moves the cursor to a column of its row (0-based).
void cursor_to_column(int column)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(s.out, &info)) {
        ::SetConsoleCursorPosition(
            s.out, COORD{static_cast<SHORT>(info.srWindow.Left + column), info.dwCursorPosition.Y});
    }
}

// Every cell of the window blank in the colour, the cursor at the corner of
// the programs' screen. With escape sequences the console's own record of
// the window is cleared as well: that changes nothing on Windows, and keeps
// a console that hands the sequences on without following them (Wine's, on
// a terminal) in step with what the terminal shows.
void clear_window(int colour)
{
    if (s.vt) {
        if (s.colours) {
            write_console(vt::colour(colour));
        }
        write_console(home_and_clear);
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(s.out, &info)) {
        return;
    }
    const WORD attributes = s.colours ? foreground(colour, s.saved_attributes) : s.saved_attributes;
    ::SetConsoleTextAttribute(s.out, attributes);
    const COORD top{info.srWindow.Left, info.srWindow.Top};
    const DWORD rows = static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
    for (DWORD row = 0; row < rows; ++row) {
        const COORD at{top.X, static_cast<SHORT>(top.Y + row)};
        const DWORD cells = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(s.out, L' ', cells, at, &done);
        ::FillConsoleOutputAttribute(s.out, attributes, cells, at, &done);
    }
    cursor_to(s.size.top(), s.size.left());
    s.drawn = s.size;
    s.message_shown = false;
}

// The programs' text on the screen: every line starts in the screen's
// left column.
void place(std::string_view text)
{
    const int left = s.styled ? s.size.left() : 0;
    if (left == 0) {
        const std::wstring wide = widen(text);
        write_console(wide.data(), wide.size());
        s.at_line_start = false;
        return;
    }
    if (s.at_line_start && !text.empty()) {
        cursor_to_column(left);
    }
    s.at_line_start = false;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::wstring wide = widen(text.substr(0, newline == std::string_view::npos ? text.size() : newline + 1));
        write_console(wide.data(), wide.size());
        if (newline == std::string_view::npos) {
            break;
        }
        cursor_to_column(left);
        text.remove_prefix(newline + 1);
    }
}

void show_too_small()
{
    const Size size = s.size;
    s.size = {};  // the message from the corner, in the window's default colour
    clear_window(-1);
    s.size = size;
    write_console(too_small_message(s.size));
    s.drawn = s.size;
    s.message_shown = true;
}

// The whole screen again, for the window's present size.
void redraw()
{
    measure();
    s.gathered.clear();
    if (s.size.too_small()) {
        show_too_small();
        return;
    }
    clear_window(s.clear_colour);
    s.at_line_start = false;
    place(s.screen);
}

// Before a read: a window too small is waited on until it is large enough,
// and a window resized since the screen was drawn is drawn again.
void follow_window()
{
    if (!s.styled) {
        return;
    }
    measure();
    while (s.size.too_small()) {
        if (!s.message_shown || !(s.drawn == s.size)) {
            show_too_small();
        }
        ::Sleep(too_small_poll_ms);
        measure();
    }
    if (s.message_shown || !(s.drawn == s.size)) {
        redraw();
    }
}

// ---- reading ------------------------------------------------------------------

// One line typed on the console, in line mode: echoed and edited by the
// console, whole, as UTF-8 with "\n" at its end.
bool fill_from_console_line()
{
    follow_window();
    std::wstring line;
    wchar_t buf[1024];
    for (;;) {
        DWORD n = 0;
        if (!::ReadConsoleW(s.in, buf, static_cast<DWORD>(sizeof buf / sizeof buf[0]), &n, nullptr)) {
            return false;
        }
        if (n == 0) {
            // Ctrl-C aborts the read; the control handler is ending the program.
            if (::GetLastError() == ERROR_OPERATION_ABORTED) {
                continue;
            }
            return false;
        }
        line.append(buf, n);
        if (line.back() == L'\n') {
            break;
        }
    }
    if (ends_input(line[0])) {
        return false;  // Ctrl-Z (or Ctrl-D) then Enter
    }
    s.in_buffer = narrow(line);
    s.in_at = 0;
    // The console's echo belongs to the screen too, for a redraw; the echo
    // of Enter leaves the cursor in the window's first column.
    if (s.styled && s.screen.size() < screen_memory_limit) {
        std::string echo = s.in_buffer;
        std::erase(echo, '\r');
        s.screen.append(echo.substr(0, screen_memory_limit - s.screen.size()));
    }
    s.at_line_start = true;
    return true;
}

// From a pipe: what is there of the current line, never more. A pipe that
// can't be looked into is read one byte at a time.
bool fill_from_pipe()
{
    s.in_buffer.resize(chunk);
    DWORD seen = 0;
    DWORD available = 0;
    if (::PeekNamedPipe(s.in, s.in_buffer.data(), chunk, &seen, &available, nullptr) && seen > 0) {
        const void* newline = std::memchr(s.in_buffer.data(), '\n', seen);
        DWORD want = newline ? static_cast<DWORD>(static_cast<const char*>(newline) - s.in_buffer.data() + 1) : seen;
        DWORD got = 0;
        if (!::ReadFile(s.in, s.in_buffer.data(), want, &got, nullptr) || got == 0) {
            return false;
        }
        s.in_buffer.resize(got);
    } else {
        DWORD got = 0;
        if (!::ReadFile(s.in, s.in_buffer.data(), 1, &got, nullptr) || got == 0) {
            return false;  // the writer's end closed, or a broken pipe
        }
        s.in_buffer.resize(got);
    }
    s.in_at = 0;
    return true;
}

// From a file: a chunk, and the file position put back to the end of the
// line in it.
bool fill_from_file()
{
    s.in_buffer.resize(chunk);
    DWORD got = 0;
    if (!::ReadFile(s.in, s.in_buffer.data(), chunk, &got, nullptr) || got == 0) {
        return false;
    }
    const void* newline = std::memchr(s.in_buffer.data(), '\n', got);
    if (newline) {
        const DWORD keep = static_cast<DWORD>(static_cast<const char*>(newline) - s.in_buffer.data() + 1);
        LARGE_INTEGER back{};
        back.QuadPart = -static_cast<LONGLONG>(got - keep);
        ::SetFilePointerEx(s.in, back, nullptr, FILE_CURRENT);
        got = keep;
    }
    s.in_buffer.resize(got);
    s.in_at = 0;
    return true;
}

bool fill_from_other()
{
    s.in_buffer.resize(1);
    DWORD got = 0;
    if (!::ReadFile(s.in, s.in_buffer.data(), 1, &got, nullptr) || got == 0) {
        return false;
    }
    s.in_at = 0;
    return true;
}

// The next byte from the source, "\r\n" not yet joined; -1 at the end.
int raw_byte()
{
    if (s.in_at >= s.in_buffer.size()) {
        s.in_buffer.clear();
        s.in_at = 0;
        bool filled = false;
        switch (s.source) {
        case Source::console:
            filled = fill_from_console_line();
            break;
        case Source::pipe:
            filled = fill_from_pipe();
            break;
        case Source::file:
            filled = fill_from_file();
            break;
        case Source::other:
            filled = fill_from_other();
            break;
        }
        if (!filled || s.in_buffer.empty()) {
            s.in_buffer.clear();
            s.ended = true;
            return -1;
        }
    }
    return static_cast<unsigned char>(s.in_buffer[s.in_at++]);
}

// ---- keys -----------------------------------------------------------------

bool is_modifier(WORD key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

// The next key pressed: its UTF-16 unit, key_special, or key_end.
int next_key_unit()
{
    for (;;) {
        INPUT_RECORD record{};
        DWORD n = 0;
        if (!::ReadConsoleInputW(s.in, &record, 1, &n)) {
            return key_end;
        }
        if (n == 1 && record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            follow_window();
            continue;
        }
        if (n == 0 || record.EventType != KEY_EVENT) {
            continue;  // mouse, focus and menu events
        }
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (!key.bKeyDown || is_modifier(key.wVirtualKeyCode)) {
            continue;
        }
        const DWORD alt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
        const DWORD ctrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
        const bool alt_alone = (key.dwControlKeyState & alt) && !(key.dwControlKeyState & ctrl);
        if (key.uChar.UnicodeChar == 0 || alt_alone) {
            return key_special;  // arrows, function keys, Alt combinations
        }
        return key.uChar.UnicodeChar;
    }
}

int console_key()
{
    int unit = next_key_unit();
    if (unit >= 0xD800 && unit < 0xDC00) {
        const int low = next_key_unit();
        unit = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00) : key_special;
    }
    if (unit == '\r') {
        return '\n';  // Enter, as a script writes it
    }
    if (ends_input(unit)) {
        s.ended = true;
        return key_end;
    }
    return unit;
}

}  // namespace

// ---- session ----------------------------------------------------------------

void open()
{
    if (s.started) {
        return;
    }
    s.started = true;
    if (!s.script) {
        s.in = ::GetStdHandle(STD_INPUT_HANDLE);
        s.source = source_of(s.in);
    }
    s.out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    s.held = std::getenv(screen_held_variable) != nullptr;
    const char* term = std::getenv("TERM");
    const bool dumb = term && std::strcmp(term, "dumb") == 0;

    if (s.source == Source::console && ::GetConsoleMode(s.in, &s.saved_in_mode)) {
        s.saved_in_valid = true;
        s.saved_in_cp = ::GetConsoleCP();
        const DWORD keep = s.saved_in_mode & (ENABLE_EXTENDED_FLAGS | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE);
        s.line_mode = keep | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
        s.key_mode = keep | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleMode(s.out, &s.saved_out_mode) && ::GetConsoleScreenBufferInfo(s.out, &info)) {
        s.console_out = true;
        s.saved_out_valid = true;
        s.saved_out_cp = ::GetConsoleOutputCP();
        s.saved_attributes = info.wAttributes;
        s.vt = ::SetConsoleMode(s.out, s.saved_out_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        s.styled = !dumb;
        s.colours = s.styled && !variable_set("NO_COLOR");
    }
    apply_modes(s.line_mode);
    ::SetConsoleCtrlHandler(on_control, TRUE);
    std::atexit(at_exit);
    // The programs' own screen only when the answers are typed: a script's
    // result stays on the normal screen.
    if (s.styled && s.vt && !s.held && s.saved_in_valid) {
        s.alternate = true;
        write_console(alt_screen_on);
    }
    measure();
}

void close()
{
    if (!s.started) {
        return;
    }
    flush();
    restore_console();
}

void hand_over()
{
    open();
    flush();
    if (s.saved_in_valid) {
        ::SetConsoleMode(s.in, s.line_mode);
    }
}

void reclaim()
{
    // The interpreter may have changed modes and code pages on its way out,
    // and the program may have left attributes, a hidden cursor or its screen.
    apply_modes(s.line_mode);
    if (s.styled && s.vt) {
        write_console(plain_attributes);
        write_console(cursor_shown);
        if (s.alternate) {
            write_console(alt_screen_on);
        }
    }
    if (s.saved_out_valid) {
        ::SetConsoleTextAttribute(s.out, s.saved_attributes);
        CONSOLE_CURSOR_INFO cursor{};
        if (::GetConsoleCursorInfo(s.out, &cursor)) {
            cursor.bVisible = TRUE;
            ::SetConsoleCursorInfo(s.out, &cursor);
        }
    }
    s.screen.clear();
    s.drawn = {};
    s.message_shown = false;
    s.at_line_start = false;
}

// ---- what the two ends are ------------------------------------------------------

bool styled()
{
    open();
    return s.styled;
}

bool keyboard()
{
    open();
    return s.saved_in_valid;
}

// ---- screen and output buffer ---------------------------------------------------

void write(std::string_view text)
{
    open();
    s.gathered.append(text);
    if (s.styled) {
        const std::size_t room = screen_memory_limit - std::min(screen_memory_limit, s.screen.size());
        s.screen.append(text.substr(0, room));
    }
    if (s.gathered.size() >= flush_threshold) {
        flush();
    }
}

void flush()
{
    if (s.gathered.empty()) {
        return;
    }
    if (!s.console_out) {
        write_bytes(s.gathered.data(), s.gathered.size());
        s.gathered.clear();
        return;
    }
    if (s.styled && (s.message_shown || !(s.drawn == s.size))) {
        redraw();  // the window changed since the screen was drawn
        return;
    }
    const std::size_t tail = unfinished_tail(s.gathered);
    place(std::string_view(s.gathered).substr(0, s.gathered.size() - tail));
    s.gathered.erase(0, s.gathered.size() - tail);
}

void clear(int colour)
{
    open();
    if (!s.styled) {
        return;
    }
    flush();
    s.screen.clear();
    s.gathered.clear();
    s.clear_colour = colour;
    s.at_line_start = false;
    measure();
    if (s.size.too_small()) {
        show_too_small();
        return;
    }
    clear_window(colour);
}

// ---- input ------------------------------------------------------------------------

int read_byte()
{
    open();
    if (s.pending >= 0) {
        const int c = s.pending;
        s.pending = -1;
        return c;
    }
    if (s.ended) {
        return -1;
    }
    const int c = raw_byte();
    if (c != '\r') {
        return c;
    }
    // "\r\n" is one line end; a "\r" alone stays what it is.
    const int next = raw_byte();
    if (next == '\n') {
        return '\n';
    }
    if (next >= 0) {
        s.pending = next;
    }
    return '\r';
}

void unread_byte(int byte) { s.pending = byte; }

int read_key()
{
    open();
    flush();
    if (!s.saved_in_valid) {
        return key_end;
    }
    ::SetConsoleMode(s.in, s.key_mode);
    follow_window();
    const int key = console_key();
    ::SetConsoleMode(s.in, s.line_mode);
    return key;
}

bool ended() { return s.ended && s.pending < 0; }

void use_input(int fd)
{
    s.script = true;
    s.in = fd < 0 ? ::GetStdHandle(STD_INPUT_HANDLE) : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    s.source = source_of(s.in);
    if (s.source == Source::console) {
        s.source = Source::other;  // a script, whatever it is
    }
    s.saved_in_valid = false;
    s.in_buffer.clear();
    s.in_at = 0;
    s.pending = -1;
    s.ended = false;
}

// ---- signals -------------------------------------------------------------------

// Windows sends no signals. Ctrl-C, Ctrl-Break and closing the window reach
// the control handler on a thread of its own, which gives the console back
// and lets Windows end the program: it has to, as Windows ends the program
// when the handler returns, and the main thread may be waiting on a key
// that never comes. What is left to act on here is a window resized.

void act_on_signals()
{
    if (!s.styled) {
        return;
    }
    measure();
    if (s.message_shown || !(s.drawn == s.size)) {
        redraw();
    }
}

}  // namespace zedul::term
