#pragma once
// One packet to send or one raw chunk received: a fixed 8,192-byte buffer and the bytes in use.
// Created on either thread; whoever takes it from a queue owns its one reference.

#include <cstddef>
#include <cstdint>

#include "engine/Ref.h"
#include "net/codec/PacketFormat.h"

class BQT_SocketData : public eng::Ref {
  public:
    static constexpr size_t kCapacity = net::codec::kPacketBufferSize;

    // A copy of data[0, length); nullptr when length exceeds the capacity. The caller owns it.
    static BQT_SocketData* createWithNoAutoRelease(const void* data, size_t length);

    uint8_t* getData() { return data_; }
    const uint8_t* getData() const { return data_; }
    uint32_t getLength() const { return length_; }

  private:
    BQT_SocketData() = default;

    uint8_t data_[kCapacity];
    uint32_t length_ = 0;
};
