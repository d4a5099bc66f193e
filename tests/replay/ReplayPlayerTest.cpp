// The replay player: the table it builds, every order kind forwards and backwards, the bao ci
// threshold, the end marker, "M", refused records and the panel.

#include "engine/EventDispatcher.h"
#include "engine/layout/Armature.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "session/BQT_AppData.h"
#include "tests/replay/ReplayFixture.h"
#include "tests/support/Touches.h"
#include "tiles/ReplayOperation.h"

namespace {

// A concealed gang, a peng, an exposed gang and an added gang, with their draws and plays.
const std::string kPrefix =
    "0,S01,0,A01,0,S31,0,O32,1,P32,1,O34,2,S24,2,O24,3,D24,3,S33,3,O33,0,S05,0,O05,"
    "1,S32,1,X32,1,S19,1,O19,";

// One record to play through; the name describes its last order and also becomes part of the
// test's name.
struct OrderCase {
    const char* name;
    std::string record;  // the order under test is the last one
};

// Cases that start with kPrefix meet a table that already holds gangs and discards, so an undo
// that disturbs other cards is noticed. The remaining ones build only what their last order needs,
// such as the peng before an added gang.
std::vector<OrderCase> orderCases() {
    return {
        {"draw", kPrefix + "2,S29,"},
        {"play after a draw", kPrefix + "2,S29,2,O22,"},
        {"play of the drawn tile", kPrefix + "2,S29,2,O29,"},
        {"peng", "0,S01,0,O32,1,P32,"},
        {"play after a peng", "0,S01,0,O32,1,P32,1,O34,"},
        {"exposed gang", "0,S24,0,O24,3,D24,"},
        {"replacement draw", "0,S24,0,O24,3,D24,3,S33,"},
        {"added gang", "0,S01,0,O32,1,P32,1,O34,2,S11,2,O11,1,S32,1,X32,"},
        {"concealed gang", "0,S01,0,A01,"},
        {"concealed gang of the dealt tiles", "0,S01,0,O32,1,S12,1,O12,2,S11,2,O11,3,S13,3,O13,0,S12,0,A01,"},
        {"self-draw win", kPrefix + "2,S22,2,H22,"},
        {"drawn hand", kPrefix + "2,N00,"},
        {"ci win with a gang of a played tile", kPrefix + "0,S21,0,O21,2,Q21,"},
        {"ci win with a concealed gang", kPrefix + "2,S21,2,R21,"},
        {"ci win by adding to a peng", kPrefix + "2,S37,2,O37,3,P37,3,O11,3,S37,3,F37,"},
        {"pi ci", kPrefix + "2,S05,2,O05,0,T05,"},
    };
}

// Joins the scene fixture with the parameter, so that each case runs in a freshly built client.
class ReplayOrders : public ReplayTest, public ::testing::WithParamInterface<OrderCase> {};

// Records the table after every order on the way forward, then uses those snapshots as the
// expected result on the way back and forward again. Going back over order i must give after[i -
// 1], and going back over order 0 must give the start.
TEST_P(ReplayOrders, EveryOrderIsUndoneExactlyAndRedoneTheSame) {
    const OrderCase& c = GetParam();
    BQT_Replay* r = open(replayInfo(c.record));
    ASSERT_NE(r, nullptr);
    const size_t n = r->getOrders().size();
    const TableState start = state(r);
    std::vector<TableState> after;
    for (size_t i = 0; i < n; ++i) {
        r->stepForward();
        after.push_back(state(r));
    }
    // Each step must handle exactly one order, otherwise the snapshots would not line up with the
    // indexes used below.
    ASSERT_EQ(r->getIndex(), n);
    // A record with a single order has no snapshot before its last one, so the start takes that
    // place; n - 2 would wrap around.
    const TableState beforeLast = n >= 2 ? after[n - 2] : start;
    // Back over the order under test, then forwards again.
    r->stepBack();
    EXPECT_EQ(state(r), beforeLast) << c.name;
    r->stepForward();
    EXPECT_EQ(state(r), after[n - 1]) << c.name;
    // Back to the start over every order, and forwards to the end.
    for (size_t i = n; i-- > 0;) {
        // The loop condition compares before it decrements, so i runs from n - 1 down to 0 without
        // the unsigned index wrapping.
        r->stepBack();
        ASSERT_EQ(state(r), i == 0 ? start : after[i - 1]) << c.name << ", back over order " << i;
    }
    r->stepBack();  // past the first order: nothing
    EXPECT_EQ(r->getIndex(), 0u);
    EXPECT_EQ(state(r), start);
    for (size_t i = 0; i < n; ++i) {
        r->stepForward();
        ASSERT_EQ(state(r), after[i]) << c.name << ", forwards over order " << i;
    }
}

// Googletest accepts only letters, digits and underscores in these names, so "play after a draw"
// becomes "play_after_a_draw". Two cases must not become the same name.
INSTANTIATE_TEST_SUITE_P(AllKinds, ReplayOrders, ::testing::ValuesIn(orderCases()), [](const auto& info) {
    std::string s;
    for (const char* p = info.param.name; *p; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
});

TEST_F(ReplayTest, WhatEachOrderDoesToTheTable) {
    BQT_Replay* r = open(replayInfo(kPrefix + "2,S21,2,R21,"));
    ASSERT_NE(r, nullptr);
    // Reads the view anew on each call and returns a copy of the chair, so every check sees the
    // table after the latest step.
    auto seat = [r](int chair) { return r->view().byChair[size_t(chair)]; };
    EXPECT_EQ(r->getLeastCard(), 83);
    r->stepForward();  // 0,S01: the banker's fourteenth
    EXPECT_EQ(seat(0).drawn, 0x01);
    EXPECT_EQ(r->getLeastCard(), 82);
    EXPECT_EQ(r->view().turnChair, 0);
    r->stepForward();  // 0,A01
    // Chair 0 was dealt three 01 tiles, and the draw brought the fourth.
    EXPECT_EQ(seat(0).melds, (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(r->getStepTimer(), BQT_Replay::kAfterOperation);
    r->stepForward();  // 0,S31
    r->stepForward();  // 0,O32
    // Chair 0 drew 31 but plays the 32 from its dealt hand, so the play must take the named tile
    // and not simply the drawn one.
    EXPECT_EQ(seat(0).discards, std::vector<uint8_t>{0x32});
    // After a play nobody has the turn until the next order names a chair.
    EXPECT_EQ(r->view().turnChair, -1);
    EXPECT_EQ(r->getStepTimer(), BQT_Replay::kAfterPlay);
    r->stepForward();  // 1,P32 takes the discard
    EXPECT_TRUE(seat(0).discards.empty());
    // Two 32 tiles come from the hand of chair 1 and the third is the discard just taken, which is
    // why the discards of chair 0 are empty again.
    EXPECT_EQ(seat(1).melds, (std::vector<uint8_t>{0x32, 0x32, 0x32}));
    EXPECT_EQ(r->view().turnChair, 1);
    // The four steps are 1,O34, 2,S24, 2,O24 and 3,D24. The last one takes the 24 from chair 2 and
    // joins it to the three that chair 3 was dealt.
    for (int i = 0; i < 4; ++i) r->stepForward();  // ..., 3,D24
    EXPECT_EQ(seat(3).melds, (std::vector<uint8_t>{0x24, 0x24, 0x24, 0x24}));
    EXPECT_TRUE(seat(2).discards.empty());
    while (r->getIndex() < r->getOrders().size()) r->stepForward();
    // The ci win: a concealed gang of 21, then the ci tile in the hand.
    EXPECT_EQ(seat(2).melds, (std::vector<uint8_t>{0x21, 0x21, 0x21, 0x21}));
    EXPECT_EQ(seat(2).drawn, 0x05);
    EXPECT_EQ(r->view().turnChair, -1);
    // A01, D24 and X32 are counted. The gang of 21 that belongs to the ci win is not added.
    EXPECT_EQ(r->getGangCount(), 3);
    EXPECT_TRUE(r->isEndMarkerShown());
}

// The draw is 11 but the play is 32 from the hand, so undoing the play has to return 32 to the
// hand while 11 stays the separate drawn tile.
TEST_F(ReplayTest, SteppingBackOverAPlayPutsTheTileBackAtSlot13) {
    BQT_Replay* r = open(replayInfo("0,S11,0,O32,"));
    ASSERT_NE(r, nullptr);
    r->stepForward();
    r->stepForward();
    EXPECT_EQ(r->view().byChair[0].discards, std::vector<uint8_t>{0x32});
    r->stepBack();
    EXPECT_TRUE(r->view().byChair[0].discards.empty());
    // The draw before it stands apart again; the played tile is back in the hand.
    EXPECT_EQ(r->view().byChair[0].drawn, 0x11);
    const std::vector<uint8_t> hand = r->view().byChair[0].hand;
    EXPECT_EQ(std::count(hand.begin(), hand.end(), 0x32), 1);
    // Goes back over the draw as well and repeats the sequence, to show that the cards of a second
    // pass end up where those of the first did.
    r->stepBack();
    r->stepForward();
    r->stepForward();
    r->stepBack();
    EXPECT_EQ(r->view().byChair[0].drawn, 0x11);
}

TEST_F(ReplayTest, TheTableShowsTheRoundsDataFromTheOwnSeat) {
    BQT_ReplayInfo info = replayInfo("1,S11,1,O11,");
    info.winValue = 1;
    info.players[3].isCurrent = true;  // beats the local user's own chair 0
    BQT_Replay* r = open(info);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getOwnChair(), 3);
    // Directions count from the own seat: with own chair 3, chair 3 is direction 1, chair 0 is 2
    // and chair 1 is 3. A chair outside the table gives -1.
    EXPECT_EQ(r->convertUserChirdId(3), 1);
    EXPECT_EQ(r->convertUserChirdId(0), 2);
    EXPECT_EQ(r->convertUserChirdId(7), -1);
    BQT_DeskNodes& d = r->deskNodes();
    EXPECT_TRUE(d.deskData->isVisible());
    EXPECT_EQ(d.dataRoom->getString(), "123456");
    EXPECT_EQ(d.dataWan->getString(), "带字牌");
    EXPECT_EQ(d.dataFan->getString(), "1 / 1");
    EXPECT_EQ(d.leastCard->getString(), "83");
    EXPECT_EQ(d.gNum->getString(), "2");
    EXPECT_EQ(d.cNum->getString(), "10");
    EXPECT_FALSE(d.zText->isVisible());  // hard ci: no self-draw
    // With the self-draw line hidden, the ci line takes over its height.
    EXPECT_EQ(d.cText->getPositionY(), d.zText->getPositionY());
    // Chair 0 sits right of chair 3; names are cut to four characters; chair 1 moved first.
    EXPECT_EQ(d.seat(2)->name->getString(), "东家一号");
    EXPECT_EQ(d.seat(2)->card->getString(), "-15");
    // Seat 3 belongs to chair 1, the chair of the first order in the record.
    EXPECT_TRUE(d.seat(3)->zhuang->isVisible());
    EXPECT_FALSE(d.seat(1)->zhuang->isVisible());
    EXPECT_EQ(d.flowerPic->getRenderFile().find("south_meld_tile_5.png") != std::string::npos, true);
    // The local player's hand lies open; the others too, face up.
    EXPECT_EQ(r->getCardLayer()->getSparrowCardControl(1)->getHandCards().front()->getCardValue(), 0x11);
    EXPECT_TRUE(r->getCardLayer()->getSparrowCardControl(3)->getHandCards().front()->hasFace());
    // The flag is set while a replay is open; the closing tests check that it is cleared again.
    EXPECT_TRUE(BQT_AppData::getInstance()->replayRunning);
}

// Play type 0 leaves out the seven honour kinds, four tiles each: 83 - 28 = 55.
TEST_F(ReplayTest, WithoutHonourTilesTheCounterStartsAt55) {
    BQT_ReplayInfo info = replayInfo("");
    info.playType = 0;
    BQT_Replay* r = open(info);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->deskNodes().dataWan->getString(), "不带字牌");
    EXPECT_EQ(r->getLeastCard(), 55);
}

TEST_F(ReplayTest, AnEmptyRecordOnlySetsReady) {
    BQT_Replay* r = open(replayInfo(""));
    ASSERT_NE(r, nullptr);
    // No order names a first mover here, so the own seat is used.
    EXPECT_EQ(r->getFirstMoverDirection(), 1);  // chair 0, the own seat
    r->stepForward();
    EXPECT_TRUE(r->isReadyForStep());
    EXPECT_EQ(r->getIndex(), 0u);
    // Even after ten seconds of virtual time the end marker stays away, because no last order was
    // ever played.
    clock().advance(10);
    EXPECT_FALSE(r->isEndMarkerShown());
}

TEST_F(ReplayTest, TheEndMarkerSlidesInAfterTheLastOrderAndOutWhenSteppingBack) {
    BQT_Replay* r = open(replayInfo("0,S11,0,O11,"));
    ASSERT_NE(r, nullptr);
    eng::Sprite* over = r->getEndMarker();
    // The resting height has to be read before any step, since the marker's slide changes its
    // position.
    const float top = over->getPositionY();
    r->stepForward();
    EXPECT_FALSE(r->isEndMarkerShown());
    r->stepForward();
    EXPECT_TRUE(r->isEndMarkerShown());
    // This gives the slide time to finish; the marker then hangs lower by exactly its own height.
    clock().advance(0.35);
    EXPECT_TRUE(over->isVisible());
    EXPECT_FLOAT_EQ(over->getPositionY(), top - over->getContentSize().height);
    r->stepBack();
    clock().advance(0.35);
    EXPECT_FALSE(over->isVisible());
    EXPECT_FLOAT_EQ(over->getPositionY(), top);
}

TEST_F(ReplayTest, MClosesTheReplayEvenWithOrdersAfterIt) {
    BQT_Replay* r = open(replayInfo("0,S11,0,M00,1,S12,1,O12,"));
    ASSERT_NE(r, nullptr);
    // The replay runs in a scene of its own, so returning to the base scene below proves that it
    // was closed.
    ASSERT_NE(running(), base_);
    r->stepForward();
    r->stepForward();
    // The scene is not replaced within the step itself; frames have to run before the base scene
    // is back.
    clock().step(2);
    EXPECT_EQ(running(), base_);
    EXPECT_FALSE(BQT_AppData::getInstance()->replayRunning);
}

TEST_F(ReplayTest, TheCloseButtonPopsTheScene) {
    BQT_Replay* r = open(replayInfo("0,S11,"));
    ASSERT_NE(r, nullptr);
    eng::MenuItemImage* item = r->getCloseItem();
    const eng::Vec2 p = mjtest::centreOf(item);
    // The button sits near the upper right corner; y grows upwards.
    EXPECT_GT(p.x, 1180);
    EXPECT_GT(p.y, 630);
    mjtest::tapAt(p);
    clock().step(2);
    EXPECT_EQ(running(), base_);
}

TEST_F(ReplayTest, PanelTouchesStepAndPause) {
    BQT_Replay* r = open(replayInfo("0,S11,0,O11,1,S12,"));
    ASSERT_NE(r, nullptr);
    auto tap = [this](eng::Node* n) {
        // A frame runs before each touch, so the tap meets the panel as the previous one left it.
        clock().step();
        mjtest::tapAt(mjtest::centreOf(n));
    };
    tap(r->getForwardItem());
    EXPECT_EQ(r->getIndex(), 1u);
    tap(r->getForwardItem());
    EXPECT_EQ(r->getIndex(), 2u);
    tap(r->getBackItem());
    EXPECT_EQ(r->getIndex(), 1u);
    // The replay starts unpaused, so the first touch of the play button pauses it and the second
    // resumes it.
    tap(r->getPlayItem());
    EXPECT_TRUE(r->isPaused());
    auto* normal = dynamic_cast<eng::Sprite*>(r->getPlayItem()->getNormalImage());
    ASSERT_NE(normal, nullptr);
    tap(r->getPlayItem());
    EXPECT_FALSE(r->isPaused());
    // The forward arrow is the back arrow mirrored.
    auto* fwd = dynamic_cast<eng::Sprite*>(r->getForwardItem()->getNormalImage());
    auto* back = dynamic_cast<eng::Sprite*>(r->getBackItem()->getNormalImage());
    EXPECT_TRUE(fwd->isFlippedX());
    EXPECT_FALSE(back->isFlippedX());
    EXPECT_FLOAT_EQ(r->getForwardItem()->getPositionX() - r->getPlayItem()->getPositionX(), 112);
}

// A record that draws and plays until the wall is nearly empty, with gangs at the given counter
// values (each gang a draw and a concealed gang).
std::string longRecord(std::vector<int> gangsAt, int until) {
    std::string rec;
    // Follows the player's own counter: it starts at 83 and drops by one per draw. Going down to 3
    // therefore takes 80 draws and 160 orders.
    int least = 83;
    while (least > until) {
        // Decided before the draw is counted, so a gang listed at 40 follows the draw that takes
        // the counter from 40 to 39.
        const bool gang = std::find(gangsAt.begin(), gangsAt.end(), least) != gangsAt.end();
        rec += "0,S11,";
        --least;
        rec += gang ? "0,A11," : "0,O11,";
    }
    return rec;
}

// Where the gangs happen and the counter value at which the animation must first be seen.
struct BaoCiCase {
    std::vector<int> gangsAt;  // counter values before the gang's draw
    int shownAt;
};

class ReplayBaoCi : public ReplayTest, public ::testing::WithParamInterface<BaoCiCase> {};

// The threshold depends on the gangs made so far: 9 with none, 8 with one, 7 with two and 8 again
// with three. With a gang at 40, for example, the counter passes 9 without the animation and shows
// it at 8.
TEST_P(ReplayBaoCi, TheAnimationStartsAtTheThresholdOfTheGangsSoFar) {
    BQT_Replay* r = open(replayInfo(longRecord(GetParam().gangsAt, 3)));
    ASSERT_NE(r, nullptr);
    int shownAt = -1;
    while (r->getIndex() < r->getOrders().size()) {
        r->stepForward();
        // Only the first appearance is kept. If it never came, shownAt would stay at -1 and match
        // no case.
        if (r->isBaoCiShown() && shownAt < 0) {
            shownAt = r->getLeastCard();
            EXPECT_EQ(r->deskNodes().operateAnima->getAnimation()->getCurrentMovementID(), "GameStart1");
        }
    }
    EXPECT_EQ(shownAt, GetParam().shownAt);
    // Stepping back above the threshold takes it back, so that it runs again going forwards.
    while (r->getLeastCard() <= shownAt) r->stepBack();
    EXPECT_FALSE(r->isBaoCiShown());
}

INSTANTIATE_TEST_SUITE_P(Gangs, ReplayBaoCi,
                         ::testing::Values(BaoCiCase{{}, 9}, BaoCiCase{{40}, 8}, BaoCiCase{{40, 30}, 7},
                                           BaoCiCase{{40, 30, 20}, 8},
                                           // a gang after the phase began does not move it
                                           BaoCiCase{{6}, 9}));

// A record is checked as a whole before anything is shown: the valid first order in each case does
// not save it from a later bad one.
TEST_F(ReplayTest, BadRecordsAreRefused) {
    struct Case {
        const char* what;
        std::string hands, record;
    };
    // Dropping the first character loses the leading chair number, and the replacement turns the
    // first tile of chair 0 into "0a". The other three keep good hands and break the second order.
    const Case cases[] = {
        {"hand text one short", std::string(kHands).substr(1), "0,S11,"},
        {"no tile in a hand", std::string(kHands).replace(2, 2, "0a"), "0,S11,"},
        {"truncated order", kHands, "0,S11,0,O1"},
        {"unknown letter", kHands, "0,S11,0,K11,"},
        {"no tile", kHands, "0,S11,0,O3f,"},
    };
    for (const Case& c : cases) {
        // Both ways in are tried. A refused record must neither give a player nor push a scene or
        // set the running flag, as the checks after the loop confirm.
        EXPECT_EQ(BQT_Replay::create(replayInfo(c.record, c.hands)), nullptr) << c.what;
        EXPECT_FALSE(BQT_Replay::openReplay(replayInfo(c.record, c.hands))) << c.what;
    }
    EXPECT_EQ(running(), base_);
    EXPECT_FALSE(BQT_AppData::getInstance()->replayRunning);
}

}  // namespace
