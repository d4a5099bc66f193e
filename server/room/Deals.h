#pragma once
// Where a room's deals come from: the kernel's CSPRNG live, a seeded stream for reproducible
// demos and tests.

#include <cstdint>
#include <functional>
#include <memory>

#include "server/game/Deal.h"

namespace server::room {

// Called once per new room.
using DealFactory = std::function<std::unique_ptr<game::DealSource>()>;

// Shuffles over the system CSPRNG.
DealFactory systemDeals();
// Room k (counted from 0 in creation order) shuffles with a SeededRandom of seed + k: the same
// seed and the same order of rooms give the same walls.
DealFactory seededDeals(std::uint64_t seed);

}  // namespace server::room
