#pragma once
// The client's initial rolling key. It travels in clear, so it only has to be unpredictable.

#include <cstdint>

namespace net::codec {

// Fills 16 random bytes (the kernel's generator; the clock if that fails).
void CreateGuid(uint8_t out[16]);

// A fresh key: a random identifier and the millisecond clock folded through the mixing step.
uint32_t makeInitialKey();

}  // namespace net::codec
