#pragma once
// The dissolve vote of a running match. It passes when every connected player agrees, fails on
// one refusal, and when its time runs out the votes still waiting count as agreement.
//
// Choices where the table rules leave room: the asker counts as agreeing; an offline player does
// not hold the vote up and is shown offline unless he already voted; a player who comes back
// before voting is waited for again.

#include <array>
#include <chrono>

#include "server/game/Clock.h"
#include "server/game/MatchTypes.h"
#include "server/game/Refusal.h"
#include "server/game/Tile.h"

namespace server::game {

class DissolveVote {
  public:
    static constexpr Millis kDuration = std::chrono::seconds(120);
    enum class Outcome { Pending, Passed, Failed };

    bool running() const { return running_; }
    void start(Chair asker, const std::array<bool, kChairs>& online, Millis now);
    Refusal vote(Chair chair, bool agree);
    void setOnline(Chair chair, bool online);
    Outcome outcome(Millis now) const;
    VoteStatus status(Millis now, VoteMessage message) const;
    void close() { running_ = false; }

  private:
    bool running_ = false;
    std::array<VoteState, kChairs> votes_{};  // Asked, Agreed, Refused or Waiting
    std::array<bool, kChairs> online_{};
    Millis deadline_{0};
};

}  // namespace server::game
