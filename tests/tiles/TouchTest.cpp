// Touches on the local hand: choosing, raising, tapping twice, dragging up, leaving the play area.

#include "tests/tiles/LayerFixture.h"

namespace {

// Thirteen tiles in slot order, so a test can pick its tile by slot: slot 0 holds 0x01, slot 4
// holds 0x06 and slot 9 holds 0x24.
const std::vector<uint8_t> kHand = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x21,
                                    0x22, 0x23, 0x24, 0x25, 0x29, 0x31};

class TouchTest : public LayerTest {
  protected:
    // The base fixture must be set up first. The two assertions pin down what the tests start
    // from, player 1 being the one to discard; if either fails, gtest skips the test body.
    void SetUp() override {
        LayerTest::SetUp();
        localTurn(kHand, 0x33);
        ASSERT_TRUE(control(1)->getIsTurnOutCard());
        ASSERT_EQ(layer_->getCurrentDirection(), 1);
    }
    BQT_CardSprite* at(int slot) const { return control(1)->getHandCardBySlot(slot); }
    // Compares positions exactly, with no tolerance. An empty hand also counts as at rest, so
    // check the size as well where tiles could have gone.
    bool allAtRest() const {
        for (const auto& t : control(1)->getHandCards())
            if (t->getPosition() != t->getRestPosition()) return false;
        return true;
    }
};

TEST_F(TouchTest, TheFirstTapRaisesTheTileAndTheSecondPlaysIt) {
    // Kept because the second tap goes to the same point: the tile then stands 15 higher and must
    // still be hit there.
    const eng::Vec2 rest = at(4)->getRestPosition();
    tap(rest);
    EXPECT_TRUE(at(4)->isActice());
    EXPECT_EQ(at(4)->getPosition(), rest + eng::Vec2(0, 15));
    EXPECT_TRUE(requests_.outCards.empty());
    tap(rest);
    EXPECT_EQ(requests_.outCards, std::vector<uint8_t>{0x06});
    EXPECT_EQ(control(1)->getHandCards().size(), 13u);
    EXPECT_FALSE(control(1)->getIsTurnOutCard());
    ASSERT_NE(control(1)->getOutCard(), nullptr);
    EXPECT_EQ(control(1)->getOutCard()->getCardValue(), 0x06);
    // The played tile is first shown as the out card. It is looked for among the discards only
    // after the clock has moved on by 1.5 seconds, when hold() is false again.
    EXPECT_TRUE(hold());
    clock().advance(1.5);
    EXPECT_EQ(values(control(1)->getDiscardCards()), std::vector<uint8_t>{0x06});
    EXPECT_FALSE(hold());
}

TEST_F(TouchTest, TappingAnotherTileMovesTheChoice) {
    tap(at(2)->getRestPosition());
    tap(at(7)->getRestPosition());
    EXPECT_FALSE(at(2)->isActice());
    EXPECT_FALSE(at(2)->isSelected());
    EXPECT_EQ(at(2)->getPosition(), at(2)->getRestPosition());
    EXPECT_TRUE(at(7)->isActice());
    EXPECT_TRUE(requests_.outCards.empty());
    tap(eng::Vec2(640, 400));  // nothing there: every tile comes down
    EXPECT_TRUE(allAtRest());
}

TEST_F(TouchTest, DraggingATileUpPlaysIt) {
    const eng::Vec2 rest = at(9)->getRestPosition();
    events()->touchBegan(0, rest);
    events()->touchMoved(0, eng::Vec2(rest.x + 10, 250));
    EXPECT_EQ(at(9)->getPosition(), eng::Vec2(rest.x + 10, 250));
    events()->touchEnded(0, eng::Vec2(rest.x + 10, 250));
    EXPECT_EQ(requests_.outCards, std::vector<uint8_t>{0x24});
    ASSERT_NE(control(1)->getOutCard(), nullptr);
    // No time has passed, so the out card must start where the finger let go and not at the tile's
    // old place in the hand.
    EXPECT_EQ(control(1)->getOutCard()->getPosition(), eng::Vec2(rest.x + 10, 250));
}

TEST_F(TouchTest, ADragLeavingThePlayAreaCancelsTheChoice) {
    struct Case {
        eng::Vec2 out;
    };
    // One point beyond each edge: left, right, top and bottom. All four rounds use slot 5, so each
    // later one relies on the round before having put the tile back.
    for (const Case& c : {Case{{40, 300}}, Case{{1250, 300}}, Case{{600, 630}}, Case{{600, 5}}}) {
        const eng::Vec2 rest = at(5)->getRestPosition();
        events()->touchBegan(0, rest);
        events()->touchMoved(0, eng::Vec2(600, 300));
        events()->touchMoved(0, c.out);
        EXPECT_EQ(layer_->getSelectedSlot(), -1);
        EXPECT_FALSE(at(5)->isSelected());
        EXPECT_EQ(at(5)->getPosition(), rest) << c.out.x << " " << c.out.y;
        // The finger is back inside, at a height that would otherwise play the tile, yet the
        // cancelled choice must not come alive again.
        events()->touchEnded(0, eng::Vec2(600, 300));
        EXPECT_TRUE(requests_.outCards.empty());
    }
}

