#pragma once
// The scrambler state of one client connection: it builds the packets the client sends and turns
// the byte stream from the server into verified packets. Plain data, no threads, no sockets.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "net/codec/FrameDecoder.h"
#include "net/codec/PacketFormat.h"
#include "net/codec/PacketSink.h"
#include "net/codec/Scrambler.h"
#include "net/codec/StreamReassembler.h"

namespace net::codec {

class ClientCodec {
  public:
    ClientCodec();
    ClientCodec(const ClientCodec&) = delete;
    ClientCodec& operator=(const ClientCodec&) = delete;

    // Where the first packet's initial key comes from (tests pin it; default makeInitialKey).
    void setKeySource(std::function<uint32_t()> source) { keySource_ = std::move(source); }
    // How bad size fields are handled (the room link's rule unless set; see SizeFieldRule).
    void setSizeFieldRule(SizeFieldRule rule) { stream_.setRule(rule); }
    SizeFieldRule sizeFieldRule() const { return stream_.rule(); }

    // Largest body the next packet may carry: the first one also carries the key, and the
    // server accepts no packet above 8,184 bytes.
    size_t maxBody() const { return sendSequence_ == 0 ? kMaxFirstBody : kMaxBody; }

    // Builds and scrambles one packet into out (kPacketBufferSize bytes) and returns the number
    // of bytes to send; 0 (nothing changed) when the body is longer than maxBody(). The body must
    // not overlap out. The first
    // packet makes the initial key, which then seeds both directions, and carries it at offset 8.
    size_t encode(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length, uint8_t* out);

    // Reassembles one raw chunk and hands each verified packet to the sink: main command != 0 to
    // onPacket, the keep-alive probe (0, 1) to onKeepAlive; other main-0 packets are ignored.
    // Returns false when the sink asked to stop.
    bool receive(const uint8_t* chunk, size_t length, PacketSink& sink);

    uint32_t sendSequence() const { return sendSequence_; }
    uint32_t recvSequence() const { return recvSequence_; }
    uint32_t initialKey() const { return initialKey_; }
    const CipherState& sendState() const { return send_; }
    const CipherState& recvState() const { return recv_; }
    const StreamStats& stats() const { return stats_; }
    size_t bufferedBytes() const { return stream_.buffered(); }

  private:
    class Frames;
    bool onFrame(const uint8_t* frame, size_t size, PacketSink& sink);

    std::function<uint32_t()> keySource_;
    StreamReassembler stream_;
    std::unique_ptr<uint8_t[]> parse_;  // kStreamBufferSize bytes
    uint16_t parseFill_ = 0;
    uint32_t sendSequence_ = 0;
    uint32_t recvSequence_ = 0;
    uint32_t initialKey_ = 0;
    CipherState send_;
    CipherState recv_;
    StreamStats stats_;
};

}  // namespace net::codec
