// The operation prompt: which buttons a mask shows, their layout and slide, and what each one sends.

#include "tests/tiles/LayerFixture.h"

namespace {

using Op = RecordedRequests::Operate;

class OperatePromptTest : public LayerTest {
  protected:
    // Shows a prompt through the tile layer, as a record from the server or the client would.
    BQT_OperateNofifyControl* showPrompt(uint16_t mask, uint8_t tile, bool self,
                                         std::vector<uint8_t> gangs = {}, uint32_t extra = 0,
                                         uint8_t gangCi = 0) {
        BQT_GameOperateNotify* n = BQT_GameOperateNotify::createWithNoAutoRelease();
        n->setMask(mask);
        n->setOperateNotifyCard(tile);
        n->setSelfProvide(self);
        n->setExtraFlags(extra);
        n->setNeedGangCi(gangCi);
        // Count and choice flag both follow from the list: {0x05, 0x24} gives a count of 2 and a
        // mutable gang, while one candidate or none leaves the flag false.
        n->setGangCount(int(gangs.size()));
        n->setMutableGang(gangs.size() > 1);
        for (size_t i = 0; i < gangs.size(); ++i) n->setGangCard(i, gangs[i]);
        layer_->gameOperateNotify(n);
        return prompt();
    }
    std::vector<std::string> classes() const {
        std::vector<std::string> v;
        for (auto* b : prompt()->getShownButtons()) v.push_back(b->getName());
        return v;
    }
    // World x of a button's centre once the slide has finished.
    float settledX(eng::Node* b) {
        // Every call moves the clock, so calling it for several buttons in turn only works because
        // the first 0.3 already ends the slide and later calls find the row at rest.
        clock().advance(0.3);
        return b->convertToWorldSpaceAR(eng::Vec2::ZERO).x;
    }
    void press(eng::MenuItem* b) { b->activate(); }
    // The local player has drawn and may play.
    void localTurnForGang() {
        // Four 0x05 are in the hand and the draw adds a fourth 0x24 to the three held, so both
        // values are real gang candidates.
        localTurn({0x05, 0x05, 0x05, 0x05, 0x11, 0x12, 0x13, 0x21, 0x22, 0x24, 0x24, 0x24, 0x31}, 0x24);
        ASSERT_TRUE(control(1)->getIsTurnOutCard());
    }
    static uint8_t tileOn(eng::Node* b) {
        // The cast gives null both for a missing child and for one that is not a tile sprite, so 0
        // means the button shows no tile.
        auto* t = dynamic_cast<BQT_CardSprite*>(b->getChildByTag(BQT_OperateNofifyControl::kTileTag));
        return t ? t->getCardValue() : 0;
    }
};

TEST_F(OperatePromptTest, TheRowSitsAtTheLowerRight) {
    showPrompt(0x08, 0x14, false);
    EXPECT_EQ(prompt()->getPosition(), eng::Vec2(1280 - 135, 150));
    EXPECT_EQ(prompt()->getContentSize(), eng::Size(1280, 210));
    EXPECT_NE(prompt()->getChildByTag(BQT_OperateNofifyControl::kMenuTag), nullptr);
}

TEST_F(OperatePromptTest, PengAndWinOnAnotherPlayersDiscard) {
    // 0x48 is the peng bit 0x08 plus the win bit 0x40. The cancel button has no bit of its own and
    // comes along with any offer, which makes three.
    showPrompt(0x48, 0x14, false);
    const auto& shown = prompt()->getShownButtons();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], prompt()->getPengButton());
    EXPECT_EQ(shown[1], prompt()->getHuButton());
    EXPECT_EQ(shown[2], prompt()->getCancelButton());
    EXPECT_EQ(classes(), (std::vector<std::string>{"big", "small", "small"}));
    EXPECT_EQ(tileOn(shown[0]), 0x14);
    // The tile picture hangs from 20 below the button's top edge, 144 from its left.
    auto* tile = shown[0]->getChildByTag(BQT_OperateNofifyControl::kTileTag);
    EXPECT_EQ(tile->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(tile->getPosition(), eng::Vec2(144, shown[0]->getContentSize().height - 20));
    // Placed 265 per large and 180 per small button apart, then slid left by the whole row.
    const float left = 1280 - 135;
    const float shift = 265 + 2 * 180;
    // With left at 1145 and a shift of 625, the buttons' left edges come to rest at 520, 785 and
    // 965. The last small place ends at 965 + 180 = 1145, where the row began before the slide.
    EXPECT_FLOAT_EQ(settledX(shown[0]), left + shown[0]->getContentSize().width / 2 - shift);
    EXPECT_FLOAT_EQ(settledX(shown[1]), left + shown[1]->getContentSize().width / 2 + 265 - shift);
    EXPECT_FLOAT_EQ(settledX(shown[2]), left + shown[2]->getContentSize().width / 2 + 265 + 180 - shift);
    press(shown[2]);
    // Declining another player's discard is itself an answer: it goes out as code 0 with the
    // offered tile.
    EXPECT_EQ(requests_.operates, (std::vector<Op>{Op{0x14, 0, false}}));
    EXPECT_TRUE(prompt()->isHidden());
    EXPECT_FALSE(shown[0]->isVisible());
}

