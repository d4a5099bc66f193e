#pragma once
// How the room service reaches its connections. The server loop implements it for sockets; the
// fuzz harness records what would go out.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace server::room {

using ConnId = std::uint64_t;
class RoomService;

class Transport {
  public:
    virtual ~Transport() = default;
    // Queues one packet; false when it cannot go out (connection gone, closing, output full).
    virtual bool send(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
                      std::size_t length) = 0;
    // Closes after the queued output; the service hears of it through its onClose later, never
    // from inside this call.
    virtual void close(ConnId conn) = 0;

    // With several loop threads (ServiceOptions::threads above 1) only:
    // Moves the connection, its stream and queued output, to loop thread `thread`, where
    // `arrive` then runs with that thread's service: arrived is false when the connection
    // closed on the way (it is then nobody's). Called never from inside onClose.
    virtual void handOver(ConnId conn, int thread, std::function<void(RoomService&, bool arrived)> arrive) {
        (void)conn;
        (void)thread;
        (void)arrive;
    }
    // Runs fn on loop thread `thread` with its service.
    virtual void runOn(int thread, std::function<void(RoomService&)> fn) {
        (void)thread;
        (void)fn;
    }
};

}  // namespace server::room
