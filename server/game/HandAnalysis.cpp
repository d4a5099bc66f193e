/*
 * Decides whether tile counts form a finished hand. isWinningHand checks the tile total, tries
 * seven pairs, then takes out each possible pair and lets allSets split the rest by backtracking.
 * The gang tests first remove the gang's tiles and then go through completesHand with the ci tile.
 */
#include "server/game/HandAnalysis.h"

namespace server::game {

namespace {

// Every tile is used in runs or triplets. Takes the lowest remaining kind first, so each step has
// at most two choices and the depth is bounded by the tile count.
bool allSets(TileCounts& c, int from) {
    // The lowest kind left can only belong to a triplet or start a run, as nothing below it
    // remains. Both branches put their tiles back before returning, so the caller's counts stay
    // intact.
    int i = from;
    while (i < kTileKinds && c[i] == 0) ++i;
    if (i == kTileKinds) return true;
    if (c[i] >= 3) {
        c[i] -= 3;
        const bool ok = allSets(c, i);
        c[i] += 3;
        if (ok) return true;
    }
    const bool suit = i < 27;
    const int face = i % 9;  // 0-based face inside the colour
    // A run may start at 0-based face 6 at most (6, 7, 8); beyond that it would spill into the
    // next colour.
    if (suit && face <= 6 && c[i + 1] > 0 && c[i + 2] > 0) {
        --c[i];
        --c[i + 1];
        --c[i + 2];
        const bool ok = allSets(c, i);
        ++c[i];
        ++c[i + 1];
        ++c[i + 2];
        if (ok) return true;
    }
    return false;
}

bool sevenPairs(const TileCounts& c) {
    int pairs = 0;
    for (auto n : c) {
        if (n % 2 != 0) return false;
        pairs += n / 2;
    }
    return pairs == 7;
}

}  // namespace

bool isWinningHand(const TileCounts& concealed, int laidMelds) {
    if (laidMelds < 0 || laidMelds > 4) return false;
    const int total = totalTiles(concealed);
    // With one meld laid down this asks for 3 * 3 + 2 = 11 concealed tiles.
    if (total != 3 * (4 - laidMelds) + 2) return false;
    if (laidMelds == 0 && sevenPairs(concealed)) return true;
    TileCounts c = concealed;
    for (int i = 0; i < kTileKinds; ++i) {
        if (c[i] < 2) continue;
        c[i] -= 2;
        const bool ok = allSets(c, 0);
        c[i] += 2;
        if (ok) return true;
    }
    return false;
}

bool completesHand(TileCounts concealed, Tile tile, int laidMelds) {
    const int i = tileIndex(tile);
    // A fifth copy of a tile can't exist.
    if (i < 0 || concealed[i] >= kCopies) return false;
    ++concealed[i];
    return isWinningHand(concealed, laidMelds);
}

bool exposedGangCompletesWithCi(TileCounts concealed, Tile played, Tile ciTile, int laidMelds) {
    const int i = tileIndex(played);
    if (i < 0 || concealed[i] != 3) return false;
    concealed[i] = 0;
    return completesHand(concealed, ciTile, laidMelds + 1);
}

bool concealedGangCompletesWithCi(TileCounts concealed, Tile gang, Tile ciTile, int laidMelds) {
    const int i = tileIndex(gang);
    if (i < 0 || concealed[i] != 4) return false;
    concealed[i] = 0;
    return completesHand(concealed, ciTile, laidMelds + 1);
}

bool addedGangCompletesWithCi(TileCounts concealed, Tile gang, Tile ciTile, int laidMelds) {
    const int i = tileIndex(gang);
    if (i < 0 || concealed[i] < 1) return false;
    --concealed[i];
    return completesHand(concealed, ciTile, laidMelds);
}

}  // namespace server::game
