/*
 * Checks the functions that judge a hand from its tile counts alone, without a running game:
 * whether the tiles win, whether one more tile completes them, and whether a gang followed by the
 * ci tile does. Hands are written as text and turned into counts first. Melds already laid down
 * are not in the counts; they are passed as a number beside them.
 */
#include <gtest/gtest.h>

#include "server/game/HandAnalysis.h"
#include "tests/server_game/TestSupport.h"

namespace server::game {
namespace {

using test::tile;
using test::tiles;

// The digits before a letter share its colour, so "123p55s" is five tiles. The counts keep no
// order.
TileCounts counts(std::string_view text) {
    return countTiles(tiles(text));
}

TEST(ServerGameWinTest, Shapes) {
    struct Case {
        const char* hand;
        // Each laid meld takes three tiles off the fourteen expected: with 2 melds a winning hand
        // has 8 tiles, as in "123m456p55s", and with 4 only the pair is left.
        int melds;
        bool wins;
        const char* why;
    };
    const Case cases[] = {
        {"123m456m789m123p55s", 0, true, "four runs and a pair"},
        {"111m222p333s777z55z", 0, true, "triplets of every colour and honours"},
        {"123m123m123m456p77z", 0, true, "equal runs"},
        {"111m123m456p789s22z", 0, true, "a triplet next to a run of the same face"},
        {"112233m445566p77s", 0, true, "seven pairs"},
        {"1111m223344p5566s", 0, true, "seven pairs with four alike as two pairs"},
        {"11m22m33m44m55m66m77z", 0, true, "seven pairs that are also runs"},
        {"123m456p55s", 2, true, "two melds laid down"},
        {"123m456p789s55s", 1, true, "one meld laid down"},
        {"55s", 4, true, "four melds laid down"},
        {"123z456z777z111m22m", 0, false, "honours form no runs"},
        {"129m234p567p111s22s", 0, false, "runs do not wrap around"},
        {"89m1p234m567m111p22p", 0, false, "runs do not cross colours"},
        {"123m456m789m123p5s6s", 0, false, "no pair"},
        {"123m456m789m123p55s", 1, false, "too many tiles for one laid meld"},
        {"123m456p55s", 0, false, "too few tiles without melds"},
        {"111122223333m4z4z", 0, true, "three fours as six pairs plus a pair"},
        {"1m", 4, false, "a single tile is no pair"},
    };
    for (const Case& c : cases) EXPECT_EQ(isWinningHand(counts(c.hand), c.melds), c.wins) << c.why;
}

TEST(ServerGameWinTest, CompletingTile) {
    // Thirteen tiles with 23s open at both ends: 1s and 4s each finish the run, while 5s leaves it
    // broken.
    const TileCounts twoSided = counts("123m456m789m23s55z");
    EXPECT_TRUE(completesHand(twoSided, tile("1s"), 0));
    EXPECT_TRUE(completesHand(twoSided, tile("4s"), 0));
    EXPECT_FALSE(completesHand(twoSided, tile("5s"), 0));
    EXPECT_FALSE(completesHand(twoSided, 0x00, 0));  // no tile
    // Here the lone 5z waits for its pair, so only another 5z completes the hand.
    const TileCounts single = counts("123m456m789m123s5z");
    EXPECT_TRUE(completesHand(single, tile("5z"), 0));
    EXPECT_FALSE(completesHand(single, tile("4z"), 0));
}

TEST(ServerGameGangCiTest, TheGangIsMadeBeforeTheCiTileJoins) {
    // Three 7z and 123456789m 1p: after the gang, the ci tile 1p makes the pair.
    const TileCounts hand = counts("777z123456789m1p");
    EXPECT_TRUE(exposedGangCompletesWithCi(hand, tile("7z"), tile("1p"), 0));
    EXPECT_FALSE(exposedGangCompletesWithCi(hand, tile("7z"), tile("2p"), 0));
    EXPECT_FALSE(exposedGangCompletesWithCi(hand, tile("1m"), tile("1p"), 0));  // only one 1m held

    // All four 7z are in hand this time, so the gang removes four of the 14 tiles and again leaves
    // ten.
    const TileCounts four = counts("7777z123456789m1p");
    EXPECT_TRUE(concealedGangCompletesWithCi(four, tile("7z"), tile("1p"), 0));
    EXPECT_FALSE(concealedGangCompletesWithCi(hand, tile("7z"), tile("1p"), 0));  // three are no gang

    // With a peng of 7z laid down, the fourth 7z goes onto it; the meld count stays one.
    const TileCounts afterPeng = counts("7z123456789m1p");
    EXPECT_TRUE(addedGangCompletesWithCi(afterPeng, tile("7z"), tile("1p"), 1));
    // The chair holds no 6z, so there is nothing to add to a meld.
    EXPECT_FALSE(addedGangCompletesWithCi(afterPeng, tile("6z"), tile("1p"), 1));
}

}  // namespace
}  // namespace server::game
