// The hand control: dealing, drawing, sorting, melds, plays with their flight, discards, marks.

#include "tests/tiles/TileFixture.h"

namespace {

using W = room::wire::WeaveItem;

// Adds dealing to the tile fixture. Tests use deal when the one-by-one path through
// displayGameSendCard matters, and displayHandCard when they only need a finished hand.
class HandControlTest : public TileTest {
  protected:
    // Deals the tiles one by one, as the tile layer does.
    static void deal(BQT_SparrowCardControl* c, const std::vector<uint8_t>& tiles) {
        for (uint8_t t : tiles) c->displayGameSendCard(t);
    }
    static const std::vector<uint8_t> kThirteen;
};

// Deliberately unsorted, with one pair (0x11) and with 0x02 as its lowest value, so a draw of 0x01
// would come first if it were sorted in.
const std::vector<uint8_t> HandControlTest::kThirteen = {0x29, 0x11, 0x35, 0x05, 0x19, 0x21, 0x11,
                                                         0x13, 0x27, 0x02, 0x16, 0x31, 0x24};

TEST_F(HandControlTest, FourteenDealtTilesPutTheLastApartAndSortOnlyAfterTheThirteenth) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    deal(c.get(), std::vector<uint8_t>(kThirteen.begin(), kThirteen.begin() + 12));
    // Twelve tiles stay in dealing order.
    EXPECT_EQ(values(c->getHandCards()), std::vector<uint8_t>(kThirteen.begin(), kThirteen.begin() + 12));
    // The thirteenth tile completes the hand and triggers the sort. It is not yet the player's
    // turn to play.
    c->displayGameSendCard(kThirteen[12]);
    std::vector<uint8_t> sorted = kThirteen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(values(c->getHandCards()), sorted);
    EXPECT_FALSE(c->getIsTurnOutCard());
    // Lower than anything in the hand, so finding it last shows that the drawn tile is kept out of
    // the sorting. It stands at kDrawnSlot, and holding fourteen tiles gives the player the turn.
    c->displayGameSendCard(0x01);
    ASSERT_EQ(c->getHandCards().size(), 14u);
    EXPECT_EQ(c->getHandCards().back()->getCardValue(), 0x01);
    EXPECT_EQ(c->getHandCards().back()->getSlot(), kDrawnSlot);
    EXPECT_EQ(c->getHandCards().back()->getRestPosition().x, row(1, CARD_TYPE_HAND, kDrawnSlot, 0)->x);
    EXPECT_TRUE(c->getIsTurnOutCard());
}

TEST_F(HandControlTest, SortingOrdersByTileValue) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    const uint8_t hand[] = {0x35, 0x21, 0x19, 0x11};
    // The third argument is the drawn tile, and 0 means there is none, so all four tiles are
    // sorted together and get slots 0 to 3 without a gap.
    c->displayHandCard(hand, 4, 0, false, false);
    EXPECT_EQ(values(c->getHandCards()), (std::vector<uint8_t>{0x11, 0x19, 0x21, 0x35}));
    EXPECT_EQ(slots(c->getHandCards()), (std::vector<int>{0, 1, 2, 3}));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(c->getHandCards()[size_t(s)]->getRestPosition().x, row(1, 0, s, 0)->x);
}

TEST_F(HandControlTest, ADrawIntoAFullHandChangesNothing) {
    // Each meld takes three tiles off the capacity: 14, 11 and 5 for 0, 1 and 3 melds. The hand is
    // filled to exactly that number before the extra draw, for the four directions in turn.
    for (int melds : {0, 1, 3}) {
        for (int d = 1; d <= 4; ++d) {
            auto c = makeControl(d);
            std::vector<W> weaves(size_t(melds), W{0x08, 0x14, 1, 1, 0});
            c->displayPengCard(weaves.data(), melds);
            c->setHandCapacity(float(14 - 3 * melds));
            c->setSendSlot(13);
            std::vector<uint8_t> hand(size_t(14 - 3 * melds), 0x22);
            c->displayHandCard(hand.data(), int(hand.size()), 0, false, false);
            // The slots are compared as well as the size, because a refused draw must not shift
            // the tiles already there either.
            const std::vector<int> before = slots(c->getHandCards());
            c->displayGameSendCard(0x11);
            EXPECT_EQ(slots(c->getHandCards()), before) << "direction " << d << " melds " << melds;
            EXPECT_EQ(c->getHandCards().size(), hand.size());
        }
    }
}

