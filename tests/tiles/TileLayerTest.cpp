// The tile layer: the animated deal, prompts built from records, plays and claims, reconnects.

#include "tests/tiles/LayerFixture.h"

namespace {

// Thirteen tiles in ascending order, with no four alike, so no gang can be offered from them
// alone.
const std::vector<uint8_t> kHand = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x21,
                                    0x22, 0x23, 0x24, 0x25, 0x29, 0x31};

// The banker sits at direction 3, so dealing starts at direction 4 and goes on to 1, 2 and 3.
// Three rounds of four seats, one round of single tiles and the banker's extra tile make 12 + 4 +
// 1 = 17 steps.
TEST_F(LayerTest, TheDealServesTheSeatAfterTheBankerFirstInBatchesOfFourThenOne) {
    start(2, kHand);  // chair 2 is the seat opposite (direction 3)
    EXPECT_EQ(layer_->getCurrentDirection(), 3);
    // Which seat received tiles in each 0.3 s step.
    std::vector<int> order;
    std::vector<size_t> before(5, 0);
    // The first batch is due at 1.0 s. Stopping at 0.99 shows that nobody has tiles yet, and the
    // first step of 0.02 then lands at 1.01. Steps of 0.3 keep each later check just behind its
    // mark.
    clock().advance(0.99);
    for (int d = 1; d <= 4; ++d) EXPECT_TRUE(control(d)->getHandCards().empty());
    for (int step = 0; step < 17; ++step) {
        clock().advance(step == 0 ? 0.02 : 0.3);
        for (int d = 1; d <= 4; ++d) {
            const size_t n = control(d)->getHandCards().size();
            // Packs the seat and the tiles gained into one number: 44 is four tiles for direction
            // 4. If two seats received tiles in the same step, two numbers would be added and the
            // comparison would fail.
            if (n != before[size_t(d)]) order.push_back(d * 10 + int(n - before[size_t(d)]));
            before[size_t(d)] = n;
        }
    }
    // 4 1 2 3 with four tiles each, three times; then one tile each; then the banker's fourteenth.
    const std::vector<int> expected = {44, 14, 24, 34, 44, 14, 24, 34, 44, 14, 24, 34, 41, 11, 21, 31, 31};
    EXPECT_EQ(order, expected);
    // 48 tiles in batches of four, four single ones and the fourteenth make 53, each reported to
    // the host as a decrease.
    EXPECT_EQ(host_.leastCard, -53);
}

// Looks 0.01 s before and after each mark. Twelve batches at 0.3 s put the first single tile at
// 1.0 + 3.6 = 4.6 s, the banker's fourteenth follows at 5.8 s and the end of the deal at 6.1 s.
// The subtractions below keep the clock's total readable: 4.59, 4.61, 5.79, 5.81, 6.09, 6.11.
TEST_F(LayerTest, TheDealsLastRoundTheBankersFourteenthAndTheEndFallOnTheirMarks) {
    start(2, kHand);
    clock().advance(1.0 + 12 * 0.3 - 0.01);
    EXPECT_EQ(control(4)->getHandCards().size(), 12u);
    clock().advance(0.02);
    EXPECT_EQ(control(4)->getHandCards().size(), 13u);
    clock().advance(5.8 - 4.61 - 0.01);
    EXPECT_EQ(control(3)->getHandCards().size(), 13u);
    clock().advance(0.02);
    EXPECT_EQ(control(3)->getHandCards().size(), 14u);
    BQT_AppData::getInstance()->setMessageHold(true);  // set by the table when the deal started
    clock().advance(6.1 - 5.81 - 0.01);
    EXPECT_FALSE(layer_->isWashEventFinish());
    EXPECT_TRUE(hold());
    // 0xFF stands until the deal is over. Only then is the ci tile 0x27 set on the control and
    // shown by the host.
    EXPECT_EQ(control(1)->getCiCard(), 0xFF);
    clock().advance(0.02);
    EXPECT_TRUE(layer_->isWashEventFinish());
    // The end of the deal itself has to release the hold, or the messages waiting behind it would
    // stay there.
    EXPECT_FALSE(hold());
    ASSERT_EQ(host_.ciShown.size(), 1u);
    EXPECT_EQ(host_.ciShown[0], std::make_pair(false, 0x27));
    EXPECT_EQ(control(1)->getCiCard(), 0x27);
    ASSERT_FALSE(host_.whoOuts.empty());
    // The last call names the banker's chair, 2, as the one to play. The host gets chairs here,
    // not directions.
    EXPECT_EQ(host_.whoOuts.back(), std::make_pair(2, true));
    std::vector<uint8_t> sorted = kHand;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(values(control(1)->getHandCards()), sorted);
}

