// The terminal layer on the Windows console (Windows Terminal or the classic
// console window), or on plain pipes and files.
//
// This is the platform layer only (core/terminal/screen_model.hpp): the screen
// model above it is the same as on Linux. Bytes go out as UTF-16 through
// WriteConsoleW, so box characters and accents are right whatever the
// console's code page; the code pages are set to UTF-8 all the same, for
// whatever else writes bytes to the console while we run. The escape
// sequences of core/terminal/screen_layout.hpp need the console's virtual-terminal
// processing (Windows 10 and later); a console without it gets plain text,
// as a dumb terminal does. A window resized at a key prompt, or before a
// read, is redrawn; a line being typed is left as it is until Enter.
//
// Keyboard: keys are read as key events, so that arrows and function keys
// are never taken for a letter, and so are typed lines, echoed and edited
// here (Backspace, Ctrl-U), as the console's line mode would, which cannot
// say that Esc was pressed: Esc answers a line at once. Ctrl-Z or Ctrl-D on
// an empty line, or at a key, ends the input, as Ctrl-D does on Linux. Ctrl-C, Ctrl-Break and closing
// the window give the console back as it was found (modes, code pages,
// colour) before the program ends; so does a fatal error (an exception
// that nothing handles, an abort), before it ends the program as it would.
//
// Pipes and files: raw bytes, a line ending "\r\n" taken as "\n". Nothing is
// taken from a pipe or a file past the end of the line being read, so a
// program started from the menu finds every line that the menu did not read.

#include "core/terminal/terminal.hpp"

#include <windows.h>

#include <io.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/terminal/screen_model.hpp"
#include "core/text/utf16.hpp"

