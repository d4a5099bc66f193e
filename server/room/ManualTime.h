#pragma once
// A clock moved by hand that the server's threads may read while a test thread moves it (the
// game engine's ManualClock is for one thread only). Pass it as RoomServerOptions::clock, move
// it with advance(), then call RoomServer::tick().

#include <atomic>

#include "server/game/Clock.h"

namespace server::room {

class ManualTime final : public game::Clock {
  public:
    game::Millis now() const override { return game::Millis(ms_.load(std::memory_order_acquire)); }
    void advance(game::Millis by) { ms_.fetch_add(by.count(), std::memory_order_acq_rel); }

  private:
    std::atomic<game::Millis::rep> ms_{0};
};

}  // namespace server::room
