#pragma once
// The server's side of one client connection: it learns the client's initial key from the first
// packet, unscrambles what the client sends and scrambles what the server sends so that the
// client's receive path accepts it. Same reassembly rules and size limits as the client.
//
// Trust: the stream is given up (and the caller should drop the connection) when its framing is
// lost (a size field below 8), when the first packet cannot carry a key or fails its check code
// (the key is then unknown), or when `maxBadPackets` later packets were discarded or failed
// their check code.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/codec/PacketSink.h"
#include "net/codec/Scrambler.h"
#include "net/codec/StreamReassembler.h"

namespace net::server {

enum class StreamFault {
    None,
    LostFraming,        // a size field below 8
    BadFirstPacket,     // first packet: wrong kind, size out of range, no room for the key, or bad check
    TooManyBadPackets,  // maxBadPackets packets with a wrong kind, size or check code
};

enum class EncodeStatus {
    Ok,
    NoKey,    // the client's first packet has not arrived: its receive key is not known yet
    TooLong,  // the body is longer than the client accepts (8,176 bytes)
};

const char* toString(StreamFault fault);
const char* toString(EncodeStatus status);

class ServerCodec {
  public:
    // 0 disables the bad-packet limit.
    explicit ServerCodec(unsigned maxBadPackets = 3);

    // Feeds bytes from the client; every verified packet goes to sink.onPacket, keep-alive answers
    // (main 0) included. Once a fault is returned, all later input is ignored.
    StreamFault receive(const uint8_t* data, size_t length, codec::PacketSink& sink);

    // Appends one scrambled packet for the client to `out`. Nothing changes unless it returns Ok.
    EncodeStatus encode(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length,
                        std::vector<uint8_t>& out);

    bool hasKey() const { return hasKey_; }
    uint32_t clientKey() const { return clientKey_; }
    StreamFault fault() const { return fault_; }
    const codec::StreamStats& stats() const { return stats_; }
    size_t bufferedBytes() const { return stream_.buffered(); }

  private:
    class Frames;
    bool onFrame(const uint8_t* frame, size_t size, codec::PacketSink& sink);
    bool badPacket();

    codec::StreamReassembler stream_;
    codec::CipherState recv_;  // the client's send direction
    codec::CipherState send_;  // the client's receive direction
    uint32_t clientKey_ = 0;
    bool hasKey_ = false;
    unsigned maxBadPackets_;
    unsigned badPackets_ = 0;
    StreamFault fault_ = StreamFault::None;
    codec::StreamStats stats_;
};

}  // namespace net::server