namespace zedul::term {

namespace {

using namespace vt;

// How often a window too small is measured again, in milliseconds.
constexpr DWORD too_small_poll_ms = 100;

// Ctrl-Z, the end of input on the Windows console; Ctrl-D, as on Linux.
constexpr int end_of_file_key = 0x1a;
constexpr int end_of_transmission_key = 0x04;
// The most taken from a pipe or a file at once, and what is looked at in a
// pipe (or read of a file) first: an answer or a few.
constexpr DWORD chunk = 1 << 16;
constexpr DWORD peek_block_first = 256;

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
    bool cursor_valid = false;
    CONSOLE_CURSOR_INFO saved_cursor{};  // the cursor as found (size, visibility)
    std::string tail;           // the start of a UTF-8 character the last write cut
    std::string in_buffer;      // read from the source, not yet consumed
    std::size_t in_at = 0;
    int lookahead = -1;         // read after a "\r" that no "\n" followed
    bool line_escaped = false;  // the line typed was ended by Esc, its one byte ESC
    bool escape_alone = false;  // the byte just read is that ESC
    DWORD peek_block = peek_block_first;  // what the next look into a pipe, or read of a file, takes in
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

// A sequence of the shared layout (ASCII), written with nothing allocated:
// the console is given back so on a fatal error too.
void write_sequence(std::string_view sequence)
{
    wchar_t wide[64];
    while (!sequence.empty()) {
        const std::size_t n = sequence.size() < 64 ? sequence.size() : 64;
        for (std::size_t i = 0; i < n; ++i) {
            wide[i] = static_cast<unsigned char>(sequence[i]);
        }
        write_console(wide, n);
        sequence.remove_prefix(n);
    }
}

void write_file(const char* data, std::size_t size)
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

// A key is read without echo: no cursor blinks on the screen meanwhile. It
// shows again for a typed line, and as it was found at the end.
void show_cursor(bool shown)
{
    CONSOLE_CURSOR_INFO cursor{};
    if (s.saved_out_valid && ::GetConsoleCursorInfo(s.out, &cursor) && cursor.bVisible != (shown ? TRUE : FALSE)) {
        cursor.bVisible = shown ? TRUE : FALSE;
        ::SetConsoleCursorInfo(s.out, &cursor);
    }
}

// Gives the console back: modes, code pages and colour as found, the
// shell's screen. Runs on the main thread at exit or on a fatal error, or
// on the thread that Windows starts for a control event, so it touches
// nothing that the main thread may be changing, and allocates nothing.
void restore_console()
{
    if (::InterlockedExchange(&restored, 1) != 0) {
        return;
    }
    if (s.styled) {
        write_sequence(plain_attributes);
        write_sequence(s.cursor_valid && !s.saved_cursor.bVisible ? cursor_hidden : cursor_shown);
        if (s.alternate) {
            write_sequence(alt_screen_off);
        }
    }
    if (s.saved_out_valid) {
        ::SetConsoleTextAttribute(s.out, s.saved_attributes);
        if (s.cursor_valid) {
            ::SetConsoleCursorInfo(s.out, &s.saved_cursor);
        }
        ::SetConsoleMode(s.out, s.saved_out_mode);
        ::SetConsoleOutputCP(s.saved_out_cp);
    }
    if (s.saved_in_valid) {
        ::SetConsoleMode(s.in, s.saved_in_mode);
        ::SetConsoleCP(s.saved_in_cp);
    }
}

// Set once the control handler is ending the program.
volatile LONG ending = 0;
// Whether the main thread is reading a key event from the console (a key,
// or a key of a typed line): 0 or 2.
volatile LONG reading = 0;

// How long the control handler's event is left to be taken.
constexpr DWORD handler_event_wait_ms = 100;

// Ctrl-C, Ctrl-Break, closing the window, logging off, shutting down: the
// console back as found, then Windows' own handling ends the program.
//
// A key read is served first with a focus event, which no reader takes
// for a key, so that the program ends with no read open on the console:
// Wine's console host would go on holding the read of an ended program,
// and the menu's next read would never be served. The main thread uses
// nothing it read (wait_for_the_end).
BOOL WINAPI on_control(DWORD)
{
    ::InterlockedExchange(&ending, 1);
    const LONG read = reading;
    if (s.saved_in_valid && read != 0) {
        // Whatever else takes a key meanwhile echoes nothing.
        ::SetConsoleMode(s.in, s.line_mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
        INPUT_RECORD record{};
        record.EventType = FOCUS_EVENT;
        record.Event.FocusEvent.bSetFocus = TRUE;
        DWORD written = 0;
        ::WriteConsoleInputW(s.in, &record, 1, &written);
        // Whoever takes it (the read, or Wine's host) has had the time to.
        ::Sleep(handler_event_wait_ms);
    }
    restore_console();
    return FALSE;
}

// A fatal error: an exception of the processor (an access violation, a
// division by zero...) that nothing handles, an exception of C++ that
// nobody caught, an abort. The console is given back, then the program
// ends as it would have: the handlers there before have their turn, and
// Windows ends it with the exception's code (an abort with 3).
LPTOP_LEVEL_EXCEPTION_FILTER filter_before = nullptr;

LONG WINAPI on_unhandled(EXCEPTION_POINTERS* info)
{
    restore_console();
    return filter_before ? filter_before(info) : EXCEPTION_CONTINUE_SEARCH;
}

std::terminate_handler terminate_before = nullptr;

// The library's own handler then says what was thrown, on the screen given back.
[[noreturn]] void on_terminate()
{
    restore_console();
    if (terminate_before) {
        terminate_before();
    }
    std::abort();
}

void on_abort(int)
{
    restore_console();
}

void install_fatal()
{
    filter_before = ::SetUnhandledExceptionFilter(on_unhandled);
    terminate_before = std::set_terminate(on_terminate);
    std::signal(SIGABRT, on_abort);
}

// A read cancelled by the control handler is not issued again: the
// program is ending.
void wait_for_the_end()
{
    for (;;) {
        ::Sleep(INFINITE);
    }
}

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

// Before a read: a window too small is waited on until it is large enough,
// and a window resized since the screen was drawn is drawn again.
void follow_window()
{
    while (model::follow_size()) {
        ::Sleep(too_small_poll_ms);
    }
}

// ---- reading ------------------------------------------------------------------

int whole_key();

// Ctrl-U, which clears the line being typed, and the most of a line kept.
constexpr int ctrl_u = 0x15;
constexpr std::size_t line_edit_limit = 4096;

// A character in UTF-8.
std::string utf8_of(int code)
{
    std::wstring units;
    if (code >= 0x10000) {
        units += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
        units += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
        units += static_cast<wchar_t>(code);
    }
    return narrow(units);
}

// One line typed on the console, read key by key without the console's
// line mode, which takes Esc to clear the line and never says it came:
// echoed here as line mode echoes it, and edited with Backspace and
// Ctrl-U (the whole line). Enter ends it, as UTF-8 with "\n" at its end;
// Esc ends it too, whatever was typed, as the ESC alone and "\n", with
// the echo of Enter. Arrows, function keys and the other control keys
// add nothing. Ctrl-Z or Ctrl-D on an empty line ends the input.
bool fill_from_console_line()
{
    follow_window();
    ::SetConsoleMode(s.in, s.key_mode);
    std::string line;
    std::vector<std::size_t> starts;  // where each character of the line starts
    bool got = true;
    for (;;) {
        const int key = whole_key();
        if (key == key_end || (ends_input(key) && line.empty())) {
            got = false;
            break;
        }
        if (key == '\n' || key == key_escape) {
            if (key == key_escape) {
                line.assign(1, static_cast<char>(key_escape));
                s.line_escaped = true;
            }
            line += '\n';
            model::show_echo("\n");
            break;
        }
        if (key == '\b' && !starts.empty()) {
            model::erase_echo(std::string_view(line).substr(starts.back()));
            line.resize(starts.back());
            starts.pop_back();
        } else if (key == ctrl_u) {
            while (!starts.empty()) {
                model::erase_echo(std::string_view(line).substr(starts.back()));
                line.resize(starts.back());
                starts.pop_back();
            }
        } else if (key >= 0x20 && key != 0x7f && key != key_special && line.size() < line_edit_limit) {
            starts.push_back(line.size());
            line += utf8_of(key);
            model::show_echo(std::string_view(line).substr(starts.back()));
        }
    }
    ::SetConsoleMode(s.in, s.line_mode);
    if (!got) {
        return false;
    }
    s.in_buffer = line;
    s.in_at = 0;
    return true;
}

// From a pipe: what is there of the current line, never more. A small block
// is looked at first, so that an answer costs the same however much input
// waits behind it, twice as large each time the last one held no line end.
// A pipe that can't be looked into is read one byte at a time.
bool fill_from_pipe()
{
    s.in_buffer.resize(s.peek_block);
    DWORD seen = 0;
    DWORD available = 0;
    if (::PeekNamedPipe(s.in, s.in_buffer.data(), s.peek_block, &seen, &available, nullptr) && seen > 0) {
        const void* newline = std::memchr(s.in_buffer.data(), '\n', seen);
        DWORD want = newline ? static_cast<DWORD>(static_cast<const char*>(newline) - s.in_buffer.data() + 1) : seen;
        s.peek_block = newline ? peek_block_first : (s.peek_block < chunk ? s.peek_block * 2 : chunk);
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

// From a file: a block, as from a pipe, and the file position put back to
// the end of the line in it.
bool fill_from_file()
{
    s.in_buffer.resize(s.peek_block);
    DWORD got = 0;
    if (!::ReadFile(s.in, s.in_buffer.data(), s.peek_block, &got, nullptr) || got == 0) {
        return false;
    }
    const void* newline = std::memchr(s.in_buffer.data(), '\n', got);
    s.peek_block = newline ? peek_block_first : (s.peek_block < chunk ? s.peek_block * 2 : chunk);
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
        ::InterlockedExchange(&reading, 2);
        const BOOL read = ::ReadConsoleInputW(s.in, &record, 1, &n);
        ::InterlockedExchange(&reading, 0);
        if (ending != 0) {
            wait_for_the_end();
        }
        if (!read) {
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
        if (key.wVirtualKeyCode == VK_ESCAPE && !alt_alone) {
            return key_escape;  // with its character, or none (Wine's console on a terminal)
        }
        if (key.uChar.UnicodeChar == 0 || alt_alone) {
            return key_special;  // arrows, function keys, Alt combinations
        }
        return key.uChar.UnicodeChar;
    }
}

// The next key pressed, a whole character: its code point, key_special
// or key_end; Enter is "\n", as a script writes it.
int whole_key()
{
    int unit = next_key_unit();
    if (unit >= 0xD800 && unit < 0xDC00) {
        const int low = next_key_unit();
        unit = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00) : key_special;
    }
    return unit == '\r' ? '\n' : unit;
}

int console_key()
{
    const int key = whole_key();
    if (ends_input(key)) {
        s.ended = true;
        return key_end;
    }
    return key;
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
        s.styled = s.vt && !dumb;
        s.cursor_valid = ::GetConsoleCursorInfo(s.out, &s.saved_cursor);
        s.colours = s.styled && !variable_set("NO_COLOR");
    }
    apply_modes(s.line_mode);
    show_cursor(true);
    ::SetConsoleCtrlHandler(on_control, TRUE);
    install_fatal();
    session::close_at_exit();
    // The programs' own screen only when the answers are typed: a script's
    // result stays on the normal screen.
    if (s.styled && !s.held && s.saved_in_valid) {
        s.alternate = true;
        write_console(alt_screen_on);
    }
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
    if (s.styled) {
        std::string seq(plain_attributes);
        seq += modes_reset;
        seq += cursor_shown;
        seq += every_row_scrolls;
        if (s.alternate) {
            seq += alt_screen_on;
        }
        write_console(seq);
    }
    if (s.saved_out_valid) {
        ::SetConsoleTextAttribute(s.out, s.saved_attributes);
        CONSOLE_CURSOR_INFO cursor{};
        if (::GetConsoleCursorInfo(s.out, &cursor)) {
            cursor.bVisible = TRUE;
            ::SetConsoleCursorInfo(s.out, &cursor);
        }
    }
    model::forget();
}

// ---- what the two ends are ------------------------------------------------------


bool coloured()
{
    open();
    return s.colours && s.vt;
}

bool keyboard()
{
    open();
    return s.saved_in_valid;
}

// ---- input ------------------------------------------------------------------------

int platform::next_byte()
{
    open();
    s.escape_alone = false;
    if (s.lookahead >= 0) {
        const int c = s.lookahead;
        s.lookahead = -1;
        return c;
    }
    if (s.ended) {
        return -1;
    }
    const int c = raw_byte();
    if (c == key_escape && s.line_escaped && s.in_at == 1) {
        s.line_escaped = false;
        s.escape_alone = true;
        return c;
    }
    if (c != '\r') {
        return c;
    }
    // "\r\n" is one line end; a "\r" alone stays what it is.
    const int next = raw_byte();
    if (next == '\n') {
        return '\n';
    }
    if (next >= 0) {
        s.lookahead = next;
    }
    return '\r';
}


namespace {

// A key read begins: what is gathered shown, keys taken without echo and
// no cursor. False with no console to read keys from.
bool begin_key_read()
{
    open();
    flush();
    if (!s.saved_in_valid) {
        return false;
    }
    ::SetConsoleMode(s.in, s.key_mode);
    show_cursor(false);
    return true;
}

// And ends: the cursor and line mode again, for a typed line.
void end_key_read()
{
    show_cursor(true);
    ::SetConsoleMode(s.in, s.line_mode);
}

}  // namespace

int read_key()
{
    if (!begin_key_read()) {
        return key_end;
    }
    follow_window();
    const int key = console_key();
    end_key_read();
    return key;
}

// A key that comes within ms, or key_none: the wait for the Enter that
// a master types after a one-key answer out of habit. Events that are no
// key pressed are taken as the key read takes them.
int read_key_within(int ms, bool /*key_next*/)
{
    if (!begin_key_read()) {
        return key_end;
    }
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(ms < 0 ? 0 : ms);
    int key = key_none;
    for (;;) {
        INPUT_RECORD record{};
        DWORD n = 0;
        if (!::PeekConsoleInputW(s.in, &record, 1, &n)) {
            break;
        }
        if (n == 1) {
            const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
            if (record.EventType == KEY_EVENT && k.bKeyDown && !is_modifier(k.wVirtualKeyCode)) {
                key = console_key();
                break;
            }
            ::ReadConsoleInputW(s.in, &record, 1, &n);
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                follow_window();
            }
            continue;
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) {
            break;
        }
        ::WaitForSingleObject(s.in, static_cast<DWORD>(deadline - now));
    }
    end_key_read();
    return key;
}

bool platform::input_over() { return s.ended && s.lookahead < 0; }

bool platform::escape_alone() { return s.escape_alone; }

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
    s.lookahead = -1;
    s.line_escaped = false;
    s.peek_block = peek_block_first;
    input::drop_byte_given_back();
    s.ended = false;
}

// ---- signals -------------------------------------------------------------------

// Windows sends no signals. Ctrl-C, Ctrl-Break and closing the window reach
// the control handler on a thread of its own, which gives the console back
// and lets Windows end the program: it has to, as Windows ends the program
// when the handler returns, and the main thread may be waiting on a key
// that never comes. What is left to act on here is a window resized.

void act_on_signals() { model::follow_size(); }

// ---- for the screen model (core/terminal/screen_model.hpp) ------------------------------

namespace platform {

bool escapes() { return s.styled; }

bool colours() { return s.colours; }

bool drawing() { return restored == 0; }

Size size()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (s.console_out && ::GetConsoleScreenBufferInfo(s.out, &info)) {
        return {info.srWindow.Bottom - info.srWindow.Top + 1, info.srWindow.Right - info.srWindow.Left + 1};
    }
    return {};
}

// To the console as UTF-16 (a character cut by the end of the bytes waits
// for the next write), to a pipe or a file as they are.
void write_bytes(std::string_view bytes)
{
    if (!s.console_out) {
        write_file(bytes.data(), bytes.size());
        return;
    }
    s.tail.append(bytes);
    const std::size_t cut = unfinished_tail(s.tail);
    write_console(std::string_view(s.tail).substr(0, s.tail.size() - cut));
    s.tail.erase(0, s.tail.size() - cut);
}

// The console edits a typed line out of our sight: it stays as it is.
std::string typed_part() { return {}; }

void waiting(bool) {}

}  // namespace platform

}  // namespace zedul::term
