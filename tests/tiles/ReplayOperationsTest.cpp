// The hand controls' replay operations through the tile layer's forwarders: forward and back.

#include "tests/tiles/LayerFixture.h"
#include "tiles/ReplayOperation.h"

namespace {

// Out of order on purpose for the sorting check. The pair of 0x12 serves the peng tests and the
// three 0x24 become a gang with one more drawn.
const uint8_t kStart[13] = {0x05, 0x01, 0x02, 0x12, 0x12, 0x13, 0x21, 0x22, 0x23, 0x24, 0x24, 0x24, 0x31};

class ReplayTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        // The ci card is set before the hands are laid out, and the first test expects the flag on
        // 0x21 right after that.
        layer_->setReplayCiCard(0x21);
        for (int d = 1; d <= 4; ++d) layer_->displayReplayHandCard(d, kStart);
    }
    // The hand as (value, slot) pairs, the drawn slot included.
    std::vector<std::pair<int, int>> hand(int d) const {
        std::vector<std::pair<int, int>> v;
        for (const auto& t : control(d)->getHandCards()) v.emplace_back(t->getCardValue(), t->getSlot());
        // Ordering by slot makes two hands comparable whatever order the control stores them in,
        // and puts a drawn tile at slot 13 last.
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.second < b.second; });
        return v;
    }
};

TEST_F(ReplayTest, StartingHandsAreSortedAndOpen) {
    for (int d = 1; d <= 4; ++d) {
        ASSERT_EQ(control(d)->getHandCards().size(), 13u);
        EXPECT_EQ(control(d)->getHandCards().front()->getCardValue(), 0x01);
        // Slots 0 to 12 are taken, so the next draw stands at 13.
        EXPECT_EQ(control(d)->getSendSlot(), 13);
    }
    for (const auto& t : control(3)->getHandCards()) {
        EXPECT_EQ(t->getCardType(), CARD_TYPE_TABLE);
        EXPECT_TRUE(t->hasFace());
    }
    for (const auto& t : control(1)->getHandCards()) EXPECT_EQ(t->hasCiFlag(), t->getCardValue() == 0x21);
}

TEST_F(ReplayTest, SteppingBackOverAPlayPutsTheTileBackAtSlot13AndTheDrawBeforeIt) {
    for (int d : {1, 2}) {
        layer_->displayReplaySendCard(d, 0x33, 0, true, true);
        const auto drawn = hand(d);
        ASSERT_EQ(drawn.back(), std::make_pair(0x33, 13));
        layer_->displayReplayOutCard(d, 0x05, true);
        // The second step of a play: after it the hand is down from fourteen tiles to thirteen.
        layer_->displayReplaySendCard(d, 0x05, 0, false, false);
        EXPECT_EQ(values(control(d)->getDiscardCards()), std::vector<uint8_t>{0x05});
        EXPECT_EQ(control(d)->getHandCards().size(), 13u);
        // Back: the discard goes, the played tile returns, the draw before it stands apart again.
        layer_->displayReplayOutCard(d, 0x05, false);
        // The third argument names the earlier draw, 0x33, which has to leave the sorted hand for
        // slot 13 again while 0x05 goes back among the others.
        layer_->displayReplaySendCard(d, 0x05, 0x33, true, true);
        EXPECT_TRUE(control(d)->getDiscardCards().empty()) << d;
        EXPECT_EQ(hand(d), drawn) << d;
    }
}

TEST_F(ReplayTest, SteppingBackTakesTheLatestDiscardOfThatValue) {
    layer_->displayReplayOutCard(2, 0x05, true);
    layer_->displayReplayOutCard(2, 0x31, true);
    layer_->displayReplayOutCard(2, 0x05, true);
    layer_->displayReplayOutCard(2, 0x05, false);
    // The discards were 0x05, 0x31, 0x05. Removing the last match leaves this order; removing the
    // first would leave 0x31, 0x05.
    EXPECT_EQ(values(control(2)->getDiscardCards()), (std::vector<uint8_t>{0x05, 0x31}));
    EXPECT_FALSE(layer_->getDiscardPointer()->isVisible());
}

