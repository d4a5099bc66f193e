// The scene loader and the room view against a loopback peer standing in for the room server.

#include "account/GlobalUserData.h"
#include "room/wire/RoomMessages.h"
#include "table/BQT_RoomViewLayer.h"
#include "table/BQT_SceneLoader.h"
#include "table/BQT_TableViewLayer.h"
#include "tests/room/LoopbackFixture.h"

namespace {

using roomtest::LoopbackTest;

// Calls the view's handlers directly with records built here, then checks the result where it
// shows: packets at the loopback peer, the seat data of the table view, or the recorded alerts.
class RoomViewTest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        view = BQT_RoomViewLayer::createWithNoAutoRelease();
        view->release();  // the instance slot keeps it
        request->setRoomClientRequestDelegate(view);
        BQT_TableMessageRoutes::setCurrent(nullptr);  // no table on screen
    }
    void TearDown() override {
        BQT_RoomViewLayer::destroyInstance();
        LoopbackTest::TearDown();
    }
    // A user record as the room server's user-come message carries it.
    static GlobalUserData* user(uint32_t id, uint16_t table, uint16_t chair, uint8_t status) {
        // The game id is derived from the user id, so 4242 gets 504242. The caller owns the
        // returned record, which is why the tests wrap it in adoptRef.
        room::wire::PrivateUserHead h;
        h.userId = id;
        h.gameId = id + 500000;
        h.tableId = table;
        h.chairId = chair;
        h.userStatus = status;
        return GlobalUserData::createWithNoAutoRelease(h);
    }
    // Connects to the peer and waits for the client's first request (get-room: entry mode 1).
    std::unique_ptr<nettest::RawPeer> connectPeer() {
        // Only a mode still at 0 is filled in, so a test that has chosen mode 2 keeps it.
        if (BQT_AppData::getInstance()->entryMode == 0) BQT_AppData::getInstance()->entryMode = 1;
        connectTo(listener);
        clock().advance(0.3);  // a second connection replaces the first after 0.2 s
        auto peer = listener.accept();
        EXPECT_TRUE(peer);
        // ASSERT macros need a function returning void, so a failed accept is only noted here and
        // the caller asserts on the returned pointer.
        if (peer) {
            EXPECT_TRUE(waitPackets(*peer, 1));
        }
        return peer;
    }

    BQT_RoomViewLayer* view = nullptr;
};

TEST_F(RoomViewTest, LocalUserNotSeatedCreatesOrJoins) {
    struct Case {
        int entryMode;
        uint16_t mainCmd, subCmd;
        std::vector<uint8_t> body;
    };
    // Numbers travel low byte first. The rule arguments 1, 8, 1, 2, 3, 4 leave as the 16-bit
    // values 8, 1, 1, 2, 3, 4, and 123456 is 0x0001E240, sent as 40 E2 01 00.
    const Case cases[] = {
        // Hands per match first, then ci rule, honour rule, gang base, ci base, self-draw.
        {1, 106, 216, {8, 0, 1, 0, 1, 0, 2, 0, 3, 0, 4, 0}},
        {2, 106, 217, {0x40, 0xE2, 0x01, 0x00}},  // room 123456
    };
    for (const Case& c : cases) {
        BQT_AppData::getInstance()->entryMode = c.entryMode;
        WeChatBQT_GameControl::getInstance()->setCreateTableRule(1, 8, 1, 2, 3, 4);
        WeChatBQT_GameControl::getInstance()->setJoinGameTableId(123456);
        auto peer = connectPeer();
        ASSERT_TRUE(peer);
        // The connection has already produced at least one packet, so the test waits for one more
        // than the present count and looks at the last.
        const size_t before = peer->got.got.size();
        view->userComeToRoom(eng::adoptRef(user(4242, 0xFFFF, 0xFFFF, 1)));
        ASSERT_TRUE(waitPackets(*peer, before + 1));
        const auto& last = peer->got.got.back();
        EXPECT_EQ(last.mainCmd, c.mainCmd);
        EXPECT_EQ(last.subCmd, c.subCmd);
        EXPECT_EQ(last.body, c.body);
        EXPECT_EQ(LB_User::getInstance()->getTableId(), 0xFFFF);
    }
}