TEST_F(HandControlTest, AnotherSeatsSecondDrawReplacesTheTileAtSlot13) {
    for (int d : {2, 3, 4}) {
        auto c = makeControl(d);
        deal(c.get(), std::vector<uint8_t>(13, 0));
        // Playing makes room, so that the draws below are not turned away by a full hand. The wait
        // then lets the flight finish.
        c->displayOutCardWithCard(0x11);  // plays one, twelve left
        clock().advance(1.0);
        ASSERT_EQ(c->getHandCards().size(), 12u);
        c->displayGameSendCard(0);
        BQT_CardSprite* first = c->getHandCardBySlot(kDrawnSlot);
        ASSERT_NE(first, nullptr);
        // Keeps the replaced tile alive. Without it the new tile could be given the same address,
        // which would spoil the pointer comparison, and getParent would read a freed object.
        eng::RefPtr<BQT_CardSprite> keep(first);
        c->displayGameSendCard(0);
        EXPECT_EQ(c->getHandCards().size(), 13u) << d;
        EXPECT_NE(c->getHandCardBySlot(kDrawnSlot), first) << d;
        EXPECT_EQ(first->getParent(), nullptr) << d;
    }
}

TEST_F(HandControlTest, AConcealedGangShowsThreeCoveredTilesAndAFaceUpFourthWithADownArrow) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    // Four tiles of 0x13, one of them passed below as the drawn tile, so the gang has to collect
    // from the sorted hand and from the drawn slot.
    const uint8_t hand[] = {0x13, 0x13, 0x13, 0x05, 0x06, 0x07, 0x21,
                            0x22, 0x23, 0x24, 0x24, 0x29, 0x31, 0x13};
    c->displayHandCard(hand, 14, 0x13, false, false);
    // The seat is its own provider and has no peng of 0x13, which makes this a concealed gang.
    // Being given by the player himself is also why the arrow points down.
    c->displayOperateResultWithProvider(USER_DIRECTION_SOUTH, 0x10, 0x13);
    const auto& melds = c->getPengCards();
    ASSERT_EQ(melds.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(melds[size_t(i)]->hasFace()) << i;
        EXPECT_NE(melds[size_t(i)]->getPictureName().find("cover_"), std::string::npos) << i;
        EXPECT_FALSE(melds[size_t(i)]->hasJianTou()) << i;
    }
    EXPECT_TRUE(melds[3]->hasFace());
    EXPECT_EQ(melds[3]->getPictureName(), "south_meld_board_0.png");
    EXPECT_EQ(melds[3]->getJianTouPicture(), "ORBA_Dir_Down.png");
    EXPECT_EQ(values(c->getHandCards()),
              (std::vector<uint8_t>{0x05, 0x06, 0x07, 0x21, 0x22, 0x23, 0x24, 0x24, 0x29, 0x31}));
    // The gang takes four tiles from the hand but counts as one meld of three for the capacity: 14
    // - 3 = 11.
    EXPECT_EQ(c->getPengCount(), 1);
    EXPECT_EQ(c->getHandCapacity(), 11);
    // The hand moved right to make room for the meld.
    EXPECT_EQ(c->getHandCards()[0]->getRestPosition().x, row(1, CARD_TYPE_HAND, 0, 1)->x);
}

