#pragma once
// What the room services of one server's loop threads share: the room in which each user holds
// a chair (so that his connection goes to the thread that owns that room), the thread and
// connection of each logged-on user's newest connection (so that a newer one on any thread cuts
// the older, and the online count is the server's), and the logon guard (guessing limits hold
// for the whole server). Every call takes a lock; the calls come with logons and seat changes,
// never with game packets. A service alone makes one of its own.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/room/LogonGuard.h"
#include "server/room/Transport.h"

namespace server::room {

class SharedDirectory {
  public:
    explicit SharedDirectory(LogonLimits limits = {}) : guard_(limits) {}

    // --- Chairs ---
    void seat(std::uint32_t userId, std::uint32_t roomNumber);
    // Forgets the user's chair when it is still the one in this room.
    void unseat(std::uint32_t userId, std::uint32_t roomNumber);
    std::optional<std::uint32_t> roomOf(std::uint32_t userId) const;

    // --- Logged-on users ---
    struct Online {
        int thread = 0;
        ConnId conn = 0;
    };
    // The user's newest connection is now this one; the one before, if any, is returned.
    std::optional<Online> claim(std::uint32_t userId, int thread, ConnId conn);
    // The connection moved to another thread; false (nothing changes) when it is no longer the
    // user's newest.
    bool moved(std::uint32_t userId, ConnId conn, int thread);
    // The connection closed (nothing when it is not the user's newest).
    void release(std::uint32_t userId, ConnId conn);
    std::size_t onlineCount() const;

    // --- The logon guard (see LogonGuard) ---
    LogonGuard::Admission admit(std::uint32_t account, const std::string& address, game::Millis now);
    void failed(std::uint32_t account, const std::string& address, game::Millis now);
    void succeeded(std::uint32_t account, const std::string& address);
    void abandoned(std::uint32_t account, const std::string& address);
    void sweep(game::Millis now);

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::uint32_t> seats_;
    std::unordered_map<std::uint32_t, Online> online_;
    LogonGuard guard_;
};

}  // namespace server::room
