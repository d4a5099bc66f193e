// libFuzzer target: programs of requests against the whole web service on a store (see
// fuzz/server_web/WebServiceFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/server_web/WebServiceFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return server::web::webServiceFuzzOne(data, size);
}