TEST_F(HandControlTest, APengFromTheRightCoversTheClaimedTileAtSlot2AndPointsRightFromSlot1) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    // Made visible first, so that the check further down shows the claim hiding it: the discard it
    // pointed at is gone.
    pointer_->setVisible(true);
    // Two of 0x02 in the hand; the third is the claimed tile.
    const uint8_t hand[] = {0x02, 0x02, 0x05, 0x06, 0x07, 0x21, 0x22, 0x23, 0x24, 0x25, 0x29, 0x31, 0x33};
    c->displayHandCard(hand, 13, 0, false, false);
    // East seen from South has relative index 2, so the tile at slot 2 is the one lying covered.
    // The arrow is always on slot 1 of a peng, whoever gave the tile.
    c->displayOperateResultWithProvider(USER_DIRECTION_EAST, 0x08, 0x02);
    const auto& melds = c->getPengCards();
    ASSERT_EQ(melds.size(), 3u);
    EXPECT_EQ(slots(melds), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(melds[0]->hasFace());
    EXPECT_TRUE(melds[1]->hasFace());
    EXPECT_FALSE(melds[2]->hasFace());
    EXPECT_EQ(melds[2]->getPictureName(), "south_meld_cover_board_0.png");
    EXPECT_EQ(melds[1]->getJianTouPicture(), "ORBA_Dir_Right.png");
    EXPECT_FALSE(melds[0]->hasJianTou());
    EXPECT_FALSE(melds[2]->hasJianTou());
    // Thirteen less the two that joined the claimed tile. Eleven is also the new capacity, so the
    // player has a full hand and must play.
    EXPECT_EQ(c->getHandCards().size(), 11u);
    EXPECT_EQ(c->getHandCapacity(), 11);
    EXPECT_FALSE(pointer_->isVisible());
    // The tile to play stands apart; that is now where it rests.
    BQT_CardSprite* last = c->getHandCards().back().get();
    // Eleven tiles fill slots 0 to 10. The last one is set 29 to the right of its row position,
    // and the offset is stored in the resting place, so deselecting the tile will not pull it
    // back.
    EXPECT_EQ(last->getRestPosition().x, row(1, CARD_TYPE_HAND, 10, 1)->x + 29);
    EXPECT_EQ(last->getPosition(), last->getRestPosition());
}

TEST_F(HandControlTest, OtherSeatsTakeClaimTilesFromTheFrontOfTheirHand) {
    auto c = makeControl(USER_DIRECTION_NORTH);
    // The tiles of another seat are known only as 0, so they cannot be matched against the claimed
    // value. The control takes them by number from the front, three for this gang: 13 - 3 = 10.
    deal(c.get(), std::vector<uint8_t>(13, 0));
    c->displayOperateResultWithProvider(USER_DIRECTION_SOUTH, 0x10, 0x27);
    EXPECT_EQ(c->getHandCards().size(), 10u);
    ASSERT_EQ(c->getPengCards().size(), 4u);
    // From the seat opposite, the local player is at relative index 1: the tile at slot 1 is covered.
    EXPECT_FALSE(c->getPengCards()[1]->hasFace());
    EXPECT_TRUE(c->getPengCards()[0]->hasFace());
    EXPECT_EQ(c->getPengCards()[3]->getJianTouPicture(), "ORBA_Dir_Up.png");
}

TEST_F(HandControlTest, AnAddedGangMovesTheArrowToTheFourthTile) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    const uint8_t hand[] = {0x02, 0x02, 0x05, 0x06, 0x07, 0x21, 0x22, 0x23, 0x24, 0x25, 0x29, 0x31, 0x33};
    c->displayHandCard(hand, 13, 0, false, false);
    c->displayOperateResultWithProvider(USER_DIRECTION_WEST, 0x08, 0x02);
    c->displayGameSendCard(0x02);
    // The same code as for a concealed gang, but there is already a peng of 0x02, so the tile is
    // added to that meld.
    c->displayOperateResultWithProvider(USER_DIRECTION_SOUTH, 0x10, 0x02);
    const auto& melds = c->getPengCards();
    ASSERT_EQ(melds.size(), 4u);
    EXPECT_FALSE(melds[1]->hasJianTou());
    EXPECT_EQ(melds[3]->getSlot(), 3);
    EXPECT_EQ(melds[3]->getGroup(), 0);
    // The arrow still points left to the seat that gave the peng, although the provider in this
    // call is the player himself.
    EXPECT_EQ(melds[3]->getJianTouPicture(), "ORBA_Dir_Left.png");
    // The fourth tile extends the existing meld, so the meld count does not grow.
    EXPECT_EQ(c->getPengCount(), 1);
    const std::vector<uint8_t> left = values(c->getHandCards());
    EXPECT_EQ(std::count(left.begin(), left.end(), 0x02), 0);
}

