#include "screens/room/WeChatBQT_ResultTiles.h"

#include <algorithm>

#include "tiles/TileTypes.h"

namespace result_tiles {

std::vector<WeChatBQT_ResultTilePlace> place(const WeChatBQT_ResultTable::SeatTiles& tiles,
                                             uint8_t winningTile, uint8_t ciTile) {
    std::vector<WeChatBQT_ResultTable::MeldTile> melds = tiles.melds;
    // An added gang's fourth tile was appended after later melds; the group brings it home.
    std::stable_sort(melds.begin(), melds.end(),
                     [](const auto& a, const auto& b) { return a.group < b.group; });

    std::vector<WeChatBQT_ResultTilePlace> out;
    auto marked = [ciTile](uint8_t v) { return ciTile != 0 && v == ciTile; };
    int placed = 0;  // tiles on the row so far; a gang's top tile does not count
    uint8_t previous = 0;
    int run = 0;  // equal values in a row
    for (const auto& m : melds) {
        run = m.value == previous ? run + 1 : 1;
        WeChatBQT_ResultTilePlace p;
        p.value = m.value;
        p.slot = m.slot;
        if (run == 4) {
            p.onTop = true;
            p.x = kTopX + kStep * placed;
            p.y = kTopY;
        } else {
            p.x = kMeldX + kStep * placed + (m.value != previous ? kGroupGap : 0);
            p.y = kRowY;
            ++placed;
        }
        p.covered = m.kind == CARD_TYPE_ANGANG && !p.onTop;
        p.ciMarked = !p.covered && marked(m.value);
        previous = m.value;
        out.push_back(p);
    }

    const int n = int(tiles.hand.size());
    // 3m + 1 tiles: the winning tile is not in the hand and is added apart; otherwise it is the
    // hand's last tile, which stands apart.
    const bool winningMissing = n % 3 == 1;
    for (int k = 0; k < n; ++k) {
        WeChatBQT_ResultTilePlace p;
        p.value = tiles.hand[size_t(k)];
        p.x = kHandX + kStep * placed + kStep * k + (k == n - 1 && !winningMissing ? kApart : 0);
        p.y = kRowY;
        p.ciMarked = marked(p.value);
        out.push_back(p);
    }
    if (winningMissing && winningTile != 0) {
        WeChatBQT_ResultTilePlace p;
        p.value = winningTile;
        p.x = kWinningX + kStep * placed + kStep * n;
        p.y = kRowY;
        p.ciMarked = marked(winningTile);
        out.push_back(p);
    }
    return out;
}

}  // namespace result_tiles
