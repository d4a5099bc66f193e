/*
 * Converts between lists of tiles and per-kind counts, using the dense tile index as the common
 * key. Since tileAt rises with the index, lists built by walking it come out sorted.
 */
#include "server/game/Tile.h"

namespace server::game {

std::vector<Tile> fullTileSet(bool honours) {
    std::vector<Tile> tiles;
    tiles.reserve(tileSetSize(honours));
    const int kinds = honours ? kTileKinds : 27;
    for (int i = 0; i < kinds; ++i) {
        for (int copy = 0; copy < kCopies; ++copy) tiles.push_back(tileAt(i));
    }
    return tiles;
}

TileCounts countTiles(std::span<const Tile> tiles) {
    TileCounts counts{};
    for (Tile t : tiles) {
        const int i = tileIndex(t);
        // Values that are no tile are skipped, so the total can be smaller than the input's size.
        if (i >= 0) ++counts[i];
    }
    return counts;
}

int totalTiles(const TileCounts& counts) {
    int n = 0;
    for (auto c : counts) n += c;
    return n;
}

std::vector<Tile> listTiles(const TileCounts& counts) {
    std::vector<Tile> tiles;
    for (int i = 0; i < kTileKinds; ++i) {
        for (int k = 0; k < counts[i]; ++k) tiles.push_back(tileAt(i));
    }
    return tiles;
}

}  // namespace server::game
