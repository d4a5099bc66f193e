#pragma once
// One private room held by this server: its number and rule, its four chairs and the match.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "room/wire/RoomRequests.h"
#include "server/game/MatchEngine.h"
#include "server/room/StoreGateway.h"
#include "server/room/Transport.h"
#include "server/store/Records.h"

namespace server::room {

// User status values of the user records (main 2).
namespace user_status {
inline constexpr std::uint8_t kLeave = 0;
inline constexpr std::uint8_t kFree = 1;
inline constexpr std::uint8_t kSit = 2;
inline constexpr std::uint8_t kReady = 3;
inline constexpr std::uint8_t kPlay = 5;
inline constexpr std::uint8_t kOffline = 6;
}  // namespace user_status

struct Seat {
    std::uint32_t userId = 0;
    store::UserRecord user;
    std::array<std::uint8_t, 4> address{};
    ConnId conn = 0;       // 0: nobody connected for this chair
    bool atTable = false;  // the connection entered the table and follows its messages
    bool bot = false;      // played by the server itself (BotSeats), never connected
};

struct Room {
    std::uint32_t number = 0;
    std::int64_t roomId = 0;
    std::uint32_t ownerId = 0;
    std::uint16_t tableId = 0;
    ::room::wire::RoomRule rule;
    std::unique_ptr<game::DealSource> deals;  // outlives the match, which holds a reference
    std::unique_ptr<game::MatchEngine> match;
    std::array<std::optional<Seat>, game::kChairs> seats;
    MatchRef record;      // the store's match, from the first hand on
    int roundsSaved = 0;  // rounds stored for the match: its hands, and those cut by a stop
    bool closed = false;  // the match is over: nothing is played any more
    // A hand cut short by the end of the match, still to be shown to the players.
    std::optional<game::HandResult> abortedHand;

    std::optional<game::Chair> chairOf(std::uint32_t userId) const;
    std::optional<game::Chair> freeChair() const;
    bool anyConnection() const;
    // The status value a chair shows to the others.
    std::uint8_t statusOf(game::Chair chair) const;
    // The status a player sees for himself: never offline (he is talking to us).
    std::uint8_t ownStatusOf(game::Chair chair) const;
};

}  // namespace server::room
