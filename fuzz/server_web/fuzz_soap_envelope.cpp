// libFuzzer target: arbitrary bytes as SOAP request envelopes against the service's reader and
// answer writer (see fuzz/server_web/SoapFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/server_web/SoapFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return server::web::soapEnvelopeFuzzOne(data, size);
}
