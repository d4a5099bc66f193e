#pragma once
// The dispatcher interface that receives every verified packet of a connection.

#include <cstdint>

// A packet's (main command, sub command) pair.
struct _CMD_Command {
    uint16_t wMainCmdID = 0;
    uint16_t wSubCmdID = 0;

    // As one 32-bit value: the main command in the low half.
    uint32_t packed() const {
        return static_cast<uint32_t>(wMainCmdID) | static_cast<uint32_t>(wSubCmdID) << 16;
    }
    static _CMD_Command fromPacked(uint32_t v) {
        return _CMD_Command{static_cast<uint16_t>(v & 0xFFFF), static_cast<uint16_t>(v >> 16)};
    }
};

class ClientReponseDelegate {
  public:
    virtual ~ClientReponseDelegate() = default;
    // Main thread. The body holds exactly `length` bytes and is valid only during the call.
    virtual bool OnEventTCPSocketReadWithCommand(_CMD_Command command, void* body, uint16_t length) = 0;
};
