// libFuzzer target: arbitrary byte streams through both ends' reassembly, unscrambling and
// dispatch (see StreamFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/net/StreamFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (netStreamFuzzOne(data, size) != 0) __builtin_trap();
    return 0;
}
