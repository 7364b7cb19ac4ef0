// The journal's reader and the fight's replay under libFuzzer, by one
// program and by two on one journal:
//   bash tools/test --fuzz [SECONDS]
#include <cstddef>
#include <cstdint>

#include "journal_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zedul::fight::fuzzing::play_journal(bytes);
    zedul::fight::fuzzing::play_two(bytes);
    return 0;
}
