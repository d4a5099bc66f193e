#pragma once
// A libFuzzer-style entry over every plaza wire decoder (the plaza stream fuzz target calls it).
// The first byte picks a record, the rest of the input is its body. Besides "never read outside
// the body" (the sanitizers' part) it aborts when:
// - a fixed record decodes other than exactly when the body holds its wire size, or re-encodes
//   into anything but the first kSize bytes of the body;
// - a variable record, once decoded, does not re-encode into a body that decodes again into the
//   same bytes, within the packet limit.

#include <cstddef>
#include <cstdint>

// Always returns 0, as LLVMFuzzerTestOneInput does.
int plazaWireFuzzOne(const uint8_t* data, size_t size);

namespace plaza::wire {
size_t plazaWireFuzzRecordCount();
}  // namespace plaza::wire
