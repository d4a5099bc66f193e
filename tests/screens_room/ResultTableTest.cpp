// The result and vote screens at a real table controller: the hooks put them up, the tiles come
// from the winner's hand control on the tile layer, and their buttons reach the room requests.

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Capture.h"
#include "engine/ui/Text.h"
#include "app/ui/DialogKit.h"
#include "screens/room/WeChatBQT_GameEndLayer.h"
#include "screens/room/WeChatBQT_QuitJieSanLayer.h"
#include "screens/room/TableScreens.h"
#include "screens/room/WeChatBQT_SingleBureauEndLayer.h"
#include "tests/table/TableControllerFixture.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_SparrowCardLayer.h"

namespace {

using table_test::kOwnUserId;
using Round = WeChatBQT_SingleBureauEndLayer;

// The fixture seats the own user at chair 0 and the winner at chair 1, so the winner is at view
// seat 2 throughout. The round result is looked up on the table and the vote screen on the running
// scene.
class ResultTableTest : public table_test::TableControllerTest {
  protected:
    // The base fixture is set up first, then the screen hooks are installed and the chairs filled,
    // all before a test builds the table in dealt().
    void SetUp() override {
        TableControllerTest::SetUp();
        installTableScreens();
        seat(0, kOwnUserId, "Me");
        seat(1, 5002, "Winner");
        seat(2, 5003, "Third");
        seat(3, 5004, "Fourth");
    }
    // A table with the real tile layer after the first hand was dealt.
    void dealt(uint16_t played, uint16_t perMatch) {
        // `played` and `perMatch` decide which button the round result offers: 1 of 4 leads to
        // Continue, 4 of 4 to the totals.
        build(0, /*realTiles=*/true);
        giveTableInfo(kOwnUserId, played, perMatch);
        startGame();
        // Lets the deal play out, so the tile layer is at rest before a hand end arrives.
        clock().advance(8.0);
    }
    // Chair 1 wins with a peng and ten tiles in hand; the winning tile is not among them.
    void winnerEnds() {
        auto* layer = dynamic_cast<BQT_SparrowCardLayer*>(table_->getTiles()->node());
        // A failed ASSERT leaves only this helper, not the calling test, which is one reason why
        // the tests assert on the round result again.
        ASSERT_NE(layer, nullptr);
        room::wire::WeaveItem peng;
        peng.weaveKind = 0x08;
        peng.centerCard = 0x05;
        peng.publicCard = 1;
        peng.provideUser = 2;
        // The end record carries only the tiles in the hand, so the peng has to be on the winner's
        // hand control before the record is routed. Control 2 is the view seat of chair 1.
        layer->getSparrowCardControl(2)->displayPengCard(&peng, 1);
        room::wire::GameEnd w;
        w.provideUser = 1;
        w.provideCard = 0x19;
        w.ciCard = 0x12;
        w.chiHuKind[1] = 0x2000;
        w.gameScore = {-6, 18, -6, -6};
        // Ten tiles are 3 * 3 + 1, so the winning tile 0x19 is laid beside them as the eleventh.
        w.cardCount[1] = 10;
        w.cardData[1] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x21, 0x21};
        route(&BQT_NetwrokProcessCenter::gameEndEvent, BQT_GameEndInfo::createWithNoAutoRelease(w));
        // The round result is not looked for at once: the clock first runs on by 1.6 seconds after
        // the hand end.
        clock().advance(1.6);
    }
    Round* roundResult() const { return dynamic_cast<Round*>(table_->getChildByName(Round::kName)); }
    // Sends one vote status to the table controller. `kind` decides what happens to the screen: in
    // these tests 1 opens it with buttons, 0 updates it and 2 closes it.
    void vote(uint16_t kind, std::array<uint16_t, 4> states, uint32_t seconds = 300) {
        room::wire::DismissGameInfo w;
        w.kind = kind;
        w.voteState = states;
        w.secondsLeft = seconds;
        table_->WeChatOnUserReqDismiss(eng::adoptRef(WeChatBQT_DismissGameInfo::createWithNoAutoRelease(w)));
    }
    WeChatBQT_QuitJieSanLayer* voteScreen() const {
        return dynamic_cast<WeChatBQT_QuitJieSanLayer*>(running()->getChildByName("WeChat_JieSanLayer"));
    }
};

TEST_F(ResultTableTest, HandEndShowsTheWinnersTilesAndContinueGetsReady) {
    dealt(1, 4);
    winnerEnds();
    Round* round = roundResult();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->getLocalZOrder(), 100);
    // The peng, the ten hand tiles and the winning tile the tile layer laid beside them.
    const auto& tiles = round->getResultTiles();
    // 3 + 10 + 1 tiles; the peng has no raised fourth tile.
    ASSERT_EQ(tiles.size(), 14u);
    EXPECT_EQ(tiles[0]->getCardValue(), 0x05);
    EXPECT_FLOAT_EQ(tiles[0]->getPositionX(), 225);
    EXPECT_EQ(tiles.back()->getCardValue(), 0x19);
    // The peng fills columns 0 to 2 and the ten hand tiles columns 3 to 12, so the winning tile is
    // at column 13 plus the gap: 230 + 159 + 530 + 10 = 929.
    EXPECT_FLOAT_EQ(tiles.back()->getPositionX(), 230 + 53 * 3 + 53 * 10 + 10);
    // Index 3 is the first hand tile, 0x11, which makes index 4 the 0x12.
    EXPECT_NE(tiles[4]->getChildByName(Round::kCiFlagName), nullptr);  // 0x12 is the ci tile
    // The names of the match fill the detail page.
    eng::Node* row = round->getLayoutRoot()->seekByName("User_2");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(row->seekByName("NameText"))->getString(), "Winner");
    EXPECT_TRUE(round->getLayoutRoot()->seekByName("ContinueButton")->isVisible());
    // The picture is written only when the environment variable names a directory, so a normal run
    // leaves no files behind.
    if (const char* dir = std::getenv("MJ_RESULT_CAPTURES")) {
        clock().advance(0.5);
        EXPECT_FALSE(eng::captureScreen(std::string(dir) + "/round_result_at_table.png").empty());
    }

    // Dealing and the hand end may have logged requests of their own; after clearing, the log
    // holds only what the tap causes.
    requestLog.clear();
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(round->getLayoutRoot(), "ContinueButton")));
    EXPECT_TRUE(logged(requestLog, "WeChatSingleBureauReady"));
    EXPECT_EQ(roundResult(), nullptr);
}

