#pragma once
// Where verified packets go, and the counters of what happened to the rest.

#include <cstdint>

namespace net::codec {

class PacketSink {
  public:
    virtual ~PacketSink() = default;
    // One verified packet; the body holds exactly `length` bytes and stays valid until the call
    // returns. Return false to leave the rest of the input unprocessed.
    virtual bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) = 0;
    // A keep-alive probe (main 0, sub 1) reached a client; the client answers it at once.
    virtual bool onKeepAlive() { return true; }
};

struct StreamStats {
    uint64_t packets = 0;     // handed to onPacket
    uint64_t keepAlives = 0;  // handed to onKeepAlive
    uint64_t ignored = 0;     // verified, but main 0 with a sub command other than 1 (client)
    uint64_t discarded = 0;   // wrong data kind or size out of range: keys untouched
    uint64_t badChecks = 0;   // unscrambled, check code failed: keys advanced
    uint64_t resets = 0;      // size field below 8: the whole buffer dropped
};

}  // namespace net::codec