TEST_F(OperatePromptTest, PengSendsTheTile) {
    showPrompt(0x48, 0x14, false);
    press(prompt()->getPengButton());
    // Only the bit of the pressed button is sent, 0x08, not the whole mask 0x48.
    EXPECT_EQ(requests_.operates, (std::vector<Op>{Op{0x14, 0x08, false}}));
}

TEST_F(OperatePromptTest, TwoGangCandidatesAfterADraw) {
    // The turn has to be open first, because the test tells cancel and gang apart by whether the
    // player may still play a tile afterwards.
    localTurnForGang();
    showPrompt(0x10, 0x24, true, {0x05, 0x24});
    const auto& shown = prompt()->getShownButtons();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], prompt()->getGangButton(0));
    EXPECT_EQ(shown[1], prompt()->getGangButton(1));
    EXPECT_EQ(shown[2], prompt()->getCancelButton());
    EXPECT_EQ(classes(), (std::vector<std::string>{"big", "big", "small"}));
    EXPECT_EQ(tileOn(shown[0]), 0x05);
    EXPECT_EQ(tileOn(shown[1]), 0x24);
    press(shown[2]);
    EXPECT_TRUE(requests_.operates.empty());  // nothing to pass on after one's own draw
    EXPECT_TRUE(control(1)->getIsTurnOutCard());
    // Cancelling ended the first prompt, so the gang needs a new one. No request was recorded
    // before this point, so the single entry expected below comes from the gang press.
    showPrompt(0x10, 0x24, true, {0x05, 0x24});
    press(prompt()->getGangButton(1));
    EXPECT_EQ(requests_.operates, (std::vector<Op>{Op{0x24, 0x10, false}}));
    EXPECT_FALSE(control(1)->getIsTurnOutCard());
}

TEST_F(OperatePromptTest, ACiWinFlagShowsTheCiButtonInsteadOfTheWinButton) {
    localTurnForGang();
    // The flag 0x1000 only swaps the button. The request still carries the win code 0x40, with its
    // last field true.
    showPrompt(0x40, 0x27, false, {}, 0x1000);
    const auto& shown = prompt()->getShownButtons();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], prompt()->getCiButton());
    EXPECT_FALSE(prompt()->getHuButton()->isVisible());
    press(shown[0]);
    EXPECT_EQ(requests_.operates, (std::vector<Op>{Op{0x27, 0x40, true}}));
    EXPECT_FALSE(control(1)->getIsTurnOutCard());
}

TEST_F(OperatePromptTest, AGangCiTileIsSentAsAGangWithTheWinFlag) {
    showPrompt(0x40, 0x13, true, {}, 0x4000, 0x27);
    ASSERT_EQ(prompt()->getShownButtons().size(), 2u);
    EXPECT_EQ(prompt()->getShownButtons()[0], prompt()->getCiButton());
    press(prompt()->getCiButton());
    // The request names the gang-ci tile 0x27 instead of the prompt's own 0x13, and its code is
    // the gang bit 0x10 although the mask held only the win bit.
    EXPECT_EQ(requests_.operates, (std::vector<Op>{Op{0x27, 0x10, true}}));
    EXPECT_EQ(prompt()->getNeedGangCi(), 0);
    // Without the win bit a gang-ci tile still shows the ci button.
    showPrompt(0x00, 0x13, true, {}, 0, 0x27);
    // The mask is 0 here, so the ci button comes from the gang-ci tile alone, and cancel makes the
    // second.
    EXPECT_EQ(prompt()->getShownButtons().size(), 2u);
    EXPECT_EQ(prompt()->getShownButtons()[0], prompt()->getCiButton());
}

