/*
 * Builds the factories that give each room a deal source of its own, bundled with the random
 * source it draws on.
 */
#include "server/room/Deals.h"

#include <atomic>

#include "server/game/Random.h"

namespace server::room {

namespace {

// A shuffling deal source that owns its random source.
template <typename Random>
class OwnedShuffle final : public game::DealSource {
  public:
    template <typename... Args>
    explicit OwnedShuffle(Args&&... args) : random_(std::forward<Args>(args)...), deals_(random_) {}
    std::optional<game::Deal> nextDeal(bool honours) override { return deals_.nextDeal(honours); }

  private:
    // Has to stay declared before deals_, which is constructed from it.
    Random random_;
    game::ShuffledDeals deals_;
};

}  // namespace

DealFactory systemDeals() {
    return [] { return std::make_unique<OwnedShuffle<game::SystemRandom>>(); };
}

DealFactory seededDeals(std::uint64_t seed) {
    // Shared by all copies of the returned function, so copying the factory does not restart the
    // count. With seed 7, successive rooms get 7, 8 and 9.
    auto next = std::make_shared<std::atomic<std::uint64_t>>(0);
    return [seed, next] { return std::make_unique<OwnedShuffle<game::SeededRandom>>(seed + (*next)++); };
}

}  // namespace server::room
