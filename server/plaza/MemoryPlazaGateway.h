#pragma once
// The plaza's store in memory, for the service's tests and the fuzz harness. Answers wait in a
// queue until runPending(), so that they come later than the call, as the real store's do.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "server/plaza/PlazaGateway.h"

namespace server::plaza {

class MemoryPlazaGateway final : public PlazaGateway {
  public:
    void checkLoginSecret(std::uint32_t userId, std::string secret, UserDone done) override;
    void registerGuest(std::string account, std::string digest, store::UserRecord profile,
                       UserDone done) override;
    void guestLogon(std::string account, std::string digest, UserDone done) override;
    void listing(std::uint32_t userId, std::int64_t freshSeconds, PlazaSwitches defaults,
                 std::function<void(store::Result<PlazaListing>)> done) override;

    // Runs the waiting answers (and those they cause); how many ran.
    size_t runPending();
    size_t pending() const { return queue_.size(); }

    // --- What the store holds ---
    std::map<std::uint32_t, store::UserRecord> users;
    std::map<std::uint32_t, std::string> secrets;  // user -> his current login secret
    struct Guest {
        std::uint32_t userId;
        std::string digest;
    };
    std::map<std::string, Guest> guests;  // account -> guest
    std::vector<store::GameKindRecord> kinds;
    std::vector<store::GameServerRecord> servers;
    std::set<std::uint32_t> seated;
    std::map<std::string, std::string> settings;
    // When set, every call answers Error.
    bool failing = false;
    std::uint32_t nextUserId = 5000001;

  private:
    void later(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
    std::deque<std::function<void()>> queue_;
};

}  // namespace server::plaza
