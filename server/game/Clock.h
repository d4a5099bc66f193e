#pragma once
// Time as the match sees it. The match never sleeps or starts threads: the layer above calls
// MatchEngine::tick() and the engine compares deadlines with now().

#include <chrono>

namespace server::game {

using Millis = std::chrono::milliseconds;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Millis now() const = 0;
};

class SteadyClock final : public Clock {
  public:
    Millis now() const override {
        return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
    }
};

// Moved by hand, for tests and simulations.
class ManualClock final : public Clock {
  public:
    Millis now() const override { return now_; }
    void advance(Millis by) { now_ += by; }

  private:
    Millis now_{0};
};

}  // namespace server::game