TEST_F(HandControlTest, MeldsFromWeaveRecords) {
    // Weave records name chairs, not directions. With the player at chair 2, chair 3 is on his
    // right and chair 0 opposite.
    host_.ownChair = 2;
    auto c = makeControl(USER_DIRECTION_SOUTH);
    // In order: the kind of meld, its tile, a flag that is 0 for a concealed gang, and the chair
    // that gave the tile.
    const W weaves[] = {
        {0x10, 0x15, 0, 2, 0}, {0x08, 0x23, 1, 3, 0}, {0x10, 0x31, 1, 0, 0}, {0x01, 0x11, 1, 1, 0}};
    c->displayPengCard(weaves, 4);
    // The 0x01 record is counted although it lays no tile, so the count can be higher than the
    // number of melds on display.
    EXPECT_EQ(c->getPengCount(), 4);
    const auto& m = c->getPengCards();
    // 4 + 3 + 4 tiles. The concealed gang takes indices 0 to 3, the peng 4 to 6 with its arrow on
    // 5, and the open gang 7 to 10 with its arrow on 10.
    ASSERT_EQ(m.size(), 11u);  // the kind-1 record lays no tile
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m[size_t(i)]->getCardType(), CARD_TYPE_ANGANG);
    EXPECT_EQ(m[3]->getJianTouPicture(), "ORBA_Dir_Down.png");   // chair 2 is the player himself
    EXPECT_EQ(m[5]->getJianTouPicture(), "ORBA_Dir_Right.png");  // chair 3 sits to his right
    EXPECT_EQ(m[10]->getJianTouPicture(), "ORBA_Dir_Up.png");    // chair 0 sits opposite
    EXPECT_EQ(m[10]->getGroup(), 2);
    EXPECT_EQ(c->isExistInPengSheet(0x23), 1);
    EXPECT_EQ(c->isExistInPengSheet(0x11), -1);
}

TEST_F(HandControlTest, GangCandidatesCountHandDrawAndPengButNotFinishedGangs) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    const W weaves[] = {{0x08, 0x23, 1, 1, 0}, {0x10, 0x15, 1, 1, 0}};
    c->displayPengCard(weaves, 2);
    // 0x04 is in the hand four times. 0x23 is there once and completes the peng. 0x15 already lies
    // as a gang, so its tile here must not count. 0x31 reaches only three even with the drawn one.
    const uint8_t hand[] = {0x23, 0x15, 0x04, 0x04, 0x04, 0x04, 0x31, 0x31};
    c->displayHandCard(hand, 8, 0, false, false);
    uint8_t out[4] = {};
    int count = 0;
    c->getGangCard(out, count, 0x31);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[0], 0x04);
    EXPECT_EQ(out[1], 0x23);
    count = 0;
    // Without a drawn tile the result is the same, since neither candidate relied on the 0x31.
    c->getGangCard(out, count, 0);
    EXPECT_EQ(count, 2);
}

// Plays by another seat, starting from fourteen tiles so that it is ready to play. hold() tells
// whether the table's messages are being held back for the flight.
class FlightTest : public HandControlTest {
  protected:
    eng::RefPtr<BQT_SparrowCardControl> c;
    void SetUp() override {
        HandControlTest::SetUp();
        c = makeControl(USER_DIRECTION_EAST);
        deal(c.get(), std::vector<uint8_t>(14, 0));
    }
    void TearDown() override {
        // Lets go of the control before the base fixture takes down what it was built on.
        c = nullptr;
        HandControlTest::TearDown();
    }
};

