// libFuzzer target: SOAP answers and result texts through the web client's completion, result
// extraction, dispatch and answer handlers (see WebAnswerFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/web/WebAnswerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (webAnswerFuzzOne(data, size) != 0) __builtin_trap();
    return 0;
}
