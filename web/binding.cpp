// The functions the page calls, in C so that the compiled module exports
// them by name. A request comes as bytes and their count, put by the page
// into memory it took with malloc: a NUL in it (a name typed with one) is
// a byte like the others, for the core to refuse. Each reply is JSON,
// valid until the next call, its size given by zedul_reply_size.
//
// A request the core cannot carry out, for an allocation it could not
// make (std::bad_alloc once the memory can grow no more), is caught by the
// page, not here: catching in the core would weigh on the page and on its
// first result. What it had begun may be left half done, so the page
// makes the core again from the files it kept (page/app.js, call).
#include <string>
#include <string_view>

#include "web/requests/consult.hpp"
#include "web/requests/fight.hpp"

namespace {

std::string reply;


std::string_view bytes(const char* data, std::size_t size)
{
    return data == nullptr ? std::string_view() : std::string_view(data, size);
}

}  // namespace

extern "C" {

// Every choice the page offers.
const char* zedul_menu()
{
    reply = zedul::web::menu();
    return reply.c_str();
}

// A consultation line with its answers, resolved (see web/requests/consult.hpp).
const char* zedul_consult(const char* line, std::size_t size)
{
    reply = zedul::web::consult(bytes(line, size));
    return reply.c_str();
}

// A request of the fight and the journal (see web/requests/fight.hpp).
const char* zedul_fight(const char* request, std::size_t size)
{
    reply = zedul::web::fight(bytes(request, size));
    return reply.c_str();
}

// The size in bytes of the last reply.
std::size_t zedul_reply_size()
{
    return reply.size();
}

}  // extern "C"