TEST_F(FlightTest, AnotherSeatsTileFliesShowsAndLandsWhileMessagesWait) {
    c->displayOutCardWithCard(0x26);
    EXPECT_TRUE(hold());
    ASSERT_NE(c->getOutCard(), nullptr);
    EXPECT_EQ(c->getOutCard()->getCardType(), CARD_TYPE_CHUPAI);
    EXPECT_EQ(c->getHandCards().size(), 13u);
    const Card* big = row(2, CARD_TYPE_CHUPAI, 0, 0);
    // The tile flies at 4000 units a second, so 800 units would take 0.2 s. The distance must be
    // read before the clock moves, while the tile is still at its starting point.
    const float flight = c->getOutCard()->getPosition().distance(eng::Vec2(big->x, big->y)) / 4000;
    // The tile is shown for a moment after it arrives: it has not landed 0.35 s after the flight,
    // and has by 0.45 s.
    clock().advance(flight + 0.35);
    EXPECT_TRUE(hold());
    EXPECT_TRUE(c->getDiscardCards().empty());
    clock().advance(0.1);
    ASSERT_EQ(c->getDiscardCards().size(), 1u);
    EXPECT_EQ(c->getOutCard(), nullptr);
    // The messages are released only after the tile has settled in the discard row, so a later
    // message finds it in place.
    clock().advance(0.5);
    EXPECT_FALSE(hold());
    BQT_CardSprite* d = c->getDiscardCards()[0].get();
    EXPECT_EQ(d->getPosition(), d->getRestPosition());
    EXPECT_TRUE(pointer_->isVisible());
    EXPECT_EQ(pointer_->getPosition(), d->getPosition() + eng::Vec2(0, 30));
}

TEST_F(FlightTest, ATileTheRoomDoesNotDealNeverLands) {
    WeChatBQT_GameControl::getInstance()->setCreateTableRule(0, 4, 0, 0, 9, 1);  // no honour tiles
    c->displayOutCardWithCard(0x35);
    clock().advance(2);
    EXPECT_TRUE(c->getDiscardCards().empty());
    EXPECT_EQ(c->getOutCard(), nullptr);
    // Dropping the tile still has to end the hold, otherwise the table would stop handling
    // messages.
    EXPECT_FALSE(hold());
    EXPECT_FALSE(pointer_->isVisible());
}

TEST_F(FlightTest, AFullDiscardRowReleasesTheMessagesAllTheSame) {
    std::vector<uint8_t> many(55, 0x11);
    c->displayDiscardCard(many.data(), 60);
    EXPECT_EQ(c->getDiscardCards().size(), 55u);
    // The row has 55 places and they are taken, so this tile has nowhere to land. Its flight must
    // still finish and let the messages go.
    c->displayOutCardWithCard(0x12);
    clock().advance(2);
    EXPECT_EQ(c->getDiscardCards().size(), 55u);
    EXPECT_FALSE(hold());
}

TEST_F(FlightTest, ClearingTheSeatDuringAFlightReleasesTheMessages) {
    c->displayOutCardWithCard(0x12);
    // Short enough that the tile is still on its way or being shown when the seat is cleared.
    clock().advance(0.1);
    ASSERT_TRUE(hold());
    c->clearCardControl();
    EXPECT_FALSE(hold());
    EXPECT_EQ(c->getOutCard(), nullptr);
    // Runs past the time the flight would have ended, to show that no step of it remains to lay
    // the tile down.
    clock().advance(2);
    EXPECT_TRUE(c->getDiscardCards().empty());
}

TEST_F(HandControlTest, TheLocalPlayersTileLeavesFromItsPlace) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    const uint8_t hand[] = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x21,
                            0x22, 0x23, 0x24, 0x25, 0x29, 0x31, 0x33};
    c->displayHandCard(hand, 14, 0x33, false, false);
    c->setIsTurnOutCard(true);
    // Slot 4 of the sorted hand 01, 02, 03, 05, 06 is the 0x06.
    BQT_CardSprite* played = c->getHandCardBySlot(4);
    ASSERT_EQ(played->getCardValue(), 0x06);
    // Copied before the play, because the tile is taken out of the hand by the call below and its
    // flying copy has to start at this spot.
    const eng::Vec2 from = played->getPosition();
    c->displayCurrentOutCardWithCard(played);
    EXPECT_FALSE(c->getIsTurnOutCard());
    ASSERT_NE(c->getOutCard(), nullptr);
    EXPECT_EQ(c->getOutCard()->getPosition(), from);
    EXPECT_EQ(c->getHandCards().size(), 13u);
    EXPECT_EQ(slots(c->getHandCards()).back(), 12);  // re-placed: the drawn tile joined the hand
    clock().advance(2);
    ASSERT_EQ(c->getDiscardCards().size(), 1u);
    EXPECT_EQ(c->getDiscardCards()[0]->getCardValue(), 0x06);
    EXPECT_FALSE(hold());
}

