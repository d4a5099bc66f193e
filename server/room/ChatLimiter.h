#pragma once
// How often a player may talk at his table: a token bucket per user (phrases, emoji, texts and
// voice messages share it), kept across reconnects. A player who goes over is told once, and
// again only after a message of his went through.

#include <cstdint>
#include <unordered_map>

#include "server/game/Clock.h"
#include "server/room/FloodGuard.h"

namespace server::room {

class ChatLimiter {
  public:
    enum class Verdict {
        Relay,       // within the limit
        RefuseTell,  // over it, and the player has not been told since his last relayed message
        Refuse,      // over it, already told
    };

    ChatLimiter(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}

    Verdict take(std::uint32_t userId, game::Millis now);
    std::size_t trackedUsers() const { return users_.size(); }

  private:
    struct Entry {
        FloodGuard bucket;
        bool told = false;
        game::Millis last{0};
    };
    // Forgets users whose bucket has filled up again: they are where a new entry would start.
    void forgetIdle(game::Millis now);

    double rate_;
    double burst_;
    std::unordered_map<std::uint32_t, Entry> users_;
    std::size_t sweepAt_ = 256;
};

}  // namespace server::room
