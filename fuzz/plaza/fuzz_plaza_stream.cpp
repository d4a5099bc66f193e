// libFuzzer target: the plaza stream on both ends (see PlazaStreamFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/plaza/PlazaStreamFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (plazaStreamFuzzOne(data, size) != 0) __builtin_trap();
    return 0;
}