TEST_F(HandControlTest, RestoringAfterAReconnectReusesTheWaitingDiscardInAPrivateRoom) {
    auto c = makeControl(USER_DIRECTION_WEST);
    const uint8_t discards[] = {0x11, 0x25, 0x25};
    c->displayDiscardCard(discards, 3);
    // In a private room the tile being restored is taken to be the last discard already laid, so
    // only the pointer is put on it. Otherwise the tile is added to the row, which is why the
    // second call gives four.
    BQT_AppData::getInstance()->privateRoom = 1;
    c->showUnderOffLineCurrentOutCard(0x25);
    EXPECT_EQ(c->getDiscardCards().size(), 3u);
    EXPECT_EQ(pointer_->getPosition(), c->getDiscardCards()[2]->getPosition() + eng::Vec2(0, 30));
    EXPECT_TRUE(pointer_->isVisible());
    BQT_AppData::getInstance()->privateRoom = 0;
    c->showUnderOffLineCurrentOutCard(0x25);
    EXPECT_EQ(c->getDiscardCards().size(), 4u);
}

TEST_F(HandControlTest, ShadingMarksMeldTilesOnceAndRecolouringSwitchesEveryBody) {
    auto c = makeControl(USER_DIRECTION_EAST);
    const W weaves[] = {{0x08, 0x23, 1, 1, 0}, {0x08, 0x14, 1, 1, 0}};
    c->displayPengCard(weaves, 2);
    // No meld holds 0x07, so that value must pass without effect. The second call repeats 0x23 to
    // check that a tile already shaded is left as it is.
    c->displayBlackCard({0x23, 0x07});
    c->displayBlackCard({0x23});
    for (const auto& t : c->getPengCards()) {
        EXPECT_EQ(t->isBlocked(), t->getCardValue() == 0x23);
        EXPECT_EQ(t->hasBlack(), t->getCardValue() == 0x23);
    }
    c->changeCardCorlor(1);
    for (const auto& t : c->getPengCards())
        EXPECT_NE(t->getPictureName().find("_1.png"), std::string::npos) << t->getPictureName();
}

TEST_F(HandControlTest, TheCiTileIsMarkedInTheHandAndOnLaterTiles) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    const uint8_t hand[] = {0x21, 0x05, 0x21, 0x07};
    c->displayHandCard(hand, 4, 0, false, false);
    // Both copies of the tile get the mark. The control also remembers the value, so the 0x21
    // drawn below is marked without another call.
    c->displayCiCard(0x21);
    for (const auto& t : c->getHandCards()) EXPECT_EQ(t->hasCiFlag(), t->getCardValue() == 0x21);
    c->setSendSlot(13);
    c->displayGameSendCard(0x21);
    EXPECT_TRUE(c->getHandCardBySlot(kDrawnSlot)->hasCiFlag());
}

TEST_F(HandControlTest, RebuildsCutRecordCountsToTheirRows) {
    auto c = makeControl(USER_DIRECTION_SOUTH);
    uint8_t hand[20];
    std::fill(std::begin(hand), std::end(hand), 0x12);
    // Twenty tiles are cut to the fourteen hand slots, and below six records are cut to four melds
    // of three tiles, so a count that is too large never reaches a slot without a row.
    c->displayHandCard(hand, 20, 0, false, false);
    EXPECT_EQ(c->getHandCards().size(), 14u);
    W weaves[6] = {};
    for (W& w : weaves) w = W{0x08, 0x11, 1, 1, 0};
    c->displayPengCard(weaves, 6);
    EXPECT_EQ(c->getPengCount(), 4);
    EXPECT_EQ(c->getPengCards().size(), 12u);
}

}  // namespace
