#pragma once
// Writes a hand's replay texts. Hand text: per chair 0..3 the chair digit, ',' and thirteen tiles
// as two lowercase hex digits each followed by ','. Play record: per order the chair digit, ',',
// the order letter, the tile as two hex digits ("00" for letters without a tile) and ','.

#include <array>
#include <string>
#include <vector>

#include "server/game/HandRecords.h"
#include "server/game/Tile.h"

namespace server::game {

namespace order {
inline constexpr char kDraw = 'S';
inline constexpr char kPlay = 'O';
inline constexpr char kPeng = 'P';
inline constexpr char kExposedGang = 'D';
inline constexpr char kAddedGang = 'X';
inline constexpr char kConcealedGang = 'A';
inline constexpr char kWin = 'H';  // self-draw
inline constexpr char kDrawnHand = 'N';
inline constexpr char kEnd = 'M';  // the record stops here: a hand cut short by a dissolve
inline constexpr char kExposedGangCi = 'Q';
inline constexpr char kConcealedGangCi = 'R';
inline constexpr char kPiCi = 'T';
inline constexpr char kAddedGangCi = 'F';
}  // namespace order

class ReplayWriter {
  public:
    // The first thirteen tiles of each chair's deal.
    void setStartingHands(const std::array<std::vector<Tile>, kChairs>& hands);
    void add(Chair chair, char letter, Tile tile = 0);
    ReplayTexts texts() const { return {hand_, play_}; }

  private:
    std::string hand_;
    std::string play_;
};

}  // namespace server::game
