#pragma once
// A libFuzzer-style entry over the service's envelope reader and answer writer (not a fuzzer
// binary: fuzz/server_web and a test call it). The input is read as a request envelope; besides
// "never crash" (and the sanitizers' checks) it aborts the process when
// - a request is accepted with an empty operation or parameter name, or a value that is not
//   UTF-8;
// - the text of an accepted request, written into an answer, does not come back out of that
//   answer (read by position, as the client reads it) as the same text;
// - a fault written with the input as its text is not a well-formed envelope.

#include <cstddef>
#include <cstdint>

namespace server::web {

// Always returns 0, as LLVMFuzzerTestOneInput does.
int soapEnvelopeFuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace server::web
