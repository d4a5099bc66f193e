// libFuzzer target: scripted room-server messages through the transport and the dispatcher (see
// RoomDispatchFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/room/RoomDispatchFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (roomDispatchFuzzOne(data, size) != 0) __builtin_trap();
    return 0;
}
