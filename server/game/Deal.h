#pragma once
// The wall and the deal: a wall order with two dice, how hands are dealt from it, and where deals
// come from (a CSPRNG shuffle live, a script in tests).

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "server/game/Random.h"
#include "server/game/Tile.h"

namespace server::game {

// A wall in draw order (index 0 is drawn first; gang replacements come from the last index) and
// the two dice, 0..5 each. The dice are shown to the players and move no tile.
struct Deal {
    std::vector<Tile> wall;
    std::array<std::uint8_t, 2> dice{};
};

// Why a deal cannot be used, or none: the wall must hold exactly the full tile set of the rule.
std::optional<std::string_view> dealProblem(const Deal& deal, bool honours);

// A fresh shuffle (Fisher-Yates over the full set) and two dice; none when the source fails.
std::optional<Deal> shuffledDeal(RandomSource& source, bool honours);

// The undealt tiles: draws from the front, replacements from the back.
class Wall {
  public:
    Wall() = default;
    explicit Wall(std::vector<Tile> tiles) : tiles_(tiles.begin(), tiles.end()) {}
    int size() const { return static_cast<int>(tiles_.size()); }
    bool empty() const { return tiles_.empty(); }
    // 0 when empty.
    Tile takeFront();
    Tile takeBack();
    const std::deque<Tile>& tiles() const { return tiles_; }

  private:
    std::deque<Tile> tiles_;
};

// The table right after the deal.
struct DealtTable {
    std::array<std::vector<Tile>, kChairs> hands;  // in dealing order; the banker's 14th tile last
    Tile ciTile = 0;
    Wall wall;
};

// Deals from the front of the wall: three rounds of four tiles and one round of one tile, each
// round starting with the banker and going in play order; then the banker's 14th tile; then the
// ci tile is turned up and leaves the wall.
DealtTable dealFrom(const Deal& deal, Chair banker);

// Where a match gets its deals.
class DealSource {
  public:
    virtual ~DealSource() = default;
    virtual std::optional<Deal> nextDeal(bool honours) = 0;
};

class ShuffledDeals final : public DealSource {
  public:
    explicit ShuffledDeals(RandomSource& source) : source_(source) {}
    std::optional<Deal> nextDeal(bool honours) override { return shuffledDeal(source_, honours); }

  private:
    RandomSource& source_;
};

// Hands out the given deals in order, then none.
class ScriptedDeals final : public DealSource {
  public:
    explicit ScriptedDeals(std::vector<Deal> deals) : deals_(std::move(deals)) {}
    std::optional<Deal> nextDeal(bool honours) override;

  private:
    std::vector<Deal> deals_;
    std::size_t next_ = 0;
};

}  // namespace server::game
