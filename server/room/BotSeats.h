#pragma once
// Seats the room server plays itself (development servers started with --bots, and tests): the
// empty chairs of a room waiting for players are filled after a delay, and every chair a bot
// holds is played on the service's clock with a short think delay. A bot decides only from the
// scene of its own chair (game::BotPolicy), the view a person sitting there would have.
//
// Bot seats are not room members in the store (they have no account); their user ids lie in a
// range no account uses, and the hands and totals are stored under those ids and names.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "server/game/BotPolicy.h"
#include "server/game/Clock.h"
#include "server/room/Room.h"

namespace server::room {

struct BotOptions {
    bool enabled = false;
    // How long a room waits for people before its empty chairs get bots.
    game::Millis fillAfter{std::chrono::seconds(3)};
    // How long a bot "thinks" before each move.
    game::Millis think{std::chrono::milliseconds(700)};
    // Users whose own seats a bot plays as well (a development setting and tests: a match of four
    // bots watched through one connection). Their connection still follows the table.
    std::set<std::uint32_t> playFor;
    // Seeds the bots' choices (each chair's policy gets seed + room number and chair).
    std::uint64_t seed = 1;
};

inline constexpr std::uint32_t kFirstBotUser = 0xF0000000u;
bool isBotUser(std::uint32_t userId);

class BotSeats {
  public:
    explicit BotSeats(BotOptions options) : options_(std::move(options)) {}

    bool enabled() const { return options_.enabled || !options_.playFor.empty(); }

    // Fills the room's empty chairs once it has waited long enough; the chairs filled.
    std::vector<game::Chair> fill(Room& room, game::Millis now);
    // Makes the one move of a bot chair that is due, if any; true when something was done (the
    // caller delivers the match's events and asks again).
    bool step(Room& room, game::Millis now);
    void forget(std::uint32_t roomNumber) { rooms_.erase(roomNumber); }

  private:
    struct RoomBots {
        std::optional<game::Millis> waitingSince;
        std::array<std::optional<game::Millis>, game::kChairs> due;
        std::array<std::optional<game::BotPolicy>, game::kChairs> policy;
    };
    bool drives(const Room& room, game::Chair chair) const;
    // What the chair has to do now; false when nothing.
    bool needsMove(const Room& room, game::Chair chair) const;
    void move(Room& room, RoomBots& bots, game::Chair chair);
    game::BotPolicy& policyOf(const Room& room, RoomBots& bots, game::Chair chair);

    BotOptions options_;
    std::map<std::uint32_t, RoomBots> rooms_;
};

// The record of the bot in a chair of a room.
store::UserRecord botUser(std::uint32_t roomNumber, game::Chair chair);

}  // namespace server::room
