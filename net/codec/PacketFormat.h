#pragma once
// The framed packet of both TCP links: an 8-byte header (data kind, check code, size, main and
// sub command), then the body. Every multi-byte field is little-endian.

#include <cstddef>
#include <cstdint>

namespace net::codec {

inline constexpr uint8_t kDataKind = 0x66;
inline constexpr size_t kHeaderSize = 8;
// The client's first packet carries its initial rolling key, in clear, at offset 8.
inline constexpr size_t kKeyFieldSize = 4;
// A packet built for sending lives in a buffer of this size.
inline constexpr size_t kPacketBufferSize = 8192;
// The largest body a send buffer holds (header and key included in the buffer).
inline constexpr size_t kMaxBufferedBody = kPacketBufferSize - kHeaderSize - kKeyFieldSize;
// A received packet is accepted only with a size field in [kHeaderSize, kMaxPacketSize].
inline constexpr size_t kMaxPacketSize = 8184;
// The largest body a receiver accepts: senders refuse longer ones rather than send packets the
// other side must discard.
inline constexpr size_t kMaxBody = kMaxPacketSize - kHeaderSize;
inline constexpr size_t kMaxFirstBody = kMaxBody - kKeyFieldSize;
// One raw read from a socket takes at most this many bytes.
inline constexpr size_t kRawReadSize = 8192;
// The buffer that joins raw chunks into packets (and the client's parse buffer).
inline constexpr size_t kStreamBufferSize = 81920;

// Keep-alive probe: main 0, sub 1, empty; answered with the same packet.
inline constexpr uint16_t kKeepAliveMain = 0;
inline constexpr uint16_t kKeepAliveSub = 1;

inline uint16_t loadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t loadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void storeLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The header fields of a packet (as they stand in the bytes: commands are scrambled on the wire).
struct PacketHeader {
    uint8_t dataKind = 0;
    uint8_t checkCode = 0;
    uint16_t size = 0;
    uint16_t mainCmd = 0;
    uint16_t subCmd = 0;
};

// Reads a header from at least kHeaderSize bytes.
inline PacketHeader readHeader(const uint8_t* p) {
    return PacketHeader{p[0], p[1], loadLe16(p + 2), loadLe16(p + 4), loadLe16(p + 6)};
}

}  // namespace net::codec
