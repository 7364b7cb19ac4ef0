// The journal's reader and the fight's replay under libFuzzer:
//   bash tools/test --fuzz [SECONDS]
#include <cstddef>
#include <cstdint>

#include "journal_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zedul::fight::fuzzing::play_journal(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
