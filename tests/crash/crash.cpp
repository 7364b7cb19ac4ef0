// A test program for the screen tests (tests/screen/crash_test.cpp, and
// on Windows tests/windows/console_restore.sh): it takes the terminal as
// the suite's programs do, on a screen of its own in its colour, asks for a
// number and, once it has one, ends by the fatal error its argument names,
// as a program of the suite might:
//
//     crash_program segv|stack_overflow|fpe|ill|bus|abort|bad_alloc|exception
//
// (bus is POSIX's alone.)
#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "core/console/console.hpp"

namespace {

volatile int zero = 0;
volatile int one = 1;
volatile int* volatile nowhere = nullptr;

// Deep enough to run out of any stack (the depth is never reached).
int recurse(long long depth)
{
    volatile char room[4096];
    room[0] = static_cast<char>(depth);
    if (depth > (1LL << 40)) {
        return room[0];
    }
    return recurse(depth + 1) + room[0];
}

// A page of a file mapped and the file cut under it: touching it is a bus error.
void bus_error()
{
#ifndef _WIN32
    std::FILE* file = std::tmpfile();
    if (!file || ::ftruncate(fileno(file), 4096) != 0) {
        return;
    }
    void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(file), 0);
    if (page == MAP_FAILED || ::ftruncate(fileno(file), 0) != 0) {
        return;
    }
    *static_cast<volatile char*>(page) = 1;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string how = argc > 1 ? argv[1] : "segv";
    zedul::con::set_text_colour(zedul::con::blue);
    zedul::con::clear_screen();
    zedul::con::print("\n   Prova di caduta: " + how + "\n\n   Un numero: ");
    if (!zedul::con::read_int()) {
        return 0;
    }
    zedul::con::print("\n   Cado.");
    zedul::con::flush();
    if (how == "segv") {
        *nowhere = 1;
    } else if (how == "stack_overflow") {
        return recurse(0);
    } else if (how == "fpe") {
        const int a = one;
        const int b = zero;
        return a / b;
    } else if (how == "ill") {
        __builtin_trap();
    } else if (how == "bus") {
        bus_error();
    } else if (how == "abort") {
        std::abort();
    } else if (how == "bad_alloc") {
        throw std::bad_alloc();
    } else if (how == "exception") {
        throw std::runtime_error("prova");
    }
    return 3;  // not fallen
}