TEST_F(OperatePromptTest, AWinButtonWithoutCiSendsTheTileAsAWin) {
    showPrompt(0x40, 0x19, true);
    // No extra flag and no gang-ci tile are given, so the win bit leads to the plain win button.
    EXPECT_EQ(prompt()->getShownButtons()[0], prompt()->getHuButton());
    press(prompt()->getHuButton());
    EXPECT_EQ(requests_.operates, (std::vector<Op>{Op{0x19, 0x40, true}}));
}

TEST_F(OperatePromptTest, ThreeCandidatesAndAWinUseTheTighterRow) {
    showPrompt(0x50, 0x24, true, {0x05, 0x24, 0x31});
    const auto& shown = prompt()->getShownButtons();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(classes(), (std::vector<std::string>{"big", "big", "big", "small", "small"}));
    const float left = 1280 - 135;
    // The row is 759 + 340 = 1099 wide and starts at 1145 - 1099 = 46. At the wide spacing it
    // would need 3 * 265 + 2 * 180 = 1155 and start at -10, off the screen.
    const float shift = 3 * 253 + 2 * 170;
    const float bigHalf = shown[0]->getContentSize().width / 2,
                smallHalf = shown[3]->getContentSize().width / 2;
    const float expected[5] = {left + bigHalf - shift, left + bigHalf + 253 - shift,
                               left + bigHalf + 2 * 253 - shift, left + smallHalf + 3 * 253 - shift,
                               left + smallHalf + 3 * 253 + 170 - shift};
    // The buttons slide together, so one step settles them all before the positions are read.
    clock().advance(0.3);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(shown[size_t(i)]->convertToWorldSpaceAR(eng::Vec2::ZERO).x, expected[i]) << i;
    // Checks left edges rather than centres, since a button could be cut off while its centre is
    // still on screen.
    for (auto* b : shown)
        EXPECT_GE(b->convertToWorldSpaceAR(eng::Vec2::ZERO).x - b->getContentSize().width / 2, 0);
}

TEST_F(OperatePromptTest, TwoCandidatesAndAWinKeepTheWideRow) {
    showPrompt(0x50, 0x24, true, {0x05, 0x24});
    const auto& shown = prompt()->getShownButtons();
    ASSERT_EQ(shown.size(), 4u);
    clock().advance(0.3);
    // Both buttons are large, so their half widths cancel out and the distance between centres is
    // the spacing itself. Four buttons take 2 * 265 + 2 * 180 = 890, which fits without
    // tightening.
    EXPECT_FLOAT_EQ(shown[1]->convertToWorldSpaceAR(eng::Vec2::ZERO).x -
                        shown[0]->convertToWorldSpaceAR(eng::Vec2::ZERO).x,
                    265);
}

TEST_F(OperatePromptTest, AMaskWithNothingToOfferShowsNothing) {
    // The mask is not zero, but bit 0x01 has no button. Cancel must stay away too, as there is
    // nothing to decline.
    showPrompt(0x01, 0x24, false);
    EXPECT_TRUE(prompt()->getShownButtons().empty());
    EXPECT_FALSE(prompt()->getCancelButton()->isVisible());
}

TEST_F(OperatePromptTest, HidingSlidesTheRowOutAndAnotherPromptComesBackInPlace) {
    showPrompt(0x48, 0x14, false);
    clock().advance(0.3);
    eng::Node* peng = prompt()->getPengButton();
    const float shown = peng->getPositionX();
    prompt()->setHidden(true, 0);
    // The button is invisible as soon as the call returns, before the clock has moved.
    EXPECT_FALSE(peng->isVisible());
    // Less than the 0.3 given to a slide elsewhere, so the next prompt may arrive before the row
    // has finished leaving.
    clock().advance(0.1);
    showPrompt(0x48, 0x15, false);
    clock().advance(0.3);
    // A slide measured from wherever the row was left would end at another x, so equality shows
    // that each prompt starts from the same place.
    EXPECT_FLOAT_EQ(peng->getPositionX(), shown);
    EXPECT_EQ(tileOn(peng), 0x15);
}

}  // namespace
