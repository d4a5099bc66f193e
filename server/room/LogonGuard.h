#pragma once
// Limits on guessing: failed logons are counted per account and per address. A few are free;
// after them every attempt must wait, twice as long after each further attempt, up to a limit.
// An attempt is charged when it is let through (so a burst of guesses in flight counts at once)
// and the charge is taken back when the logon succeeds. Failures are forgotten after a quiet
// while. Pure logic on the game clock; one thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "server/game/Clock.h"

namespace server::room {

struct LogonLimits {
    int freePerAccount = 5;   // failures of one account before any wait
    int freePerAddress = 20;  // of one address (several players may share one)
    game::Millis firstWait{std::chrono::seconds(1)};
    game::Millis maxWait{std::chrono::minutes(5)};
    game::Millis forgetAfter{std::chrono::minutes(15)};
    std::size_t maxEntries = 100000;  // of each table; the oldest go first beyond it
};

class LogonGuard {
  public:
    explicit LogonGuard(LogonLimits limits = {}) : limits_(limits) {}

    // Zero when the attempt may be checked now (it is charged); otherwise how long the account
    // or the address must still wait (nothing is charged).
    game::Millis admit(std::uint32_t account, const std::string& address, game::Millis now);
    // The attempt was right: the account starts afresh, the address gets its charge back.
    void succeeded(std::uint32_t account, const std::string& address);
    // The attempt could not be checked (the store failed): its charge is taken back.
    void refund(std::uint32_t account, const std::string& address);
    // Drops what has been quiet long enough.
    void sweep(game::Millis now);
    std::size_t entries() const { return accounts_.size() + addresses_.size(); }

  private:
    struct Count {
        int charged = 0;
        game::Millis last{0};
    };
    game::Millis waitOf(const Count& c, int free, game::Millis now) const;
    template <typename Map>
    void trim(Map& map, game::Millis now);

    LogonLimits limits_;
    std::unordered_map<std::uint32_t, Count> accounts_;
    std::unordered_map<std::string, Count> addresses_;
};

// The address part of a peer text ("1.2.3.4:5678", "::1:5678", "[::1]:5678").
std::string hostOfPeer(const std::string& peer);

}  // namespace server::room
