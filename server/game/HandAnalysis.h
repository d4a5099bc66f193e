#pragma once
// The win test and the claim tests on tile counts. Concealed tiles are given as counts; laid-down
// melds only by their number, since each of them already is a finished meld.

#include "server/game/Tile.h"

namespace server::game {

// True when the concealed tiles with `laidMelds` melds already laid down form a winning hand:
// four melds (runs within one suit colour, or three alike; honours never run) and a pair, or seven
// pairs where four alike count as two pairs. Seven pairs needs all fourteen tiles concealed: a laid
// peng holds no pair, and with a laid gang the tile count can never be seven pairs.
bool isWinningHand(const TileCounts& concealed, int laidMelds);

// True when adding `tile` to the concealed tiles gives a winning hand.
bool completesHand(TileCounts concealed, Tile tile, int laidMelds);

// Gang ci tests: the gang is made first, then the ci tile joins the hand.
// Exposed gang of a played tile: three of it leave the hand, one meld more.
bool exposedGangCompletesWithCi(TileCounts concealed, Tile played, Tile ciTile, int laidMelds);
// Concealed gang: four of it leave the hand, one meld more.
bool concealedGangCompletesWithCi(TileCounts concealed, Tile gang, Tile ciTile, int laidMelds);
// Added gang: the fourth tile leaves the hand onto an existing peng, so the meld count stays.
bool addedGangCompletesWithCi(TileCounts concealed, Tile gang, Tile ciTile, int laidMelds);

}  // namespace server::game