// User 7 sits at table 3, chair 1 with status 2 and moves to status 3 while no table route is
// installed. Seat, table id and alerts must stay as they were.
TEST_F(RoomViewTest, ReadyStatusWithoutATableChangesNothing) {
    view->userComeToRoom(eng::adoptRef(user(7, 3, 1, 2)));
    ASSERT_EQ(view->getTableView()->getUserDataWithIndex(1)->getUserId(), 7u);
    view->updateUserStatusByID(7, 3, 1, 3);
    EXPECT_EQ(view->getTableView()->getUserDataWithIndex(1)->getUserId(), 7u);
    EXPECT_EQ(view->getTableView()->getTableId(), 3);
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(RoomViewTest, LocalUserFreeAlwaysClosesTheRoomConnection) {
    auto peer = connectPeer();
    ASSERT_TRUE(peer);
    view->userComeToRoom(eng::adoptRef(user(4242, 0xFFFF, 0xFFFF, 1)));
    // Repeats the status and the missing table that the record already had, so the connection has
    // to close even though nothing changed.
    view->updateUserStatusByID(4242, 0xFFFF, 0xFFFF, 1);
    EXPECT_TRUE(waitClosed(*peer));
    EXPECT_EQ(drops(), 0u);  // closed on purpose: no drop events
}

TEST_F(RoomViewTest, SitFailedClosesAndShowsTheServerText) {
    auto peer = connectPeer();
    ASSERT_TRUE(peer);
    room::wire::SitFailed wire;
    // The text is put on the wire through gbk(), while the alert must show the literal itself, so
    // the conversion back is tested too.
    room::wire::setText(wire.text, roomtest::gbk("房卡不足"));
    eng::RefPtr<BQT_GameSitFailed> rec = eng::RefPtr<BQT_GameSitFailed>::adopt(BQT_GameSitFailed::createWithNoAutoRelease(wire));
    view->userSitFailed(rec);
    EXPECT_TRUE(waitClosed(*peer));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].text, "房卡不足");
    EXPECT_EQ(dialogs.alerts[0].action, "closeGame");
}

class SceneLoaderTest : public roomtest::RoomTest {
protected:
    // Builds a list entry with a chosen load: `online` is the player count and wireValues[5] holds
    // the limit it is measured against.
    GameServerInfo* server(uint16_t id, uint32_t online, uint32_t limit) {
        GameServerInfo* s = GameServerInfo::create();
        s->serverId = id;
        s->kindId = 106;
        s->domain = "127.0.0.1";
        s->port = static_cast<uint16_t>(nettest::closedPort());
        s->setOnlineCount(online);
        s->wireValues[5] = limit;
        return s;
    }
    BQT_SceneLoader* runLoader(int mode) {
        BQT_SceneLoader* loader = BQT_SceneLoader::create(mode);
        eng::Director::getInstance()->pushScene(loader);
        // Gives the pushed loader a frame before the test posts events to it.
        clock().step();
        return loader;
    }
};

// Server 1 has 90 of 100 and is passed over; server 2, with 50 of 100, is under 70 and is taken.
// Server 3 would pass at 60 but comes later in the list.
TEST_F(SceneLoaderTest, ReconnectPicksTheFirstServerBelowSevenTenthsFull) {
    auto* gc = WeChatBQT_GameControl::getInstance();
    gc->setServerList({server(1, 90, 100), server(2, 50, 100), server(3, 60, 100)});
    BQT_AppData::getInstance()->entryMode = 1;
    BQT_SceneLoader* loader = runLoader(SCENE_POP_TO_LOBBY + 100);  // an action that does nothing
    BQT_GameNotifytionCenter::getInstance()->postNotify("EVENT_WECHAT_RECONNECT");
    ASSERT_TRUE(loader->getRoomServer());
    EXPECT_EQ(loader->getRoomServer()->serverId, 2);
    EXPECT_EQ(BQT_AppData::getInstance()->currentServerId, 2);
}

TEST_F(SceneLoaderTest, AConnectThatNeverCompletesShowsTheNetworkAlertAfterTwentySeconds) {
    BQT_SceneLoader* loader = runLoader(SCENE_POP_TO_LOBBY + 100);
    loader->OpenTimeOutSchedule();
    // Stops half a second short of the limit; the next 0.6 s brings the total to 20.1 s, just past
    // it.
    clock().advance(19.5);
    EXPECT_TRUE(dialogs.alerts.empty());
    clock().advance(0.6);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_FALSE(dialogs.alerts[0].text.empty());
    EXPECT_EQ(dialogs.alerts[0].action, "closeGame");
}

TEST_F(SceneLoaderTest, ANewRoomServerThatIsNotListedEndsWithAnAlert) {
    WeChatBQT_GameControl::getInstance()->setServerList({server(1, 0, 100)});
    runLoader(SCENE_POP_TO_LOBBY + 100);
    // The list holds server 1 only, so looking for 9 finds nothing. The last alert is the one
    // checked, which allows for others before it.
    BQT_AppData::getInstance()->currentServerId = 9;
    BQT_GameNotifytionCenter::getInstance()->postNotify("EVENT_WECHAT_CONNECT_NEW_ROOM");
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().text, "没有对应的房间");
}

TEST_F(SceneLoaderTest, HostTextFallsBackToTheServerAddress) {
    GameServerInfo* s = server(1, 0, 100);
    EXPECT_EQ(BQT_SceneLoader::hostOf(s), "127.0.0.1");
    // Both answers read the same, but with the domain empty the second has to come from
    // serverAddr, whose bytes from the low end are 7F, 00, 00, 01.
    s->domain.clear();
    s->serverAddr = 0x0100007F;  // first byte first: 127.0.0.1
    EXPECT_EQ(BQT_SceneLoader::hostOf(s), "127.0.0.1");
}

}  // namespace