TEST_F(ReplayTest, APengTakesTheGiversDiscardAndGivesItBackWhenUndone) {
    layer_->displayReplayOutCard(3, 0x12, true);
    layer_->displayReplayOperateCard(1, 3, 0x12, 0, REPLAY_PENG, true, true);
    EXPECT_TRUE(control(3)->getDiscardCards().empty());
    ASSERT_EQ(control(1)->getPengCards().size(), 3u);
    // The middle tile carries the arrow to the giver: up for direction 3 here, left for direction
    // 4 in the added gang test.
    EXPECT_EQ(control(1)->getPengCards()[1]->getJianTouPicture(), "ORBA_Dir_Up.png");
    // Two tiles leave the hand, 13 - 2 = 11, and the third comes from the discard. The capacity
    // drops by the whole set, 14 - 3 = 11.
    EXPECT_EQ(control(1)->getHandCards().size(), 11u);
    EXPECT_EQ(control(1)->getHandCapacity(), 11);
    layer_->displayReplayOperateCard(1, 3, 0x12, 0, REPLAY_PENG, false, true);
    EXPECT_EQ(values(control(3)->getDiscardCards()), std::vector<uint8_t>{0x12});
    EXPECT_TRUE(control(1)->getPengCards().empty());
    EXPECT_EQ(control(1)->getPengCount(), 0);
    EXPECT_EQ(control(1)->getHandCapacity(), 14);
    const auto before = hand(1);
    EXPECT_EQ(before.size(), 13u);
    // The sorted hand starts 0x01, 0x02, 0x05, so the first 0x12 belongs in slot 3, and exactly
    // one tile may stand there.
    EXPECT_EQ(std::count(before.begin(), before.end(), std::make_pair(0x12, 3)), 1);
}

TEST_F(ReplayTest, AConcealedGangUndoneReturnsFourTilesAndTheDrawApart) {
    layer_->displayReplaySendCard(2, 0x24, 0, true, true);
    const auto drawn = hand(2);
    layer_->displayReplayOperateCard(2, 2, 0x24, 0, REPLAY_AN_GANG, true, true);
    ASSERT_EQ(control(2)->getPengCards().size(), 4u);
    EXPECT_EQ(control(2)->getPengCards()[0]->getCardType(), CARD_TYPE_ANGANG);
    // Fourteen tiles less the four of the gang; nothing comes from another player.
    EXPECT_EQ(control(2)->getHandCards().size(), 10u);
    // The fourth argument is the draw before the gang, so one of the four 0x24 returns to slot 13
    // and the other three rejoin the hand.
    layer_->displayReplayOperateCard(2, 2, 0x24, 0x24, REPLAY_AN_GANG, false, true);
    EXPECT_TRUE(control(2)->getPengCards().empty());
    EXPECT_EQ(hand(2), drawn);
}

TEST_F(ReplayTest, AnAddedGangUndoneGetsItsArrowBack) {
    layer_->displayReplayOutCard(4, 0x12, true);
    layer_->displayReplayOperateCard(1, 4, 0x12, 0, REPLAY_PENG, true, true);
    // The peng used up both 0x12 of the hand, so this draw is the fourth copy, the one that is
    // added.
    layer_->displayReplaySendCard(1, 0x12, 0, true, true);
    layer_->displayReplayOperateCard(1, 1, 0x12, 0, REPLAY_BU_GANG, true, true);
    ASSERT_EQ(control(1)->getPengCards().size(), 4u);
    // Adding the fourth tile moves the arrow from the middle tile to the new one, so undoing has
    // to put it back as well as remove a tile.
    EXPECT_FALSE(control(1)->getPengCards()[1]->hasJianTou());
    EXPECT_EQ(control(1)->getPengCards()[3]->getJianTouPicture(), "ORBA_Dir_Left.png");
    layer_->displayReplayOperateCard(1, 1, 0x12, 0x12, REPLAY_BU_GANG, false, true);
    ASSERT_EQ(control(1)->getPengCards().size(), 3u);
    EXPECT_EQ(control(1)->getPengCards()[1]->getJianTouPicture(), "ORBA_Dir_Left.png");
    // Undoing goes back one step only: the peng stays and still counts.
    EXPECT_EQ(control(1)->getPengCount(), 1);
    EXPECT_EQ(hand(1).back(), std::make_pair(0x12, 13));
}

TEST_F(ReplayTest, AWinOrAPiCiOnlySpeaks) {
    layer_->displayReplayOperateCard(1, 3, 0x12, 0, REPLAY_HU, true, true);
    layer_->displayReplayOperateCard(1, 3, 0x12, 0, REPLAY_PI_CI, true, false);
    EXPECT_TRUE(control(1)->getPengCards().empty());
    EXPECT_EQ(control(1)->getHandCards().size(), 13u);
    // Nothing is checked afterwards; the test passes if the call returns without crashing.
    layer_->displayReplayOperateCard(7, 3, 0x12, 0, REPLAY_PENG, true, true);  // no such direction
}

}  // namespace