// The fourteen tiles hold 0x25 four times and 0x03 four times, scattered so that the gangs can't
// be found by looking at neighbours. The third argument, 0x10, is the action mask for a gang.
TEST_F(LayerTest, AStartRecordWithTwoFoursOffersBothGangs) {
    const std::vector<uint8_t> tiles = {0x25, 0x03, 0x25, 0x11, 0x03, 0x25, 0x12,
                                        0x03, 0x13, 0x25, 0x27, 0x28, 0x29, 0x03};
    start(0, tiles, 0x10);
    // The local player is banker and has the turn from the start, while the tiles are still to be
    // dealt. The prompt waits for the end of the deal at 6.1 s.
    EXPECT_TRUE(control(1)->getIsTurnOutCard());
    clock().advance(6.09);
    EXPECT_EQ(prompt(), nullptr);
    clock().advance(0.02);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_FALSE(prompt()->isHidden());
    EXPECT_EQ(prompt()->getGangCount(), 2);
    EXPECT_TRUE(prompt()->getMutableGang());
    EXPECT_EQ(prompt()->getCardValue(), 0x25);
    const auto& shown = prompt()->getShownButtons();
    ASSERT_EQ(shown.size(), 3u);
    // The buttons follow the tile values, 0x03 before 0x25, although 0x25 comes first in the
    // record.
    EXPECT_EQ(shown[0], prompt()->getGangButton(0));
    EXPECT_EQ(shown[1], prompt()->getGangButton(1));
    EXPECT_EQ(shown[2], prompt()->getCancelButton());
    // Each gang button carries its tile as a child under kTileTag, which is the only way to tell
    // from outside which gang it stands for.
    auto tileOn = [](eng::Node* b) {
        return static_cast<BQT_CardSprite*>(b->getChildByTag(BQT_OperateNofifyControl::kTileTag))
            ->getCardValue();
    };
    EXPECT_EQ(tileOn(shown[0]), 0x03);
    EXPECT_EQ(tileOn(shown[1]), 0x25);
    EXPECT_EQ(control(1)->getHandCards().size(), 14u);
}

// At 2.0 s the batches due at 1.0, 1.3, 1.6 and 1.9 s are out and the rest are pending. Six more
// seconds go past 6.1 s, when the deal would have ended and the prompt for the four 0x03 would
// have opened.
TEST_F(LayerTest, ForceQuittingStopsTheDealAndThePrompt) {
    start(0, {0x03, 0x03, 0x03, 0x03, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x21}, 0x10);
    clock().advance(2.0);
    layer_->onUserForceQuite();
    const size_t dealt = control(1)->getHandCards().size();
    clock().advance(6.0);
    EXPECT_EQ(control(1)->getHandCards().size(), dealt);
    EXPECT_EQ(prompt(), nullptr);
}

