#pragma once
// The fuzz entry over both ends' receive paths: raw byte streams through the client's and the
// server's reassembly, unscrambling and dispatch, and scripted conversations whose packets may be
// corrupted on the way. Shared by the libFuzzer target and an ordinary test.

#include <cstddef>
#include <cstdint>

// 0 when every invariant held; 1 when one broke (a packet lost or altered without corruption,
// a body of the wrong length, a packet after the server gave the stream up, ...).
int netStreamFuzzOne(const uint8_t* data, size_t size);
