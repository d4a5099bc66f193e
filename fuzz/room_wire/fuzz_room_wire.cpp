// libFuzzer target: every room wire decoder and its re-encoding (see RoomWireFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/room_wire/RoomWireFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return roomWireFuzzOne(data, size); }