TEST_F(LayerTest, APromptAfterADrawCountsTheGangsBeforeTheDrawnTileJoins) {
    const uint8_t hand[] = {0x05, 0x05, 0x05, 0x05, 0x11, 0x11, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27};
    control(1)->displayHandCard(hand, 13, 0, false, false);
    // The drawn tile's slot is set before the record arrives, as the hand already fills slots 0 to
    // 12.
    control(1)->setSendSlot(13);
    room::wire::SendCard w;
    w.currentUser = 0;
    w.cardData = 0x11;
    // 0x50 is 0x40 for the win plus 0x10 for the gang, which together with cancel gives the three
    // buttons expected below.
    w.actionMask = 0x50;
    layer_->gameSendCard(BQT_GameSendCard::createWithNoAutoRelease(w));
    // The prompt isn't built inside the call but some frames later, so a test that looked for it
    // at once would find nothing.
    EXPECT_EQ(prompt(), nullptr);
    clock().step(3);
    EXPECT_EQ(control(1)->getHandCards().size(), 14u);
    EXPECT_EQ(layer_->getCurrentDirection(), 1);
    ASSERT_NE(prompt(), nullptr);
    // Four 0x05 make a gang; two 0x11 and the drawn one do not.
    EXPECT_EQ(prompt()->getGangCount(), 1);
    EXPECT_FALSE(prompt()->getMutableGang());
    // The prompt keeps the drawn tile, 0x11, as its value, although the gang it offers is made of
    // 0x05.
    EXPECT_EQ(prompt()->getCardValue(), 0x11);
    const auto& shown = prompt()->getShownButtons();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], prompt()->getGangButton(0));
    EXPECT_EQ(shown[1], prompt()->getHuButton());
}

// Chair 1 plays from direction 2, and the peng of the same tile, 0x16, lies with direction 3: a
// played tile shades equal tiles in other seats' melds, not only in the player's own.
TEST_F(LayerTest, AnotherSeatsPlayFliesToItsDiscardsAndShadesMelds) {
    host_.ownChair = 0;
    const room::wire::WeaveItem peng{0x08, 0x16, 1, 1, 0};
    control(3)->displayPengCard(&peng, 1);
    // Gives the seat thirteen tiles of value 0 so that it has something to play from.
    for (int i = 0; i < 13; ++i) control(2)->displayGameSendCard(0);
    outCard(1, 0x16);
    EXPECT_NE(control(2)->getOutCard(), nullptr);
    EXPECT_EQ(layer_->getOutCardList(), std::vector<uint8_t>{0x16});
    for (const auto& t : control(3)->getPengCards()) EXPECT_TRUE(t->isBlocked());
    // Long enough for the tile to land. Until then it is the control's out card and not yet one of
    // its discards, while the list of played tiles has it from the start.
    clock().advance(1.5);
    EXPECT_EQ(values(control(2)->getDiscardCards()), std::vector<uint8_t>{0x16});
    outCard(0, 0x21);  // the local player's own play was animated when he made it
    EXPECT_EQ(control(1)->getOutCard(), nullptr);
    EXPECT_EQ(layer_->getOutCardList(), (std::vector<uint8_t>{0x16, 0x21}));
    // The host finds no direction for chair 9, so the play is dropped whole and isn't added to the
    // list of played tiles either.
    outCard(9, 0x22);  // no seat
    EXPECT_EQ(layer_->getOutCardList().size(), 2u);
}

// A win, code 0x40, must leave hand and melds alone, because the tiles are laid open later by the
// end-of-hand record.
TEST_F(LayerTest, AWinResultOnlyShowsTheAnimation) {
    localTurn(kHand, 0x33);
    const auto before = values(control(1)->getHandCards());
    result(0, 0, 0x40, 0x33);
    ASSERT_EQ(host_.animations.size(), 1u);
    EXPECT_EQ(host_.animations[0], std::make_pair(3, 0));
    EXPECT_EQ(values(control(1)->getHandCards()), before);
    EXPECT_TRUE(control(1)->getPengCards().empty());
}

TEST_F(LayerTest, AClaimTakesTheDiscardFromItsGiverAndLetsThePengerPlay) {
    localTurn({0x02, 0x02, 0x05, 0x06, 0x07, 0x21, 0x22, 0x23, 0x24, 0x25, 0x29, 0x31, 0x33}, 0x11);
    const uint8_t discards[] = {0x13, 0x02};
    control(2)->displayDiscardCard(discards, 2);
    // localTurn leaves the local player with the turn. Clearing it makes sure that the true
    // expected further down comes from the peng.
    control(1)->setIsTurnOutCard(false);
    // Chair 0 takes 0x02 from chair 1 with code 0x08. The tile leaves the giver's discards, only
    // 0x13 stays, and joins the two 0x02 in the hand to make three meld tiles.
    result(0, 1, 0x08, 0x02);
    EXPECT_EQ(values(control(2)->getDiscardCards()), std::vector<uint8_t>{0x13});
    EXPECT_EQ(control(1)->getPengCards().size(), 3u);
    EXPECT_TRUE(control(1)->getIsTurnOutCard());
    EXPECT_EQ(host_.animations.back(), std::make_pair(1, 0));
    // With 0xFFFF as provider there is no giver to take a tile from. The animation still runs, 4
    // for a ci where the peng had 1.
    result(2, 0xFFFF, 0x20, 0x11);  // a ci nobody provided moves nothing
    EXPECT_TRUE(control(3)->getPengCards().empty());
    EXPECT_EQ(host_.animations.back(), std::make_pair(4, 2));
}

