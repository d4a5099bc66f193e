// libFuzzer target: arbitrary client programs against a room service with a table in play (see
// fuzz/server_room/RoomServiceFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/server_room/RoomServiceFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return server::room::roomServiceFuzzOne(data, size);
}
