#pragma once
// A libFuzzer-style entry over the web service's settings file reader (not a fuzzer binary:
// fuzz/server_web and a test call it). The input is the file. Besides "never crash" (and the
// sanitizers' checks) it aborts when a file is accepted with a number outside its range or an
// empty credential or key, or refused without a reason.

#include <cstddef>
#include <cstdint>

namespace server::web {

// Always returns 0, as LLVMFuzzerTestOneInput does.
int webSettingsFuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace server::web