TEST_F(LayerTest, AClaimOfATileStillInFlightKeepsItFromLanding) {
    localTurn({0x02, 0x02, 0x05, 0x06, 0x07, 0x21, 0x22, 0x23, 0x24, 0x25, 0x29, 0x31, 0x33}, 0x11);
    control(1)->setIsTurnOutCard(false);
    outCard(2, 0x02);  // chair 2 sits opposite: direction 3
    ASSERT_TRUE(control(3)->getOutCard());
    // The hold is on as long as the tile flies and would normally end when it lands.
    EXPECT_TRUE(BQT_AppData::getInstance()->getMessageHold());
    // The peng arrives in the same read, before the tile has landed.
    result(0, 2, 0x08, 0x02);
    // Three seconds is well past the time a flight takes, so a tile that was still going to land
    // would be in the discards by now. The hold must be gone as well: a claim that stopped the
    // flight without releasing it would block all later messages.
    clock().advance(3);
    EXPECT_TRUE(control(3)->getDiscardCards().empty());
    EXPECT_FALSE(control(3)->getOutCard());
    EXPECT_FALSE(BQT_AppData::getInstance()->getMessageHold());
    EXPECT_EQ(control(1)->getPengCards().size(), 3u);
}

// Mask 0x08 shows peng and cancel, and 0x48 then shows peng, win and cancel. Three buttons at the
// end mean that the row was rebuilt: had the first one's buttons stayed, there would be five.
TEST_F(LayerTest, ADealerlessOperateNotifyReusesThePromptRow) {
    for (uint16_t mask : {0x08, 0x48}) {
        BQT_GameOperateNotify* n = BQT_GameOperateNotify::createWithNoAutoRelease();
        n->setMask(mask);
        n->setOperateNotifyCard(0x14);
        layer_->gameOperateNotify(n);
    }
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(prompt()->getShownButtons().size(), 3u);
    EXPECT_EQ(prompt()->getParent(), layer_);
    EXPECT_EQ(prompt()->getLocalZOrder(), 99);
}

TEST_F(LayerTest, TheEndOfAHandOpensEveryHandAndSetsTheWinningTileApart) {
    room::wire::GameEnd w;
    w.provideUser = 1;
    w.provideCard = 0x27;
    w.seatValue = 1;
    w.ciCard = 0x27;
    w.chiHuKind[1] = 0x1000;
    // Seats with different counts show that the count decides how many tiles are laid out. The
    // loop below fills fourteen entries for each chair, even for the one that holds ten.
    w.cardCount = {13, 13, 14, 10};
    for (int chair = 0; chair < 4; ++chair)
        for (int i = 0; i < 14; ++i) w.cardData[size_t(chair)][size_t(i)] = uint8_t(0x11 + i % 9);
    // A value found nowhere else in the record, so it can be recognised as the fourteenth tile
    // once it is set apart.
    w.cardData[2][13] = 0x35;
    BQT_GameEndInfo* info = BQT_GameEndInfo::createWithNoAutoRelease(w);
    layer_->showUserCardAfterGameEnd(info);
    info->release();
    // 255 means that no seat has the turn any more.
    EXPECT_EQ(layer_->getCurrentDirection(), 255);
    EXPECT_EQ(control(1)->getHandCards().size(), 13u);
    for (const auto& t : control(2)->getHandCards()) EXPECT_EQ(t->getCardType(), CARD_TYPE_TABLE);
    // Chair 1 won on a played tile: it stands apart.
    ASSERT_EQ(control(2)->getEndCards().size(), 1u);
    EXPECT_EQ(control(2)->getEndCards()[0]->getCardValue(), 0x27);
    EXPECT_EQ(control(2)->getEndCards()[0]->getSlot(), kDrawnSlot);
    // Chair 2 holds fourteen: thirteen in the hand, the fourteenth apart, none twice.
    EXPECT_EQ(control(3)->getHandCards().size(), 13u);
    ASSERT_EQ(control(3)->getEndCards().size(), 1u);
    EXPECT_EQ(control(3)->getEndCards()[0]->getCardValue(), 0x35);
    EXPECT_TRUE(control(4)->getEndCards().empty());
}

