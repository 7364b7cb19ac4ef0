// Screen tests on a real terminal emulator: a program runs on a
// pseudo-terminal, everything it writes goes through libvterm, and the test
// reads the emulated screen cell by cell.
//
//     zedul::screen::Terminal t({.argv = {zedul::screen::bin("sibra")}});
//     ASSERT_TRUE(t.wait_for("livello dell'incantesimo")) << t.text();
//     t.send("5\r");
//     EXPECT_EQ(t.fg(1, 1), 4);  // blue, SGR 34 (libvterm's ANSI numbering)
//
// Every wait is bounded by its timeout; the destructor kills whatever is
// still running. Rows and columns are 1-based, as on the screen.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace zedul::screen {

using std::chrono::milliseconds;

struct Options {
    // argv[0] is the program's path (a bare name is looked up in PATH).
    std::vector<std::string> argv{};
    // Variables set or overridden in the child. The child starts from this
    // process's environment with TERM=xterm-256color and without NO_COLOR,
    // COLUMNS and LINES; then `env` is applied, then `unset`.
    std::vector<std::pair<std::string, std::string>> env{};
    // Variables removed from the child's environment (e.g. COMSPEC, TERM).
    std::vector<std::string> unset{};
    // Working directory of the child; empty: this process's.
    std::string cwd{};
    int rows = 25, cols = 80;
};

class Terminal {
public:
    // Starts the program on a new pseudo-terminal of the given size, as the
    // leader of its own session, with default signal handling. Throws
    // std::system_error when the terminal cannot be made; a program that
    // cannot be started exits with status 127.
    explicit Terminal(Options o);
    // Kills the program's process group if it is still running and frees
    // everything.
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Types bytes as on the keyboard ("5\r", "f", "\x03" for Ctrl-C,
    // "\x1b[A" for the up arrow). Keeps reading the program's output while
    // the terminal's input is full. False when not everything could be
    // written within the timeout, or when the output has already ended
    // (nothing is left to read the bytes).
    bool send(std::string_view bytes, milliseconds timeout = std::chrono::seconds(5));

    // Reads output until the text shows anywhere on the screen, then what
    // output has already come after it. False at the timeout, or at once
    // when the output has ended without it.
    bool wait_for(std::string_view text, milliseconds timeout = std::chrono::seconds(5));
    // Reads output until ready() holds (checked after every chunk of output
    // and at least every 50 ms). False at the timeout.
    bool wait_until(const std::function<bool()>& ready,
                    milliseconds timeout = std::chrono::seconds(5));
    // Reads output until none arrives for `quiet` and then the program (with
    // whatever it started) is all asleep, not waiting for the CPU, and has
    // run or written since the last keys were sent; or until the output ends.
    // False when that had not come at `limit`.
    bool settle(milliseconds quiet = milliseconds(150),
                milliseconds limit = std::chrono::seconds(5));
    // Reads output until the program has ended and all it wrote is on the
    // screen. True when the program has ended (even if something it started
    // still holds the terminal open at the timeout).
    bool wait_exit(milliseconds timeout = std::chrono::seconds(5));

    // Whether the program has ended; its exit status (-1 unless it exited)
    // and the signal that ended it (-1 unless a signal did).
    bool exited() const;
    int exit_status() const;
    int exit_signal() const;

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Text of row r as UTF-8, trailing blanks removed.
    std::string row(int r) const;
    // The same with every cell of the row, blank cells as spaces.
    std::string row_cells(int r) const;
    // The character in a cell, as UTF-8 with any combining marks on it; a
    // blank cell is a space, the right half of a wide character empty.
    std::string cell(int r, int c) const;
    // First row (1-based) that contains text, 0 if none.
    int find_row(std::string_view text) const;
    // Every row, trailing blanks removed, joined by '\n' (for messages).
    std::string text() const;
    // Colour of the cell: index 0..255 into the palette (SGR 34 is 4, SGR
    // 31 is 1), -1 for the terminal's default colour, -2 for an RGB colour.
    int fg(int r, int c) const;
    int bg(int r, int c) const;
    // Cursor position, 1-based row and column.
    std::pair<int, int> cursor() const;
    // Whether the program has switched to the alternate screen.
    bool alternate_screen() const { return props_.altscreen; }
    // Whether the program has left the cursor shown.
    bool cursor_visible() const { return props_.cursor_visible; }

    // The terminal's modes that a program sets, as libvterm reports them.
    struct Props {
        bool altscreen = false;
        bool cursor_visible = true;
    };
    // The terminal's current line settings (ICANON, ECHO, ISIG ...), as the
    // program has left them.
    termios modes() const;
    // Every byte the program wrote, raw.
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    // Sends a signal to the program's process group.
    void kill(int sig);
    // Makes the terminal rows by cols, as a window dragged to that size:
    // the emulated screen follows and the program gets SIGWINCH.
    void resize(int rows, int cols);

private:
    struct Look {
        bool asleep = true;    // every thread of the program's sleeps
        long long slices = 0;  // times they have been given the CPU, in all
    };
    Look look() const;
    bool pump(milliseconds timeout);
    void drain();
    bool read_some();
    void flush_replies();
    void reap() const;
    bool screen_has(std::string_view text) const;
    std::string row_text(int r, bool all_cells) const;
    void check_cell(int r, int c) const;

    int rows_, cols_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t pid_ = -1;
    mutable bool reaped_ = false;
    mutable int status_ = 0;
    bool eof_ = false;
    Props props_;
    std::string output_;
    std::string replies_;
    bool typed_pending_ = false;
    long long slices_when_typed_ = 0;
};

#ifdef ZEDUL_BIN_DIR
// Path of a program of the suite in the build tree.
inline std::string bin(const std::string& program)
{
    return std::string(ZEDUL_BIN_DIR) + "/" + program;
}
#endif

}  // namespace zedul::screen
