#pragma once
// Limits on guessing: failed logons are counted per account and per address. A few are free;
// after them every attempt must wait, twice as long after each further failure, up to a limit.
// Checks under way are capped too (a burst of guesses sent at once must not all be checked
// before the first failure is counted): beyond the cap an attempt is told to try again, which
// costs it nothing. A right logon clears its account; failures are forgotten after a quiet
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
    int checkingPerAccount = 2;   // checks of one account under way at once
    int checkingPerAddress = 64;  // of one address (players reconnecting together after a restart)
    game::Millis firstWait{std::chrono::seconds(1)};
    game::Millis maxWait{std::chrono::minutes(5)};
    game::Millis forgetAfter{std::chrono::minutes(15)};
    std::size_t maxEntries = 100000;  // of each table; the oldest go first beyond it
};

class LogonGuard {
  public:
    enum class Verdict {
        Go,    // check it (it is under way until failed, succeeded or abandoned)
        Wait,  // too many failures: `wait` says how long still
        Busy,  // too many checks under way: try again
    };
    struct Admission {
        Verdict verdict = Verdict::Go;
        game::Millis wait{0};
    };

    explicit LogonGuard(LogonLimits limits = {}) : limits_(limits) {}

    Admission admit(std::uint32_t account, const std::string& address, game::Millis now);
    // The outcome of an attempt that was let through.
    void failed(std::uint32_t account, const std::string& address, game::Millis now);
    void succeeded(std::uint32_t account, const std::string& address);
    // It could not be checked (the store failed): it counts for nothing.
    void abandoned(std::uint32_t account, const std::string& address);
    // Drops what has been quiet long enough.
    void sweep(game::Millis now);
    std::size_t entries() const { return accounts_.size() + addresses_.size(); }

  private:
    struct Count {
        int failures = 0;
        int checking = 0;
        game::Millis last{0};
    };
    game::Millis waitOf(const Count& c, int free, game::Millis now) const;
    template <typename Map>
    void trim(Map& map, game::Millis now);
    template <typename Map, typename Key>
    void settle(Map& map, const Key& key, bool failure, game::Millis now);

    LogonLimits limits_;
    std::unordered_map<std::uint32_t, Count> accounts_;
    std::unordered_map<std::string, Count> addresses_;
};

// The address part of a peer text ("1.2.3.4:5678", "::1:5678", "[::1]:5678").
std::string hostOfPeer(const std::string& peer);

}  // namespace server::room
