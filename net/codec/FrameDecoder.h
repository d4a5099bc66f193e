#pragma once
// The checks and the unscrambling of one frame cut from the stream, shared by both ends.

#include <cstddef>
#include <cstdint>

#include "net/codec/Scrambler.h"

namespace net::codec {

enum class FrameVerdict {
    Accepted,
    BadKind,   // data kind is not 0x66: dropped, keys untouched
    BadSize,   // size outside [8, 8184]: dropped, keys untouched
    BadCheck,  // unscrambled, but the check code failed: keys advanced
};

struct Packet {
    uint16_t mainCmd = 0;
    uint16_t subCmd = 0;
    const uint8_t* body = nullptr;
    uint16_t bodyLength = 0;
};

// Data kind and size limits of a frame of `size` bytes (at least the header).
FrameVerdict checkFrame(const uint8_t* frame, size_t size);

// Unscrambles a frame that passed checkFrame, in place, and describes it in `out` (the body
// points into `work`). Returns Accepted or BadCheck.
FrameVerdict unscrambleFrame(uint8_t* work, size_t size, CipherState& state, Packet& out);

}  // namespace net::codec
