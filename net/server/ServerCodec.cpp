/*
 * Turns a client's byte stream into verified packets and builds the packets for the way back.
 * receive feeds the reassembler, whose Frames adapter calls onFrame for each frame; that takes the
 * key from the first packet, unscrambles a copy and passes it to the sink. encode works only once
 * that key is known. A fault recorded in fault_ is final, and receive then takes no more input.
 */
#include "net/server/ServerCodec.h"

#include <cstring>

#include "net/codec/FrameDecoder.h"
#include "net/codec/PacketFormat.h"

namespace net::server {

using namespace net::codec;

const char* toString(StreamFault fault) {
    switch (fault) {
        case StreamFault::None:
            return "none";
        case StreamFault::LostFraming:
            return "lost framing";
        case StreamFault::BadFirstPacket:
            return "bad first packet";
        case StreamFault::TooManyBadPackets:
            return "too many bad packets";
    }
    return "?";
}

const char* toString(EncodeStatus status) {
    switch (status) {
        case EncodeStatus::Ok:
            return "ok";
        case EncodeStatus::NoKey:
            return "no key yet";
        case EncodeStatus::TooLong:
            return "body too long";
    }
    return "?";
}

class ServerCodec::Frames final : public FrameSink {
  public:
    Frames(ServerCodec& codec, PacketSink& sink) : codec_(codec), sink_(sink) {}
    bool onFrame(const uint8_t* frame, size_t size) override { return codec_.onFrame(frame, size, sink_); }
    void onStreamReset() override {
        ++codec_.stats_.resets;
        codec_.fault_ = StreamFault::LostFraming;
    }

  private:
    ServerCodec& codec_;
    PacketSink& sink_;
};

ServerCodec::ServerCodec(unsigned maxBadPackets)
    : stream_(kStreamBufferSize), maxBadPackets_(maxBadPackets) {}

StreamFault ServerCodec::receive(const uint8_t* data, size_t length, PacketSink& sink) {
    if (fault_ != StreamFault::None) return fault_;
    Frames frames(*this, sink);
    stream_.feed(data, length, frames);
    if (fault_ != StreamFault::None) stream_.clear();
    return fault_;
}

bool ServerCodec::badPacket() {
    // The count covers the whole connection and good packets do not reset it: with a limit of 3,
    // two bad packets are tolerated and the third ends the stream.
    ++badPackets_;
    if (maxBadPackets_ != 0 && badPackets_ >= maxBadPackets_) {
        fault_ = StreamFault::TooManyBadPackets;
        return false;
    }
    return true;
}

bool ServerCodec::onFrame(const uint8_t* frame, size_t size, PacketSink& sink) {
    // After a reset the reassembler goes on with input it has not yet taken, so frames can still
    // arrive once the fault is set.
    if (fault_ != StreamFault::None) return false;
    uint8_t work[kPacketBufferSize];
    const FrameVerdict check = checkFrame(frame, size);
    const bool first = !hasKey_;
    if (first) {
        if (check != FrameVerdict::Accepted || size < kHeaderSize + kKeyFieldSize) {
            ++stats_.discarded;
            fault_ = StreamFault::BadFirstPacket;
            return false;
        }
        clientKey_ = loadLe32(frame + kHeaderSize);
        std::memcpy(work, frame, kHeaderSize);
        // Closes the gap left by the key, which is not part of the scrambled bytes: a 20-byte
        // first packet becomes 16 bytes, the header and 8 of body.
        std::memcpy(work + kHeaderSize, frame + kHeaderSize + kKeyFieldSize,
                    size - kHeaderSize - kKeyFieldSize);
        size -= kKeyFieldSize;
        // Both directions start from the same key and index 0, then advance separately.
        recv_ = CipherState{0, clientKey_};
        send_ = CipherState{0, clientKey_};
        hasKey_ = true;
    } else {
        if (check != FrameVerdict::Accepted) {
            ++stats_.discarded;
            return badPacket();
        }
        std::memcpy(work, frame, size);
    }
    Packet packet;
    if (unscrambleFrame(work, size, recv_, packet) != FrameVerdict::Accepted) {
        ++stats_.badChecks;
        if (first) {
            // A wrong check code here means the key itself cannot be trusted.
            hasKey_ = false;
            fault_ = StreamFault::BadFirstPacket;
            return false;
        }
        return badPacket();
    }
    ++stats_.packets;
    return sink.onPacket(packet.mainCmd, packet.subCmd, packet.body, packet.bodyLength);
}

EncodeStatus ServerCodec::encode(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length,
                                 std::vector<uint8_t>& out) {
    if (!hasKey_) return EncodeStatus::NoKey;
    // A null body with a nonzero length also reports TooLong. Refusing before the resize leaves
    // `out` and send_ as they were.
    if (length > kMaxBody || (length > 0 && !body)) return EncodeStatus::TooLong;
    const size_t start = out.size();
    const size_t size = kHeaderSize + length;
    out.resize(start + size);
    // Taken after the resize, which may move the storage.
    uint8_t* p = out.data() + start;
    storeLe16(p + 4, mainCmd);
    storeLe16(p + 6, subCmd);
    if (length) std::memcpy(p + kHeaderSize, body, length);
    // Moves send_ on, so packets must reach the client in the order they were encoded.
    EncryptBuffer(p, size, send_);
    return EncodeStatus::Ok;
}

}  // namespace net::server
