#pragma once
// How the plaza service reaches its connections: the server loop for sockets, a recorder in the
// tests and the fuzz harness.

#include <cstddef>
#include <cstdint>

namespace server::plaza {

using ConnId = std::uint64_t;

class PlazaTransport {
  public:
    virtual ~PlazaTransport() = default;
    // Queues one packet; false when it cannot go out (connection gone, closing, output full).
    virtual bool send(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
                      std::size_t length) = 0;
    // Closes after the queued output; the service hears of it through onClose, never from inside.
    virtual void close(ConnId conn) = 0;
};

}  // namespace server::plaza