TEST_F(TouchTest, ADraggedTileThatComesBackDownIsOnlyChosen) {
    const eng::Vec2 rest = at(3)->getRestPosition();
    events()->touchBegan(0, rest);
    events()->touchMoved(0, rest + eng::Vec2(0, 20));
    // Letting go 30 above the rest height is too low to play. The tile settles at the raised
    // height of 15, just as after a first tap.
    events()->touchEnded(0, rest + eng::Vec2(0, 30));
    EXPECT_TRUE(requests_.outCards.empty());
    EXPECT_EQ(at(3)->getPosition(), rest + eng::Vec2(0, 15));
    EXPECT_TRUE(at(3)->isActice());
}

TEST_F(TouchTest, SlidingAlongTheHandChoosesTheTileUnderTheFinger) {
    events()->touchBegan(0, at(1)->getRestPosition());
    // The same touch goes on without a release, so the choice follows the finger and slot 1 drops
    // back as slot 2 takes over.
    events()->touchMoved(0, at(2)->getRestPosition());
    EXPECT_EQ(layer_->getSelectedSlot(), 2);
    EXPECT_TRUE(at(2)->isSelected());
    EXPECT_FALSE(at(1)->isSelected());
    EXPECT_EQ(at(1)->getPosition(), at(1)->getRestPosition());
    events()->touchEnded(0, at(2)->getRestPosition());
}

TEST_F(TouchTest, APlayerWhoMayNotPlayKeepsHisTiles) {
    layer_->setUnderTouch(false);
    const eng::Vec2 rest = at(4)->getRestPosition();
    tap(rest);
    tap(rest);
    EXPECT_TRUE(requests_.outCards.empty());
    EXPECT_TRUE(at(4)->isActice());
    EXPECT_EQ(at(4)->getPosition(), rest + eng::Vec2(0, 15));
    // Dragged up: every tile goes back.
    events()->touchBegan(0, at(8)->getRestPosition());
    events()->touchMoved(0, eng::Vec2(500, 300));
    events()->touchEnded(0, eng::Vec2(500, 300));
    EXPECT_TRUE(requests_.outCards.empty());
    // Still 14 tiles, so the drag took none. Slot 4, raised by the taps above, must come down
    // along with the dragged slot 8.
    EXPECT_EQ(control(1)->getHandCards().size(), 14u);
    EXPECT_TRUE(allAtRest());
    for (const auto& t : control(1)->getHandCards()) EXPECT_FALSE(t->isActice());
}

// Player 2 has 0x24 next to 0x11, which covers a match and a mismatch in one row. Touching down is
// enough to mark the matches; a tap on an empty spot clears them.
TEST_F(TouchTest, ChoosingATileHighlightsItsValueInEveryDiscardRow) {
    const uint8_t right[] = {0x24, 0x11};
    const uint8_t left[] = {0x24};
    control(2)->displayDiscardCard(right, 2);
    control(4)->displayDiscardCard(left, 1);
    events()->touchBegan(0, at(9)->getRestPosition());  // 0x24
    EXPECT_TRUE(control(2)->getDiscardCards()[0]->hasOutSprite());
    EXPECT_FALSE(control(2)->getDiscardCards()[1]->hasOutSprite());
    EXPECT_TRUE(control(4)->getDiscardCards()[0]->hasOutSprite());
    events()->touchEnded(0, at(9)->getRestPosition());
    tap(eng::Vec2(640, 400));
    EXPECT_FALSE(control(2)->getDiscardCards()[0]->hasOutSprite());
}

TEST_F(TouchTest, TouchesAreRefusedDuringTheDealAfterADropAndOnBlockedTiles) {
    BQT_AppData::getInstance()->connectionLost = true;
    tap(at(4)->getRestPosition());
    EXPECT_FALSE(at(4)->isSelected());
    // The flag lives in a singleton and is cleared before the next case; otherwise the refusal of
    // the blocked tile would prove nothing.
    BQT_AppData::getInstance()->connectionLost = false;
    at(4)->setBlocked(true);
    tap(at(4)->getRestPosition());
    EXPECT_FALSE(at(4)->isSelected());
    layer_->clearCardLayer(true);
    EXPECT_FALSE(layer_->onTouchBegan(eng::Touch::create(0, eng::Vec2(640, 400)), nullptr));
}

TEST_F(TouchTest, PlayingWhileThePromptShowsHidesIt) {
    BQT_GameOperateNotify* n = BQT_GameOperateNotify::createWithNoAutoRelease();
    n->setMask(0x10);
    n->setGangCount(1);
    n->setGangCard(0, 0x33);
    n->setSelfProvide(true);
    layer_->gameOperateNotify(n);
    // Without this check the test could pass with a prompt that had never appeared.
    ASSERT_FALSE(prompt()->isHidden());
    tap(at(0)->getRestPosition());
    tap(at(0)->getRestPosition());
    EXPECT_TRUE(prompt()->isHidden());
    EXPECT_EQ(requests_.outCards, std::vector<uint8_t>{0x01});
}

}  // namespace
