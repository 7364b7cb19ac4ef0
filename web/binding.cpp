// The functions the page calls, in C so that the compiled module exports
// them by name. Each gives its JSON reply as a C string that stays valid
// until the next call.
#include <string>

#include "web/consult.hpp"
#include "web/fight.hpp"

namespace {
std::string reply;
}  // namespace

extern "C" {

// Every choice the page offers.
const char* zedul_menu()
{
    reply = zedul::web::menu();
    return reply.c_str();
}

// A consultation line with its answers, resolved (see web/consult.hpp).
const char* zedul_consult(const char* line)
{
    reply = zedul::web::consult(line ? line : "");
    return reply.c_str();
}

// A request of the fight and the journal (see web/fight.hpp).
const char* zedul_fight(const char* request)
{
    reply = zedul::web::fight(request ? request : "");
    return reply.c_str();
}

}  // extern "C"
