// libFuzzer entry for the replay text readers (hand text and play record).
#include "fuzz/replay/ReplayTextFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return replayTextFuzzOne(data, size);
}
