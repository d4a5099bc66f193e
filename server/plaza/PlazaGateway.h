#pragma once
// The store as the plaza service uses it. Every call is asynchronous: its answer comes back on
// the service's own thread, later, never from inside the call.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/store/Records.h"
#include "server/store/Result.h"

namespace server::plaza {

// Operator switches the plaza sends after a logon (store settings, see PlazaService.h).
struct PlazaSwitches {
    bool payInApp = false;
    bool featureSwitch = false;
    bool voiceChat = false;
};

// Everything the answer to a logon lists.
struct PlazaListing {
    std::vector<store::GameKindRecord> kinds;
    std::vector<store::GameServerRecord> servers;  // those that reported lately
    bool seated = false;                           // the user belongs to an open room
    PlazaSwitches switches;
};

class PlazaGateway {
  public:
    using UserDone = std::function<void(store::Result<store::UserRecord>)>;

    virtual ~PlazaGateway() = default;
    // A login secret issued by the web service; BadPassword when wrong, expired or unknown.
    virtual void checkLoginSecret(std::uint32_t userId, std::string secret, UserDone done) = 0;
    // A new guest under `account` (UTF-8) whose password is `digest`; Conflict for a taken name.
    virtual void registerGuest(std::string account, std::string digest, store::UserRecord profile,
                               UserDone done) = 0;
    // NotFound for an unknown account, BadPassword for a wrong digest.
    virtual void guestLogon(std::string account, std::string digest, UserDone done) = 0;
    // Kinds, servers reported within `freshSeconds`, whether the user holds a seat, the switches
    // (settings missing from the store take `defaults`).
    virtual void listing(std::uint32_t userId, std::int64_t freshSeconds, PlazaSwitches defaults,
                         std::function<void(store::Result<PlazaListing>)> done) = 0;
};

}  // namespace server::plaza
