/*
 * Pins the replay texts to exact characters, first for a hand played through HandEngine, then for
 * a ReplayWriter filled directly.
 */
#include <gtest/gtest.h>

#include "server/game/HandEngine.h"
#include "server/game/ReplayWriter.h"
#include "tests/server_game/Scenarios.h"

namespace server::game {
namespace {

using namespace test;

TEST(ServerGameReplay, SmallHandCharacterByCharacter) {
    HandEngine hand = startHandFor(addedGangScript());
    run(hand, addedGangPrelude());
    run(hand, {act(2, op::kGang, "7z"), act(2, op::kWin, "1p", true)});
    ASSERT_TRUE(hand.ended());
    const ReplayTexts texts = hand.replay();

    // Tiles keep the order in which they were dealt: chair 2 starts with 37,37 because his script
    // names 77z first. The banker's fourteenth is absent here and opens the play record instead.
    EXPECT_EQ(texts.handText,
              "0,01,04,07,12,15,18,23,26,29,31,32,33,34,"
              "1,02,05,08,13,16,19,21,24,27,31,32,33,34,"
              "2,37,37,01,02,03,04,05,06,07,08,09,11,35,"
              "3,01,04,07,13,16,19,22,25,28,31,32,33,34,");
    EXPECT_EQ(texts.playRecord,
              "0,S37,0,O37,2,P37,2,O35,"  // the banker's 14th, his play, the peng, the claimer's play
              "3,S36,3,O36,0,S35,0,O35,1,S36,1,O36,"
              "2,S37,2,X37,2,S11,2,H11,");  // the fourth 7z, added gang, replacement, self-draw
}

TEST(ServerGameReplay, OrderWidthsAreFixed) {
    ReplayWriter writer;
    std::array<std::vector<Tile>, kChairs> hands;
    for (Chair c = 0; c < kChairs; ++c) hands[c] = tiles("123456789m1234z");  // 14: only 13 are written
    writer.setStartingHands(hands);
    writer.add(3, order::kDrawnHand);
    writer.add(1, order::kEnd);
    const ReplayTexts t = writer.texts();
    EXPECT_EQ(t.handText.size(), 4u * 41u);
    // Each seat takes 2 + 13 * 3 = 41 characters, so chair 1 begins at offset 41.
    EXPECT_EQ(t.handText.substr(41, 41), "1,01,02,03,04,05,06,07,08,09,31,32,33,34,");
    // An order added without a tile is written with 00, which keeps its width at six.
    EXPECT_EQ(t.playRecord, "3,N00,1,M00,");
}

}  // namespace
}  // namespace server::game