TEST_F(ResultTableTest, AFourteenTileHandShowsTheTilesTheTileLayerLaidOut) {
    dealt(1, 4);
    room::wire::GameEnd w;
    w.provideUser = 1;
    w.provideCard = 0x19;
    w.seatValue = 1;
    w.chiHuKind[1] = 0x0001;
    w.cardCount[1] = 14;
    // The last tile, 0x29, differs from the provided tile 0x19. If the screen added the winning
    // tile to this 3m + 2 hand, both the count and the last value would be wrong.
    w.cardData[1] = {0x11, 0x11, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x22, 0x22, 0x23, 0x29};
    route(&BQT_NetwrokProcessCenter::gameEndEvent, BQT_GameEndInfo::createWithNoAutoRelease(w));
    clock().advance(1.6);
    ASSERT_NE(roundResult(), nullptr);
    // The tile layer sets the fourteenth tile beside the thirteen; it stays the hand's last tile.
    const auto& tiles = roundResult()->getResultTiles();
    ASSERT_EQ(tiles.size(), 14u);
    EXPECT_EQ(tiles.back()->getCardValue(), 0x29);
    EXPECT_FLOAT_EQ(tiles.back()->getPositionX(), 230 + 53 * 13 + 10);
}

TEST_F(ResultTableTest, AfterTheLastHandTheTotalsOpenOnTheDeskAndBackLeavesTheRoom) {
    // The number of hands played equals the number per match, so this hand end is the last one and
    // the Total button must show.
    dealt(4, 4);
    winnerEnds();
    Round* round = roundResult();
    ASSERT_NE(round, nullptr);
    ASSERT_TRUE(round->getLayoutRoot()->seekByName("TotalButton")->isVisible());
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(round->getLayoutRoot(), "TotalButton")));
    EXPECT_EQ(roundResult(), nullptr);
    // The totals are attached to the desk's own node for them, so they stay when the round result
    // closes.
    auto* total = dynamic_cast<WeChatBQT_GameEndLayer*>(
        table_->desk().totalEnd->getChildByName(WeChatBQT_GameEndLayer::kName));
    ASSERT_NE(total, nullptr);
    clock().step();
    eng::Node* me = total->getLayoutRoot()->seekByName("UserImage_1");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(me->seekByName("NameText"))->getString(), "Me");
    EXPECT_TRUE(me->seekByName("Fangzhu")->isVisible());

    requestLog.clear();
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(total->getLayoutRoot(), "BackButton")));
    EXPECT_TRUE(logged(requestLog, "sendStandupPacket"));
}

TEST_F(ResultTableTest, VoteStatusesOpenFeedAndCloseTheVoteScreen) {
    dealt(1, 4);
    // The second argument gives one state per chair. Only chair 0, the own user, differs from the
    // others here.
    vote(1, {1, 4, 4, 4});
    WeChatBQT_QuitJieSanLayer* screen = voteScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getLocalZOrder(), 900);
    EXPECT_TRUE(screen->getAnimaPanel()->seekByName("SureButton")->isVisible());
    EXPECT_EQ(screen->getSecondsLeft(), 300);

    // A status update goes to the same screen.
    vote(0, {1, 2, 4, 4}, 200);
    // The same pointer shows that the update was fed to the open screen and that no second one was
    // created.
    EXPECT_EQ(voteScreen(), screen);
    EXPECT_EQ(screen->getSecondsLeft(), 200);

    requestLog.clear();
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(screen->getAnimaPanel(), "CancelButton")));
    // Exactly one request may go out, and the cancel button has to send it with false.
    EXPECT_EQ(requestLog, std::vector<std::string>{"WeChatUserDismissComfirm(false)"});

    // After this status the screen is gone from the scene, so the old pointer is not used again.
    vote(2, {1, 2, 3, 4});
    EXPECT_EQ(voteScreen(), nullptr);
}

TEST_F(ResultTableTest, AStatusWithoutAScreenOpensOneWithoutButtons) {
    dealt(1, 4);
    // An update arrives with no vote open, so the screen is created from it. The player can watch
    // the vote, but both answer buttons stay hidden.
    vote(0, {1, 2, 4, 4});
    ASSERT_NE(voteScreen(), nullptr);
    EXPECT_FALSE(voteScreen()->getAnimaPanel()->seekByName("SureButton")->isVisible());
    EXPECT_FALSE(voteScreen()->getAnimaPanel()->seekByName("CancelButton")->isVisible());
}

}  // namespace