// Nobody has the turn, 0xFFFF, because the table is waiting for claims on the 0x18 that chair 1
// has played. That tile is already last in chair 1's discards in the record, so it must not be
// added a second time.
TEST_F(LayerTest, AfterAReconnectTheWaitingDiscardStandsInItsRowWithThePointerAboveIt) {
    BQT_AppData::getInstance()->privateRoom = 1;
    room::wire::StatusPlay w;
    w.bankerUser = 0;
    w.currentUser = 0xFFFF;
    w.outCardUser = 1;
    w.outCardData = 0x18;
    w.ciCard = 0x27;
    w.discardCount = {2, 3, 0, 1};
    w.discardCard[0][0] = 0x11, w.discardCard[0][1] = 0x12;
    w.discardCard[1][0] = 0x21, w.discardCard[1][1] = 0x22, w.discardCard[1][2] = 0x18;
    w.discardCard[3][0] = 0x31;
    w.cardCount = {13, 13, 13, 10};
    for (int i = 0; i < 13; ++i) w.cardData[0][size_t(i)] = uint8_t(0x01 + i % 9);
    w.weaveCount = {0, 0, 0, 1};
    w.weaveItems[3][0] = room::wire::WeaveItem{0x08, 0x12, 1, 0, 0};
    BQT_GameStatusPlay* info = BQT_GameStatusPlay::createWithNoAutoRelease(w);
    layer_->recoverySceneUnderUserOffLine(info);
    info->release();
    EXPECT_TRUE(layer_->isWashEventFinish());
    EXPECT_EQ(values(control(2)->getDiscardCards()), (std::vector<uint8_t>{0x21, 0x22, 0x18}));
    eng::Sprite* pointer = layer_->getDiscardPointer();
    EXPECT_TRUE(pointer->isVisible());
    // The pointer stands 30 above the third discard, the one still waiting, and not above the
    // newest tile of another seat.
    EXPECT_EQ(pointer->getPosition(), control(2)->getDiscardCards()[2]->getPosition() + eng::Vec2(0, 30));
    EXPECT_EQ(control(1)->getHandCards().size(), 13u);
    EXPECT_FALSE(control(1)->getIsTurnOutCard());
    // Other seats hold their capacity less the tile they have not drawn yet.
    EXPECT_EQ(control(2)->getHandCards().size(), 13u);
    EXPECT_EQ(control(4)->getHandCards().size(), 10u);
    // One meld takes three places: 14 - 3 = 11, and less the tile not yet drawn that makes the ten
    // in its hand.
    EXPECT_EQ(control(4)->getHandCapacity(), 11);
    // The list is rebuilt chair by chair and so isn't in the order of play: two tiles of chair 0,
    // three of chair 1, one of chair 3.
    EXPECT_EQ(layer_->getOutCardList(), (std::vector<uint8_t>{0x11, 0x12, 0x21, 0x22, 0x18, 0x31}));
    // The peng is of 0x12, which lies among chair 0's discards, so the shading is restored from
    // the rebuilt list.
    for (const auto& t : control(4)->getPengCards()) EXPECT_TRUE(t->isBlocked());
}

