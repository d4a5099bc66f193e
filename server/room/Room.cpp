/*
 * Answers questions about a room from its seats and its match: who sits where, whether a chair is
 * free, whether a client is connected, and which status a chair shows. The status methods read the
 * match, so it must exist.
 */
#include "server/room/Room.h"

namespace server::room {

std::optional<game::Chair> Room::chairOf(std::uint32_t userId) const {
    for (game::Chair c = 0; c < game::kChairs; ++c) {
        if (seats[c] && seats[c]->userId == userId) return c;
    }
    return std::nullopt;
}

std::optional<game::Chair> Room::freeChair() const {
    for (game::Chair c = 0; c < game::kChairs; ++c) {
        if (!seats[c]) return c;
    }
    return std::nullopt;
}

bool Room::anyConnection() const {
    for (const auto& s : seats) {
        if (s && s->conn != 0) return true;
    }
    return false;
}

// Playing is tested first, so a running hand hides the ready flag.
std::uint8_t Room::ownStatusOf(game::Chair chair) const {
    if (match->phase() == game::MatchPhase::Playing) return user_status::kPlay;
    if (match->ready()[chair]) return user_status::kReady;
    return user_status::kSit;
}

std::uint8_t Room::statusOf(game::Chair chair) const {
    if (!match->online()[chair]) return user_status::kOffline;
    return ownStatusOf(chair);
}

}  // namespace server::room
