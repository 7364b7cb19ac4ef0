// What the three files of the POSIX platform layer share, and nothing
// else: the session (core/terminal/terminal_posix.cpp), the input
// (core/terminal/input_posix.cpp) and job control
// (core/terminal/job_posix.cpp). One state of the terminal and the input,
// what the signal handlers record that job control reads, and the few
// calls that one file makes into another; each file keeps the rest to
// itself. Private to this folder: nothing but those three includes it.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string>

namespace zedul::term {

// What is looked at in a pipe first: an answer or a few.
constexpr std::size_t peek_block_first = 256;

// The terminal as the session found it and set it, and the input: what
// was read of it and not yet consumed, and how it is read.
struct State {
    bool started = false;
    bool escapes = false;       // stdout is a terminal that takes escape sequences
    bool colours = false;       // and colours are wanted
    bool held = false;          // the screen belongs to the menu that started us
    bool own_screen = false;    // we draw on the alternate screen
    bool found_hidden = false;  // the cursor was hidden when we started
    bool found_alternate = false; // and the terminal on its alternate screen
    bool terminal_in = false;   // stdin is a terminal
    int in_fd = 0;
    bool saved_valid = false;
    termios saved{};            // the terminal's modes as found
    termios line{};             // line mode with echo, for typed lines; Escape ends one
    termios others{};           // the same with the line ends as found, for a program we start
    termios keys{};             // one key at a time, no echo
    bool key_mode = false;
    // Keys are still taken without echo after the wait for a belated key:
    // a key read that follows meets no echo of line mode in between, and a
    // line read gives the terminal its line mode first.
    bool keys_kept = false;
    bool given_back = false;    // the terminal is as we found it
    bool handed_over = false;   // a started program has the terminal

    std::string buffered;       // read and not yet consumed: a typed line, a block of a file
    std::size_t buffered_pos = 0;
    bool seekable = false;      // input is a file: what is read beyond is given back
    bool peekable = false;      // input is a pipe, whose bytes can be looked at before they are taken
    bool peeked = false;        // buffered holds bytes looked at, taken only as far as consumed
    bool peek_socket = false;   // input is a socket, looked into with MSG_PEEK
    int peek[2] = {-1, -1};     // the pipe that looking at them goes through
    std::size_t peek_block = peek_block_first;  // what the next look takes in
    int available = 0;          // bytes that the input holds, read without waiting
    bool ended = false;
    // Bytes of a line typed before its prompt showed, or while keys were
    // read, at the head of the terminal's input: their echo is ours to
    // show, up to the line's end. What is typed later, the terminal echoes.
    int typed_ahead = 0;
    bool unshown = false;       // buffered holds keys typed while the terminal was asked, never shown
    bool escape_alone = false;  // the byte just read is the Escape key, alone in a typed line
    int wake[2] = {-1, -1};     // the signal handlers' pipe
};

// The one state, defined in terminal_posix.cpp.
extern State s;

// What the signal handlers record (terminal_posix.cpp): a request to end,
// a stop and a continue, which job control reads and clears.
extern volatile std::sig_atomic_t got_end;
extern volatile std::sig_atomic_t got_stop;
extern volatile std::sig_atomic_t got_continue;
// Ctrl-Z ignored when we were started: no stop ever.
extern bool stop_refused;

// ---- in terminal_posix.cpp --------------------------------------------------

// Sets the terminal's modes, once it is known to be one.
void set_modes(const termios& modes);
// The cursor shown or hidden, on a terminal that is ours at the moment.
void show_cursor(bool shown);
// Gives the terminal back as it was found; for_stop on a stop.
void give_back(bool for_stop);
// Empties the signal handlers' pipe.
void drain_wake_pipe();

// ---- in input_posix.cpp -----------------------------------------------------

// What the input is: a file, or a pipe or socket that can be looked into.
bool is_file(int fd);
bool can_peek(int fd);
// What has been consumed of the last looks into a pipe leaves the pipe.
void take_peeked();
// The input left for whoever reads it next.
void release_input();
// The part of a line typed and not yet sent, taken from the terminal.
std::string take_typed_part();
// A line already waiting at a prompt is shown as it is read.
void note_typed_ahead();

// ---- in job_posix.cpp -------------------------------------------------------

// Stops by Ctrl-Z's signal, the whole job when asked.
void stop_here(bool whole_job = false);
// Whether our job holds the terminal's foreground.
bool in_foreground();
// In the background, stops until the shell gives us the foreground.
void wait_for_foreground();

}  // namespace zedul::term