// The counts come from a record and may exceed the arrays they belong to. Here 200 and 56 discards
// are cut to 55, 250 hand tiles to 14 and 9 melds to 4, while exactly 55 stays as it is.
TEST_F(LayerTest, RecordCountsBeyondTheirArraysAreCutToThem) {
    room::wire::StatusPlay w;
    w.currentUser = 0;
    w.outCardUser = 0xFFFF;
    w.discardCount = {200, 56, 55, 0};
    w.cardCount = {250, 13, 13, 13};
    w.weaveCount = {0, 9, 0, 0};
    // Fills the arrays completely, so each entry within the limits is a proper tile and only the
    // counts are out of range.
    for (auto& seat : w.cardData) seat.fill(0x12);
    for (auto& seat : w.discardCard) seat.fill(0x21);
    for (auto& weave : w.weaveItems[1]) weave = room::wire::WeaveItem{0x08, 0x11, 1, 0, 0};
    BQT_GameStatusPlay* info = BQT_GameStatusPlay::createWithNoAutoRelease(w);
    layer_->recoverySceneUnderUserOffLine(info);
    info->release();
    EXPECT_EQ(control(1)->getHandCards().size(), 14u);
    EXPECT_EQ(control(1)->getDiscardCards().size(), 55u);
    EXPECT_EQ(control(2)->getDiscardCards().size(), 55u);
    EXPECT_EQ(control(2)->getPengCount(), 4);
    // Worked out from the cut meld count: 14 - 3 * 4 = 2. The raw 9 would give a negative
    // capacity.
    EXPECT_EQ(control(2)->getHandCapacity(), 2);
    // Three seats with 55 each. The list of played tiles uses the cut counts as well.
    EXPECT_EQ(layer_->getOutCardList().size(), 165u);

    room::wire::GameEnd end;
    end.cardCount = {200, 13, 13, 13};
    for (auto& seat : end.cardData) seat.fill(0x13);
    BQT_GameEndInfo* endInfo = BQT_GameEndInfo::createWithNoAutoRelease(end);
    layer_->showUserCardAfterGameEnd(endInfo);
    endInfo->release();
    EXPECT_EQ(control(1)->getHandCards().size(), 14u);
}

// Two gangs come about in different ways. Three 0x04 in the hand join the 0x04 on offer, and the
// 0x23 in the hand can be added to the peng of 0x23 already on the table. Both get a button, and
// cancel makes three.
TEST_F(LayerTest, AReconnectGangCheckOffersEveryFour) {
    const room::wire::WeaveItem peng{0x08, 0x23, 1, 1, 0};
    control(1)->displayPengCard(&peng, 1);
    const uint8_t hand[] = {0x23, 0x04, 0x04, 0x04, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
    control(1)->displayHandCard(hand, 10, 0, false, false);
    layer_->gamePlayOffLineTestGangCard(0x10, 0x04, 0, 0);
    clock().step(2);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(prompt()->getGangCount(), 2);
    EXPECT_TRUE(prompt()->getMutableGang());
    EXPECT_EQ(prompt()->getShownButtons().size(), 3u);
}

// Callers can't learn anything from these: the first two answer 0 and the third hands back the
// tile it was given. The first two are separate methods whose names differ only in the case of one
// letter.
TEST_F(LayerTest, TheVerdictTestsConcludeNothing) {
    localTurn(kHand, 0x33);
    EXPECT_EQ(layer_->VerdictOutCard(0x33, 0x33), 0);
    EXPECT_EQ(layer_->verdictOutCard(0x01), 0);
    EXPECT_EQ(layer_->verdictHuKouCard(0x19), 0x19);
}

// Starts from a turn in which the local player could play, so the refused touch at the end is the
// result of clearing. The flag for the finished deal is reset too, ready for the next hand.
TEST_F(LayerTest, ClearingEmptiesEverySeatAndStopsTouches) {
    localTurn(kHand, 0x33);
    layer_->clearCardLayer(false);
    EXPECT_EQ(host_.leastCard, 0);
    for (int d = 1; d <= 4; ++d) EXPECT_TRUE(control(d)->getHandCards().empty());
    EXPECT_FALSE(layer_->isWashEventFinish());
    EXPECT_FALSE(layer_->onTouchBegan(eng::Touch::create(0, eng::Vec2(300, 60)), nullptr));
}

}  // namespace
