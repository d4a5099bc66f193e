#pragma once
// One client connection as the room service follows it, from its first packet to its close.

#include <array>
#include <cstdint>
#include <string>

#include "server/game/Clock.h"
#include "server/game/Tile.h"
#include "server/room/FloodGuard.h"
#include "server/room/Transport.h"
#include "server/store/Records.h"

namespace server::room {

enum class Stage {
    Fresh,           // nothing received yet
    RoomAsked,       // get-room answered, the logon is due
    Authenticating,  // the store checks the credentials
    LoggedOn,        // known user, no seat
    Entering,        // create or join waits for the store
    Seated,          // holds a chair in a room
    Refused,         // told why it cannot go on; closed after a grace period
};

struct Session {
    ConnId conn = 0;
    Stage stage = Stage::Fresh;
    std::string peer;
    std::array<std::uint8_t, 4> address{};  // IPv4, first octet first; zeros when unknown
    std::uint32_t claimedUser = 0;          // the user id of get-room, checked against the logon
    std::uint32_t askedRoom = 0;            // the room number of get-room (0: none asked)
    bool cameByGetRoom = false;             // get-room came first: the room's server is told after the logon
    std::string host;                       // the peer's address without its port
    std::uint32_t userId = 0;               // set once authenticated
    store::UserRecord user;
    std::uint32_t roomNumber = 0;  // Seated
    game::Chair chair = game::kNoChair;
    bool atTable = false;  // entered the table: follows its messages
    bool gotPacket = false;
    bool closing = false;
    game::Millis openedAt{0};
    game::Millis lastReceive{0};
    game::Millis lastProbe{0};
    game::Millis closeAt{0};
    FloodGuard flood;
    int strikes = 0;
};

// The IPv4 address of a peer text "a.b.c.d:port" (or "::ffff:a.b.c.d:port"); zeros otherwise.
std::array<std::uint8_t, 4> ipv4Of(const std::string& peer);

}  // namespace server::room
