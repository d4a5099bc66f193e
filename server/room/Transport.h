#pragma once
// How the room service reaches its connections. The server loop implements it for sockets; the
// fuzz harness records what would go out.

#include <cstddef>
#include <cstdint>

namespace server::room {

using ConnId = std::uint64_t;

class Transport {
  public:
    virtual ~Transport() = default;
    // Queues one packet; false when it cannot go out (connection gone, closing, output full).
    virtual bool send(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
                      std::size_t length) = 0;
    // Closes after the queued output; the service hears of it through its onClose later, never
    // from inside this call.
    virtual void close(ConnId conn) = 0;
};

}  // namespace server::room
