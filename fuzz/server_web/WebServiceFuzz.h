#pragma once
// A libFuzzer-style entry over everything the web service answers (not a fuzzer binary:
// fuzz/server_web and a test call it), without HTTP: WebService::handle on a fresh store copied
// from a prepared one (four players with room cards, a finished match with two rounds and a
// playback code, the shop's products) and an empty file folder. The input is a program of
// requests: raw requests to any path with any method, type and body; SOAP operations with their
// parameters filled from the input or from what the store holds (so the handlers get past the
// sign-in); payment confirmations and Alipay notifications, signed or not; avatar and voice
// uploads and downloads; the clock moving on.
//
// Besides "never crash" (and the sanitizers' checks) the process aborts when
// - an answer has no content type, or a status outside 200..599;
// - the store fails (HTTP 503, or a SOAP answer with Retcode -1): the input reached SQL the
//   store did not expect;
// - a SOAP answer with status 200 is not an envelope whose result is a JSON object with an
//   integer Retcode;
// - a player's room cards go below zero, or change on a payment whose signature was wrong.

#include <cstddef>
#include <cstdint>

namespace server::web {

// Always returns 0, as LLVMFuzzerTestOneInput does.
int webServiceFuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace server::web
