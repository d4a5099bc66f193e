/*
 * Validates a frame's size and kind, then unscrambles it and reads its header. checkFrame() runs
 * first because it leaves the cipher state alone, whereas unscrambling advances it.
 */
#include "net/codec/FrameDecoder.h"

#include "net/codec/PacketFormat.h"

namespace net::codec {

FrameVerdict checkFrame(const uint8_t* frame, size_t size) {
    if (size < kHeaderSize || size > kMaxPacketSize) return FrameVerdict::BadSize;
    if (frame[0] != kDataKind) return FrameVerdict::BadKind;
    return FrameVerdict::Accepted;
}

FrameVerdict unscrambleFrame(uint8_t* work, size_t size, CipherState& state, Packet& out) {
    if (size < kHeaderSize || size > kMaxPacketSize) return FrameVerdict::BadSize;
    // On failure out keeps its previous contents, so callers must test the verdict first.
    if (!CrevasseBuffer(work, size, state)) return FrameVerdict::BadCheck;
    out.mainCmd = loadLe16(work + 4);
    out.subCmd = loadLe16(work + 6);
    out.body = work + kHeaderSize;
    // The size check above keeps this in range: 8,184 bytes give a body of 8,176.
    out.bodyLength = static_cast<uint16_t>(size - kHeaderSize);
    return FrameVerdict::Accepted;
}

}  // namespace net::codec
