#pragma once
// A token bucket per connection: a client may send `burst` packets at once and `ratePerSecond`
// on average. A client above it is flooding.

#include "server/game/Clock.h"

namespace server::room {

class FloodGuard {
  public:
    FloodGuard() = default;
    FloodGuard(double ratePerSecond, double burst, game::Millis now)
        : rate_(ratePerSecond), burst_(burst), tokens_(burst), last_(now) {}

    // Takes one token; false when none is left.
    bool take(game::Millis now) {
        if (now > last_) {
            const double seconds = static_cast<double>((now - last_).count()) / 1000.0;
            tokens_ = tokens_ + seconds * rate_ < burst_ ? tokens_ + seconds * rate_ : burst_;
            last_ = now;
        }
        if (tokens_ < 1.0) return false;
        tokens_ -= 1.0;
        return true;
    }

  private:
    double rate_ = 0;
    double burst_ = 0;
    double tokens_ = 0;
    game::Millis last_{0};
};

}  // namespace server::room
