/*
 * Turns commands into scrambled packets and stream bytes back into verified ones. Received chunks
 * go through the reassembler, whose frames come back through Frames to onFrame(), which checks,
 * unscrambles and passes them to the caller's sink. Each direction has its own rolling state, but
 * the first encode() seeds both, so a packet must be sent before received data can be unscrambled
 * with the right key.
 */
#include "net/codec/ClientCodec.h"

#include <cstring>

#include "net/codec/InitialKey.h"

namespace net::codec {

class ClientCodec::Frames final : public FrameSink {
  public:
    Frames(ClientCodec& codec, PacketSink& sink) : codec_(codec), sink_(sink) {}
    bool onFrame(const uint8_t* frame, size_t size) override { return codec_.onFrame(frame, size, sink_); }
    void onStreamReset() override { ++codec_.stats_.resets; }

  private:
    ClientCodec& codec_;
    PacketSink& sink_;
};

ClientCodec::ClientCodec()
    : keySource_(makeInitialKey), stream_(kStreamBufferSize), parse_(new uint8_t[kStreamBufferSize]) {
    stream_.reserveAll();
}

size_t ClientCodec::encode(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length, uint8_t* out) {
    if (!out || length > maxBody() || (length > 0 && !body)) return 0;
    size_t size = kHeaderSize + length;
    storeLe16(out + 4, mainCmd);
    storeLe16(out + 6, subCmd);
    if (length) std::memcpy(out + kHeaderSize, body, length);

    const bool first = sendSequence_ == 0;
    if (first) {
        initialKey_ = keySource_ ? keySource_() : makeInitialKey();
        send_.rollingKey = initialKey_;
        recv_.rollingKey = initialKey_;
    }
    // Scrambling comes before the key is inserted, so the key itself travels unscrambled. With a
    // 10-byte body, 18 bytes are scrambled, the body moves from offset 8 to 12, and the size field
    // is rewritten to 22.
    EncryptBuffer(out, size, send_);
    if (first) {
        std::memmove(out + kHeaderSize + kKeyFieldSize, out + kHeaderSize, length);
        storeLe32(out + kHeaderSize, initialKey_);
        size += kKeyFieldSize;
        storeLe16(out + 2, static_cast<uint16_t>(size));
    }
    ++sendSequence_;
    return size;
}

bool ClientCodec::receive(const uint8_t* chunk, size_t length, PacketSink& sink) {
    Frames frames(*this, sink);
    return stream_.feed(chunk, length, frames);
}

bool ClientCodec::onFrame(const uint8_t* frame, size_t size, PacketSink& sink) {
    // A rejected frame returns true, because false would stop the rest of the chunk.
    if (checkFrame(frame, size) != FrameVerdict::Accepted) {
        ++stats_.discarded;
        return true;
    }
    // Counts frames that reach the unscrambler, including those whose check code then fails.
    ++recvSequence_;
    parseFill_ = static_cast<uint16_t>(size);
    // Unscrambling works in place, so it gets a copy and the reassembler's bytes stay untouched.
    std::memcpy(parse_.get(), frame, parseFill_);
    Packet packet;
    if (unscrambleFrame(parse_.get(), parseFill_, recv_, packet) != FrameVerdict::Accepted) {
        ++stats_.badChecks;
        return true;
    }
    if (packet.mainCmd != 0) {
        ++stats_.packets;
        return sink.onPacket(packet.mainCmd, packet.subCmd, packet.body, packet.bodyLength);
    }
    if (packet.subCmd == kKeepAliveSub) {
        ++stats_.keepAlives;
        return sink.onKeepAlive();
    }
    ++stats_.ignored;
    return true;
}

}  // namespace net::codec
