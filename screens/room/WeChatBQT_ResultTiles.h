#pragma once
// Where the round result puts the tiles of the seat it shows: the melds left to right (a gang's
// fourth tile raised over the middle one, covered tiles of a concealed gang face down), then the hand,
// with the winning tile set apart, and which tiles carry the ci marker. Design coordinates of the
// tile container; every tile is anchored at the middle of its left edge.

#include <cstdint>
#include <vector>

#include "screens/room/WeChatBQT_ResultTable.h"

struct WeChatBQT_ResultTilePlace {
    uint8_t value = 0;
    int slot = 1;  // slot row the tile sprite is made from
    float x = 0, y = 0;
    bool onTop = false;    // the fourth tile of a gang
    bool covered = false;  // shown face down
    bool ciMarked = false;
    bool operator==(const WeChatBQT_ResultTilePlace&) const = default;
};

namespace result_tiles {

inline constexpr float kStep = 53;
inline constexpr float kRowY = 301;
inline constexpr float kTopY = 314;
inline constexpr float kMeldX = 220;
// Three steps back from the next free place: over the middle tile of the three before it.
inline constexpr float kTopX = kMeldX + kStep - 3 * kStep;
inline constexpr float kGroupGap = 5;
inline constexpr float kHandX = 230;
inline constexpr float kApart = 10;
inline constexpr float kWinningX = 240;

// `winningTile` is added after a hand of 3m + 1 tiles; tiles equal to `ciTile` (when not 0) are
// marked unless they are face down.
std::vector<WeChatBQT_ResultTilePlace> place(const WeChatBQT_ResultTable::SeatTiles& tiles,
                                             uint8_t winningTile, uint8_t ciTile);

}  // namespace result_tiles
