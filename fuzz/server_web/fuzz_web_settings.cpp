// libFuzzer target: arbitrary bytes as the web service's settings file (see
// fuzz/server_web/WebSettingsFuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/server_web/WebSettingsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return server::web::webSettingsFuzzOne(data, size);
}
