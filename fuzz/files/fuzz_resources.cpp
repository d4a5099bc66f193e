// libFuzzer target: see FileFormatFuzz.h.

#include <cstddef>
#include <cstdint>

#include "fuzz/files/FileFormatFuzz.h"

// Passes libFuzzer's input to resourceOne and returns its result, 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return filefuzz::resourceOne(data, size); }
