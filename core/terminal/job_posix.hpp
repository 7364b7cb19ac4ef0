// Job control on POSIX, for a program that starts another on its terminal
// (the menu): what the POSIX terminal layer offers beside the primitives
// of core/terminal/terminal.hpp. Written in core/terminal/job_posix.cpp.
#pragma once

namespace zedul::term {

// A request to end recorded and not yet acted on: its signal number, 0 when
// none. A program waiting for one it started forwards it, then acts on it
// (act_on_signals).
int end_request();

// Whether a shell can stop this program and take it back (a stop would
// otherwise leave it running without the terminal).
bool can_stop();

// Waits until a signal arrives (a started program that ends or stops sends
// one) or the time is up, in milliseconds (-1: no limit).
void wait_for_signal(int ms);

// For a program whose started program has stopped: gives the terminal back
// and stops in its turn. Returns once continued, or at once (false) when
// no shell can stop it.
bool suspend();

}  // namespace zedul::term
