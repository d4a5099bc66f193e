// libFuzzer target: every plaza wire decoder and its re-encoding (see PlazaWireFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/plaza_wire/PlazaWireFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return plazaWireFuzzOne(data, size); }
