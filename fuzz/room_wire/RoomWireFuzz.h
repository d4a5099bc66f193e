#pragma once
// A libFuzzer-style entry over every room wire decoder (not a fuzzer binary: fuzz_room_wire and a
// test call it). The first byte picks a record, the rest of the input is its body.
//
// Besides "never read outside the body" (checked by the sanitizers) it checks, and aborts when one
// fails:
// - a fixed record decodes exactly when the body holds at least its wire size, and re-encoding the
//   decoded record gives back the first kSize bytes of the body;
// - a variable record, once decoded, re-encodes into a body that decodes again and re-encodes into
//   the same bytes, within the packet limit (kMaxBodySize).

#include <cstddef>
#include <cstdint>

// Always returns 0, as LLVMFuzzerTestOneInput does.
int roomWireFuzzOne(const uint8_t* data, size_t size);

namespace room::wire {
// The number of records the first byte chooses among (data[0] % count).
size_t roomWireFuzzRecordCount();
}  // namespace room::wire
