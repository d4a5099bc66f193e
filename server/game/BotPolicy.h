#pragma once
// A seat the server plays itself (desktop play, tests): it decides from what a person at that seat
// could see (the seat's PlayScene: its own hand, every discard and laid meld, the ci tile, its own
// offer), never from the wall or another hand.
//
// How it plays: it always takes a win or a ci win; it plays the tile that leaves its hand closest
// to waiting (the fewest tile exchanges, `shanten`), then the one with the most unseen tiles that
// would bring it closer, then one that is not of the ci tile's value (which could hand someone a
// pi ci, and in the bao ci phase make it pay), then an honour or terminal, then by its seed; it
// pengs only when that brings it closer, and makes a gang when that leaves it no further away.
// Every choice depends on the scene and the seed only.

#include <cstdint>
#include <random>

#include "server/game/HandRecords.h"
#include "server/game/Tile.h"

namespace server::game {

// The fewest tiles to exchange before the concealed tiles (with `laidMelds` melds laid down)
// wait for a win: 0 waiting, -1 already a winning hand. Counts four melds and a pair, and seven
// pairs (a four as two) when nothing is laid down. Honours form no runs.
int shanten(const TileCounts& concealed, int laidMelds);

struct BotAction {
    bool play = false;  // play `tile` (request 100/1), else operate
    Tile tile = 0;
    std::uint16_t code = 0;  // op::k*
    bool fromWin = false;
    bool operator==(const BotAction&) const = default;
};

class BotPolicy {
  public:
    explicit BotPolicy(std::uint64_t seed) : rng_(seed) {}

    // The seat's move on its own turn (scene.current is the seat): its offer or a tile to play.
    BotAction onTurn(const PlayScene& scene, Chair self, bool baoCiPhase);
    // Its answer to an offer on another player's played tile.
    BotAction onClaim(const PlayScene& scene, Chair self);
    // The tile it would play from this scene.
    Tile chooseDiscard(const PlayScene& scene, Chair self, bool baoCiPhase);

  private:
    std::mt19937_64 rng_;
};

}  // namespace server::game
