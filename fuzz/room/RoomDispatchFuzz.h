#pragma once
// The fuzz entry over the room dispatcher: scripted server messages, handed to the dispatcher
// directly or carried through the transport's codecs (server encode, client reassembly and
// unscrambling, possibly corrupted on the way), so that every body reaches the record decoders.
// Shared by the libFuzzer target and an ordinary test.
//
// Besides "never read outside a body" (the sanitizers' part) it checks, against its own copy of the
// message table, that a record reaches a route only when its body met the length rule (and, for the
// scene, the latest scene-configuration status), that a routed record is left with no
// reference beyond those its keepers hold once it was handled, and that converted texts stay within their fields.

#include <cstddef>
#include <cstdint>

// 0 when every invariant held, 1 when one broke.
//
// Input: one mode byte (bit 0: through the transport), then messages. A message is a flags byte
// (direct: bit 0 another game kind than 106, bit 1 no table; transport: bit 7 corrupt a byte, bit 6
// split the packet), a pick byte (below 2 x the known pairs: pair pick % count, otherwise a raw
// main, sub and length follow), a shape byte (known pairs: 0 the rule's size, 1 one byte less, 2 one
// more, 3 a length that follows) and the body.
int roomDispatchFuzzOne(const uint8_t* data, size_t size);

// The number of known (main, sub) pairs, the first pick of a pair (the count when it is not known),
// and the body size a pick and shape (0-2) script.
size_t roomDispatchFuzzPairCount();
size_t roomDispatchFuzzFindPair(uint16_t mainCmd, uint16_t subCmd);
size_t roomDispatchFuzzBodySize(uint8_t pick, uint8_t shape);
